#pragma once
// Small helpers of the port routines unit (Rotinas) that the scale reading also uses.

#include <QString>

namespace station {

// The characters '0' to '9' of `texto`, in order; everything else dropped.
QString SomenteNumeros(const QString &texto);

// The station's temporary folder: the system's temporary folder (the "paths/temp" setting
// when set) followed by the subfolder "TORVELIN", with a trailing '/'. Created, with its
// parents, every time it is asked for.
QString DiretorioTemporario();

} // namespace station
