// Pallets: closing, reopening and labelling pallets.

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::b_palletClick()
{
}

void TF_ImpressaoEtiquetas::b_reabrirpalletClick()
{
}

void TF_ImpressaoEtiquetas::btnEtqPalletClick()
{
}

} // namespace station
