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
    // The temporary folder's TORVELIN subfolder; without a temporary folder, /tmp/VORDA/.
    const QString base = Settings::tempDir();
    const QString dir = base.isEmpty() ? QStringLiteral("/tmp/VORDA/") : base + QStringLiteral("/TORVELIN/");
    QDir().mkpath(dir);
    return dir;
}

} // namespace station
