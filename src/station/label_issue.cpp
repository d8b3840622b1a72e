// Label issue: the print confirmation (F5), the label request of a weighing and its label job,
// several labels from one weighing, and the graphics packages.

#include "station/station_window.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "core/text.h"
#include "db/query.h"
#include "db/u_vorda.h"
#include "dialogs/grf_dialog.h"
#include "dialogs/quantity_dialog.h"
#include "forms/num_edit.h"
#include "labels/layout_choice.h"
#include "labels/shelf_storage.h"
#include "station/label_job_window.h"
#include "rules/entry_queries.h"
#include "rules/label_issue.h"
#include "rules/lot_rules.h"
#include "rules/order_choice.h"
#include "rules/station_queries.h"
#include "rules/weight_range.h"

#include <QAction>
#include <QCheckBox>
#include <QToolBar>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QToolButton>

namespace station {

namespace {

// A column of an open query's current row; null when the query is closed, empty or has no
// such column.
QVariant campo(const db::Query &q, const QString &coluna)
{
    if (!q.isActive() || q.isEmpty() || q.eof() || !q.hasField(coluna))
        return QVariant();
    return q.field(coluna);
}

int inteiro(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

double numero(const QVariant &v)
{
    return v.isNull() ? 0 : v.toDouble();
}

// The number shown in a label; 0 when it does not convert.
double numeroMostrado(const QLabel *label)
{
    return txt::strToFloatDef(label->text().trimmed(), 0);
}

const QString kZero = QStringLiteral("0.000");

} // namespace

// --- print confirmation ----------------------------------------------------------------------

void TF_ImpressaoEtiquetas::BitBtn3Click()
{
    // The scale's packet handler sets itself as the sender while a polled scale's answer is
    // confirmed; the button, F5 and automatic weighing leave it empty.
    BitBtn31Click(remetenteConfirmacao != nullptr);
}

void TF_ImpressaoEtiquetas::BitBtn31Click(bool pacoteBalanca)
{
    // 1. A polled scale is asked for its weight; the packet handler confirms again.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !pacoteBalanca && !CheckBox5->isChecked()) {
        Nova_Pesagem = true;
        // Serial port or TCP: the answer comes back as a frame and confirms the box; the
        // product stays in place until then (step 9 follows the answer's confirmation).
        if (portaBalancaAberta() || clienteBalancaAtivo())
            EnviaComandoLeituraBalanca();
        return;
    } else if (!confirmaImpressao()) {
        return;
    }
    // 9.
    if (parametros.confirmarProdutoSaidaProd == 1)
        Edit2->clear();
    // 10.
    if (vAumomatizarLeituraPreEtiquetaSaidaProducao)
        btnLerPreEtiquetaClick();
}

void TF_ImpressaoEtiquetas::finalizaConfirmacao()
{
    if (portaBalancaAberta())
        LimpaBufferBalanca();
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() && !Edit2->text().trimmed().isEmpty()) {
        // The polled scale needs this pause before it answers again (the window waits with it).
        QThread::msleep(ulong(qMax(0, intervaloEtiquetaLida)));
        BitBtn3->setEnabled(true);
        ligaLedConfirma(true);
        lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
        lblPesoLiq->setText(kZero);
        pesagemAtiva = true;
    }
    vContinuar = true;
}

bool TF_ImpressaoEtiquetas::recusaConfirmacao(const QString &mensagem, int tamanhoFonte)
{
    MostraMensagemPadrao(mensagem, tamanhoFonte, false);
    validou = false;
    if (Edit2->isEnabled())
        Edit2->setFocus();
    finalizaConfirmacao();
    return false;
}

bool TF_ImpressaoEtiquetas::reabreProdutoConfirmacao()
{
    // The order and item the operator has chosen (the order list's row; without one, the
    // order and item in force), read again by their ids: the box goes to that item or nowhere.
    OrdemEscolhida escolhida;
    escolhida.idTabelaPcp = ordemAtual() != 0 ? ordemAtual() : qMax<qint64>(vIdTabelaPcP, 0);
    escolhida.idItemTabelaPcp = ordemAtual() != 0 ? itemOrdemAtual().toLongLong() : id_item_tabela_pcp_new.toLongLong();
    const QString textoOrdem = cmbPrioridadeOP->currentText();
    mensagemOrdemInvalida.clear();
    if (!Q_OrdemProducao.sqlText().trimmed().isEmpty()) {
        AbreOrdemProducao(true);
        QVector<OrdemEscolhida> linhas;
        for (int row = 0; row < Q_OrdemProducao.recordCount(); ++row)
            linhas.append({Q_OrdemProducao.result().value(row, QStringLiteral("ID_TABELA_PCP")).toLongLong(),
                           Q_OrdemProducao.result().value(row, QStringLiteral("ID_ITEM_TABELA_PCP")).toLongLong()});
        const int row = linhaOrdemEscolhida(linhas, escolhida);
        if (row < 0) {
            // Closed, removed or no longer listed for the product: the confirmation refuses it
            // (after its own checks of the order and item) and nothing is recorded.
            mensagemOrdemInvalida = mensagemOrdemEscolhidaInvalida(textoOrdem, escolhida);
            return false;
        }
        selecionaOrdem(row);
        id_item_tabela_pcp_new = QString::number(linhas.at(row).idItemTabelaPcp);
        escolhida = linhas.at(row);
    }
    if (!Q_DetalhesProduto.sqlText().trimmed().isEmpty()) {
        qint64 produto = 0;
        Q_DetalhesProduto.close();
        Q_DetalhesProduto.setParam(QStringLiteral("ordem_producao"), escolhida.idTabelaPcp);
        Q_DetalhesProduto.setParam(QStringLiteral("id_item_tabela_pcp"),
                                   escolhida.idItemTabelaPcp != 0 ? QVariant(escolhida.idItemTabelaPcp) : QVariant());
        Q_DetalhesProduto.setParam(QStringLiteral("codigo_produto"),
                                   txt::tryStrToInt(codigo_produto_new, produto) ? QVariant(produto) : QVariant());
        Q_DetalhesProduto.setParam(QStringLiteral("origem"), Origem);
        abreRetida(Q_DetalhesProduto, entry_sql::Q_DetalhesProduto, issue_sql::Q_DetalhesProdutoFingerprint);
    }
    return true;
}

void TF_ImpressaoEtiquetas::abreParametroLote()
{
    if (Q_ParametroLote.sqlText() == issue_sql::Q_ParametroLote)
        abreRetida(Q_ParametroLote, issue_sql::Q_ParametroLote, issue_sql::Q_ParametroLoteFingerprint);
    else
        abreRetida(Q_ParametroLote, entry_sql::ParametroLoteDoNumero, issue_sql::Q_ParametroLoteFingerprint);
}

bool TF_ImpressaoEtiquetas::caixaSeraEmitida()
{
    // What the box's steps decide from the rows held (the box before's, confirmed by the check
    // statement that draws the number only when none of them changed) and from the window.
    PrevisaoEmissao p;
    // Only rows the check confirms decide: the order list and the product details as the
    // box before reopened them (a first box after product entry draws its number itself).
    p.linhasRetidas = Q_OrdemProducao.sqlText() == entry_sql::Q_OrdemProducao
                      && Q_DetalhesProduto.sqlText() == entry_sql::Q_DetalhesProduto
                      && lookupsCaixa.holds(Q_OrdemProducao.sqlText(), Q_OrdemProducao.params())
                      && lookupsCaixa.holds(Q_DetalhesProduto.sqlText(), Q_DetalhesProduto.params());
    p.exigeEtiquetaInterna = inteiro(campo(Q_DetalhesProduto, QStringLiteral("EXIGE_ETIQUETA_INTERNA"))) == 1;
    p.etiquetasInternasLidas = !p.exigeEtiquetaInterna || etiquetasInternasLidas();
    p.lotesAbatePorCaixa = inteiro(campo(Q_DetalhesProduto, QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1 && pnlLoteAbate->isVisible();
    p.itensInformados = !id_item_tabela_pcp_new.isEmpty() && !id_item_tabela_pcp_old.isEmpty();
    p.ordemEmVigor = vIdTabelaPcP;
    p.ordemEscolhidaNaLista = !Q_OrdemProducao.sqlText().trimmed().isEmpty() && ordemAtual() != 0;
    p.pesoLiquido = numeroMostrado(lblPesoLiq);
    p.prePesagemSemPreEtiqueta = vUtilizaPrePesagem && numero(vPreEtiquetasID) == 0;
    p.pesoPadraoVariavel = cbPesoPadraoVariavel->isChecked();
    if (produtoCarregado()) {
        const PieceCheck pecas = checkPieceCount(AdrockSpinEdit1->value(), inteiro(campo(Q_DetalhesProduto, QStringLiteral("QTD_MINIMA_PECAS"))),
                                                 inteiro(campo(Q_DetalhesProduto, QStringLiteral("QTD_MAXIMA_PECAS"))),
                                                 valida_qtde_peca.toInt() == 1,
                                                 inteiro(campo(Q_DetalhesProduto, QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1);
        p.pecasRecusadas = pecas.outcome == PieceCheck::Refused;
    } else {
        p.pecasRecusadas = true;
    }
    // The tare the box computes again (a negative one refuses it): from the tare rows held for
    // the pieces the box opens them with, which the check confirms like the rows above.
    if (p.linhasRetidas && produtoCarregado() && Q_Tara.sqlText() == entry_sql::Q_Tara
        && lookupsCaixa.holds(entry_sql::Q_Tara, parametrosTara())) {
        p.taraRetida = true;
        p.taraNegativa = computeTare(entradasTara()).negative;
    }
    p.multiplasEtiquetas = replicar == 1 || CheckBox1->isChecked();
    p.palletDaOrdem = palletAtivo || inteiro(campo(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET"))) == 1;
    return sorteiaNumeroNaConferencia(p);
}

bool TF_ImpressaoEtiquetas::confirmaImpressao()
{
    // What the box reads once and its later steps use again lives as long as this confirmation.
    struct FimDaCaixa {
        TF_ImpressaoEtiquetas *w;
        ~FimDaCaixa()
        {
            w->agoraCaixa = QDateTime();
            w->loteDaCaixa.clear();
            w->numeroSorteadoCaixa = QVariant();
            w->lookupsCaixa.endBox();
        }
    } fimDaCaixa{this};
    agoraCaixa = QDateTime();
    loteDaCaixa.clear();
    numeroSorteadoCaixa = QVariant();
    // 2.
    if (pnlParar->isVisible())
        SinalizaAtividade();
    vPesoPadraoReal = 0;
    if (b_confirmaLote->isVisible() && b_confirmaLote->isEnabled())
        BitBtn3->setEnabled(false);
    // 3.
    if (!BitBtn3->isEnabled() || Edit2->text().trimmed().isEmpty()) {
        finalizaConfirmacao();
        return true;
    }
    // A server that came back: the session's state is rebuilt before the box (session_recovery.cpp).
    retomaSessaoServidor();
    // The box's clock, checking in one statement what the station holds from the boxes before
    // (the order list, the product details, the tare, the parameters, the lot, the layouts);
    // what changed is read again below as before. The box number is drawn there too when the
    // box will be issued.
    // Automatic weighing's closing of a completed item runs first in that statement (it
    // forgets what is held when it closed one).
    std::optional<db::HeldLookups::Action> verificacao;
    if (verificacaoPendente) {
        verificacaoPendente = false;
        verificacao = verificacaoQuantidadeProduzida();
    }
    db::HeldLookups::Draw sorteio;
    const bool sorteia = caixaSeraEmitida();
    if (sorteia) {
        sorteio.condition = issue_sql::SorteioNumeroCaixaCondicao;
        sorteio.value = issue_sql::SorteioNumeroCaixa;
        sorteio.params = {{QStringLiteral("codigo_empresa"), empresaLinha()},
                          {QStringLiteral("data_impressa"), AdrockDateTimeEdit1->date()}};
    }
    agoraCaixa = lookupsCaixa.check(sorteia ? &sorteio : nullptr, &numeroSorteadoCaixa,
                                    verificacao ? &*verificacao : nullptr, nullptr);
    // 3.1
    const bool ordemValida = reabreProdutoConfirmacao();
    // 3.2 Internal labels.
    if (inteiro(campo(Q_DetalhesProduto, QStringLiteral("EXIGE_ETIQUETA_INTERNA"))) == 1 && !etiquetasInternasLidas())
        return recusaConfirmacao(msg::EtiquetasInternas, 18);
    // 3.3 Slaughter lots per box.
    if (inteiro(campo(Q_DetalhesProduto, QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1 && pnlLoteAbate->isVisible()
        && lotesAbateDaCaixa().isEmpty())
        return recusaConfirmacao(msg::ConfirmarLotes, 18);
    // 3.4 The previous order item concluded.
    if (id_item_tabela_pcp_new.isEmpty() || id_item_tabela_pcp_old.isEmpty()) {
        const db::Result q = lookupsCaixa.lookup(
            issue_sql::SituacaoItem, issue_sql::SituacaoItemFingerprint,
            {{QStringLiteral("id_item_tabela_pcp"),
              id_item_tabela_pcp_old.isEmpty() ? QVariant() : QVariant(id_item_tabela_pcp_old.toLongLong())}});
        if (!q.isEmpty() && q.value(0, QStringLiteral("SITUACAO")).toString() == QLatin1String("C"))
            return recusaConfirmacao(msg::ItemConcluido, 18);
    }
    // 3.5
    if (vIdTabelaPcP <= 0)
        return recusaConfirmacao(msg::OrdemInvalida, 18);
    // The order and item chosen are gone: the box is recorded on no other.
    if (!ordemValida)
        return recusaConfirmacao(mensagemOrdemInvalida, 18);
    // 3.6
    validou = true;
    BitBtn3->setEnabled(false);
    VerificaPrateleira();
    // 3.7 Print date window (the box's clock).
    {
        const db::Result r = lookupsCaixa.lookup(issue_sql::DiasLimiteProducao, issue_sql::DiasLimiteProducaoFingerprint,
                                                 {{QStringLiteral("codigo_empresa"), empresaLinha()}});
        const int dias = r.isEmpty() ? 0 : inteiro(r.value(0, QStringLiteral("DIAS_LIMITE_PRODUCAO")));
        if (dias == 0) {
            askOkCancel(msg::DiasLimiteNaoParametrizado);
            if (AdrockDateTimeEdit1->isEnabled())
                AdrockDateTimeEdit1->setFocus();
            validou = false;
            Abort();
        }
        const JanelaImpressao janela = janelaDataImpressao(AdrockDateTimeEdit1->date(), agoraCaixa.date(), dias);
        if (!janela.permitida) {
            askOkCancel(mensagemDataImpressao(janela, dias));
            AdrockDateTimeEdit1->setFocus();
            validou = false;
        }
    }
    // 3.8
    p_data = AdrockDateTimeEdit1->date();
    p_quantidade = AdrockSpinEdit1->value();
    Peso_Gravar = numeroMostrado(lblPesoLiq);
    if (Peso_Gravar < 0)
        return recusaConfirmacao(msg::PesoNegativo, 18);
    if (vUtilizaPrePesagem && numero(vPreEtiquetasID) == 0)
        return recusaConfirmacao(msg::LerPreEtiqueta, 18);
    p_tara = numeroMostrado(lblTara);
    if (cbPesoPadraoVariavel->isChecked()) {
        const qint64 codigo = codigo_produto_new.trimmed().toLongLong();
        // The product's nominal weight and variations, held between boxes like its other rows.
        const db::Result liquido = lookupsCaixa.lookup(entry_sql::PesoLiquidoProduto, issue_sql::ProdutoDoCodigoFingerprint,
                                                       {{QStringLiteral("codigo_produto"), codigo}});
        const double nominal = liquido.isEmpty() ? 0 : liquido.value(0, 0).toDouble();
        const QString produto = codigo_produto_new.trimmed();
        const db::Result variacao = lookupsCaixa.lookup(issue_sql::VariacaoPesoPadrao, issue_sql::ProdutoDoCodigoFingerprint,
                                                        {{QStringLiteral("codigo_produto"), produto}});
        const double minimo = variacao.isEmpty() ? 0 : numero(variacao.value(0, 0));
        const double maximo = variacao.isEmpty() ? 0 : numero(variacao.value(0, 1));
        const FaixaPesoPadrao faixa = faixaPesoPadraoVariavel(Peso_Gravar, nominal, minimo, maximo);
        if (!faixa.dentro) {
            MostraMensagemPadrao(mensagemPesoPadraoVariavel(faixa), 20, false);
            validou = false;
            if (CheckBox5->isEnabled() && CheckBox5->isVisible() && CheckBox5->isChecked())
                ndtPesoPadrao->setFocus();
        } else {
            vPesoPadraoReal = arredonda3(Peso_Gravar);
            Peso_Gravar = nominal;
        }
    }
    if (validou && !emiteConfirmacao())
        return false;
    BuscaLote();
    if (leituraEtiquetaPorcionado) {
        Edit2->setFocus();
        Edit2->clear();
        AdrockSpinEdit1->setValue(0);
        AdrockSpinEdit1->setEnabled(true);
        codigo_produto_old.clear();
        codigo_produto_new.clear();
        id_item_tabela_pcp_new.clear();
        // Only a user who may change the print date gets its box back.
        Checkbox_Data->setChecked(false);
        Checkbox_Data->setEnabled(permite_alterar_data_impressa
                                  && !dataImpressaoTravada(letraLinha(), linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD"))));
        Checkbox_DataClick();
        lblPesoBruto->setText(kZero);
        lblTara->setText(kZero);
        lblPesoLiq->setText(kZero);
        BuscaResumoProducao();
        cbDataFixa->setChecked(false);
    }
    finalizaConfirmacao();
    return true;
}

bool TF_ImpressaoEtiquetas::emiteConfirmacao()
{
    const bool serial = parametroPeriferico.TerminalSemPortaSerial == 0;
    const bool arquivoBalanca = m_login && !m_login->arquivoBalanca().isEmpty();
    // 1.
    AdrockSpinEdit1Exit();
    if (serial) {
        limpaSlots();
        Nova_Pesagem = false;
    }
    if (Origem == QLatin1String("T")) {
        BitBtn3->setEnabled(true);
        ligaLedConfirma(true);
    }
    // 2. Several labels from this weighing.
    if (replicar == 1 || CheckBox1->isChecked()) {
        imprimeMultiplasEtiquetas(serial, arquivoBalanca);
        finalizaConfirmacao();
        return false;
    }
    // 3. A full pallet is concluded first.
    if (inteiro(campo(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET"))) == 1 && palletCheio()) {
        ConcluirPallet();
        ImprimeEtiquetaPallet();
        habilitarPallet(1);
    }
    // 4. One label per piece only when the weights are split per piece too (the product's and
    // the lot's flags); otherwise one label for the weighing.
    const bool retornoPorPeca = inteiro(campo(Q_DetalhesProduto, QStringLiteral("RETORNO_MP_ETIQUETA_POR_PECA"))) == 1;
    bool loteRetorno = false;
    if (retornoPorPeca) {
        if (Q_ParametroLote.sqlText().trimmed().isEmpty())
            Q_ParametroLote.setSql(issue_sql::Q_ParametroLote);
        Q_ParametroLote.close();
        Q_ParametroLote.setParam(QStringLiteral("codigo_empresa"),
                                 linha(QStringLiteral("CODIGO_EMPRESA")).isValid() ? empresaLinha() : EmpresaAtual());
        Q_ParametroLote.setParam(QStringLiteral("numero_lote"), txt::strToFloatDef(Label22->text().trimmed(), 0));
        abreParametroLote();
        loteRetorno = inteiro(campo(Q_ParametroLote, QStringLiteral("RETORNO_MATERIA_PRIMA"))) == 1;
    }
    ImprimeEtiqueta(etiquetasPorPeca(retornoPorPeca, loteRetorno, p_quantidade) ? int(p_quantidade) : 1);
    // 5.
    if (!CheckBox2->isChecked() && !CheckBox5->isChecked()) {
        ligaBalanca(false);
        ligaBalanca(true);
    }
    const bool lider = qryBalanca.isActive() && !qryBalanca.isEmpty() && cmbBalanca->currentIndex() >= 0
                       && qryBalanca.result().value(cmbBalanca->currentIndex(), QStringLiteral("NOME_MODELO_BALANCA")).toString()
                              == QLatin1String("LIDER");
    if (lider && !arquivoBalanca && !CheckBox5->isChecked()) {
        if (!CheckBox2->isChecked() && portaBalancaAberta())
            LimpaBufferBalanca();
        BitBtn3->setEnabled(false);
        ligaLedConfirma(false);
    }
    // 6.
    if (CheckBox5->isChecked() && serial) {
        ligaBalanca(true);
        AtivaPesagemAutomatica();
        ligaLedConfirma(true);
        BitBtn3->setEnabled(true);
        ndtPesoPadraoExit();
    } else if (Edit2->isEnabled()) {
        Edit2->setFocus();
    }
    return true;
}

void TF_ImpressaoEtiquetas::imprimeMultiplasEtiquetas(bool serial, bool arquivoBalanca)
{
    b_Liga->setEnabled(false);
    ligaLedConfirma(false);
    Desliga();
    const bool pesagemAntes = pesagemAtiva;
    pesagemAtiva = false;
    peso_bruto_repl = numeroMostrado(lblPesoBruto);
    peso_liq_repl = numeroMostrado(lblPesoLiq);
    tara_repl = numeroMostrado(lblTara);
    auto depois = [&] {
        BitBtn3->setEnabled(false);
        ligaLedConfirma(false);
        clausula_in.clear();
        replicar = 0;
        peso_bruto_repl = peso_liq_repl = tara_repl = 0;
        CheckBox1->setChecked(false);
        pesagemAtiva = pesagemAntes;
    };
    try {
        if (F_ImpressaoEtiquetaQuantidade)
            F_ImpressaoEtiquetaQuantidade->exec();
    } catch (...) {
        depois();
        throw;
    }
    depois();
    if (!CheckBox2->isChecked() && serial && arquivoBalanca) {
        ligaBalanca(false);
        ligaBalanca(true);
    }
    if (CheckBox5->isChecked() && serial) {
        ligaBalanca(true);
        ndtPesoPadraoExit();
    }
}

void TF_ImpressaoEtiquetas::ligaBalanca(bool ligado)
{
    const bool antes = b_Liga->blockSignals(true);
    if (b_Liga->isCheckable())
        b_Liga->setChecked(ligado);
    b_Liga->blockSignals(antes);
    if (ligado)
        Liga();
    else
        Desliga();
}

// --- the shelf decision ------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::VerificaPrateleira()
{
    const labels::ShelfDecision d = labels::VerificaPrateleira(
        kDataBase, letraLinha(), parametros.utilizaEstocagemProducao == 1, parametros.utilizaEstocagemMiudos == 1,
        campo(Q_DetalhesProduto, QStringLiteral("CODIGO_PRODUTO")).toString().trimmed(), tipo_prateleira);
    controla_prateleira = d.controlaPrateleira;
    tipo_prateleira = d.tipoPrateleira;
}

// --- the label request -------------------------------------------------------------------------

QString TF_ImpressaoEtiquetas::ImprimeEtiqueta(int quantidade)
{
    if (Edit2->text().trimmed().isEmpty())
        return QString();
    const QString letra = letraLinha();
    // 1.
    if (utiliza_rendimento.isNull())
        utiliza_rendimento = ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
    if (utiliza_rendimento.isNull())
        utiliza_rendimento = 0;

    EntradaEtiqueta e;
    e.qtdEtiquetas = quantidade;
    // Product details.
    const db::Query &d = Q_DetalhesProduto;
    e.sequencialProduto = numero(campo(d, QStringLiteral("SEQUENCIAL_PRODUTO")));
    e.codigoProduto = campo(d, QStringLiteral("CODIGO_PRODUTO")).toString();
    if (e.codigoProduto.isEmpty())
        e.codigoProduto = codigo_produto_new;
    if (e.sequencialProduto == 0)
        e.sequencialProduto = numero(BuscaValor(QStringLiteral("VORDA_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                                QStringLiteral("CODIGO_PRODUTO"), e.codigoProduto.trimmed()));
    e.tipoUnidadeMedida = campo(d, QStringLiteral("TIPO_UNIDADE_MEDIDA")).toString();
    e.qtdMinimaPecas = inteiro(campo(d, QStringLiteral("QTD_MINIMA_PECAS")));
    e.qtdMaximaPecas = inteiro(campo(d, QStringLiteral("QTD_MAXIMA_PECAS")));
    e.idOrdemVenda = campo(d, QStringLiteral("ID_ORDEM_VENDA"));
    e.sequencialPedido = campo(d, QStringLiteral("SEQUENCIAL_PEDIDO"));
    e.idTabelaPcp = campo(d, QStringLiteral("ID_TABELA_PCP"));
    e.idItemTabelaPcp = campo(d, QStringLiteral("ID_ITEM_TABELA_PCP"));
    e.idIdiomaPadrao = idioma_padrao.isNull() ? campo(d, QStringLiteral("ID_IDIOMA")) : idioma_padrao;
    e.datas.linhaTendal = letra == QLatin1String("T");
    e.datas.pData = p_data;
    e.datas.dataValidade = campo(d, QStringLiteral("DATA_VALIDADE"));
    e.datas.diasValidade = inteiro(campo(d, QStringLiteral("DIAS_VALIDADE")));
    e.datas.diasCongelamento = inteiro(campo(d, QStringLiteral("DIAS_CONGELAMENTO")));
    e.datas.sexo = campo(d, QStringLiteral("SEXO"));
    e.datas.dataAbate = campo(d, QStringLiteral("DATA_ABATE"));
    if (!e.datas.linhaTendal && e.datas.dataValidade.isNull() && e.datas.diasValidade <= 0)
        e.datas.diasValidadeProduto = inteiro(BuscaValor(QStringLiteral("VORDA_VEN.PRODUTO"), QStringLiteral("DIAS_VALIDADE"),
                                                         QStringLiteral("CODIGO_PRODUTO"), e.codigoProduto.trimmed()));
    // 2. Flags.
    e.preEtiquetaId = numero(vPreEtiquetasID);
    e.preEtiquetaLeitura = vPreEtiquetasEtiqueta;
    e.preEtiquetaQtdePecas = vPreEtiquetasQtdePecas;
    labels::ProcessContext processo;
    processo.porProcesso = pnlProcesso->isVisible();
    processo.idLinhaProducao = linha(QStringLiteral("ID_LINHA_PRODUCAO"));
    processo.idProcesso = processoAtual();
    e.imprimeTesteira = labels::ImprimirEtiqueta(e.codigoProduto.trimmed(), processo, kDataBase, &lookupsCaixa);
    e.pesoPadraoReal = vPesoPadraoReal;
    // 3. Weights.
    e.pesos.pesoGravar = Peso_Gravar;
    e.pesos.taraAgregada = taraAgregada;
    e.pesos.pTara = p_tara;
    e.pesos.pesoCarretilha = p_pesoCarretilha;
    e.pesos.pesoGancheira = p_pesoGancheira;
    e.pesos.pesoEmbalagemAgregado = peso_embalagem_agregado;
    e.pesos.taraEmbalagem = tara_embalagem;
    e.pesos.pesoEmbalagemExterna = peso_embalagem_externa;
    e.pesos.pecas = p_quantidade;
    e.pesos.retornoPorPeca = inteiro(campo(d, QStringLiteral("RETORNO_MP_ETIQUETA_POR_PECA"))) == 1;
    // 4. Box number.
    const int empresa = linha(QStringLiteral("CODIGO_EMPRESA")).isValid() ? empresaLinha() : EmpresaAtual();
    Q_ParametroNumeroEtiqueta.close();
    Q_ParametroNumeroEtiqueta.setParam(QStringLiteral("codigo_empresa"), empresa);
    abreRetida(Q_ParametroNumeroEtiqueta, sql::Q_ParametroNumeroEtiqueta, issue_sql::Q_ParametroNumeroEtiquetaFingerprint);
    const QVariant imprimeEmpresa = campo(Q_ParametroNumeroEtiqueta, QStringLiteral("IMPRIME_EMPRESA"));
    // The number the box's check drew for it, else the next one now.
    const QVariant sorteado = numeroSorteadoCaixa;
    numeroSorteadoCaixa = QVariant();
    e.numeroCaixa = numeroCaixa(sorteado.isNull() ? ProximoSequencial(QStringLiteral("VORDA_PCP.SQ_NUMERO_CAIXA")) : sorteado.toLongLong(),
                                campo(Q_ParametroNumeroEtiqueta, QStringLiteral("FORMATO_NUMERO_CAIXA")).toString(),
                                imprimeEmpresa, vEmpresaEtiqueta);
    // 5.
    AtualizaDataProducao();
    e.datas.pData = p_data;
    e.dataProducao = data_producao.toDate();
    // 6. Shelf.
    if (((letra == QLatin1String("D") || letra == QLatin1String("E")) && parametros.utilizaEstocagemProducao == 1)
        || (letra == QLatin1String("M") && parametros.utilizaEstocagemMiudos == 1))
        e.atualizaPrateleira = controla_prateleira;
    e.tipoPrateleira = tipo_prateleira;
    // 7. Identification.
    e.imprimeEmpresa = inteiro(imprimeEmpresa) == 1;
    e.codigoFabrica = linha(QStringLiteral("CODIGO_FABRICA")).toString();
    e.generica = generica != 0;
    e.utilizaRendimento = utiliza_rendimento.toInt() == 1;
    // The line's process-type letter ("D" on a deboning line, not the station's "P"): the job's
    // yield checks are for deboning lines.
    e.origem = letra;
    e.operacao = Operacao;
    e.numeroLote = txt::strToFloatDef(Label22->text().trimmed(), 0);
    e.idioma = idioma;
    const bool layoutReprocesso = parametros.informarLayoutReprocesso == 1 && Operacao == QLatin1String("RP");
    const QVariant ordem = campo(d, QStringLiteral("ID_TABELA_PCP"));
    e.idLayoutImpressao = labels::buscaLayoutImpressao(e.codigoProduto.trimmed(), ordem, layoutReprocesso, kDataBase,
                                                       &lookupsCaixa);
    e.idLayoutImpressaoSecundaria =
        labels::buscaLayoutImpressaoSecundario(e.codigoProduto.trimmed(), ordem, kDataBase, &lookupsCaixa);
    e.portaImpressora = m_login ? m_login->portaImpressora() : QString();
    // 8. Lot and limits.
    if (Q_ParametroLote.sqlText().trimmed().isEmpty())
        Q_ParametroLote.setSql(issue_sql::Q_ParametroLote);
    Q_ParametroLote.close();
    Q_ParametroLote.setParam(QStringLiteral("codigo_empresa"), empresa);
    Q_ParametroLote.setParam(QStringLiteral("numero_lote"), e.numeroLote);
    abreParametroLote();
    if (agoraCaixa.isValid())
        loteDaCaixa = {empresa, e.numeroLote};
    validaPesoMinimoMaximo = inteiro(campo(Q_ParametroLote, QStringLiteral("VALIDA_PESO"))) == 1;
    e.validaPeso = validaPesoMinimoMaximo;
    e.validaQtdePeca = inteiro(campo(Q_ParametroLote, QStringLiteral("VALIDA_QTDE_PECA"))) == 1;
    e.pesos.loteRetorno = inteiro(campo(Q_ParametroLote, QStringLiteral("RETORNO_MATERIA_PRIMA"))) == 1;
    e.pesoMinimo = peso_minimo;
    e.pesoMaximo = peso_maximo;
    e.codigoSif = campo(Q_ParametroNumeroEtiqueta, QStringLiteral("SIF")).toString();
    e.idParametroLote = parametro_lote;
    e.idLinhaProducao = numero(linha(QStringLiteral("ID_LINHA_PRODUCAO")));
    e.codigoEmpresa = empresa;
    // 9. Movement: the reclassification mark is that of the lot this box is recorded under.
    e.movimento.operacaoLote = Q_ParametroLote.isEmpty() ? operacao_lote
                                                          : campo(Q_ParametroLote, QStringLiteral("OPERACAO")).toString();
    reclassifica = reclassificaAfterLot(reclassifica, e.movimento.operacaoLote);
    e.reclassifica = reclassifica;
    e.movimento.especieMovimento = v_especieMovimento;
    e.movimento.especieReprocessamento = v_especieReprocessamento;
    e.movimento.especieReclassificacao = v_especieReclassificacao;
    e.movimento.tipoMovimento = tipo_movimento;
    e.movimento.tipoReprocessamento = parametros.reprocessamento;
    e.movimento.tipoReclassificacao = parametros.reclassificacao;
    // 11. Order data.
    if (m_login && m_login->usandoLocalProducao())
        e.idLocalProducao = m_login->idLocalProducao();
    e.validaPcPrdRastreabilidade = utilizaControlePC;
    e.nomeTerminal = nomeTerminal;
    const bool pallet = inteiro(campo(Q_OrdemProducao, QStringLiteral("IMPRIME_ETIQUETA_PALLET"))) == 1;
    if (pallet && nId_Pallet > 0)
        e.idPallet = nId_Pallet;
    // 12. Slaughter lots of the box.
    if (inteiro(campo(d, QStringLiteral("LOTE_ABATE_ETIQUETA"))) == 1 && pnlLoteAbate->isVisible()) {
        e.loteAbatePorCaixa = true;
        e.lotesAbate = lotesAbateDaCaixa();
        AdrockSpinEdit1->setValue(0);
    }
    // 13. Process.
    if (pnlProcesso->isVisible()) {
        const db::Result q = lookupsCaixa.lookup(issue_sql::Q_Processo, issue_sql::Q_ProcessoFingerprint,
                                                 {{QStringLiteral("id_linha_producao"), linha(QStringLiteral("ID_LINHA_PRODUCAO"))},
                                                  {QStringLiteral("id_processo"), processoAtual()}});
        const auto coluna = [&q](const QString &nome) {
            return q.isEmpty() || q.columnIndex(nome) < 0 ? QVariant() : q.value(0, nome);
        };
        e.porProcesso = true;
        e.agruparProcesso = coluna(QStringLiteral("AGRUPAR")).toString();
        e.idProcesso = numero(coluna(QStringLiteral("ID_PROCESSO")));
        e.processosIrmaos = inteiro(coluna(QStringLiteral("POSSUI_PROCESSO_IRMAO")));
        edtEtiqueta->clear();
    }
    // 15. Containers and rods (the container panel comes with product entry): the box records
    // what its tare holds, and the next box of the product is offered the same.
    if (pnlTaraRecipienteIndustrial && pnlTaraRecipienteIndustrial->isVisibleTo(this)) {
        const int recipiente = cmbRecipienteIndustrial->currentIndex();
        if (Q_RecipienteIndustrial.isActive() && recipiente >= 0 && recipiente < Q_RecipienteIndustrial.recordCount()) {
            e.idRecipienteIndustrial =
                numero(Q_RecipienteIndustrial.result().value(recipiente, QStringLiteral("ID_RECIPIENTE_INDUSTRIAL")));
            e.pesoRecipiente = numero(Q_RecipienteIndustrial.result().value(recipiente, QStringLiteral("PESO")));
        }
        e.qtdeVara = edtVaras->value();
    }
    e.taraTotalVara = vTaraTotalVara;
    // 16. Origin of the raw material.
    if (inteiro(linha(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP"))) == 1) {
        db::Query q;
        q.setSql(issue_sql::OrigemMateriaPrima);
        q.setParam(QStringLiteral("id_tabela_pcp"), ordem);
        q.open();
        e.idRecepcaoOrigem = campo(q, QStringLiteral("ID_RECEPCAO_PRODUTO"));
        e.idRastreioOrigem = campo(q, QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO"));
    }
    // 17.
    if (numero(vPreEtiquetasID) > 0)
        Edit2->setReadOnly(false);

    // 14. and 18. The window objects of the job, and the job.
    labels::TEtiqueta etiqueta = montaEtiqueta(e);
    etiqueta.janela = std::make_shared<StationLabelJobWindow>(
        this, quantidade > 1 || multiplas_etiquetas ? F_ImpressaoEtiquetaQuantidade.data() : nullptr);
    // The internal labels read for the box travel with the request: the job does not stop to
    // ask the window for them.
    QList<QVariant> internas;
    for (const TEtiquetaInterna &interna : etiquetaInterna)
        internas.append(interna.ID);
    etiqueta.idsEtiquetaInterna = internas;
    v_gera_etiqueta = labels::TGeraEtiquetaTesteira::CriarEtq(etiqueta, false);

    // 19.
    vProdutoExigeLeituraEtiqueta = inteiro(campo(d, QStringLiteral("EXIGE_ETIQUETA_INTERNA"))) == 1;
    if (vProdutoExigeLeituraEtiqueta)
        LimpaEtiquetasInternas();
    try {
        BuscaResumoProducao();
        ResumoNovaCaixa(etiqueta.numeroCaixa, etiqueta.pesoLiquido);
    } catch (const std::exception &) {
        // the summary shows what the job has done by then; a failure here is not the box's
    }
    segunda_via = false;
    numero_caixa.clear();
    ligaLedConfirma(false);
    if (multiplas_etiquetas)
        clausula_in += (clausula_in.isEmpty() ? QString() : QStringLiteral(" , ")) + sql::textoLiteral(etiqueta.numeroCaixa);
    if (isVisible() && Edit2->isEnabled())
        Edit2->setFocus();
    try {
        BuscaResumoProducao();
    } catch (const std::exception &) {
    }
    AjustaDataImpressao();
    vPreEtiquetasID = QVariant();
    vPesoPadraoReal = 0;
    return etiqueta.numeroCaixa;
}

QVariant TF_ImpressaoEtiquetas::processoAtual() const
{
    return m_login ? m_login->idProcessoEscolhido() : QVariant();
}

// --- the label job -------------------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::processoEtiquetaTerminado() const
{
    return !v_gera_etiqueta || v_gera_etiqueta->processoTerminado();
}

void TF_ImpressaoEtiquetas::PararProcessoEtiqueta(bool aguardar)
{
    if (!v_gera_etiqueta)
        return;
    v_gera_etiqueta->Parar();
    if (aguardar)
        v_gera_etiqueta->Aguardar();
}

void TF_ImpressaoEtiquetas::AguardaProcessoEtiqueta()
{
    if (v_gera_etiqueta)
        v_gera_etiqueta->Aguardar();
}

void TF_ImpressaoEtiquetas::EnviaComandoLeituraBalanca()
{
    if (parametroPeriferico.ComandoLeituraPrix <= 0)
        return;
    const QString comando(QChar(char16_t(parametroPeriferico.ComandoLeituraPrix)));
    try {
        if (ComPortBalanca && ComPortBalanca->Connected())
            ComPortBalanca->WriteStr(comando);
        else if (ssClientBalanca && ssClientBalanca->Active())
            ssClientBalanca->SendText(comando);
    } catch (const std::exception &) {
        // A port that went away: the lamp shows it and the next confirmation asks again.
    }
}

// --- graphics packages ---------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::btnCarregarGRFClick()
{
    station::btnCarregarGRFClick(this, Q_GRF);
}

void TF_ImpressaoEtiquetas::AtualizaCarregarGrf()
{
    // Key 88 holds the current order; the button shows once its layouts need packages and is
    // hidden again by a line change.
    const qint64 ordem = ordemAtual();
    if (labels::carregarGrfVisivel(QVariant(double(ordem)), Q_GRF))
        mostraCarregarGrf(true);
}

void TF_ImpressaoEtiquetas::mostraCarregarGrf(bool visivel)
{
    // A tool-bar button shows and hides with its action.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnCarregarGRF)
            a->setVisible(visivel);
}

} // namespace station
