// Per-piece labels of one weighing; see per_piece_labels.h.

#include "labels/per_piece_labels.h"

#include "core/text.h"

#include <algorithm>
#include <limits>

namespace labels {

// Label `etiqueta`'s share of each lot is where the piece range [inicio, fim) overlaps the lot's
// range [posicao, posicao + pecas). Example: lots of 3 and 2 pieces, 2 per label, label 2 of 3:
// inicio 2, fim 4. The first lot gives min(3,4)-max(0,2) = 1 and the second gives
// min(5,4)-max(3,2) = 1.
QList<TLoteAbate> partesLoteAbate(const QList<TLoteAbate> &lista, int pecasPorEtiqueta, int etiqueta, int etiquetas)
{
    QList<TLoteAbate> partes;
    // A pieces-per-label below 1 counts as 1. The 64-bit arithmetic keeps (etiqueta - 1) x
    // porEtiqueta from overflowing int.
    const qint64 porEtiqueta = std::max(pecasPorEtiqueta, 1);
    const qint64 inicio = qint64(etiqueta - 1) * porEtiqueta;
    // The last label takes everything from its start on.
    const qint64 fim = etiqueta >= etiquetas || etiquetas <= 1 ? std::numeric_limits<qint64>::max() : inicio + porEtiqueta;
    qint64 posicao = 0;
    for (const TLoteAbate &l : lista) {
        const qint64 pecas = l.quantidadePeca.isNull() ? 0 : l.quantidadePeca.toLongLong();
        if (pecas <= 0)
            continue;
        const qint64 de = std::max(posicao, inicio);
        const qint64 ate = std::min(posicao + pecas, fim);
        if (ate > de)
            partes.append({l.idLoteAbate, QVariant(ate - de)});
        posicao += pecas;
    }
    return partes;
}

void ajustaUltimaEtiquetaPorPeca(TEtiqueta &etiqueta, int k)
{
    // Only the last of two or more labels of a raw-material-return job is changed.
    if (!etiqueta.etiquetaRetornoMateriaPrima || k < 2 || k != etiqueta.qtdEtiquetas)
        return;
    const double resto = txt::roundTo(etiqueta.pesoRetornoMateriaPrima, 3);
    // Gross moves by the same difference as net, so the tare stays as it was.
    etiqueta.pesoBruto = txt::roundTo(etiqueta.pesoBruto + (resto - etiqueta.pesoLiquido), 3);
    etiqueta.pesoLiquido = resto;
}

} // namespace labels
