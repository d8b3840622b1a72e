#pragma once
// Small helpers of the port routines unit (Rotinas) that the scale reading also uses.

#include <QString>

namespace station {

// The characters '0' to '9' of `texto`, in order; everything else dropped.
QString SomenteNumeros(const QString &texto);

// The station's temporary folder: the station's private temporary folder
// (Settings::tempDir) followed by the subfolder "TORVELIN", with a trailing '/'. Created
// (mode 0700, with its parents) every time it is asked for; throws station::Error when
// either folder is not private to the user.
QString DiretorioTemporario();

} // namespace station
