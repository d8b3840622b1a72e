// The station window: creation, show-time setup, the working state, command enabling, the
// standard-weight boxes, the print-date rules, the scale lamp and closing. The window's
// panels are built in station_panels.cpp.

#include "station/station_window.h"
#include "station/lamp.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/u_vorda.h"
#include "dialogs/quantity_dialog.h"
#include "dialogs/station_message_window.h"
#include "dialogs/tare_dialog.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/message_window.h"
#include "forms/num_edit.h"
#include "forms/prompts.h"
#include "scale/frame_parser.h"
#include "rules/label_issue.h"
#include "rules/station_queries.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

// A QPointer clears itself when the window it points to is destroyed, so this reference never
// outlives the station.
QPointer<TF_ImpressaoEtiquetas> g_station;

} // namespace

// Returns null when no window was set or when the set window has already been destroyed, because
// the QPointer has cleared itself.
TF_ImpressaoEtiquetas *TF_ImpressaoEtiquetas::instance()
{
    return g_station.data();
}

// Replaces any earlier window without checking it, and passing nullptr clears the reference.
void TF_ImpressaoEtiquetas::setInstance(TF_ImpressaoEtiquetas *window)
{
    g_station = window;
}

// The order matters: ToolBar2 is created before the columns so that it can be added under them,
// and the queries get their SQL before the scale reading and handlers are set up. Timer1 exists
// before connectHandlers and is started only after it.
TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(LoginContext *login, QWidget *parent)
    : TF_Single_Form5(parent), m_login(login)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
    setWindowTitle(QStringLiteral("Saída da Produção"));
    // The 11-point font is set on the window, so every child that sets no font of its own inherits
    // it.
    QFont base = font();
    base.setPointSize(11);
    setFont(base);

    createToolBars();
    auto *outer = new QVBoxLayout(clientArea());
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(3);
    columns->addWidget(createProductsColumn());
    columns->addWidget(createCentre(), 1);
    columns->addWidget(createSummaryColumn());
    outer->addLayout(columns, 1);
    outer->addWidget(ToolBar2);
    // The width follows the line (with or without the process column); lists and combos
    // give way instead of widening the window past a 1024-pixel terminal.
    for (QComboBox *c : findChildren<QComboBox *>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
    }
    // SetNoConstraint lets the window shrink below the layout's size hint. The explicit 760×600
    // minimum then becomes the only floor, and 1019×748 is the starting size.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(760, 600);
    resize(1019, 748);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // At 500 ms, Timer1Timer refreshes the scale lamp and checks the scale connection twice a
    // second.
    Timer1->setInterval(500);

    Q_Parametros.setSql(sql::Q_Parametros);
    qryBalanca.setSql(sql::qryBalanca);
    Q_ParametroNumeroEtiqueta.setSql(sql::Q_ParametroNumeroEtiqueta);
    setupScaleReading();
    connectHandlers();
    Timer1->start();
    iniciaRetomadaSessao();
}

TF_ImpressaoEtiquetas::~TF_ImpressaoEtiquetas()
{
    // g_station is cleared only when it still points to this window, so a newer station registered
    // meanwhile keeps its reference.
    runFormDestroy();
    if (g_station == this)
        g_station.clear();
}

// --- the current line ------------------------------------------------------------------------

QVariant TF_ImpressaoEtiquetas::linha(const QString &column) const
{
    // Without a login every column reads as an invalid QVariant, so callers' toInt() gives 0 and
    // toString() gives an empty string.
    return m_login ? m_login->linha(column) : QVariant();
}

QString TF_ImpressaoEtiquetas::letraLinha() const
{
    return m_login ? m_login->origem() : QString();
}

int TF_ImpressaoEtiquetas::empresaLinha() const
{
    // Without a login the company falls back to EmpresaAtual() instead of the line's company.
    return m_login ? m_login->empresaLinha() : EmpresaAtual();
}

QDateTime TF_ImpressaoEtiquetas::agoraServidor()
{
    // While a box is being confirmed, agoraCaixa is valid, so every step of that box sees the same
    // instant. Outside a box, each call asks the server again.
    return agoraCaixa.isValid() ? agoraCaixa : DataHoraServidor();
}

void TF_ImpressaoEtiquetas::abreRetida(db::Query &q, const QString &sqlConhecido, const QString &fingerprint)
{
    // A query whose text was replaced (tests' stand-ins) has no fingerprint: read as before.
    if (q.sqlText() == sqlConhecido)
        lookupsCaixa.open(q, fingerprint);
    else
        q.open();
}

QVariant TF_ImpressaoEtiquetas::direitoFuncionario(const QString &column) const
{
    // The user's rights row, read once per server session (the confirmation of every box
    // asks for some of them).
    const QString usuario = UsuarioAtual().toUpper();
    // sessionValue caches the row under "direitos:" plus the upper-case user, so the statement
    // runs once per server session. The row is stored as a map with upper-case column names, and
    // an empty map means the user has no row.
    const QVariantMap direitos =
        db::Connection::named(kDataBase)
            .sessionValue(QStringLiteral("direitos:") + usuario, [&usuario] {
                db::Query q;
                q.setSql(sql::DireitosFuncionario);
                q.setParam(QStringLiteral("usuario"), usuario);
                q.open();
                QVariantMap row;
                // Only the first result row is read; further rows are ignored.
                if (!q.isEmpty())
                    for (int c = 0; c < q.result().columnCount(); ++c)
                        row.insert(q.result().columns().at(c).name.toUpper(), q.result().value(0, c));
                return QVariant(row);
            })
            .toMap();
    if (direitos.isEmpty())
        return QVariant();
    // The lookup is case-blind through toUpper. For example, "utiliza_peso_padrao" finds the key
    // "UTILIZA_PESO_PADRAO".
    const auto v = direitos.constFind(column.toUpper());
    if (v != direitos.constEnd())
        return v.value();
    db::Query q;   // a column the row does not have: the query reports it
    q.setSql(sql::DireitosFuncionario);
    q.setParam(QStringLiteral("usuario"), usuario);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(column);
}

void TF_ImpressaoEtiquetas::ligaLedConfirma(bool ligado)
{
    setLamp(LedConfirma, ligado, QColor(0, 200, 0));
}

// The action is hidden rather than the button, because a widget placed in a tool bar is shown or
// hidden through its QAction.
void TF_ImpressaoEtiquetas::mostraSaldoProducao(bool visivel)
{
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_SaldoProducao)
            a->setVisible(visivel);
}

void TF_ImpressaoEtiquetas::setLampada(QLabel *lamp, bool on)
{
    setLamp(lamp, on, QColor(0, 200, 0));
}

void TF_ImpressaoEtiquetas::pintaCampo(QWidget *control, bool corJanela)
{
    QPalette pal = control->palette();
    // The Base role is set to white for an editable look, or to the style's standard button colour
    // for a locked look.
    pal.setColor(QPalette::Base, corJanela ? QColor(Qt::white) : control->style()->standardPalette().color(QPalette::Button));
    control->setPalette(pal);
    // The choice is also stored as the dynamic property "corJanela", so it can be read back from
    // the widget.
    control->setProperty("corJanela", corJanela);
}

// The counter is static and shared by every station window. The first opening saves the separators
// in force; each opening sets '.' for decimals and ',' for thousands. For example, two openings
// and one closing leave '.' in force; the second closing restores the saved pair. A closing with
// no opening outstanding does nothing.
void TF_ImpressaoEtiquetas::AjustaSeparadores(bool estacaoAberta)
{
    // The separators in force before the station opened come back when it closes.
    static QChar decimalAntes = QLatin1Char(','), milharAntes = QLatin1Char('.');
    static int abertas = 0;
    if (estacaoAberta) {
        if (abertas++ == 0) {
            decimalAntes = txt::formatSettings().decimalSeparator;
            milharAntes = txt::formatSettings().thousandSeparator;
        }
        txt::formatSettings().decimalSeparator = QLatin1Char('.');
        txt::formatSettings().thousandSeparator = QLatin1Char(',');
    } else if (abertas > 0 && --abertas == 0) {
        txt::formatSettings().decimalSeparator = decimalAntes;
        txt::formatSettings().thousandSeparator = milharAntes;
    }
}

// --- creation ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::FormCreate()
{
    // 1.
    TF_Single_Form5::FormCreate();
    // 2.
    limpaNaCriacao();
    // 3. The dialogs the station owns, the frame parser, the station message window.
    F_ImpressaoEtiquetasTara = new TF_ImpressaoEtiquetasTara(this);
    // The quantity dialog reaches the station only through these lambdas, which capture this. The
    // dialog is a child of the station, so it cannot outlive the captured pointer.
    F_ImpressaoEtiquetaQuantidade = new TF_ImpressaoEtiquetaQuantidade(this);
    F_ImpressaoEtiquetaQuantidade->codigoEmpresa = empresaLinha();
    F_ImpressaoEtiquetaQuantidade->marcaMultiplasEtiquetas = [this](bool on) { multiplas_etiquetas = on; };
    F_ImpressaoEtiquetaQuantidade->geradorExiste = [this] { return existeProcessoEtiqueta(); };
    F_ImpressaoEtiquetaQuantidade->geradorTerminou = [this] { return processoEtiquetaTerminado(); };
    F_ImpressaoEtiquetaQuantidade->imprimeEtiquetas = [this](int quantidade) { ImprimeEtiqueta(quantidade); };
    F_ImpressaoEtiquetaQuantidade->paraGerador = [this](bool aguardar) { PararProcessoEtiqueta(aguardar); };
    F_ImpressaoEtiquetaQuantidade->limpaGerador = [this] { LimpaProcessoEtiqueta(); };
    F_MensagemPadrao = new TF_MensagemPadrao(this);
    objBalanca = std::make_unique<TBalanca>();
    // The message window is installed only when none is installed yet. ownsMessageWindow records
    // that this station installed it, so FormDestroy uninstalls and deletes only its own.
    if (!TF_ImpressaoEtiquetasMensagem::installed()) {
        // It is created with no parent, so it is not deleted along with the station; FormDestroy
        // deletes it explicitly.
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(nullptr);
        TF_ImpressaoEtiquetasMensagem::install(F_ImpressaoEtiquetasMensagem);
        ownsMessageWindow = true;
    }
    // 4.
    AjustaSeparadores(true);
    // 5.-6. The lot query texts and the production-stop window belong to their concerns.
}

// --- show ----------------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::FormShow()
{
    // A show that stops (a missing parameter, a missing factory code) does not open the station.
    const bool opened = guard(this, [this] {
        // 1.
        TF_Single_Form5::FormShow();
        // 2.-4. The working state.
        reiniciaNaExibicao();
        gbRastreabilidadePc->hide();
        Label22->clear();
        Edit2->clear();
        AdrockDateTimeEdit1->setDate(DataHoraServidor().date());
        Label5->clear();
        Label14->setText(UsuarioAtual());
        // 5.
        for (QWidget *w : std::initializer_list<QWidget *>{Edit2, AdrockSpinEdit1}) {
            w->setEnabled(false);
            pintaCampo(w, false);
        }
        SpeedButton1->setEnabled(false);
        Checkbox_Data->setEnabled(false);
        cbDataFixa->setEnabled(false);
        // 6.
        const QVariant rendimento = ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
        // A missing configuration value becomes 0 rather than null.
        utiliza_rendimento = rendimento.isNull() ? QVariant(0) : rendimento;
        v_permite_data_abate_impres_etq =
            concedeDireito(ValorConfiguracao(QStringLiteral("permite_data_abate_impres_etq")));
        // 7. The login's current line in the station's list.
        if (m_login) {
            DBLookupComboBox2->clear();
            DBLookupComboBox2->addItems(m_login->nomesLinhas());
            // The names list must keep the login's order, because the login's current line is
            // chosen by index.
            DBLookupComboBox2->setCurrentIndex(m_login->linhaAtual());
            m_login->ConfiguraProcessos();
        }
        // 8.
        if (portaBalancaAberta())
            LimpaBufferBalanca();
        // 9.
        Q_Parametros.close();
        Q_Parametros.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
        Q_Parametros.open();
        // Q_ParametrosAfterOpen may call Abort, which ends the guarded block and leaves the
        // station unopened.
        Q_ParametrosAfterOpen();
        // vHabilitado_UE is true only when habilitadoUE is exactly 1.
        vHabilitado_UE = parametros.habilitadoUE == 1;
        // 10.-11. The terminal's scales.
        AbreListaBalancas();
        // 12.
        if (parametroPeriferico.TerminalSemPortaSerial != 0) {
            b_Liga->hide();
            parametrizado = false;
        } else {
            if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
                AbreLeitorCodigoBarras();
            // The weighing switch appears only when the login has a scale file.
            b_Liga->setVisible(m_login && !m_login->arquivoBalanca().isEmpty());
            parametrizado = true;
            MontaListaBalancas();
        }
        const QString letra = letraLinha();
        // 13.
        if (replicar == 0 && letra != QLatin1String("D") && letra != QLatin1String("E")) {
            BitBtn3->setEnabled(false);
            setLamp(LedConfirma, false, QColor(0, 200, 0));
        }
        // 14. The origin.
        const QString origem = origemDaLetra(letra);
        // An unknown letter gives an empty origin, so the caption, Origem and the origin-dependent
        // commands are left untouched.
        if (!origem.isEmpty()) {
            Label15->setText(nomeDaOrigem(letra));
            Origem = origem;
            B_Producao->setText(QStringLiteral("<F1> Pr&odução"));
            B_SegundaVia->setEnabled(true);
            B_UltimaEtiqueta->setEnabled(true);
            AplicaRegraEstorno();
            // 15.
            if (parametros.encontrado)
                tipo_movimento = parametros.producao;
        }
        // 16. The standard-weight box.
        CheckBox5->setEnabled(false);
        ndtPesoPadrao->hide();
        {
            db::Query q;
            q.setSql(sql::DireitosFuncionario);
            q.setParam(QStringLiteral("usuario"), UsuarioAtual().toUpper());
            q.open();
            if (!q.isEmpty())
                CheckBox5->setVisible(concedeDireito(q.field(QStringLiteral("UTILIZA_PESO_PADRAO"))));
        }
        // 17. The factory code printed on labels.
        vEmpresaEtiqueta = linha(QStringLiteral("CODIGO_FABRICA")).toString();
        Q_ParametroNumeroEtiqueta.close();
        Q_ParametroNumeroEtiqueta.setParam(QStringLiteral("codigo_empresa"), empresaLinha());
        Q_ParametroNumeroEtiqueta.open();
        // The error appears only when the line has no factory code, a label-number parameter row
        // exists and IMPRIME_EMPRESA grants printing the company. Abort then stops the show.
        if (vEmpresaEtiqueta.isEmpty() && !Q_ParametroNumeroEtiqueta.isEmpty()
            && concedeDireito(Q_ParametroNumeroEtiqueta.field(QStringLiteral("IMPRIME_EMPRESA")))) {
            showError(QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!"));
            Abort();
        }
        // 18.
        AplicaRegraEstorno();
        // 19.
        AbreOrdemProducao();
        // nomeTerminal must be set here, because the products query below binds it.
        nomeTerminal = NomeEstacao();
        // 20.
        ConfiguraPainelLote();
        // 0 resets the slaughter lots with no order in force.
        ReiniciaLotesAbate(0);
        // 21.
        edtEtiqueta->setEnabled(false);
        pintaCampo(edtEtiqueta, false);
        // 22.
        pnlParar->setVisible(parametros.utilizaControleParadas == 1);
        for (QAction *a : ToolBar2->actions())
            if (ToolBar2->widgetForAction(a) == pnlParar)
                a->setVisible(parametros.utilizaControleParadas == 1);
        if (parametros.utilizaControleParadas == 1)
            IniciaControleParadas();
        // 23.
        if (!pnlProcesso->isHidden()) {
            pbProgressoProcesso->setTextVisible(true);
            pbProgressoProcesso->setAlignment(Qt::AlignCenter);
            db::Query q;
            q.setSql(sql::TerminalPossuiProdutos);
            q.setParam(QStringLiteral("estacao"), nomeTerminal);
            q.open();
            // The items filter starts at row 1 when this terminal has products (QUANTIDADE greater
            // than 0), otherwise at row 0.
            cmbItens->setCurrentIndex(!q.isEmpty() && q.field(QStringLiteral("QUANTIDADE")).toInt() > 0 ? 1 : 0);
            atualizarGridProdutosProcessos();
        }
        // 24. ("Pesagem" / "Realizada" is centred in its panel.)
        // 25.
        PreparaTaraRecipiente();
        AtualizaBotaoPreEtiqueta();
        // 26. Statements commit by themselves; nothing is left open here.
        // 27.
        vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
        AtualizaResumo();
        FormResize();
    });
    // done(0) is queued so the window closes only after the current show handling has returned.
    if (!opened)
        QMetaObject::invokeMethod(this, [this] { done(0); }, Qt::QueuedConnection);
}

void TF_ImpressaoEtiquetas::Q_ParametrosAfterOpen()
{
    // This runs from FormShow only. AtualizaDataProducao reads the parameters without these
    // checks.
    parametros = leParametrosProducao(Q_Parametros);
    // 1.
    if (vazio(parametros.producao)) {
        showError(QStringLiteral("É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!"));
        Abort();
    }
    // 2.-3.
    auto especie = [](const QVariant &tipo) {
        if (vazio(tipo))
            return QString();
        return BuscaValor(QStringLiteral("VORDA_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
                          QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), tipo.toString())
            .toString();
    };
    v_especieMovimento = especie(parametros.producao);
    v_especieReprocessamento = especie(parametros.reprocessamento);
    v_especieReclassificacao = especie(parametros.reclassificacao);
}

void TF_ImpressaoEtiquetas::AplicaRegraEstorno()
{
    QString tipo;
    if (m_login)
        tipo = m_login->tipoPermissaoEstorno();
    // Without a login the permission type is empty, and regraEstorno alone decides both reversal
    // commands.
    const RegraEstorno r = regraEstorno(tipo);
    B_Estorno->setEnabled(r.estorno);
    b_EstornaUltimaEtiqueta->setEnabled(r.estornaUltima);
}

// --- command enabling ------------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::ProdutoSomenteCodigoBarras()
{
    // True only when the line does not locate orders by bar code (0) and identifies the product by
    // "B".
    const bool somente = linha(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")).toInt() == 0
                         && linha(QStringLiteral("IDENTIFICA_PRODUTO_PRODUZIR")).toString() == QLatin1String("B");
    if (somente)
        Edit2->setReadOnly(parametroPeriferico.TipoLeitor == QLatin1String("S") || vUtilizaPrePesagem);
    else if (!vUtilizaPrePesagem)
        Edit2->setReadOnly(false);
    return somente;
}

void TF_ImpressaoEtiquetas::Habilita_Desabilita_Botoes(int situacao)
{
    // 1 opens product entry; any other value returns the station to its idle state.
    if (situacao == 1) {
        AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
        Edit2->setEnabled(true);
        SpeedButton1->setEnabled(true);
        // Pieces can be typed only when the line asks for a piece count and the product does not
        // demand label reading.
        const bool pecas = linha(QStringLiteral("INFORMAR_QTDE_PECAS")).toInt() == 1 && !vProdutoExigeLeituraEtiqueta;
        AdrockSpinEdit1->setEnabled(pecas);
        pintaCampo(AdrockSpinEdit1, pecas);
        BitBtn3->setEnabled(true);
        B_Lote->setEnabled(true);
        AplicaRegraEstorno();
        // Edit2 is painted white only when its code may be typed, which is the negation of
        // ProdutoSomenteCodigoBarras.
        pintaCampo(Edit2, !ProdutoSomenteCodigoBarras());
        B_UltimaEtiqueta->setEnabled(true);
        AbortaProcesso = false;
    } else {
        Edit2->clear();
        AdrockSpinEdit1->setValue(0);
        Label5->clear();
        AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
        // The pieces first: a disabled product field hands the focus on, never to the pieces.
        AdrockSpinEdit1->setEnabled(false);
        Edit2->setEnabled(false);
        SpeedButton1->setEnabled(false);
        const QString letra = letraLinha();
        if (replicar == 0 && letra != QLatin1String("D") && letra != QLatin1String("E")) {
            BitBtn3->setEnabled(false);
            setLamp(LedConfirma, false, QColor(0, 200, 0));
        }
        B_Lote->setEnabled(false);
        B_Estorno->setEnabled(false);
        b_EstornaUltimaEtiqueta->setEnabled(false);
        pintaCampo(Edit2, false);
        pintaCampo(AdrockSpinEdit1, false);
        B_Producao->setEnabled(true);
        B_UltimaEtiqueta->setEnabled(false);
        // In the idle state, the internal-label field is the one open for input, the reverse of
        // product entry.
        edtEtiqueta->setEnabled(true);
        pintaCampo(edtEtiqueta, true);
        AbortaProcesso = true;
    }
}

void TF_ImpressaoEtiquetas::AjustaPesoPadrao(bool entradaProduto)
{
    // The product details arrive with product entry; until a product is loaded the
    // no-standard-weight branch applies.
    EntradaPesoPadrao e;
    // The inputs are gathered here and ajustaPesoPadrao decides. This method only applies the
    // decision to the four boxes.
    e.usuarioUsaPesoPadrao = concedeDireito(direitoFuncionario(QStringLiteral("UTILIZA_PESO_PADRAO")));
    e.produtoCarregado = produtoCarregado();
    if (e.produtoCarregado) {
        e.permitePesoPadrao = Q_DetalhesProduto.field(QStringLiteral("permite_peso_padrao")).toInt();
        e.tipoPesoPadrao = Q_DetalhesProduto.field(QStringLiteral("tipo_peso_padrao")).toString();
    }
    e.loteSobra = loteSobra;
    e.leituraEtiquetaPorcionado = leituraEtiquetaPorcionado;
    e.protocoloPrix = parametroPeriferico.protocoloBalancaPrix == 1;
    e.entradaProduto = entradaProduto;
    // True when either the product code or the order item differs from the previous one.
    e.produtoOuItemMudou = codigo_produto_new != codigo_produto_old || id_item_tabela_pcp_new != id_item_tabela_pcp_old;
    e.edit2Habilitado = Edit2->isEnabled();
    e.letra = letraLinha();
    const SaidaPesoPadrao s = ajustaPesoPadrao(e, parametros);
    auto apply = [](QCheckBox *box, const CaixaEstado &c) {
        // The check state is touched only when the decision carries one; otherwise the operator's
        // choice stays.
        if (c.marcado)
            box->setChecked(*c.marcado);
        box->setEnabled(c.habilitado);
        box->setVisible(c.visivel);
    };
    apply(CheckBox5, s.pesoPadrao);
    apply(CheckBox2, s.pesagemAutomatica);
    apply(CheckBox1, s.multiplasEtiquetas);
    apply(cbPesoPadraoVariavel, s.pesoPadraoVariavel);
}

// --- print date ------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::AjustaDataImpressao()
{
    // 1.
    gbRastreabilidadePc->setVisible(utilizaControlePC);
    if (utilizaControlePC && produtoCarregado())
        AtualizaRastreabilidadePecas();
    // 2.
    permite_alterar_data_impressa = concedeDireito(direitoFuncionario(QStringLiteral("PERMITE_ALTERAR_DATA_IMPRESSA")));
    // 3.-4.
    const bool liberada = dataImpressaoLiberada(letraLinha(), linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD")),
                                                data_etiqueta_informada_op, permite_alterar_data_impressa,
                                                DataProducaoDataAbate, leituraEtiquetaPorcionado);
    // The checkbox is enabled and checked with the same value. Checkbox_DataClick is called
    // directly so the date edit and cbDataFixa follow the new state at once.
    Checkbox_Data->setEnabled(liberada);
    Checkbox_Data->setChecked(liberada);
    Checkbox_DataClick();
    // 5.
    if (leituraEtiquetaPorcionado) {
        AdrockDateTimeEdit1->setDate(etiquetaPorcionado.dataProducao.date());
        AdrockDateTimeEdit1->setEnabled(false);
        cbDataFixa->setChecked(true);
    } else if (DataProducaoDataAbate) {
        const QVariant abate = produtoCarregado() ? Q_DetalhesProduto.field(QStringLiteral("data_abate")) : QVariant();
        // Without a loaded product or a slaughter date, the server's current date is used.
        AdrockDateTimeEdit1->setDate(abate.isNull() ? agoraServidor().date() : abate.toDate());
    }
}

void TF_ImpressaoEtiquetas::AtualizaDataProducao()
{
    const QString letra = letraLinha();
    // 1.
    if (dataImpressaoTravada(letra, linha(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD")))) {
        Checkbox_Data->setChecked(false);
        Checkbox_Data->setEnabled(false);
        Checkbox_Data->hide();
        AdrockDateTimeEdit1->setEnabled(false);
        cbDataFixa->setChecked(false);
        cbDataFixa->setEnabled(false);
        cbDataFixa->hide();
        lblFixar->hide();
        lblDataImpressao->move(lblDataImpressao->x(), 125);
    } else {
        cbDataFixa->setEnabled(Checkbox_Data->isEnabled());
        Checkbox_Data->show();
        cbDataFixa->show();
        lblFixar->show();
        lblDataImpressao->move(lblDataImpressao->x(), 117);
    }
    // 2.
    Q_Parametros.close();
    // The line's company is used only when the login's line row has a valid CODIGO_EMPRESA;
    // otherwise the current company is used.
    Q_Parametros.setParam(QStringLiteral("codigo_empresa"), m_login && m_login->linha(QStringLiteral("CODIGO_EMPRESA")).isValid()
                                                                ? empresaLinha() : EmpresaAtual());
    abreRetida(Q_Parametros, sql::Q_Parametros, issue_sql::Q_ParametrosFingerprint);
    parametros = leParametrosProducao(Q_Parametros);
    // Within a box the time of day is the box's clock (the row may be the one held).
    if (lookupsCaixa.inBox() && agoraCaixa.isValid())
        parametros.horaTransacao = agoraCaixa.toString(QStringLiteral("HH:mm"));
    // 3. The loaded product's own dates.
    DatasProduto produto;
    if (produtoCarregado()) {
        produto.dataProducao = Q_DetalhesProduto.field(QStringLiteral("data_producao"));
        produto.dataEtiqueta = Q_DetalhesProduto.field(QStringLiteral("data_etiqueta"));
        produto.dataAbate = Q_DetalhesProduto.field(QStringLiteral("data_abate"));
    }
    // The production day comes from now, the hour the day starts and the transaction hour.
    // dataProducaoEmVigor may replace it with the product's own dates.
    const QDate dia = dataProducaoEmVigor(letra, diaProducao(agoraServidor(), parametros.horaInicioDia,
                                                             parametros.horaTransacao), produto);
    data_producao = dia;
    // 4.
    if (!cbDataFixa->isChecked())
        AdrockDateTimeEdit1->setDate(dataImpressao(letra, dia, produto, DataProducaoDataAbate));
    // 5.
    p_data = AdrockDateTimeEdit1->date();
}

void TF_ImpressaoEtiquetas::Checkbox_DataClick()
{
    AdrockDateTimeEdit1->setEnabled(Checkbox_Data->isChecked());
    cbDataFixa->setEnabled(Checkbox_Data->isChecked());
}

void TF_ImpressaoEtiquetas::lblDataImpressaoClick()
{
    // The caption toggles the box only while it can be used; a locked date hides the box.
    if (Checkbox_Data->isEnabled() && Checkbox_Data->isVisible()) {
        Checkbox_Data->setChecked(!Checkbox_Data->isChecked());
        Checkbox_DataClick();
    }
}

void TF_ImpressaoEtiquetas::lblFixarClick()
{
    if (cbDataFixa->isEnabled() && cbDataFixa->isVisible())
        cbDataFixa->setChecked(!cbDataFixa->isChecked());
}

void TF_ImpressaoEtiquetas::AdrockDateTimeEdit1PropertiesChange()
{
    // Changing the print date stops weighing and drops the frames read so far.
    pesagemAtiva = false;
    if (portaBalancaAberta())
        LimpaBufferBalanca();
}

void TF_ImpressaoEtiquetas::AdrockDateTimeEdit1Exit(QDateEdit *)
{
    // Without a scale file, leaving the date resumes weighing with an empty buffer. With a scale
    // file, weighing stays off.
    if (!m_login || m_login->arquivoBalanca().isEmpty()) {
        pesagemAtiva = true;
        LimpaBufferBalanca();
    }
    // Both date fields test the print date.
    const QDateTime servidor = DataHoraServidor();
    if (dataPosteriorAoServidor(AdrockDateTimeEdit1->date(), servidor)) {
        showError(QStringLiteral(" Data Não Pode Ser Maior Que A Atual !"));
        // Signals are blocked while the date is reset, so the change handler does not run again.
        // Abort then stops the caller's flow.
        const QSignalBlocker block(AdrockDateTimeEdit1);
        AdrockDateTimeEdit1->setDate(servidor.date());
        Abort();
    }
}

// --- lamp, resizing, closing -----------------------------------------------------------------

void TF_ImpressaoEtiquetas::Timer1Timer()
{
    // The lamp is green while either the serial scale port is open or the TCP scale client is
    // active.
    setLamp(StatusBalanca, portaBalancaAberta() || clienteBalancaAtivo(), QColor(0, 200, 0));
    vigiaConexaoBalanca();
}

void TF_ImpressaoEtiquetas::mostraConfirmavel(bool confirmavel)
{
    setLamp(LedConfirma, confirmavel, QColor(0, 200, 0));
    BitBtn3->setEnabled(confirmavel);
}

void TF_ImpressaoEtiquetas::FormResize()
{
    // The number of visible product rows is derived from the grid's current height and stored as
    // the "linhasVisiveis" property.
    const int rows = linhasListaProdutos(ctrlProdutos->height());
    ctrlProdutos->setProperty("linhasVisiveis", rows);
}

void TF_ImpressaoEtiquetas::resizeEvent(QResizeEvent *event)
{
    TF_Single_Form5::resizeEvent(event);
    // ctrlProdutos stays null until the products column is built.
    if (ctrlProdutos)
        FormResize();
}

void TF_ImpressaoEtiquetas::FormClose()
{
    pesagemAtiva = false;
    // The serial reader is closed under the same "S" condition that opened it at show.
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        FechaLeitorCodigoBarras();
}

void TF_ImpressaoEtiquetas::closeEvent(QCloseEvent *event)
{
    // The guard keeps an Abort inside FormClose from preventing the base class from handling the
    // close.
    guard(this, [this] { FormClose(); });
    TF_Single_Form5::closeEvent(event);
}

void TF_ImpressaoEtiquetas::FormDestroy()
{
    TF_Single_Form5::FormDestroy();
    // A label job still refreshing this window ends before the window goes.
    AguardaProcessoEtiqueta();
    Timer1->stop();
    // QPointer::data() is null for a dialog that is already gone, and deleting null does nothing.
    delete F_ImpressaoEtiquetasTara.data();
    delete F_ImpressaoEtiquetaQuantidade.data();
    delete F_MensagemPadrao.data();
    if (ownsMessageWindow) {
        // The message window is uninstalled before it is deleted, so the installed reference never
        // points at a destroyed window.
        TF_ImpressaoEtiquetasMensagem::install(nullptr);
        delete F_ImpressaoEtiquetasMensagem.data();
    }
    objBalanca.reset();
    FechaListaBalancas();
    // This balances the AjustaSeparadores(true) call in FormCreate; the saved separators return
    // once the last station has closed.
    AjustaSeparadores(false);
}

} // namespace station
