// Reprint: the terminal's last label and second copies.

#include "station/station_window.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "db/u_vorda.h"
#include "dialogs/label_detail_dialog.h"
#include "forms/modal_result.h"
#include "labels/label_job.h"
#include "labels/layout_choice.h"
#include "platform/com_port.h"
#include "rules/reversal_rules.h"
#include "rules/station_queries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace station {

namespace {

// (The window's second line is shown as the text when the main line is empty.)
void mensagemReimpressao(const QString &texto, const QString &segundaLinha = QString(), int fonte = 0)
{
    // Each call blocks in askPrompt until the operator presses the single OK button, and the sound
    // is always on; fonte is passed through unchanged as the prompt's font size, and the
    // second-copy limit message passes 15.
    Prompt p;
    p.style = PromptStyle::StationMessage;
    p.text = texto.isEmpty() ? segundaLinha : texto;
    p.fontSize = fonte;
    p.sound = true;
    p.buttons = QStringList{QStringLiteral("&OK")};
    askPrompt(p);
}

// Trims and upper-cases the user name, so " abc " and "ABC" select the same rights row. A user
// with no row gets false without any column being read; otherwise concedeDireito decides from the
// value of the named column.
bool direito(const QString &usuario, const QString &coluna)
{
    db::Query q;
    q.setSql(sql::DireitosFuncionario);
    q.setParam(QStringLiteral("usuario"), usuario.trimmed().toUpper());
    q.open();
    return !q.isEmpty() && concedeDireito(q.field(coluna));
}

// Runs `f` when the scope ends, whichever way.
struct AoFinal {
    std::function<void()> f;
    // Exceptions thrown by f are swallowed, because an exception leaving a destructor during stack
    // unwinding would terminate the program; an empty f does nothing.
    ~AoFinal()
    {
        try {
            if (f)
                f();
        } catch (...) {
        }
    }
};

} // namespace

// The right comes from the PERMITE_IMPRESSAO_2_VIA column of the user's rights row, and is false
// when the user has no row.
bool TF_ImpressaoEtiquetas::VerificaPermissaoSegundaVia(const QString &usuario)
{
    return direito(usuario, QStringLiteral("PERMITE_IMPRESSAO_2_VIA"));
}

// The right comes from the PERMITE_REIMPRESSAO_ETIQUETAS column of the user's rights row, and is
// false when the user has no row.
bool TF_ImpressaoEtiquetas::VerificaPermissaoReimpressao(const QString &usuario)
{
    return direito(usuario, QStringLiteral("PERMITE_REIMPRESSAO_ETIQUETAS"));
}

// Builds a one-label job from the row currently open in Q_Produto and hands it to CriarEtq.
// Callers must first open Q_Produto on caixa with abreProdutoCaixa, because every product, lot and
// layout field is read from it. idMotivoSegundaVia may be null, as it is for a last-label reprint.
void TF_ImpressaoEtiquetas::imprimeCopia(const QString &caixa, const QVariant &idMotivoSegundaVia)
{
    const QString codigoProduto = Q_Produto.field(QStringLiteral("CODIGO_PRODUTO")).toString().trimmed();
    labels::TEtiqueta e;
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.atualizaPrateleira = false;
    labels::ProcessContext processo;
    // porProcesso follows the visibility of the process panel, and together with the line and
    // current process it lets ImprimirEtiqueta decide imprimeTesteira for this product.
    processo.porProcesso = pnlProcesso->isVisible();
    processo.idLinhaProducao = linha(QStringLiteral("ID_LINHA_PRODUCAO"));
    processo.idProcesso = processoAtual();
    e.imprimeTesteira = labels::ImprimirEtiqueta(codigoProduto, processo);
    e.seta2ViaImpressa = true;
    e.qtdEtiquetas = 1;
    // Both copies record their second-copy row with the box and this terminal.
    e.idLoteEntrada = Q_Produto.field(QStringLiteral("ID_LOTE_ENTRADA"));
    e.idMotivoSegundaVia = idMotivoSegundaVia;
    e.nomeTerminal = nomeTerminal;
    e.numeroCaixa = caixa;
    e.codigoProduto = codigoProduto;
    // Without a login context the printer port is left empty.
    e.portaImpressora = m_login ? m_login->portaImpressora() : QString();
    const QVariant layoutCaixa = Q_Produto.field(QStringLiteral("ID_LAYOUT_EXP"));
    double layoutEstacao = 0, secundarioEstacao = 0;
    // Station layouts are looked up unless layout_padrao is set and the box has a non-blank
    // ID_LAYOUT_EXP. For example, layout_padrao true with box layout "12" skips both lookups and
    // leaves both values 0, while a blank box layout always triggers them.
    if (!(layout_padrao && !layoutCaixa.toString().trimmed().isEmpty())) {
        const QVariant ordem = Q_Produto.field(QStringLiteral("ID_TABELA_PCP"));
        layoutEstacao = labels::buscaLayoutImpressao(codigoProduto, ordem, false);
        secundarioEstacao = labels::buscaLayoutImpressaoSecundario(codigoProduto, ordem);
    }
    // layoutsCopia picks the primary and secondary layouts from the box's values and the station's
    // values.
    const LayoutsCopia layouts = layoutsCopia(layout_padrao, layoutCaixa, Q_Produto.field(QStringLiteral("ID_LAYOUT_EXP_SECUNDARIO")),
                                              layoutEstacao, secundarioEstacao);
    e.idLayoutImpressao = layouts.primario;
    e.idLayoutImpressaoSecundaria = layouts.secundario;
    // idiomaCopia chooses between the station's idioma and the box's ID_IDIOMA.
    e.idIdioma = idiomaCopia(idioma, Q_Produto.field(QStringLiteral("ID_IDIOMA")));
    // The created job replaces whatever v_gera_etiqueta held before.
    v_gera_etiqueta = labels::TGeraEtiquetaTesteira::CriarEtq(e, false);
}

// Second-copy command. It works only while segunda_via is the sole mode flag set, and it suspends
// the scale reader for its whole run.
void TF_ImpressaoEtiquetas::B_SegundaViaClick()
{
    // 1.
    AnexaLeitorBalanca(false);
    producao = false;
    segunda_via = true;
    reimpressao = reprocessa = reclassifica = ultima_etiqueta = Estorno = false;
    // Cleared only on the ATIVO warning, so that weighing stays suspended after that message.
    bool retomaPesagem = true;
    // 13.
    AoFinal final{[this] {
        BitBtn3->setEnabled(false);
        AnexaLeitorBalanca(true);
    }};
    // 12.
    auto retoma = [&] {
        if (!retomaPesagem)
            return;
        if (m_login && m_login->arquivoBalanca().isEmpty()) {
            pesagemAtiva = true;
            if (portaBalancaAberta())
                LimpaBufferBalanca();
        }
        producao = true;
    };
    // 2.
    if (!B_SegundaVia->isEnabled()) {
        retoma();
        return;
    }
    // 3.
    if (portaBalancaAberta() || clienteBalancaAtivo())
        pesagemAtiva = false;
    if (leitorCodigoBarrasAberto())
        FechaLeitorCodigoBarras();
    {
        // 4.
        const LoginContext::Liberacao senha = m_login ? m_login->verificaSenha(this, QString()) : LoginContext::Liberacao{};
        if (senha.conectou) {
            // 5.
            if (!VerificaPermissaoSegundaVia(senha.usuario)) {
                mensagemReimpressao(QString(), QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! "
                                                              "Verifique as permissões no cadastro de funcionário!"));
            } else {
                // 10. (also after an error)
                AoFinal fecha{[this] {
                    liberaDetalhe();
                    Habilita_Desabilita_Botoes(1);
                    fechaEntradaProduto();
                }};
                // 6.
                Habilita_Desabilita_Botoes(0);
                // criaDetalhe frees any earlier dialog first; the fecha guard above frees this
                // one.
                TF_ImpressaoEtiquetasDetalhe *d = criaDetalhe(QStringLiteral("Segunda Via"));
                if (d->exec() == mrOk) {
                    // 7.
                    const bool etiquetaLida = d->Q_Etiqueta.isActive() && !d->Q_Etiqueta.isEmpty();
                    const QString caixa =
                        d->CheckBox3->isChecked()
                            ? (etiquetaLida ? d->Q_Etiqueta.field(QStringLiteral("NUMERO_CAIXA")).toString().trimmed() : QString())
                            : d->Edit1->text().trimmed();
                    numero_caixa = caixa;
                    const QString motivo = d->Edit3->text().trimmed();
                    if (!caixa.isEmpty()) {
                        // 8.
                        Q_DetalhesProduto.close();
                        abreProdutoCaixa(caixa);
                        const QVariant ativo = Q_Produto.isEmpty() ? QVariant() : Q_Produto.field(QStringLiteral("ATIVO"));
                        if (Q_Produto.isEmpty()) {
                            mensagemReimpressao(QStringLiteral("Número de Etiqueta inexistente!"));
                        } else if (ativo.isNull() || ativo.toDouble() == 0) {
                            showWarning(QStringLiteral("Operação não permitida! Tipo Etiqueta não informado no cadastro de "
                                                       "Materiais, na Aba Geral!"));
                            retomaPesagem = false;   // steps 10, 11 and 13 only
                        } else {
                            // 9.
                            db::Query conta;
                            conta.setSql(reversal_sql::ContaSegundaVia);
                            conta.setParam(QStringLiteral("id_lote_entrada"), Q_Produto.field(QStringLiteral("ID_LOTE_ENTRADA")));
                            conta.open();
                            // decideSegundaVia weighs the configured limit, the lot's count of
                            // existing second copies and the box's SEGUNDA_VIA flag. Its result
                            // may show the limit message, print, or do both.
                            const int limite = parametros.quantidadeSegundaVia;
                            const DecisaoSegundaVia decisao = decideSegundaVia(
                                limite, conta.field(QStringLiteral("QUANTIDADE")).toLongLong(),
                                Q_Produto.field(QStringLiteral("SEGUNDA_VIA")).toDouble() != 0);
                            if (decisao.mostraLimite)
                                mensagemReimpressao(mensagemLimiteSegundaVia(caixa, limite), QString(), 15);
                            if (decisao.imprime)
                                imprimeCopia(caixa, motivo.isEmpty() ? QVariant() : QVariant(motivo.toDouble()));
                        }
                    }
                }
            }
        }
        // 11. The password dialog is released here.
    }
    retoma();
}

// Reprints the newest label this terminal produced for the current order, company and origin. The
// password prompt is preset to the logged-in user, and the reprint right is checked before
// anything is suspended.
void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick()
{
    // 1.
    AnexaLeitorBalanca(false);
    // 10.
    AoFinal final{[this] {
        BitBtn3->setEnabled(false);
        AnexaLeitorBalanca(true);
    }};
    if (!B_UltimaEtiqueta->isEnabled())
        return;
    // 2.
    const LoginContext::Liberacao senha = m_login ? m_login->verificaSenha(this, m_login->usuarioLogin())
                                                  : LoginContext::Liberacao{};
    // Weighing has not been paused yet, so a cancelled or failed password leaves it as it was.
    if (!senha.conectou)
        return;   // 9.
    // 3.
    if (!VerificaPermissaoReimpressao(senha.usuario)) {
        MostraMensagemPadrao(QStringLiteral("Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões no "
                                            "cadastro de Funcionários, aba \"Produção\"!"),
                             24, true);
        return;
    }
    // 4.
    if (portaBalancaAberta() || clienteBalancaAtivo())
        pesagemAtiva = false;
    if (leitorCodigoBarrasAberto())
        FechaLeitorCodigoBarras();
    // 8.
    bool retoma = true;
    // Declared after the pause, so every exit from here on may resume weighing. Because it is
    // destroyed before final, weighing is resumed before the scale reader is re-attached.
    AoFinal retomaPesagem{[this, &retoma] {
        if (retoma && m_login && m_login->arquivoBalanca().isEmpty()) {
            pesagemAtiva = true;
            if (portaBalancaAberta())
                LimpaBufferBalanca();
        }
    }};
    // 5.
    if (!B_UltimaEtiqueta->isEnabled())
        return;
    ultima_etiqueta = true;
    producao = segunda_via = reimpressao = reprocessa = reclassifica = Estorno = false;
    Habilita_Desabilita_Botoes(0);
    db::Query q;
    q.setSql(reversal_sql::Q_UltimaEtiqueta);
    q.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    const QVariant ordem = ordemCorrente();
    // A null current order is sent as 0.
    q.setParam(QStringLiteral("id_tabela_pcp"), ordem.isNull() ? 0 : ordem.toLongLong());
    q.setParam(QStringLiteral("nome_terminal"), nomeTerminal);
    q.setParam(QStringLiteral("origem"), Origem);
    q.open();
    // An empty result and a blank ULTIMA_ETIQUETA both count as no label.
    const QString caixa = q.isEmpty() ? QString() : q.field(QStringLiteral("ULTIMA_ETIQUETA")).toString().trimmed();
    numero_caixa = caixa;
    // 6.
    if (caixa.isEmpty()) {
        mensagemReimpressao(QStringLiteral("Etiqueta Inexistente!"));
        // The other buttons stay as Habilita_Desabilita_Botoes(0) left them. Only B_Producao is
        // re-enabled, so the operator can return to production.
        B_Producao->setEnabled(true);
        return;
    }
    // 7.
    Q_DetalhesProduto.close();
    abreProdutoCaixa(caixa);
    // The early returns from here on skip Habilita_Desabilita_Botoes(1) and fechaEntradaProduto,
    // which only the successful path calls.
    if (Q_Produto.isEmpty()) {
        MostraMensagemPadrao(QStringLiteral("Etiqueta \"") + caixa + QStringLiteral("\" não localizada !"), 24, true);
        return;
    }
    const QVariant ativo = Q_Produto.field(QStringLiteral("ATIVO"));
    if (ativo.isNull() || ativo.toDouble() == 0) {
        showWarning(QStringLiteral("Layout (") + Q_Produto.field(QStringLiteral("ID_LAYOUT_EXP")).toString()
                    + QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a copia!"));
        retoma = false;   // weighing stays suspended
        return;
    }
    // A last-label reprint records no second-copy reason.
    imprimeCopia(caixa, QVariant());
    Habilita_Desabilita_Botoes(1);
    fechaEntradaProduto();
}

} // namespace station
