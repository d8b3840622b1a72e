// Operations of other concerns that the label issue calls (pallets, lots, progress,
// product entry, internal labels, stops). Each does what a station without that
// concern does: nothing, or "none".

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::ConcluirPallet() {}
void TF_ImpressaoEtiquetas::ImprimeEtiquetaPallet() {}
void TF_ImpressaoEtiquetas::habilitarPallet(int) {}
bool TF_ImpressaoEtiquetas::palletCheio() { return false; }
void TF_ImpressaoEtiquetas::BuscaResumoProducao() {}
void TF_ImpressaoEtiquetas::AtualizaRastreabilidade() {}
void TF_ImpressaoEtiquetas::AtualizaSaldoProducao() {}
bool TF_ImpressaoEtiquetas::AtualizaPallet() { return false; }

} // namespace station
