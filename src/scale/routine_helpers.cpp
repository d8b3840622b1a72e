#include "scale/routine_helpers.h"

#include "core/settings.h"
#include "core/text.h"

#include <QDir>

namespace station {

QString SomenteNumeros(const QString &texto)
{
    return txt::digitsOnly(texto);
}

QString DiretorioTemporario()
{
    QString base = Settings::tempDir();
    if (base.isEmpty())
        base = QStringLiteral("/tmp/VORDA");
    const QString dir = base + QStringLiteral("/TORVELIN/");
    QDir().mkpath(dir);
    return dir;
}

} // namespace station
