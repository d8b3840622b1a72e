// Reversal: reversing any label or the terminal's last one.

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::B_EstornoClick()
{
}

void TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick()
{
}

} // namespace station
