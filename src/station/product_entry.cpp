// Product entry, tares and weight: the product command and search, the tare command, internal-label reading and the container tare.

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::btnProdutoClick()
{
}

void TF_ImpressaoEtiquetas::SpeedButton1Click()
{
}

void TF_ImpressaoEtiquetas::B_TaraClick()
{
}

void TF_ImpressaoEtiquetas::LeituraEtiquetasInternas(bool)
{
}

void TF_ImpressaoEtiquetas::PreparaTaraRecipiente()
{
}

} // namespace station
