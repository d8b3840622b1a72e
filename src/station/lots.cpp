// Production lot and slaughter lots: the lot command, the slaughter-lot panel and its list.

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::B_LoteClick()
{
}

void TF_ImpressaoEtiquetas::b_confirmaLoteClick()
{
}

void TF_ImpressaoEtiquetas::PreencheLotesAnteriores()
{
}

void TF_ImpressaoEtiquetas::ConfiguraPainelLote()
{
}

void TF_ImpressaoEtiquetas::ReiniciaLotesAbate(int)
{
}

} // namespace station
