// Production progress and balance: the balance window, the product list and the summary of the last boxes.

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::B_SaldoProducaoClick()
{
}

void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos()
{
}

void TF_ImpressaoEtiquetas::AtualizaResumo()
{
}

} // namespace station
