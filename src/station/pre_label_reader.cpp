// The pre-label reader window.

#include "station/pre_label_reader.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "db/query.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/modal_result.h"
#include "rules/pre_label_rules.h"
#include "station/station_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace station {

namespace {

// Shows the refusal and then calls Abort. Every caller places it where the following steps must
// not run, for example right after an empty pre-label query whose fields are read next.
void recusa(const QString &mensagem)
{
    MostraMensagemPadrao(mensagem, 15, false);
    Abort();
}

// Editable fields get a white base and read-only ones a light grey, so the operator can see
// whether the quantity can be typed.
void pinta(QWidget *w, bool branco)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, branco ? Qt::white : QColor(0xF0, 0xF0, 0xF0));
    w->setPalette(p);
}

} // namespace

// Builds the dialog with the pre-label and piece fields in a grid and Confirm and Cancel below
// them. Confirm starts disabled until AtualizaBotaoConfirmar enables it.
TF_LeituraPreEtiqueta::TF_LeituraPreEtiqueta(TF_ImpressaoEtiquetas *station) : TFilter5(station), m_station(station)
{
    setObjectName(QStringLiteral("F_LeituraPreEtiqueta"));
    setWindowTitle(QStringLiteral("Leitura de Pré-Etiqueta"));
    Panel_ToolBar->hide();
    QFont f = font();
    f.setPointSize(14);
    setFont(f);
    auto *g = new QGridLayout(clientArea());
    g->setContentsMargins(12, 12, 12, 12);
    auto *l1 = new QLabel(QStringLiteral("Pré-Etiqueta"), clientArea());
    edtEtiqueta = new QLineEdit(clientArea());
    edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
    edtEtiqueta->setMinimumHeight(40);
    l1->setBuddy(edtEtiqueta);
    auto *l2 = new QLabel(QStringLiteral("Quantidade Peças"), clientArea());
    edtQtdePecas = new QLineEdit(clientArea());
    edtQtdePecas->setObjectName(QStringLiteral("edtQtdePecas"));
    edtQtdePecas->setMinimumHeight(40);
    l2->setBuddy(edtQtdePecas);
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), clientArea());
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    // Auto-default is off for both buttons, so Enter in a field does not press them as the dialog
    // default.
    btnConfirmar->setAutoDefault(false);
    btnConfirmar->setEnabled(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancela&r"), clientArea());
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    g->addWidget(l1, 0, 0);
    g->addWidget(edtEtiqueta, 0, 1);
    g->addWidget(l2, 1, 0);
    g->addWidget(edtQtdePecas, 1, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    g->addLayout(botoes, 2, 0, 1, 2);
    resize(520, 190);

    // Leaving each field runs its check. Leaving the pre-label field can confirm the dialog by
    // itself when no quantity entry is needed.
    onExit(edtEtiqueta, [this] { edtEtiquetaExit(); });
    onExit(edtQtdePecas, [this] { edtQtdePecasExit(); });
    connect(btnConfirmar, &QPushButton::clicked, this, guarded(this, [this] { btnConfirmarClick(); }));
    connect(btnCancelar, &QPushButton::clicked, this, guarded(this, [this] { btnCancelarClick(); }));
}

void TF_LeituraPreEtiqueta::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    // Qt marks events from the window system, such as restoring a minimised window, as
    // spontaneous. FormShow runs only for shows the application requests, so focus and field state
    // are reset on those.
    if (!event->spontaneous())
        guard(this, [this] { FormShow(); });
}

// Also recolours the field: grey when read-only, white when editable.
void TF_LeituraPreEtiqueta::pecasSomenteLeitura(bool somenteLeitura)
{
    edtQtdePecas->setReadOnly(somenteLeitura);
    pinta(edtQtdePecas, !somenteLeitura);
}

void TF_LeituraPreEtiqueta::FormShow()
{
    edtEtiqueta->setFocus();
    // Quantity entry is enabled when UTILIZA_PRE_ETQ_QUANTIDADE is non-zero. The colour is set
    // only when the field is not read-only, so a read-only pre-weighing field keeps its grey.
    const bool quantidade = m_station->linha(QStringLiteral("UTILIZA_PRE_ETQ_QUANTIDADE")).toInt() != 0;
    edtQtdePecas->setEnabled(quantidade);
    if (!edtQtdePecas->isReadOnly())
        pinta(edtQtdePecas, quantidade);
}

void TF_LeituraPreEtiqueta::edtEtiquetaExit()
{
    const QString texto = edtEtiqueta->text();
    // An empty field does nothing, so leaving it blank allows Cancel.
    if (texto.isEmpty())
        return;
    // 1.
    const CodigoPreEtiqueta codigo = decodificaPreEtiqueta(texto);
    // The decoded product and box number are the defaults; the alphanumeric lookup may replace
    // both.
    FProduto = codigo.produto;
    FNumeroCaixa = codigo.numeroCaixa;
    // 2. An alphanumeric id names the pre-label.
    if (m_station->linha(QStringLiteral("PRE_ETIQUETA_IDALFANUMERICO")).toInt() == 1) {
        db::Query q;
        q.setSql(prelabel_sql::PorIdAlfa);
        q.setParam(QStringLiteral("id_alfa"), codigo.idAlfa);
        q.open();
        // If the alphanumeric id is not found, the decoded values stay in place.
        if (!q.isEmpty()) {
            FProduto = q.field(QStringLiteral("CODIGO_PRODUTO")).toString();
            FNumeroCaixa = q.field(QStringLiteral("ID_PRE_ETIQUETA")).toString();
        }
    }
    // 3.
    if (FProduto.trimmed().isEmpty() || FNumeroCaixa.trimmed().isEmpty())
        return;
    // 4.
    db::Query q;
    q.setSql(prelabel_sql::PreEtiqueta);
    // Both text values are passed through numeroOuZero before they are used as parameters.
    q.setParam(QStringLiteral("id_pre_etiqueta"), numeroOuZero(FNumeroCaixa));
    q.setParam(QStringLiteral("codigo_produto"), numeroOuZero(FProduto));
    q.open();
    if (q.isEmpty())
        recusa(prelabel_msg::CaixaNaoExiste);
    // 5.
    if (m_station->parametros.utilizaColetaAmostraLote == 1
        && q.field(QStringLiteral("AMOSTRA")).toString().trimmed() == QLatin1String("S")
        && q.field(QStringLiteral("DATA_COLETA_AMOSTRA")).isNull())
        recusa(prelabel_msg::AmostraNaoColetada);
    // 6.
    m_station->vUtilizaPrePesagem = q.field(QStringLiteral("UTILIZA_PRE_PESAGEM")).toInt() == 1;
    // With pre-weighing, the piece count comes from the pre-label and cannot be edited.
    pecasSomenteLeitura(m_station->vUtilizaPrePesagem);
    // 7. The station takes the product up.
    const QString produto = q.field(QStringLiteral("CODIGO_PRODUTO")).toString();
    // The station receives the product before the order check below runs.
    m_station->tomaCodigoProduto(produto);
    // 8.
    const qint64 ordem = q.field(QStringLiteral("ID_TABELA_PCP")).toLongLong();
    // preEtiquetaDeOutraOrdem compares the pre-label's order with the station's vIdTabelaPcP. The
    // refusal message names the pre-label's order.
    if (preEtiquetaDeOutraOrdem(ordem, m_station->vIdTabelaPcP))
        recusa(prelabel_msg::outraOrdem(ordem));
    // 9.
    vID_PreEtiqueta = q.field(QStringLiteral("ID_PRE_ETIQUETA")).toLongLong();
    // Only a read-only field is filled from PECAS; an editable one keeps what the operator types.
    if (edtQtdePecas->isReadOnly())
        edtQtdePecas->setText(q.field(QStringLiteral("PECAS")).toString());
    // 10. A pre-label tied to a live box is used up (a reversal frees it again).
    db::Query usada;
    usada.setSql(prelabel_sql::PreEtiquetaUtilizada);
    usada.setParam(QStringLiteral("id_pre_etiqueta"), vID_PreEtiqueta);
    usada.open();
    // Any row returned means the pre-label is already in use.
    if (!usada.isEmpty())
        recusa(prelabel_msg::CaixaUtilizada);
    // 11.
    if (m_station->linha(QStringLiteral("UTILIZA_PRE_ETQ_QUANTIDADE")).toInt() != 1) {
        // Without per-label quantity entry, the current text is taken as the quantity and the
        // dialog confirms at once. With it, focus moves to the quantity field and Confirm waits
        // for all three values.
        FQtdePecas = edtQtdePecas->text();
        btnConfirmarClick();
    } else {
        edtQtdePecas->setFocus();
        AtualizaBotaoConfirmar();
    }
}

void TF_LeituraPreEtiqueta::edtQtdePecasExit()
{
    if (edtQtdePecas->isReadOnly())
        return;
    const QString texto = edtQtdePecas->text().trimmed();
    // Only an empty text or exactly "0" is refused here; "00", for example, passes.
    if (texto.isEmpty() || texto == QLatin1String("0"))
        recusa(prelabel_msg::QuantidadeZero);
    FQtdePecas = edtQtdePecas->text();
    AtualizaBotaoConfirmar();
    if (m_station->vUtilizaPrePesagem)
        btnConfirmarClick();
}

void TF_LeituraPreEtiqueta::AtualizaBotaoConfirmar()
{
    // Enabled or disabled according to the product, box number and quantity texts.
    btnConfirmar->setEnabled(confirmaPreEtiquetaHabilitado(FProduto, FNumeroCaixa, FQtdePecas));
}

void TF_LeituraPreEtiqueta::btnConfirmarClick()
{
    // The first missing value is refused and the dialog stays open.
    if (FNumeroCaixa.trimmed().isEmpty())
        recusa(prelabel_msg::LeituraNaoRealizada);
    if (FQtdePecas.trimmed().isEmpty())
        recusa(prelabel_msg::QuantidadeNaoLida);
    done(mrOk);
}

void TF_LeituraPreEtiqueta::btnCancelarClick()
{
    // Cancelling clears the station's automatic reading flag before closing with mrCancel.
    m_station->vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    done(mrCancel);
}

void TF_LeituraPreEtiqueta::SpeedButton2Click()
{
    // Runs the same checks as the Confirm button.
    btnConfirmarClick();
}

void TF_LeituraPreEtiqueta::SpeedButton1Click()
{
    // Runs the same steps as the Cancel button.
    btnCancelarClick();
}

} // namespace station
