#pragma once
// Labels of one weighing issued one per piece (raw material returned per piece): every label
// carries one piece, and what the labels record adds up to the weighing, to the gram and to
// the piece, slaughter-lot shares included.

#include "labels/label_job.h"

#include <QList>

namespace labels {

// The slaughter-lot shares of label `etiqueta` (1-based) of `etiquetas` labels of
// `pecasPorEtiqueta` pieces each: the weighing's pieces are dealt out in the list's order
// (a lot of 3 pieces fills three one-piece labels); the last label also takes any pieces left
// over, so the labels' shares add up to the list. Lots with no pieces are left out.
QList<TLoteAbate> partesLoteAbate(const QList<TLoteAbate> &lista, int pecasPorEtiqueta, int etiqueta, int etiquetas);

// The last label of a per-piece job takes the weight left (pesoRetornoMateriaPrima, the
// weighing less the labels before it) instead of the rounded share, its gross moving with it;
// the other labels are left as they are.
void ajustaUltimaEtiquetaPorPeca(TEtiqueta &etiqueta, int k);

} // namespace labels
