// Pre-labels: reading pre-labels and the pre-label button.

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick()
{
}

void TF_ImpressaoEtiquetas::AtualizaBotaoPreEtiqueta()
{
}

} // namespace station
