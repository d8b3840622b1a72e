// Reversal: reversing any label or the terminal's last one.

#include "station/station_window.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "db/connection.h"
#include "db/u_vorda.h"
#include "dialogs/label_detail_dialog.h"
#include "forms/modal_result.h"
#include "platform/client_socket.h"
#include "platform/com_port.h"
#include "scale/port_routines.h"
#include "station/entry_prompts.h"
#include "rules/reversal_rules.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace station {

namespace {

// Returns a null variant instead of reading a field when the query is closed, has no row or lacks
// the column. This way toInt() on an absent order gives 0, and toString() gives an empty string.
QVariant campoDe(const db::Query &q, const QString &coluna)
{
    if (!q.isActive() || q.isEmpty() || !q.hasField(coluna))
        return {};
    return q.field(coluna);
}

// A refusal or a report in the station message window, only "&OK".
void mensagemEstorno(const QString &texto, int fonte = 0, bool informativa = false)
{
    // Same as the reprint message, except that informativa marks a report, such as the final
    // reversal message, rather than a refusal.
    Prompt p;
    p.style = PromptStyle::StationMessage;
    p.text = texto;
    p.fontSize = fonte;
    p.sound = true;
    p.informative = informativa;
    p.buttons = QStringList{QStringLiteral("&OK")};
    askPrompt(p);
}

// Runs the reversal's Finish when the command ends, whichever way.
struct Finaliza {
    // w must outlive the guard. Callers clear ajustaData on exits that must not call
    // AjustaDataImpressao.
    TF_ImpressaoEtiquetas *w;
    bool ajustaData = true;
    ~Finaliza()
    {
        try {
            w->finalizaEstorno(ajustaData);
        } catch (...) {
        }
    }
};

} // namespace

// Without a login the result is null; semDireitoEstorno and opcoesLeitura interpret the value
// either way.
QVariant TF_ImpressaoEtiquetas::formaLeituraEstorno() const
{
    if (!m_login)
        return {};
    return m_login->direitoEstorno(QStringLiteral("FORMA_LEITURA"));
}

// Uses the loaded order's ID_TABELA_PCP first, then vIdTabelaPcP when it is positive, then
// ordemAtual(). For example, with no order row and vIdTabelaPcP 0, the result comes from
// ordemAtual.
QVariant TF_ImpressaoEtiquetas::ordemCorrente() const
{
    const QVariant ordem = campoDe(Q_OrdemProducao, QStringLiteral("ID_TABELA_PCP"));
    if (!ordem.isNull())
        return ordem;
    if (vIdTabelaPcP > 0)
        return vIdTabelaPcP;
    return ordemAtual();
}

// The statement is assigned only when Q_Produto has none, so SQL set elsewhere is kept. The query
// is closed before setParam so that the reopen runs with the new box.
void TF_ImpressaoEtiquetas::abreProdutoCaixa(const QString &caixa)
{
    if (Q_Produto.sqlText().isEmpty())
        Q_Produto.setSql(reversal_sql::Q_Produto);
    Q_Produto.close();
    Q_Produto.setParam(QStringLiteral("numero_caixa"), caixa);
    Q_Produto.open();
}

// The previous dialog is freed first, so F_ImpressaoEtiquetasDetalhe holds at most one. The
// company, the reversal time limit and the automated-conveyor flag are copied in before the caller
// runs exec.
TF_ImpressaoEtiquetasDetalhe *TF_ImpressaoEtiquetas::criaDetalhe(const QString &caption)
{
    liberaDetalhe();
    auto *d = new TF_ImpressaoEtiquetasDetalhe(*this, this);
    d->setWindowTitle(caption);
    d->empresaLinha = empresaLinha();
    d->limiteTempoEstorno = parametros.limiteTempoEstornoEtiqueta;
    d->esteiraAutomatizada = linha(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA")).toInt() == 1;
    F_ImpressaoEtiquetasDetalhe = d;
    return d;
}

// Clearing the pointer after the delete makes a second call a no-op.
void TF_ImpressaoEtiquetas::liberaDetalhe()
{
    if (F_ImpressaoEtiquetasDetalhe)
        delete F_ImpressaoEtiquetasDetalhe.data();
    F_ImpressaoEtiquetasDetalhe = nullptr;
}

// Switches the window into reversal mode with every other mode flag off and the buttons disabled,
// then creates the detail dialog. Callers must pair it with finalizaEstorno, which both reversal
// commands do through Finaliza.
void TF_ImpressaoEtiquetas::preparaEstorno()
{
    // 1.
    if (portaBalancaAberta() || clienteBalancaAtivo())
        pesagemAtiva = false;
    // 2.
    if (leitorCodigoBarrasAberto())
        FechaLeitorCodigoBarras();
    // 3.
    segunda_via = reimpressao = reprocessa = reclassifica = ultima_etiqueta = producao = false;
    Estorno = true;
    // 4.
    Habilita_Desabilita_Botoes(0);
    // 5.
    TF_ImpressaoEtiquetasDetalhe *d = criaDetalhe(QStringLiteral("Estorno de Etiqueta"));
    d->origemChamada = QStringLiteral("ESTORNO_PRODUCAO");
    // 6. The dialog may use the ports.
    if (portaBalancaAberta())
        FechaPorta(ComPortBalanca.data());
    if (clienteBalancaAtivo())
        FechaPorta(ssClientBalanca);
}

// Undoes preparaEstorno in reverse: it leaves reversal mode, frees the dialog, then restores
// production mode and the buttons.
void TF_ImpressaoEtiquetas::finalizaEstorno(bool ajustaData)
{
    // 1.
    Estorno = false;
    liberaDetalhe();
    // 2.
    producao = true;
    Habilita_Desabilita_Botoes(1);
    // 3.-4.
    fechaEntradaProduto();
    // 5.
    if (ajustaData)
        AjustaDataImpressao();
}

// Always disables the weight and quantity entry. The confirm button and its lamp are turned off
// only when replicar is 0 and the line letter is neither D nor E; on those lines they keep their
// state.
void TF_ImpressaoEtiquetas::fechaEntradaProduto()
{
    Edit2->setEnabled(false);
    pintaCampo(Edit2, false);
    AdrockSpinEdit1->setEnabled(false);
    pintaCampo(AdrockSpinEdit1, false);
    SpeedButton1->setEnabled(false);
    const QString letra = letraLinha();
    if (replicar == 0 && letra != QLatin1String("D") && letra != QLatin1String("E")) {
        BitBtn3->setEnabled(false);
        setLampada(LedConfirma, false);
    }
}

// Expects Q_Produto to be open on caixa. The checks run in order: origin, then already reversed,
// then shipped, and the first failure refuses. A box with a blank ORIGEM that differs from Origem
// is refused without a message.
bool TF_ImpressaoEtiquetas::verificaCaixaEstorno(const QString &caixa)
{
    const QString origemCaixa = Q_Produto.field(QStringLiteral("ORIGEM")).toString().trimmed();
    if (origemCaixa != Origem) {
        if (!origemCaixa.isEmpty()) {
            QString texto = mensagemOrigem(caixa, origemCaixa);
            if (texto.isEmpty())   // a letter of no known area
                texto = QStringLiteral("A Etiqueta ") + caixa.trimmed()
                        + QStringLiteral(" pertence a outra área de produção (") + origemCaixa + QStringLiteral(")!");
            mensagemEstorno(texto, 20);
        }
        return false;
    }
    if (Q_Produto.field(QStringLiteral("ESTORNO")).toDouble() != 0) {
        mensagemEstorno(QStringLiteral("A Etiqueta ") + caixa.trimmed() + QStringLiteral(" já passou pelo Estorno!"));
        return false;
    }
    if (Q_Produto.field(QStringLiteral("EXPEDIDO")).toDouble() != 0) {
        mensagemEstorno(QStringLiteral("A Etiqueta ") + caixa.trimmed() + QStringLiteral(" já foi Expedida!"));
        return false;
    }
    return true;
}

// Waits for this station's label job first, then builds the request from the Q_Produto row that is
// open on caixa.
bool TF_ImpressaoEtiquetas::estornaCaixa(const QString &caixa, bool liberaPreEtiqueta, const QVariant &idMotivo)
{
    // A box still being printed by this station's label job is reversed once the job has ended
    // (a job that undoes its box leaves nothing to reverse).
    if (!processoEtiquetaTerminado())
        AguardaProcessoEtiqueta();
    PedidoEstorno pedido;
    pedido.idLoteEntrada = Q_Produto.field(QStringLiteral("ID_LOTE_ENTRADA")).toLongLong();
    pedido.numeroCaixa = caixa;
    pedido.idMotivoEstorno = idMotivo;
    pedido.liberaPreEtiqueta = liberaPreEtiqueta;
    // The reason description is looked up only for a pre-label release that has a reason id.
    if (liberaPreEtiqueta && !idMotivo.toString().trimmed().isEmpty())
        pedido.descricaoMotivo = BuscaValor(QStringLiteral("VORDA_PCP.MOTIVO_ESTORNO_PRODUCAO"), QStringLiteral("DESCRICAO"),
                                            QStringLiteral("ID_MOTIVO_ESTORNO"),
                                            QString::number(idMotivo.toLongLong()))
                                     .toString();
    try {
        executaEstorno(db::Connection::named(kDataBase), pedido);
    } catch (const EstornoRecusado &e) {
        mensagemEstorno(e.texto());
        return false;
    }
    return true;
}

// Reverses any box chosen in the detail dialog, with the reading modes allowed by the user's
// FORMA_LEITURA right.
void TF_ImpressaoEtiquetas::B_EstornoClick()
{
    // 1.
    if (!B_Estorno->isEnabled()) {
        AjustaDataImpressao();
        return;
    }
    // 2.
    const QVariant forma = formaLeituraEstorno();
    // The rights check comes before Finaliza, so a refusal leaves the mode and the dialog
    // untouched and does not adjust the print date.
    if (semDireitoEstorno(forma)) {
        showWarning(kSemPermissaoEstorno, kAtencao);
        return;
    }
    // Declared before preparaEstorno, so every later exit, including a cancelled dialog, ends with
    // finalizaEstorno.
    Finaliza fim{this};
    // 3.
    preparaEstorno();
    TF_ImpressaoEtiquetasDetalhe *d = F_ImpressaoEtiquetasDetalhe;
    // opcoesLeitura maps the FORMA_LEITURA text to the enabled and checked state of the manual and
    // reader radio buttons.
    const OpcoesLeitura o = opcoesLeitura(forma.toString());
    d->AdrockRadioButton2->setEnabled(o.manualHabilitado);
    d->AdrockRadioButton2->setChecked(o.manualMarcado);
    d->AdrockRadioButton1->setEnabled(o.leitorHabilitado);
    d->AdrockRadioButton1->setChecked(o.leitorMarcado);
    // 4.
    if (d->exec() != mrOk)
        return;
    // 5.
    QString caixa = d->CheckBox3->isChecked()
                        ? campoDe(d->Q_Etiqueta, QStringLiteral("NUMERO_CAIXA")).toString().trimmed()
                        : d->Edit1->text().trimmed();
    numero_caixa = caixa;
    const QString motivo = d->edtMotivoEstorno->text().trimmed();
    // 6.
    abreProdutoCaixa(caixa);
    if (Q_Produto.isEmpty()) {
        mensagemEstorno(QStringLiteral("Número de Etiqueta inexistente! [") + caixa + QStringLiteral("]"));
        return;
    }
    // 7.
    const QVariant ativo = Q_Produto.field(QStringLiteral("ATIVO"));
    if (ativo.isNull() || ativo.toDouble() == 0) {
        showWarning(QStringLiteral("Layout (") + Q_Produto.field(QStringLiteral("ID_LAYOUT_EXP")).toString()
                    + QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a cópia! [")
                    + caixa + QStringLiteral("]"));
        Abort();
    }
    // 8.
    vUtilizaPrePesagem = Q_Produto.field(QStringLiteral("UTILIZA_PRE_PESAGEM")).toInt() == 1;
    // 9.-10.
    if (!verificaCaixaEstorno(caixa))
        return;
    // 11. Pallet.
    qint64 palletReimprimir = 0;
    // Pallets are considered only when the current order prints pallet labels. perguntaPallet
    // decides, from the pallet's situation, id and quantity, whether the operator must confirm.
    // Declining skips the reversal and the print-date adjustment.
    if (campoDe(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET")).toInt() == 1) {
        db::Query q;
        q.setSql(reversal_sql::PalletDaCaixa);
        q.setParam(QStringLiteral("numero_caixa"), caixa);
        q.open();
        if (!q.isEmpty()
            && perguntaPallet(q.field(QStringLiteral("SITUACAO")).toString(), q.field(QStringLiteral("ID_PALLET")),
                              q.field(QStringLiteral("QUANTIDADE")).toLongLong())) {
            const QString id = q.field(QStringLiteral("ID_PALLET")).toString();
            if (!askYesNo(QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet ") + id
                          + QStringLiteral(" já finalizado, caso confirme a operação uma nova Etiqueta de Pallet será impressa!"))) {
                fim.ajustaData = false;
                return;
            }
            palletReimprimir = q.field(QStringLiteral("ID_PALLET")).toLongLong();
        }
    }
    // 12.
    const bool preEtiqueta = linha(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA")).toInt() == 1 || vUtilizaPrePesagem;
    if (!estornaCaixa(caixa, preEtiqueta, motivo.isEmpty() ? QVariant() : QVariant(motivo.toDouble())))
        return;
    // 13. A new label for the closed pallet the box left.
    if (palletReimprimir > 0)
        ImprimeEtiquetaPallet(palletReimprimir);
    // 14.
    mensagemEstorno(mensagemFinalEstorno(ValorConfiguracao(QStringLiteral("UTILIZA_WF_PRODUCAO"))), 0, true);
    // 15.
    BuscaResumoProducao();
    if (pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
    AtualizaPallet();
}

// Reverses the box at the production summary's current row, with the reason configured in the
// production parameters instead of a typed one.
void TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick()
{
    // 1.
    if (!b_EstornaUltimaEtiqueta->isEnabled() || !askYesNo(QStringLiteral("Deseja estornar a última pesagem?"))) {
        AjustaDataImpressao();
        return;
    }
    // 2.
    if (semDireitoEstorno(formaLeituraEstorno())) {
        showWarning(kSemPermissaoEstorno, kAtencao);
        return;
    }
    const QVariant idMotivo = parametros.idMotivoEstorno;
    // A reason that is null, blank or zero is refused before any state changes.
    if (idMotivo.isNull() || idMotivo.toString().trimmed().isEmpty() || idMotivo.toDouble() == 0) {
        showWarning(QStringLiteral("ATENÇÃO: É necessário configurar nos parâmetros da produção o motivo do estorno!"), kAtencao);
        return;
    }
    Finaliza fim{this};
    // 3.
    try {
        preparaEstorno();
    } catch (const std::exception &) {
    }
    if (!F_ImpressaoEtiquetasDetalhe)
        criaDetalhe(QStringLiteral("Estorno de Etiqueta"))->origemChamada = QStringLiteral("ESTORNO_PRODUCAO");
    TF_ImpressaoEtiquetasDetalhe *d = F_ImpressaoEtiquetasDetalhe;
    // Forces manual entry with CheckBox3 off, so the box number is read from Edit1.
    d->AdrockRadioButton2->setChecked(true);
    d->AdrockRadioButton1->setChecked(false);
    d->CheckBox1->setChecked(true);
    d->CheckBox3->setChecked(false);
    d->CheckBox2->setChecked(false);
    // 4.-5. The summary of this terminal's boxes on the current order: its current row, the
    // newest box after every refresh, or the one the operator selected there.
    if (!Q_Resumo.isActive() || Q_Resumo.isEmpty() || Q_Resumo.eof()) {
        showWarning(QStringLiteral("ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho ou esta O.P! "),
                    kAtencao);
        // A missing last box ends reversal mode without adjusting the print date.
        fim.ajustaData = false;
        return;
    }
    const QString caixa = Q_Resumo.field(QStringLiteral("NUMERO_CAIXA")).toString().trimmed();
    numero_caixa = caixa;
    // 6. The loader checks the box and the time limit (a box past the limit stops here).
    d->Edit1->setText(caixa);
    d->v_OrigemEstorno = QStringLiteral("ULTIMA_ETIQUETA");
    d->Edit1Exit();
    // A box the loader refused (not in stock, its order closed) is not reversed either.
    if (!d->SpeedButton2->isEnabled())
        return;
    // 7.
    abreProdutoCaixa(caixa);
    if (Q_Produto.isEmpty()) {
        mensagemEstorno(QStringLiteral("Número de Etiqueta inexistente!"));
        return;
    }
    // 8.
    if (Q_Produto.field(QStringLiteral("POSSUI_PRE_ETIQUETA")).toInt() == 1) {
        MostraMensagemPadrao(QStringLiteral("Operação não permitida! Última etiqueta gerada através da Pré-Etiqueta. "
                                            "Utilize o botão \"Estorno\" !"),
                             15, false);
        return;
    }
    // 9.
    if (!verificaCaixaEstorno(caixa))
        return;
    // 10.
    if (!estornaCaixa(caixa, false, idMotivo.toDouble()))
        return;
    // 11.
    if (campoDe(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET")).toInt() == 1)
        habilitarPallet(1);
    // 12.
    BuscaResumoProducao();
    if (pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
    AtualizaPallet();
}

} // namespace station
