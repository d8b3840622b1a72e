// The piece-traceability panel: for a product whose pieces are traced, how many pieces the raw
// material that entered production allows for the order item, how many were produced, by the
// product and by its group, and how many remain.

#include "station/station_window.h"

#include "labels/piece_traceability.h"

#include <QGroupBox>
#include <QLabel>
#include <QLocale>

namespace station {

void TF_ImpressaoEtiquetas::AtualizaRastreabilidade()
{
    if (utilizaControlePC)
        AtualizaRastreabilidadePecas();
}

void TF_ImpressaoEtiquetas::AtualizaRastreabilidadePecas()
{
    const auto mostra = [](QLabel *l, const QVariant &v) {
        if (l)
            l->setText(v.isNull() ? QString() : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 0));
    };
    try {
        Q_Rastreabilidade.close();
        Q_Rastreabilidade.setSql(labels::kPecasRastreabilidade);
        Q_Rastreabilidade.setParam(QStringLiteral("sequencial_produto"),
                                   Q_DetalhesProduto.field(QStringLiteral("SEQUENCIAL_PRODUTO")));
        Q_Rastreabilidade.setParam(QStringLiteral("id_item_tabela_pcp"),
                                   Q_DetalhesProduto.field(QStringLiteral("ID_ITEM_TABELA_PCP")));
        Q_Rastreabilidade.setParam(QStringLiteral("id_tabela_pcp"), Q_DetalhesProduto.field(QStringLiteral("ID_TABELA_PCP")));
        Q_Rastreabilidade.open();
    } catch (const std::exception &) {
        return;   // the panel keeps what it showed; the box is not held up by it
    }
    if (Q_Rastreabilidade.isEmpty())
        return;
    mostra(lblPecasProduzidas, Q_Rastreabilidade.field(QStringLiteral("produzidas")));
    mostra(lblPecasRestantes, Q_Rastreabilidade.field(QStringLiteral("restante")));
    mostra(lblPecasTotal, Q_Rastreabilidade.field(QStringLiteral("total")));
    mostra(lblPecasGrupo, Q_Rastreabilidade.field(QStringLiteral("grupo")));
}

} // namespace station
