#pragma once
// TF_ImpressaoEtiquetaSaldoProducao ("Saldo Produção"): the balance of the station's order and
// product, per order, contract and client: the quantity estimated, produced and left to
// produce. Shown without being modal; while it shows, TimerSaldo (2000 ms) reloads it. A
// reload is bounded in time; a failing or slow reload shows its message once in the window
// (lblMensagem) and the next ticks go on quietly until one works again.

#include "db/query.h"
#include "forms/single_form.h"

#include <QVariant>
#include <functional>

class QLabel;
class QTimer;

namespace station {

class TF_ImpressaoEtiquetaSaldoProducao : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaSaldoProducao(QWidget *parent = nullptr);

    // The order (ID_TABELA_PCP) and product (SEQUENCIAL_PRODUTO) to show, read at every tick.
    struct Fonte {
        QVariant idTabelaPcp;
        QVariant sequencialProduto;
    };
    std::function<Fonte()> fonte;

    db::Query Q_SaldoProducao;
    QTimer *TimerSaldo = nullptr;
    QLabel *lblOrdemProducao = nullptr, *lblContrato = nullptr, *lblCliente = nullptr,
           *lblQuantidadeEstimada = nullptr, *lblProduzida = nullptr, *lblFaltaProduzir = nullptr,
           *lblMensagem = nullptr;

    void TimerSaldoTimer();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void mostra();
    QString m_falha;   // the failure shown last (empty: the last reload worked)
};

} // namespace station
