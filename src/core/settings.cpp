#include "core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace station {

namespace {
QMutex mutex;
std::unique_ptr<QSettings> cached;

QSettings &file()
{
    if (!cached)
        cached = std::make_unique<QSettings>(Settings::iniPath(), QSettings::IniFormat);
    return *cached;
}
} // namespace

QString Settings::iniPath()
{
    const QString env = qEnvironmentVariable("STATION_CONFIG");
    if (!env.isEmpty())
        return env;
    const QString system = QStringLiteral("/etc/saida-producao/station.ini");
    if (QFileInfo::exists(system))
        return system;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/saida-producao/station.ini");
}

void Settings::reload()
{
    QMutexLocker lock(&mutex);
    cached.reset();
}

QString Settings::value(const QString &key, const QString &defaultValue)
{
    QString envName = QStringLiteral("STATION_") + key.toUpper();
    envName.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
    const QByteArray env = qgetenv(envName.toLatin1().constData());
    if (!env.isNull())
        return QString::fromLocal8Bit(env);
    QMutexLocker lock(&mutex);
    return file().value(key, defaultValue).toString();
}

QString Settings::devicePath(const QString &portName)
{
    const QString name = portName.trimmed();
    if (name.startsWith(QLatin1Char('/')))
        return name;
    static const QRegularExpression re(QStringLiteral("^(COM|LPT)(\\d+):?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    if (!m.hasMatch())
        return QString();
    const QString kind = m.captured(1).toUpper();
    const int n = m.captured(2).toInt();
    const QString fallback = kind == QLatin1String("COM")
        ? QStringLiteral("/dev/ttyS%1").arg(n - 1)
        : QStringLiteral("/dev/usb/lp%1").arg(n - 1);
    return value(QStringLiteral("ports/%1%2").arg(kind).arg(n), fallback);
}

QString Settings::tempDir()
{
    QString dir = value(QStringLiteral("paths/temp"), QDir::tempPath());
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

} // namespace station
