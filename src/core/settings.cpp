/*
 * Reads the installation settings from an INI file into a cached map, and resolves port names and
 * the private temporary folder on top of it. snapshot() loads every key of the file at iniPath()
 * once, under a mutex, and hands out a shared pointer, so a reader keeps its copy even if reload()
 * drops the cache meanwhile; the next read loads the file again. value() looks first at an
 * environment variable derived from the key and only then at the snapshot. devicePath() and
 * tempDir() both get their answers through value(), and tempDir() passes its result through
 * ensurePrivateDir(), which creates the folder or throws Error.
 */
#include "core/settings.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QVariant>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace station {

namespace {

// The settings file as read once; shared by readers, replaced whole by reload().
struct Snapshot {
    QHash<QString, QVariant> values;
};

QMutex mutex;
// Null until the first read and again after reload(); guarded by the mutex above.
std::shared_ptr<const Snapshot> cached;

std::shared_ptr<const Snapshot> snapshot()
{
    QMutexLocker lock(&mutex);
    if (!cached) {
        auto s = std::make_shared<Snapshot>();
        // QSettings lists keys with '/' between the group and the name, e.g. "database/host",
        // which is the form normalizedKey() produces.
        const QSettings ini(Settings::iniPath(), QSettings::IniFormat);
        const QStringList keys = ini.allKeys();
        for (const QString &key : keys)
            s->values.insert(key, ini.value(key));
        cached = std::move(s);
    }
    return cached;
}

// A key as the settings file lists it: no leading, trailing or doubled '/'.
QString normalizedKey(const QString &key)
{
    QString k;
    k.reserve(key.size());
    // A '/' is kept only after a character that is not '/', and a trailing one is chopped below:
    // "//ports//COM1/" becomes "ports/COM1".
    for (QChar c : key)
        if (c != QLatin1Char('/') || (!k.isEmpty() && !k.endsWith(QLatin1Char('/'))))
            k += c;
    if (k.endsWith(QLatin1Char('/')))
        k.chop(1);
    return k;
}

QString defaultTempDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The session's runtime folder is used when it exists; otherwise the system temp folder gets a
    // name carrying the effective user id, so each user gets a separate folder.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/saida-producao");
    return QDir::tempPath() + QStringLiteral("/saida-producao-") + QString::number(::geteuid());
}

} // namespace

QString Settings::iniPath()
{
    // STATION_CONFIG first, then the system file if it exists, then the user's config folder; that
    // last file need not exist, in which case QSettings yields no keys and every value() falls
    // back to its default.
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
    // The next value() rereads the file; snapshots already handed out stay alive through their
    // shared pointers.
    cached.reset();
}

QString Settings::value(const QString &key, const QString &defaultValue)
{
    // "database/host" gives STATION_DATABASE_HOST, and "a/b-c" gives STATION_A_B_C; a variable
    // found in the environment wins over the file.
    QString envName = QStringLiteral("STATION_") + key.toUpper();
    envName.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
    const QByteArray env = qgetenv(envName.toLatin1().constData());
    if (!env.isNull())
        return QString::fromLocal8Bit(env);
    const std::shared_ptr<const Snapshot> s = snapshot();
    // Only the file lookup is normalized, so "/database/host" finds the same entry as
    // "database/host"; the variable name above is built from the key as given.
    const auto it = s->values.constFind(normalizedKey(key));
    return it == s->values.cend() ? defaultValue : it->toString();
}

QString Settings::devicePath(const QString &portName)
{
    // Example: "com3:" keeps rest "com3", giving kind "COM", digits "3" and fallback /dev/ttyS2,
    // then looks up "ports/COM3".
    const QString name = portName.trimmed();
    if (name.startsWith(QLatin1Char('/')))
        return name;
    // COMn or LPTn, any case, an optional ':' after the number.
    QStringView rest(name);
    if (rest.endsWith(QLatin1Char(':')))
        rest.chop(1);
    const QString kind = rest.left(3).toString().toUpper();
    // qMin keeps mid() inside names shorter than three characters; those then fail the kind check.
    const QStringView digits = rest.mid(qMin<qsizetype>(3, rest.size()));
    if ((kind != QLatin1String("COM") && kind != QLatin1String("LPT")) || digits.isEmpty())
        return QString();
    // Only ASCII digits pass; toInt alone would also accept a sign, and it still fails below on
    // numbers too large for an int.
    for (QChar c : digits)
        if (c.unicode() < '0' || c.unicode() > '9')
            return QString();
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok)
        return QString();
    const QString fallback = kind == QLatin1String("COM")
        ? QStringLiteral("/dev/ttyS%1").arg(n - 1)
        : QStringLiteral("/dev/usb/lp%1").arg(n - 1);
    // The key uses the number as parsed, so "COM03" looks up "ports/COM3".
    return value(QStringLiteral("ports/%1%2").arg(kind).arg(n), fallback);
}

void Settings::ensurePrivateDir(const QString &given)
{
    QString dir = given;
    // Trailing slashes are dropped, but "/" alone stays.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    const auto refuse = [&](const QString &why) {
        throw Error(QStringLiteral("A pasta temporária \"%1\" não pode ser usada: %2.").arg(dir, why));
    };
    const QByteArray path = QFile::encodeName(dir);
    struct stat st {};
    // lstat rather than stat, so a symbolic link is examined itself and refused below instead of
    // being followed.
    if (::lstat(path.constData(), &st) != 0) {
        // Only a missing folder is created; any other failure is reported with the system's
        // message.
        if (errno != ENOENT)
            refuse(qt_error_string(errno));
        const QString parent = QFileInfo(dir).absolutePath();
        // mkpath makes the parents only; the last level is made with mkdir so that its mode can be
        // set.
        if (!QDir().mkpath(parent))
            refuse(QStringLiteral("não foi possível criar a pasta \"%1\"").arg(parent));
        if (::mkdir(path.constData(), 0700) == 0) {
            // Ours from the start: the mode no matter the process's file mask.
            ::chmod(path.constData(), 0700);
        } else if (errno != EEXIST) {
            // EEXIST means something appeared between lstat and mkdir; that is accepted here and
            // judged by the checks below.
            refuse(qt_error_string(errno));
        }
        // Read again so the checks below see what now exists, whoever created it.
        if (::lstat(path.constData(), &st) != 0)
            refuse(qt_error_string(errno));
    }
    if (S_ISLNK(st.st_mode))
        refuse(QStringLiteral("é um link simbólico"));
    if (!S_ISDIR(st.st_mode))
        refuse(QStringLiteral("não é uma pasta"));
    // The owner must be the effective user, not merely the real one.
    if (st.st_uid != ::geteuid())
        refuse(QStringLiteral("pertence a outro usuário"));
    // Only group and other write bits refuse the folder; read and search bits for others are not
    // checked.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        refuse(QStringLiteral("outros usuários podem alterá-la"));
}

QString Settings::tempDir()
{
    // With no default, an unset key gives an empty string, so an unset key and a blank or
    // whitespace-only value both fall back to the default folder.
    QString dir = value(QStringLiteral("paths/temp"));
    if (dir.trimmed().isEmpty())
        dir = defaultTempDir();
    // The same trailing-slash stripping as ensurePrivateDir, so the returned path ends without
    // one.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    ensurePrivateDir(dir);
    return dir;
}

} // namespace station
