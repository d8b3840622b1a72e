// Reprint: the terminal's last label and second copies.

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick()
{
}

void TF_ImpressaoEtiquetas::B_SegundaViaClick()
{
}

} // namespace station
