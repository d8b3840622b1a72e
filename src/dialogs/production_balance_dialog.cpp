// The production balance window ("Saldo Produção") and its 2-second refresh.

#include "dialogs/production_balance_dialog.h"

#include "core/text.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "forms/guard.h"
#include "rules/progress_rules.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace station {

namespace {

// Builds a bold value label. pontos sets its point size: 11 for the text rows and 22 for the two
// large totals.
QLabel *valor(const char *name, QWidget *parent, int pontos)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPointSize(pontos);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QString quantidade(const QVariant &v)
{
    // A null field, for example when there is no row, shows as zero. The pattern asks for
    // thousands grouping and exactly three decimals.
    return txt::formatFloat(QStringLiteral("###,###,###,##0.000"), v.isNull() ? 0.0 : v.toDouble());
}

} // namespace

TF_ImpressaoEtiquetaSaldoProducao::TF_ImpressaoEtiquetaSaldoProducao(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaSaldoProducao"));
    setWindowTitle(QStringLiteral("Saldo Produção"));
    setModal(false);
    auto *g = new QGridLayout(clientArea());
    g->setContentsMargins(12, 12, 12, 12);
    int row = 0;
    // Each linha call adds one title/value row and advances row. caixa places its box in the
    // current row without advancing, so both boxes share one row and row is advanced by hand
    // afterwards.
    auto linha = [&](const QString &titulo, QLabel *&alvo, const char *name) {
        g->addWidget(new QLabel(titulo, clientArea()), row, 0);
        alvo = valor(name, clientArea(), 11);
        g->addWidget(alvo, row, 1, 1, 3);
        ++row;
    };
    linha(QStringLiteral("Ordem de Produção"), lblOrdemProducao, "lblOrdemProducao");
    linha(QStringLiteral("Contrato"), lblContrato, "lblContrato");
    linha(QStringLiteral("Cliente"), lblCliente, "lblCliente");
    linha(QStringLiteral("Quantidade Estimada"), lblQuantidadeEstimada, "lblQuantidadeEstimada");
    auto caixa = [&](const QString &titulo, QLabel *&alvo, const char *name, int col) {
        auto *f = new QFrame(clientArea());
        f->setFrameShape(QFrame::StyledPanel);
        auto *l = new QVBoxLayout(f);
        auto *t = new QLabel(titulo, f);
        t->setAlignment(Qt::AlignCenter);
        l->addWidget(t);
        alvo = valor(name, f, 22);
        alvo->setAlignment(Qt::AlignCenter);
        l->addWidget(alvo);
        g->addWidget(f, row, col, 1, 2);
    };
    caixa(QStringLiteral("Produzida"), lblProduzida, "lblProduzida", 0);
    caixa(QStringLiteral("Falta Produzir"), lblFaltaProduzir, "lblFaltaProduzir", 2);
    ++row;
    lblMensagem = new QLabel(clientArea());
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setStyleSheet(QStringLiteral("color: red"));
    lblMensagem->setWordWrap(true);
    lblMensagem->hide();
    g->addWidget(lblMensagem, row, 0, 1, 4);

    Q_SaldoProducao.setSql(progress_sql::Q_SaldoProducaoJanela);
    // The query is prepared once; each tick only rebinds its two parameters.
    Q_SaldoProducao.setPrepared(true);
    TimerSaldo = new QTimer(this);
    TimerSaldo->setObjectName(QStringLiteral("TimerSaldo"));
    TimerSaldo->setInterval(2000);
    connect(TimerSaldo, &QTimer::timeout, this, guarded(this, [this] { TimerSaldoTimer(); }));
    resize(560, 300);
}

void TF_ImpressaoEtiquetaSaldoProducao::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    // The isActive check keeps repeated shows from restarting the interval. The direct call fills
    // the window at once instead of after the first 2 seconds.
    if (!TimerSaldo->isActive())
        TimerSaldo->start();
    TimerSaldoTimer();
}

void TF_ImpressaoEtiquetaSaldoProducao::hideEvent(QHideEvent *event)
{
    // Stopping on hide keeps a hidden window from querying every 2 seconds.
    TimerSaldo->stop();
    TF_Single_Form5::hideEvent(event);
}

void TF_ImpressaoEtiquetaSaldoProducao::TimerSaldoTimer()
{
    // Without a fonte callback an empty Fonte is used, and its null values are bound as 0 below.
    const Fonte f = fonte ? fonte() : Fonte();
    QString erro;
    try {
        // The limit object bounds the reload to kTempoLimiteAtualizacaoMs for as long as it is in
        // scope, which covers close, bind and open.
        TempoLimiteConsulta limite(Q_SaldoProducao.connection(), kTempoLimiteAtualizacaoMs);
        // Closing before rebinding makes open run the query again with the new order and product.
        Q_SaldoProducao.close();
        Q_SaldoProducao.setParam(QStringLiteral("id_tabela_pcp"), f.idTabelaPcp.isNull() ? QVariant(0) : f.idTabelaPcp);
        Q_SaldoProducao.setParam(QStringLiteral("sequencial_produto"),
                                 f.sequencialProduto.isNull() ? QVariant(0) : f.sequencialProduto);
        Q_SaldoProducao.open();
    } catch (const std::exception &e) {
        erro = errorText(e);
    }
    if (!erro.isEmpty()) {
        // Once per failure: the window keeps its last figures and the next ticks try again.
        if (falhaNova(m_falha, erro)) {
            lblMensagem->setText(QStringLiteral("Não foi possível atualizar o saldo da produção: ") + erro);
            lblMensagem->show();
        }
        return;
    }
    // Clearing the recorded failure after a success makes the next failure show its message again,
    // even when its text is the same.
    falhaNova(m_falha, QString());
    lblMensagem->hide();
    mostra();
}

void TF_ImpressaoEtiquetaSaldoProducao::mostra()
{
    // With no row, the text labels go blank and the three quantities show zero.
    const bool vazio = Q_SaldoProducao.isEmpty();
    auto campo = [&](const char *c) { return vazio ? QVariant() : Q_SaldoProducao.field(QLatin1String(c)); };
    lblOrdemProducao->setText(campo("ID_TABELA_PCP").toString());
    lblContrato->setText(campo("CONTRATO").toString());
    lblCliente->setText(campo("CLIENTE").toString());
    lblQuantidadeEstimada->setText(quantidade(campo("QUANTIDADE_PRODUZIR")));
    lblProduzida->setText(quantidade(campo("QUANTIDADE_PRODUZIDA")));
    lblFaltaProduzir->setText(quantidade(campo("FALTA_PRODUZIR")));
}

} // namespace station
