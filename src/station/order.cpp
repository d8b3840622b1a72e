// Operation, production order and process: the production command, the order list, the line
// and process choice, the order label and the serial bar-code reader's frames.

#include "station/station_window.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "db/u_vorda.h"
#include "forms/control_events.h"
#include "forms/num_edit.h"
#include "station/entry_prompts.h"
#include "rules/entry_queries.h"
#include "rules/label_issue.h"
#include "rules/order_choice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace station {

namespace {

// Restores a step that must run however the command ends.
template <class F>
struct AoFinal {
    // Callable run when the guard is destroyed; it is held by value, so a lambda's captures live
    // as long as the guard.
    F f;
    // Runs on every exit from the enclosing scope, including an early return, so the restoring
    // step does not have to be repeated on each return path.
    ~AoFinal() { f(); }
};
// With the deduction guide below, `AoFinal fim{lambda}` deduces F from the lambda, whose type
// cannot be written.
template <class F>
AoFinal(F) -> AoFinal<F>;

// True only for the five letters D, T, E, M and I; any other letter, including an empty one, gives
// false and leaves the production fields shut in B_ProducaoClick.
bool letraDeProducao(const QString &letra)
{
    // Built once on first call and shared by later calls.
    static const QStringList letras{QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("E"), QStringLiteral("M"),
                                    QStringLiteral("I")};
    return letras.contains(letra);
}

} // namespace

// --- line and process ------------------------------------------------------------------------

// The station's line list is the login's: choosing a line there moves the login's Q_Linha.
void TF_ImpressaoEtiquetas::DBLookupComboBox2Change(int row)
{
    // Without a login the row is not forwarded, but the close-up below still runs and refreshes
    // the station from the current line.
    if (m_login)
        m_login->selecionaLinha(row);
    DBLookupComboBox2CloseUp();
}

// Mirrors the line combo: the login's process follows the chosen row, then the process close-up
// reloads the orders.
void TF_ImpressaoEtiquetas::cmbProcessoDetalheChange(int row)
{
    if (m_login)
        m_login->selecionaProcesso(row);
    cmbProcessoDetalheCloseUp();
}

void TF_ImpressaoEtiquetas::DBLookupComboBox2Enter()
{
    // A product typed for the previous line or process is dropped as soon as the operator goes
    // back to the choice.
    Edit2->clear();
}

void TF_ImpressaoEtiquetas::cmbProcessoDetalheEnter()
{
    Edit2->clear();
}

void TF_ImpressaoEtiquetas::AplicaPesagemAutomaticaPadrao()
{
    // With the Prix scale protocol the check box keeps whatever state it has.
    if (parametroPeriferico.protocoloBalancaPrix == 1)
        return;
    const QString letra = letraLinha();
    int valor = -1;
    if (letra == QLatin1String("D") || letra == QLatin1String("E"))
        valor = parametros.impressaoAutomaticaProducao;
    else if (letra == QLatin1String("M") || letra == QLatin1String("I"))
        valor = parametros.impressaoAutomaticaMiudos;
    else if (letra == QLatin1String("T"))
        valor = parametros.impressaoAutomaticaTendal;
    // An unknown letter, or a negative parameter, leaves valor below zero and the box unchanged.
    if (valor >= 0)
        CheckBox2->setChecked(valor == 1);
}

// Origem and Label15 are always updated, even to empty; the buttons are touched only when the
// letter yields an origin.
void TF_ImpressaoEtiquetas::AplicaOrigem(bool trocaLinha)
{
    const QString letra = letraLinha();
    const QString origem = origemDaLetra(letra);
    Origem = origem;
    Label15->setText(nomeDaOrigem(letra));
    if (origem.isEmpty())
        return;
    // Only a line change on an E line renames the button to Embutidos; the process close-up passes
    // false, so it restores the production caption.
    if (trocaLinha && letra == QLatin1String("E"))
        B_Producao->setText(QStringLiteral("F1-Embutidos"));
    else
        B_Producao->setText(QStringLiteral("<F1> Pr&odução"));
    B_SegundaVia->setEnabled(true);
    B_UltimaEtiqueta->setEnabled(true);
}

// Puts the station back to "no weighing in progress"; pesagemAtiva stays false and AbortaProcesso
// true until B_ProducaoClick opens a new weighing.
void TF_ImpressaoEtiquetas::ReiniciaEstadoPesagem()
{
    reiniciaNaExibicao();
    Label22->clear();
    Label16->clear();
    Edit2->clear();
    Label5->clear();
    // The production balance is shown only when the process panel is hidden.
    mostraSaldoProducao(!pnlProcesso->isVisible());
    B_SaldoProducao->setEnabled(false);
    // The production date restarts from the server's clock, not the terminal's.
    AdrockDateTimeEdit1->setDate(DataHoraServidor().date());
    Label14->setText(UsuarioAtual());
    Operacao = QStringLiteral("PR");
    // The pieces first: a disabled product field hands the focus on, never to the pieces.
    for (QWidget *w : std::initializer_list<QWidget *>{AdrockSpinEdit1, Edit2}) {
        w->setEnabled(false);
        pintaCampo(w, false);
    }
    SpeedButton1->setEnabled(false);
    // A line that does not ask for a piece count always weighs one piece.
    if (linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toInt() == 0)
        AdrockSpinEdit1->setValue(1);
    pesagemAtiva = false;
    verifica_tara = false;
    AbortaProcesso = true;
}

void TF_ImpressaoEtiquetas::DBLookupComboBox2CloseUp()
{
    // 1. Stop control follows the line (its own concern reads the login's line).
    // 2.
    Q_Parametros.close();
    // Parameters are reloaded for the line's company before steps 4 and 7 read `parametros`, so
    // the auto-print default and tipo_movimento follow the new line.
    Q_Parametros.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    Q_Parametros.open();
    parametros = leParametrosProducao(Q_Parametros);
    // 3.
    const QString textoLinha = DBLookupComboBox2->currentText();
    // The order list is rebuilt only when the line text differs from the one recorded by
    // reconstroiListaOrdens, so reopening the same line keeps the operator's order.
    if (textoLinha != linhaOrdemAtualizada) {
        reconstroiListaOrdens();
    }
    // 4.
    if (m_login)
        m_login->setOrigem(linha(QStringLiteral("TIPO_PROCESSO")).toString());
    AplicaPesagemAutomaticaPadrao();
    // 5.
    ReiniciaEstadoPesagem();
    // 6.
    const QString letra = letraLinha();
    // The confirm button and its lamp stay available only on D and E lines.
    if (letra != QLatin1String("D") && letra != QLatin1String("E")) {
        BitBtn3->setEnabled(false);
        setLampada(LedConfirma, false);
    }
    // Leaving standard-weight mode on a line change zeroes the readings and the standard weight,
    // so no weight carries over to the new line.
    if (CheckBox5->isChecked()) {
        b_Liga->setChecked(false);
        setLampada(LedConfirma, false);
        BitBtn3->setEnabled(false);
        ndtPesoPadrao->setValue(0);
        lblPesoBruto->setText(QStringLiteral("0.000"));
        lblTara->setText(QStringLiteral("0.000"));
        lblPesoLiq->setText(QStringLiteral("0.000"));
        CheckBox5->setChecked(false);
    }
    // 7.
    AplicaOrigem(true);
    AplicaRegraEstorno();
    tipo_movimento = parametros.producao;
    // 8. A line of another company needs the scales of that company; the terminal's list
    // is rebuilt at the next show.
    B_Producao->setEnabled(!qryBalanca.isEmpty());
    // 9.
    CheckBox5->setEnabled(false);
    ndtPesoPadrao->hide();
    // The standard-weight box is offered only to an employee holding the right, and it stays
    // disabled until enabled elsewhere.
    CheckBox5->setVisible(concedeDireito(direitoFuncionario(QStringLiteral("UTILIZA_PESO_PADRAO"))));
    // 10.
    vEmpresaEtiqueta = linha(QStringLiteral("CODIGO_FABRICA")).toString();
    // When the label parameters ask to print the company, a line without a factory code is refused
    // with an error and Abort is called.
    if (vEmpresaEtiqueta.isEmpty() && Q_ParametroNumeroEtiqueta.isActive() && !Q_ParametroNumeroEtiqueta.isEmpty()
        && concedeDireito(Q_ParametroNumeroEtiqueta.field(QStringLiteral("IMPRIME_EMPRESA")))) {
        showError(QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!"));
        Abort();
    }
    // 11.
    AplicaRegraEstorno();
    // 12.
    Q_DetalhesProduto.close();
    ConfiguraPainelLote();
    edtEtiqueta->setEnabled(false);
    pintaCampo(edtEtiqueta, false);
    if (pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
    mostraCarregarGrf(false);
    AtualizaBotaoPreEtiqueta();
    AtualizaLinhaParada();
}

// Unlike the line close-up, this always rebuilds the order list and does not reload the company
// parameters, since the line is unchanged.
void TF_ImpressaoEtiquetas::cmbProcessoDetalheCloseUp()
{
    reconstroiListaOrdens();
    if (m_login)
        m_login->setOrigem(linha(QStringLiteral("TIPO_PROCESSO")).toString());
    AplicaPesagemAutomaticaPadrao();
    ReiniciaEstadoPesagem();
    AplicaOrigem(false);
    B_Producao->setEnabled(!qryBalanca.isEmpty());
    Q_DetalhesProduto.close();
    edtEtiqueta->setEnabled(false);
    pintaCampo(edtEtiqueta, false);
    if (pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
}

// The order list rebuilt for the current line and process (key 9 of the clause list emptied
// first); the first item proposed.
void TF_ImpressaoEtiquetas::reconstroiListaOrdens()
{
    // The choice is cleared and the combo disabled here; LocalizaOrdemProducao sets its enabled
    // state again from the line's PERMITE_SELECIONAR_OP.
    cmbPrioridadeOP->setCurrentIndex(-1);
    cmbPrioridadeOP->setEnabled(false);
    ApagaClausulaIn(9);
    AbreOrdemProducao();
    // The first listed order's item is proposed; with no orders the item is empty.
    id_item_tabela_pcp_new = Q_OrdemProducao.isEmpty()
                                 ? QString()
                                 : Q_OrdemProducao.result().value(0, QStringLiteral("id_item_tabela_pcp")).toString();
    // Recorded so that DBLookupComboBox2CloseUp can skip the rebuild when the line has not
    // changed.
    linhaOrdemAtualizada = DBLookupComboBox2->currentText();
}

// The product's details for the order and item in force, the product taken up and the origin.
void TF_ImpressaoEtiquetas::abreDetalhesProduto()
{
    // With no order chosen, ordemAtual gives 0 and the empty item converts to 0, so the query is
    // opened with zero keys.
    Q_DetalhesProduto.close();
    Q_DetalhesProduto.setParam(QStringLiteral("ordem_producao"), ordemAtual());
    Q_DetalhesProduto.setParam(QStringLiteral("id_item_tabela_pcp"), itemOrdemAtual().toLongLong());
    Q_DetalhesProduto.setParam(QStringLiteral("codigo_produto"), codigo_produto_new.toLongLong());
    Q_DetalhesProduto.setParam(QStringLiteral("origem"), Origem);
    Q_DetalhesProduto.open();
}

// --- production --------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::B_ProducaoClick()
{
    // 1.
    AnexaLeitorBalanca(false);
    // Whatever path the command takes, the confirm button ends disabled and the scale reader is
    // attached again.
    AoFinal fim{[this] {
        BitBtn3->setEnabled(false);
        AnexaLeitorBalanca(true);
    }};
    // 2.
    if (!B_Producao->isEnabled())
        return;
    // 3.
    if (!CheckBox2->isChecked()) {
        // Without automatic printing, the scale is switched on here so that the operator can
        // confirm weights by hand.
        b_Liga->setEnabled(true);
        Liga();
    }
    // 4.
    Operacao = QStringLiteral("PR");
    producao = true;
    // Product and item are forgotten so that the next product read starts the order search afresh.
    codigo_produto_new.clear();
    id_item_tabela_pcp_new.clear();
    // 5.
    BuscaLote();
    // 6.
    CriaListaBalancas();
    // Peripheral settings are reloaded only when a scale is selected; otherwise the previous
    // settings stay in force.
    if (cmbBalanca->currentIndex() >= 0)
        parametroPeriferico = CarregaParametrizacaoPeriferico(empresaLinha(), NomeEstacao(),
                                                              cmbBalanca->currentData().toInt());
    // Ports and the bar-code reader are opened only on a terminal with a serial port, and each one
    // only if it is not already open.
    if (parametroPeriferico.TerminalSemPortaSerial == 0) {
        if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G"))
            ConfiguraLeitorBalanca();
        if (!portaBalancaAberta())
            ConectaBalanca();
        if (!leitorCodigoBarrasAberto())
            AbreLeitorCodigoBarras();
    }
    // 7.
    Nova_Pesagem = true;
    pesagemAtiva = true;
    // 8.
    const QString letra = letraLinha();
    // Only the five production letters open the product, pieces and label buttons; on other lines
    // AbortaProcesso stays true.
    if (letraDeProducao(letra)) {
        Edit2->setEnabled(true);
        pintaCampo(Edit2, !ProdutoSomenteCodigoBarras());
        SpeedButton1->setEnabled(true);
        // The piece count is asked only when the line requests it and the product does not require
        // a label reading.
        const bool pecas = linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toInt() == 1 && !vProdutoExigeLeituraEtiqueta;
        AdrockSpinEdit1->setEnabled(pecas);
        pintaCampo(AdrockSpinEdit1, pecas);
        B_SegundaVia->setEnabled(true);
        AplicaRegraEstorno();
        B_UltimaEtiqueta->setEnabled(true);
        B_Lote->setEnabled(true);
        AbortaProcesso = false;
    }
    // 9.
    if (reimpressao || reprocessa || segunda_via || ultima_etiqueta || Estorno || reclassifica) {
        segunda_via = reimpressao = reprocessa = reclassifica = ultima_etiqueta = Estorno = false;
        B_SegundaVia->setEnabled(true);
        AplicaRegraEstorno();
    }
    // 10.
    if (Edit2->isEnabled())
        focusControl(Edit2);
    B_Producao->setEnabled(false);
    edtEtiqueta->setEnabled(true);
    pintaCampo(edtEtiqueta, true);
    // 11.
    if (pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
    // 12.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() && !Edit2->text().isEmpty()) {
        setLampada(LedConfirma, true);
        lblPesoBruto->setText(QStringLiteral("Aguardando pesagem..."));
        lblPesoLiq->setText(QStringLiteral("0.000"));
    }
    // 13.
    AtualizaBotaoPreEtiqueta();
}

// --- the order list ----------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::AbreOrdemProducao(bool retida)
{
    // The SQL is set once, on first use.
    if (Q_OrdemProducao.sqlText().isEmpty())
        Q_OrdemProducao.setSql(entry_sql::Q_OrdemProducao);
    Q_OrdemProducao.close();
    bool ok = false;
    // An empty or non-numeric product code is sent as 0.
    const qint64 produto = codigo_produto_new.trimmed().toLongLong(&ok);
    Q_OrdemProducao.setParam(QStringLiteral("codigo_produto"), ok ? produto : 0);
    // Only the station's process's items; the order in force (the production day's) first.
    Q_OrdemProducao.setParam(QStringLiteral("id_processo"), processoDaEstacao());
    // vIdTabelaPcP is -1 while no default order is known; negative values are sent as 0.
    Q_OrdemProducao.setParam(QStringLiteral("id_tabela_pcp_padrao"), qMax<qint64>(vIdTabelaPcP, 0));
    if (retida)
        abreRetida(Q_OrdemProducao, entry_sql::Q_OrdemProducao, issue_sql::Q_OrdemProducaoFingerprint);
    else
        Q_OrdemProducao.open();
    // Blocking the combo's signals keeps the change handlers from firing while it is refilled and
    // reset.
    const QSignalBlocker block(cmbPrioridadeOP);
    // The orders listed already (every box reopens the list): the list stays, its choice is cleared.
    const db::Result &ordens = Q_OrdemProducao.result();
    const int n = Q_OrdemProducao.recordCount();
    // The list counts as unchanged only when the count and every row's text and id match the
    // query. Example: three orders listed and three returned with the same ids and texts leave the
    // combo as it is.
    bool listadas = cmbPrioridadeOP->count() == n;
    for (int row = 0; listadas && row < n; ++row)
        listadas = cmbPrioridadeOP->itemText(row) == ordens.value(row, QStringLiteral("descricao")).toString()
                   && cmbPrioridadeOP->itemData(row) == ordens.value(row, QStringLiteral("id_tabela_pcp"));
    if (!listadas) {
        cmbPrioridadeOP->clear();
        for (int row = 0; row < n; ++row)
            cmbPrioridadeOP->addItem(ordens.value(row, QStringLiteral("descricao")).toString(),
                                     ordens.value(row, QStringLiteral("id_tabela_pcp")));
    }
    // The choice is always cleared, even when the items are kept; callers choose the row through
    // selecionaOrdem.
    cmbPrioridadeOP->setCurrentIndex(-1);
    Q_OrdemProducao.first();
    Q_OrdemProducaoAfterScroll();
    Q_OrdemProducaoAfterOpen();
}

qint64 TF_ImpressaoEtiquetas::processoDaEstacao() const
{
    // The process filter is 0 when the process panel is hidden or there is no login.
    return pnlProcesso->isVisible() && m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")).toLongLong() : 0;
}

// Combo rows and query rows share indexes because AbreOrdemProducao fills one from the other; no
// choice, or a row past the result, gives 0.
qint64 TF_ImpressaoEtiquetas::ordemAtual() const
{
    const int row = cmbPrioridadeOP->currentIndex();
    if (row < 0 || row >= Q_OrdemProducao.recordCount())
        return 0;
    return Q_OrdemProducao.result().value(row, QStringLiteral("id_tabela_pcp")).toLongLong();
}

QString TF_ImpressaoEtiquetas::itemOrdemAtual() const
{
    const int row = cmbPrioridadeOP->currentIndex();
    if (row < 0 || row >= Q_OrdemProducao.recordCount())
        return QString();
    return Q_OrdemProducao.result().value(row, QStringLiteral("id_item_tabela_pcp")).toString();
}

// A row past the result becomes -1, which clears the choice and leaves the query's current record
// where it was.
void TF_ImpressaoEtiquetas::selecionaOrdem(int row)
{
    if (row >= Q_OrdemProducao.recordCount())
        row = -1;
    const QSignalBlocker block(cmbPrioridadeOP);
    cmbPrioridadeOP->setCurrentIndex(row);
    if (row >= 0)
        Q_OrdemProducao.setRecNo(row);
    Q_OrdemProducaoAfterScroll();
}

void TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterScroll()
{
    // The pallet label is offered only when the current order row has imprime_etiqueta_pallet
    // equal to 1.
    const bool pallet = Q_OrdemProducao.isActive() && !Q_OrdemProducao.eof()
                        && Q_OrdemProducao.field(QStringLiteral("imprime_etiqueta_pallet")).toInt() == 1;
    btnEtqPallet->setVisible(pallet);
    // A widget placed in a toolbar is shown through its action, so the matching action is hidden
    // or shown as well.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnEtqPallet)
            a->setVisible(pallet);
}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPEnter()
{
    // Remembers the order in force when the operator enters the list, before any new choice.
    id_tabela_pcp_old = QString::number(ordemAtual());
}

// A click moves the query to the chosen row, then refreshes the product details, the order and
// item ids, the slaughter lots, the production date and the tare for that order.
void TF_ImpressaoEtiquetas::cmbPrioridadeOPClick()
{
    const int row = cmbPrioridadeOP->currentIndex();
    if (row >= 0)
        Q_OrdemProducao.setRecNo(row);
    Q_OrdemProducaoAfterScroll();
    Edit2Enter();
    abreDetalhesProduto();
    id_item_tabela_pcp_new = itemOrdemAtual();
    id_tabela_pcp_new = QString::number(ordemAtual());
    ReiniciaLotesAbate(ordemAtual());
    AtualizaDataProducao();
    Atualiza_Tara();
}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPCloseUp()
{
    if (pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();
    AtivaPalletOrdem();
}

// --- the order of a product --------------------------------------------------------------------

void TF_ImpressaoEtiquetas::LocalizaOrdemProducao(const QString &codigo_produto)
{
    // 1.
    const qint64 ordemAnterior = ordemAtual();
    // -1 marks "no default order found" until lePrimeira reads one.
    vIdTabelaPcP = -1;
    bool ok = false;
    const qint64 produto = codigo_produto.trimmed().toLongLong(&ok);
    const qint64 idProcesso = processoDaEstacao();
    vIdItemTabelaPcpPadrao = 0;
    // 2.
    if (Q_OrdemProducaoDefault.sqlText().isEmpty())
        Q_OrdemProducaoDefault.setSql(entry_sql::Q_OrdemProducaoDefault);
    if (Q_Prioridade_OP.sqlText().isEmpty())
        Q_Prioridade_OP.setSql(entry_sql::Q_Prioridade_OP);
    Q_OrdemProducaoDefault.close();
    Q_OrdemProducaoDefault.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    const QString produtoPadrao = defaultOrderProduct(Edit2->text().trimmed(), codigo_produto.trimmed());
    // The product is sent as 0 when defaultOrderProduct gives "0" or the code is not numeric,
    // which widens the search beyond one product.
    Q_OrdemProducaoDefault.setParam(QStringLiteral("codigo_produto"), produtoPadrao == QLatin1String("0") || !ok ? 0 : produto);
    Q_Parametros.close();
    Q_Parametros.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    Q_Parametros.open();
    parametros = leParametrosProducao(Q_Parametros);
    // The production day is derived from the server time with the parameters' day-start and
    // transaction hours, so they are reloaded first.
    const QDate dia = diaProducao(DataHoraServidor(), parametros.horaInicioDia, parametros.horaTransacao);
    Q_OrdemProducaoDefault.setParam(QStringLiteral("data"), dia);
    Q_OrdemProducaoDefault.setParam(QStringLiteral("id_linha_producao"), linha(QStringLiteral("ID_LINHA_PRODUCAO")));
    Q_OrdemProducaoDefault.setParam(QStringLiteral("id_processo"), idProcesso);
    Q_OrdemProducaoDefault.open();
    // 3.-4. The candidate orders.
    QVector<qint64> candidatas;
    // Copies the first record of whichever query supplied the orders into the station's order
    // state.
    auto lePrimeira = [this](const db::Query &q) {
        generica = q.field(QStringLiteral("generica")).toInt();
        vIdTabelaPcP = q.field(QStringLiteral("id_tabela_pcp")).toLongLong();
        vIdItemTabelaPcpPadrao = q.field(QStringLiteral("id_item_tabela_pcp")).toLongLong();
        data_etiqueta_informada_op = !q.field(QStringLiteral("data_etiqueta")).isNull();
    };
    Q_Prioridade_OP.close();
    // The default order is used only when the default query returned rows and usesDefaultOrder
    // accepts it for this line letter.
    const bool padrao = !Q_OrdemProducaoDefault.isEmpty()
                        && usesDefaultOrder(!Q_OrdemProducaoDefault.field(QStringLiteral("id_tabela_pcp")).isNull(), letraLinha());
    if (padrao) {
        lePrimeira(Q_OrdemProducaoDefault);
        for (int row = 0; row < Q_OrdemProducaoDefault.recordCount(); ++row)
            candidatas << Q_OrdemProducaoDefault.result().value(row, QStringLiteral("id_tabela_pcp")).toLongLong();
    } else {
        Q_Prioridade_OP.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
        Q_Prioridade_OP.setParam(QStringLiteral("codigo_produto"), ok ? produto : 0);
        Q_Prioridade_OP.setParam(QStringLiteral("id_linha_producao"), linha(QStringLiteral("ID_LINHA_PRODUCAO")));
        Q_Prioridade_OP.setParam(QStringLiteral("id_processo"), idProcesso);
        Q_Prioridade_OP.open();
        if (!Q_Prioridade_OP.isEmpty())
            lePrimeira(Q_Prioridade_OP);
        else
            LocalizaProximaOrdem();
        for (int row = 0; row < Q_Prioridade_OP.recordCount(); ++row)
            candidatas << Q_Prioridade_OP.result().value(row, QStringLiteral("id_tabela_pcp")).toLongLong();
    }
    // 5. The candidates (key 9) and the order list, rebuilt when the product or item changed.
    if (rebuildsCandidates(codigo_produto_new, codigo_produto_old, id_item_tabela_pcp_new, id_item_tabela_pcp_old)) {
        codigo_produto_old = codigo_produto_new;
        id_item_tabela_pcp_old = id_item_tabela_pcp_new;
        ApagaClausulaIn(9);
        QVector<qint64> inseridas;
        // Duplicate ids are inserted once. Example: candidates 5, 7, 5 insert 5 and 7.
        for (qint64 id : candidatas) {
            if (inseridas.contains(id))
                continue;
            inseridas << id;
            InsereClausulaIn(9, double(id));
        }
        AbreOrdemProducao();
        // The production day's order and its item of this process, unless the operator
        // stays on an order of his choice.
        QVector<OrdemEscolhida> linhas;
        for (int row = 0; row < Q_OrdemProducao.recordCount(); ++row)
            linhas.append({Q_OrdemProducao.result().value(row, QStringLiteral("id_tabela_pcp")).toLongLong(),
                           Q_OrdemProducao.result().value(row, QStringLiteral("id_item_tabela_pcp")).toLongLong()});
        // The row is chosen from the listed orders, the order in force before this search, whether
        // the operator may pick orders, and the default order and item.
        const int atual = linhaOrdemAtual(linhas, ordemAnterior, cmbPrioridadeOP->isEnabled(),
                                          {qMax<qint64>(vIdTabelaPcP, 0), vIdItemTabelaPcpPadrao});
        // A row below zero leaves no item.
        id_item_tabela_pcp_new = atual < 0 ? QString() : QString::number(linhas.at(atual).idItemTabelaPcp);
        selecionaOrdem(atual);
    }
    // 6.
    v_imprime_data_abate_reprocesso = false;
    // Order situation and slaughter date are checked only when an order is chosen.
    if (ordemAtual() != 0) {
        db::Query q;
        q.setSql(entry_sql::SituacaoOrdemProduto);
        q.setParam(QStringLiteral("id_tabela_pcp"), ordemAtual());
        q.setParam(QStringLiteral("codigo_produto"), ok ? produto : 0);
        q.open();
        if (!q.isEmpty()) {
            const int imprimir = q.field(QStringLiteral("imprimir_data_abate_reprocesso")).toInt();
            // A situation of "I" shuts the production, reversal and second-copy buttons and shows
            // a message naming the order.
            if (q.field(QStringLiteral("situacao")).toString() != QLatin1String("I")) {
                if (imprimir == 1 && v_permite_data_abate_impres_etq) {
                    // The slaughter date is reset from the order only when the product differs
                    // from codigo_produto_old, so an edited date survives repeated reads of the
                    // same product.
                    if (codigo_produto.trimmed() != codigo_produto_old)
                        cxDataAbateRep->setDate(q.field(QStringLiteral("data_abate")).toDate());
                    v_imprime_data_abate_reprocesso = true;
                    pnlDataAbate->show();
                } else if (imprimir == 0) {
                    pnlDataAbate->hide();
                }
            } else {
                mensagemEstacao(inactiveDefaultOrderMessage(cmbPrioridadeOP->currentText()), 13);
                Habilita_Desabilita_Botoes(0);
                B_SegundaVia->setEnabled(false);
                B_Estorno->setEnabled(false);
                b_EstornaUltimaEtiqueta->setEnabled(false);
                pnlDataAbate->hide();
            }
        }
        AtualizaResumo();
    }
    // 7.
    cmbPrioridadeOP->setEnabled(orderListEnabled(linha(QStringLiteral("PERMITE_SELECIONAR_OP"))));
    // 8.
    ConfiguraPainelLote();
    ReiniciaLotesAbate(ordemAtual());
    // 9.
    if (Q_OrdemProducaoDefault.isEmpty() && Q_OrdemProducao.isEmpty() && Q_Prioridade_OP.isEmpty()) {
        mensagemEstacao(noActiveOrderMessage(codigo_produto.trimmed()), 13);
        Habilita_Desabilita_Botoes(0);
        codigoProtudoEtiquetaInterna.clear();
    } else if (!Q_OrdemProducao.isEmpty() && cmbPrioridadeOP->currentIndex() < 0) {
        selecionaOrdem(0);
    }
}

void TF_ImpressaoEtiquetas::LocalizaProximaOrdem()
{
    // 1.
    QString produto = Edit2->text().trimmed();
    QString produtoEan;
    if (!produto.isEmpty()) {
        db::Query q;
        q.setSql(entry_sql::Q_CodigoBarra);
        q.setParam(QStringLiteral("codigo_barra"), produto);
        q.open();
        if (!q.isEmpty())
            produtoEan = q.field(QStringLiteral("codigo_produto")).toString();
    }
    bool ok = false;
    const qint64 codigo = (produtoEan.isEmpty() ? produto : produtoEan).toLongLong(&ok);
    // 2.
    if (Q_Prioridade_OP.sqlText().isEmpty())
        Q_Prioridade_OP.setSql(entry_sql::Q_Prioridade_OP);
    Q_Prioridade_OP.close();
    Q_Prioridade_OP.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
    Q_Prioridade_OP.setParam(QStringLiteral("codigo_produto"), ok ? codigo : 0);
    Q_Prioridade_OP.setParam(QStringLiteral("id_linha_producao"), linha(QStringLiteral("ID_LINHA_PRODUCAO")));
    Q_Prioridade_OP.setParam(QStringLiteral("id_processo"),
                             pnlProcesso->isVisible() && m_login ? m_login->processo(QStringLiteral("ID_PROCESSO")).toLongLong() : 0);
    Q_Prioridade_OP.open();
    // 3.
    if (!Q_Prioridade_OP.isEmpty()) {
        generica = Q_Prioridade_OP.field(QStringLiteral("generica")).toInt();
        vIdTabelaPcP = Q_Prioridade_OP.field(QStringLiteral("id_tabela_pcp")).toLongLong();
        data_etiqueta_informada_op = !Q_Prioridade_OP.field(QStringLiteral("data_etiqueta")).isNull();
        // With replicar set, the found order's product description is shown, or the product is
        // reported closed when no detail row exists.
        if (replicar != 0) {
            Q_DetalhesProduto.close();
            Q_DetalhesProduto.setParam(QStringLiteral("ordem_producao"), vIdTabelaPcP);
            Q_DetalhesProduto.setParam(QStringLiteral("id_item_tabela_pcp"),
                                       Q_Prioridade_OP.field(QStringLiteral("id_item_tabela_pcp")));
            Q_DetalhesProduto.setParam(QStringLiteral("codigo_produto"), ok ? codigo : 0);
            Q_DetalhesProduto.setParam(QStringLiteral("origem"), Origem);
            Q_DetalhesProduto.open();
            if (!Q_DetalhesProduto.isEmpty()) {
                const QString descricao = Q_DetalhesProduto.field(QStringLiteral("descricao")).toString();
                Label5->setText(descricao);
            } else {
                setLampada(LedConfirma, false);
                mensagemEstacao(productClosedMessage(), 11);
            }
        } else if (produtoEan != produto || !produtoEan.isEmpty()) {
            // The product found by its EAN is taken up again.
            tomaCodigoProduto(produtoEan);
        }
    } else if (replicar != 0) {
        // 4.
        setLampada(LedConfirma, false);
        Edit2->clear();
        Label5->clear();
        AdrockSpinEdit1->setValue(0);
        lblPesoBruto->setText(QStringLiteral("0.000"));
        lblTara->setText(QStringLiteral("0.000"));
        lblPesoLiq->setText(QStringLiteral("0.000"));
        focusControl(Edit2);
        mensagemEstacao(productClosedMessage(), 11);
    }
}

// --- the order label ----------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::edtEtiquetaKeyPress(QKeyEvent *event)
{
    // Enter moves on to the product field; the label itself is handled when the field loses focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        focusControl(Edit2);
}

void TF_ImpressaoEtiquetas::edtEtiquetaExit()
{
    // 1.-2.
    const OrderLabel etiqueta = decodeOrderLabel(edtEtiqueta->text());
    // An empty field is ignored without a message.
    if (etiqueta.outcome == OrderLabel::Empty)
        return;
    auto naoLocalizada = [this] {
        MostraMensagemPadrao(orderLabelNotFoundMessage(), 15, false);
        Habilita_Desabilita_Botoes(0);
        edtEtiqueta->clear();
        Abort();
    };
    // An invalid label shows its own message, or the not-found one, and keeps the text for
    // correction; naoLocalizada clears it instead.
    if (etiqueta.outcome == OrderLabel::Invalid) {
        // The field keeps its text.
        MostraMensagemPadrao(etiqueta.message.isEmpty() ? orderLabelNotFoundMessage() : etiqueta.message, 15, false);
        Abort();
    }
    if (etiqueta.outcome == OrderLabel::NotFound)
        naoLocalizada();
    // 3.
    db::Query q;
    q.setSql(entry_sql::Q_BuscaOP);
    q.setParam(QStringLiteral("id_tabela_pcp"), etiqueta.orderId);
    q.setParam(QStringLiteral("id_processo"),
               m_login && pnlProcesso->isVisible() ? m_login->processo(QStringLiteral("ID_PROCESSO")).toLongLong() : 0);
    q.setParam(QStringLiteral("tipo_etiqueta"), etiqueta.prefix);
    q.setParam(QStringLiteral("codigo_produto"), etiqueta.productCode);
    q.open();
    // 4.
    if (q.isEmpty())
        naoLocalizada();
    // 5.
    qint64 ordem = etiqueta.orderId;
    // The product is taken from the order only while the product field is open; otherwise the
    // label's own order id stays in force.
    if (Edit2->isEnabled()) {
        ordem = q.field(QStringLiteral("id_tabela_pcp")).toLongLong();
        QString produto = q.field(QStringLiteral("codigo_produto")).toString();
        // For a grouped material, the order's product is mapped to its material's product; no
        // mapping gives an empty product.
        if (orderLabelProduct(etiqueta.opLabel, q.field(QStringLiteral("possui_processo_agrupado")))
            == OrderLabelProduct::GroupedMaterial) {
            db::Query m;
            m.setSql(entry_sql::ProdutoDoMaterialAgrupado);
            m.setParam(QStringLiteral("codigo_produto"), produto.toLongLong());
            m.open();
            produto = m.isEmpty() ? QString() : m.field(QStringLiteral("codigo_produto")).toString();
        }
        // The product is taken up again only when it differs from the one typed, which avoids a
        // second order search.
        if (Edit2->text().trimmed() != produto) {
            tomaCodigoProduto(produto);
        }
    }
    // 6.
    int row = -1;
    // The loop does not stop at the first match, so the last matching row wins.
    for (int r = 0; r < Q_OrdemProducao.recordCount(); ++r)
        if (Q_OrdemProducao.result().value(r, QStringLiteral("id_tabela_pcp")).toLongLong() == ordem)
            row = r;
    // The order must be among the listed ones; otherwise the label counts as not found.
    if (row < 0)
        naoLocalizada();
    selecionaOrdem(row);
    edtEtiqueta->clear();
}

// --- the serial bar-code reader ------------------------------------------------------------------

void TF_ImpressaoEtiquetas::DataPacketLeitorPacket(const QByteArray &frame)
{
    // The scale is switched off and the entry cleared before routing, even when the frame turns
    // out to carry nothing.
    Desliga();
    Edit2->clear();
    Label5->clear();
    AdrockSpinEdit1->setValue(0);
    const ReaderFrame leitura = routeReaderFrame(frame, Edit2->isEnabled(), ProdutoSomenteCodigoBarras());
    switch (leitura.route) {
    case ReaderFrame::Nothing:
        return;
    case ReaderFrame::EanLookup:
        // Forgetting the previous product makes the EAN lookup treat this read as a new product.
        codigo_produto_old.clear();
        // The USB reader timer is stopped so it does not handle the same read a second time.
        TimerLeitorUSB->stop();
        LocalizaProdutoEAN(leitura.code);
        return;
    case ReaderFrame::ProductEntry:
        tomaCodigoProduto(leitura.code);
        return;
    }
}

} // namespace station
