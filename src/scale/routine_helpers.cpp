#include "scale/routine_helpers.h"

#include "core/settings.h"
#include "core/text.h"


namespace station {

QString SomenteNumeros(const QString &texto)
{
    return txt::digitsOnly(texto);
}

QString DiretorioTemporario()
{
    // The TORVELIN subfolder of the station's private temporary folder, private as well.
    const QString dir = Settings::tempDir() + QStringLiteral("/TORVELIN");
    Settings::ensurePrivateDir(dir);
    return dir + QLatin1Char('/');
}

} // namespace station
