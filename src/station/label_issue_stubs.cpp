// Operations of other concerns that the label issue calls (pallets, lots, progress,
// product entry, internal labels, stops). Each does what a station without that
// concern does: nothing, or "none".

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::AtualizaRastreabilidade() {}

} // namespace station
