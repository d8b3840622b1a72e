/*
 * Builds the label station's login window on TCF_Login's grid, fills its line and process lists
 * from Q_Linha and Q_Processo, and on confirmation stores the printer port, tests the password,
 * loads the user's reversal rights, checks the lines and the active order and then runs the
 * station window modally. selecionaLinha and selecionaProcesso keep both lists, and the station's
 * copies of them, on the queries' cursors, with m_syncing keeping the index-changed handlers out
 * while indexes are set from code. FormShow opens the queries and loads the terminal parameters
 * that B_OkClick later reads. The station window exists only inside B_OkClick.
 */
#include "login/login_window.h"

#include "core/abort.h"
#include "core/prompts.h"
#include "db/connection.h"
#include "db/u_vorda.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/modal_result.h"
#include "forms/single_form.h"
#include "labels/printer_output.h"
#include "rules/independent_login.h"
#include "rules/station_queries.h"
#include "rules/station_rules.h"
#include "station/station_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

// ComboBox1 offers these ports in this order, so index 0, which FormShow selects first, is the
// list's first port.
const QStringList &kPortas = labels::portasImpressoraLogin();

template <class T>
T *make(const char *name, QWidget *parent)
{
    // The widget is owned by its parent and gets the object name given, as the controls the window
    // declares.
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TF_ImpressaoEtiquetasLogin::TF_ImpressaoEtiquetasLogin(QWidget *parent) : TCF_Login(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setDatabaseLoginName(QStringLiteral("Database_Login_Etiqueta"));

    // Lettered for a plant terminal: 14-point text, large fields.
    QFont big = font();
    big.setPointSize(14);
    setFont(big);
    SpeedButton2->setToolTip(QStringLiteral("Loga o usuário"));
    SpeedButton1->setToolTip(QStringLiteral("Fecha a tela"));
    // FormActivate fills the user field with UsuarioAtual(), so only the password in Edit2 is
    // typed.
    Edit1->setReadOnly(true);
    Edit1->setMinimumHeight(36);
    Edit2->setMinimumHeight(36);

    QGridLayout *grid = loginLayout();
    lblLinha = make<QLabel>("lblLinha", clientArea());
    lblLinha->setText(QStringLiteral("Linha"));
    DBLookupComboBox2 = make<QComboBox>("DBLookupComboBox2", clientArea());
    DBLookupComboBox2->setMinimumHeight(36);
    lblLinha->setBuddy(DBLookupComboBox2);
    lblProcessos = make<QLabel>("lblProcessos", clientArea());
    lblProcessos->setText(QStringLiteral("Processo"));
    cmbProcessos = make<QComboBox>("cmbProcessos", clientArea());
    cmbProcessos->setMinimumHeight(36);
    lblProcessos->setBuddy(cmbProcessos);
    GroupBox1 = make<QGroupBox>("GroupBox1", clientArea());
    GroupBox1->setTitle(QStringLiteral("Porta Impressora"));
    ComboBox1 = make<QComboBox>("ComboBox1", GroupBox1);
    // Editable so that a configured device or file path can be typed in; B_OkClick still refuses
    // whatever portaImpressoraAceita rejects.
    ComboBox1->setEditable(true);
    ComboBox1->addItems(kPortas);
    ComboBox1->setMinimumHeight(36);
    auto *portLayout = new QVBoxLayout(GroupBox1);
    portLayout->addWidget(ComboBox1);
    lblTerminal = make<QLabel>("lblTerminal", clientArea());
    QFont small = big;
    small.setPointSize(11);
    lblTerminal->setFont(small);

    // Rows 3 to 6 of the base login grid, below its fields; the terminal label spans all three
    // columns.
    grid->addWidget(lblLinha, 3, 1);
    grid->addWidget(DBLookupComboBox2, 3, 2);
    grid->addWidget(lblProcessos, 4, 1);
    grid->addWidget(cmbProcessos, 4, 2);
    grid->addWidget(GroupBox1, 5, 1, 1, 2);
    grid->addWidget(lblTerminal, 6, 0, 1, 3);
    setTabOrder(Edit2, DBLookupComboBox2);
    setTabOrder(DBLookupComboBox2, cmbProcessos);
    setTabOrder(cmbProcessos, ComboBox1);
    resize(560, 400);

    Q_Direitos.setSql(sql::Q_Direitos);
    Q_Linha.setSql(sql::Q_Linha);
    Q_LinhaPadrao.setSql(sql::Q_LinhaPadrao);
    Q_Processo.setSql(sql::Q_Processo);
    Q_DireitosUsuarioEstorno.setSql(sql::Q_DireitosUsuarioEstorno);

    // Choosing a line in the list moves Q_Linha; closing the list up and leaving it set the
    // origin and the production-site mode.
    connect(DBLookupComboBox2, qOverload<int>(&QComboBox::activated), this, guarded(this, [this] {
                // activated fires on each user choice, even of the line already selected, so
                // CloseUp runs then too; currentIndexChanged also fires for changes made from
                // code, which m_syncing filters out.
                selecionaLinha(DBLookupComboBox2->currentIndex());
                DBLookupComboBox2CloseUp();
            }));
    connect(DBLookupComboBox2, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int row) {
        if (!m_syncing)
            guard(this, [&] { selecionaLinha(row); });
    });
    // Leaving the line list also reloads the processes through ConfiguraProcessos, even when the
    // line did not change.
    onExit(DBLookupComboBox2, [this] { DBLookupComboBox2Exit(); });
    connect(cmbProcessos, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int row) {
        if (!m_syncing)
            guard(this, [&] { selecionaProcesso(row); });
    });
}

TF_ImpressaoEtiquetasLogin::~TF_ImpressaoEtiquetasLogin()
{
    // Normally null here, because StationScope clears m_station when B_OkClick ends; deleting null
    // does nothing.
    delete m_station.data();
}

void TF_ImpressaoEtiquetasLogin::showEvent(QShowEvent *event)
{
    TCF_Login::showEvent(event);
    // Only a show caused by the program, not one the window system reports, reloads everything in
    // FormShow; FormActivate then fills the user and focuses the password.
    if (!event->spontaneous()) {
        guard(this, [this] { FormShow(); });
        guard(this, [this] { FormActivate(); });
    }
}

void TF_ImpressaoEtiquetasLogin::changeEvent(QEvent *event)
{
    TCF_Login::changeEvent(event);
    // Activations repeat FormActivate only while no station window exists, so the login does not
    // move focus while the station runs.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && !m_station)
        guard(this, [this] { FormActivate(); });
}

bool TF_ImpressaoEtiquetasLogin::FormKeyDown(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        // A line or process list that is open takes its Enter itself.
        if (auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget()); combo && combo->view()->isVisible())
            return false;
        guard(this, [this] { B_OkClick(); });
        return true;
    }
    return false;
}

QVariant TF_ImpressaoEtiquetasLogin::linha(const QString &column) const
{
    // Callers get a null value instead of a field from a closed, empty or exhausted query;
    // empresaLinha then falls back to EmpresaAtual().
    if (!Q_Linha.isActive() || Q_Linha.isEmpty() || Q_Linha.eof())
        return QVariant();
    return Q_Linha.field(column);
}

QVariant TF_ImpressaoEtiquetasLogin::processo(const QString &column) const
{
    if (!Q_Processo.isActive() || Q_Processo.isEmpty() || Q_Processo.eof())
        return QVariant();
    return Q_Processo.field(column);
}

int TF_ImpressaoEtiquetasLogin::empresaLinha() const
{
    const QVariant empresa = linha(QStringLiteral("CODIGO_EMPRESA"));
    return empresa.isNull() ? EmpresaAtual() : empresa.toInt();
}

void TF_ImpressaoEtiquetasLogin::fillLineList()
{
    m_syncing = true;
    QStringList names;
    for (int row = 0; row < Q_Linha.recordCount(); ++row)
        names << Q_Linha.result().value(row, Q_Linha.result().columnIndex(QStringLiteral("DESCRICAO"))).toString();
    DBLookupComboBox2->clear();
    DBLookupComboBox2->addItems(names);
    // -1 leaves an empty list with no selection.
    DBLookupComboBox2->setCurrentIndex(Q_Linha.isEmpty() ? -1 : Q_Linha.recNo());
    m_syncing = false;
}

void TF_ImpressaoEtiquetasLogin::fillProcessList()
{
    m_syncing = true;
    QStringList names;
    if (Q_Processo.isActive())
        for (int row = 0; row < Q_Processo.recordCount(); ++row)
            names << Q_Processo.result()
                         .value(row, Q_Processo.result().columnIndex(QStringLiteral("DESCRICAO_PROCESSO")))
                         .toString();
    // A closed or empty process query leaves both process lists with no selection.
    const int current = Q_Processo.isActive() && !Q_Processo.isEmpty() ? Q_Processo.recNo() : -1;
    cmbProcessos->clear();
    cmbProcessos->addItems(names);
    cmbProcessos->setCurrentIndex(current);
    // The station's detail list gets the same names and index, so both windows show the same
    // process.
    if (m_station) {
        m_station->cmbProcessoDetalhe->clear();
        m_station->cmbProcessoDetalhe->addItems(names);
        m_station->cmbProcessoDetalhe->setCurrentIndex(current);
    }
    m_syncing = false;
}

void TF_ImpressaoEtiquetasLogin::selecionaLinha(int row)
{
    if (!Q_Linha.isActive() || row < 0 || row >= Q_Linha.recordCount())
        return;
    // Computed before setRecNo: only a real move reloads the processes, so choosing the current
    // line again does not reopen Q_Processo.
    const bool moved = row != Q_Linha.recNo();
    Q_Linha.setRecNo(row);
    // Without m_syncing the two setCurrentIndex calls would reach the currentIndexChanged handler
    // and call selecionaLinha again.
    m_syncing = true;
    DBLookupComboBox2->setCurrentIndex(row);
    if (m_station)
        m_station->DBLookupComboBox2->setCurrentIndex(row);
    m_syncing = false;
    if (moved)
        Q_LinhaAfterScroll();
}

bool TF_ImpressaoEtiquetasLogin::selecionaLinhaPorId(const QVariant &idLinha)
{
    if (idLinha.isNull() || !Q_Linha.isActive())
        return false;
    const int column = Q_Linha.result().columnIndex(QStringLiteral("ID_LINHA_PRODUCAO"));
    for (int row = 0; row < Q_Linha.recordCount(); ++row) {
        // Ids are compared as 64-bit integers, so the same id held in different numeric types
        // still matches; an id not found leaves the current row and returns false.
        if (Q_Linha.result().value(row, column).toLongLong() == idLinha.toLongLong()) {
            selecionaLinha(row);
            return true;
        }
    }
    return false;
}

void TF_ImpressaoEtiquetasLogin::selecionaProcesso(int row)
{
    if (!Q_Processo.isActive() || row < 0 || row >= Q_Processo.recordCount())
        return;
    Q_Processo.setRecNo(row);
    m_syncing = true;
    cmbProcessos->setCurrentIndex(row);
    if (m_station)
        m_station->cmbProcessoDetalhe->setCurrentIndex(row);
    m_syncing = false;
}

void TF_ImpressaoEtiquetasLogin::FormShow()
{
    // 1.
    ID_Local_Producao = -1;
    // 2. The user's process-type rights into key 0 of the value list.
    Q_Direitos.close();
    Q_Direitos.open();
    QVector<QVariant> direitos;
    for (const char *column : {"IMPRIMIR_ETIQUETA_DESOSSA", "IMPRIMIR_ETIQUETA_MIUDOS", "IMPRIMIR_ETIQUETA_TENDAL",
                               "IMPRIMIR_ETIQUETA_EMBUTIDOS", "IMPRIMIR_ETIQ_INDUSTRIALIZADO"})
        direitos << (Q_Direitos.isEmpty() ? QVariant() : Q_Direitos.field(QString::fromLatin1(column)));
    // The letters letrasComDireito gives for the five right columns replace those under key 0; a
    // user without a rights row contributes five null values.
    ApagaClausulaIn(0);
    for (const QString &letra : letrasComDireito(direitos))
        InsereClausulaIn(0, letra);
    // 3. The lines.
    Q_Linha.close();
    // Reopening with EmpresaAtual() lists that company's lines and puts the cursor back on the
    // first one.
    Q_Linha.setParam(QStringLiteral("codigo_empresa"), EmpresaAtual());
    Q_Linha.open();
    fillLineList();
    // 4.
    ConfiguraProcessos();
    UsandoLocalProducao = ProducaoPorLocal();
    // 5. The preselected line (not tested for ATIVA; a line not in the list leaves the first).
    Q_LinhaPadrao.close();
    Q_LinhaPadrao.setParam(QStringLiteral("codigo_empresa"), EmpresaAtual());
    Q_LinhaPadrao.open();
    if (!Q_LinhaPadrao.isEmpty())
        selecionaLinhaPorId(Q_LinhaPadrao.field(QStringLiteral("ID_LINHA_PRODUCAO")));
    // 6.
    v_origem = linha(QStringLiteral("TIPO_PROCESSO")).toString();
    // 7.
    ComboBox1->setCurrentIndex(0);
    // 8. The terminal's parameters and its printer port.
    const QString terminal = NomeEstacao();
    lblTerminal->setText(QStringLiteral("Terminal: %1").arg(terminal));
    // Parameters of the selected line's company and this terminal; B_OkClick checks the typed port
    // against its two configured ports.
    parametroPeriferico = CarregaParametrizacaoPadrao(empresaLinha(), terminal);
    ComboBox1->setEditText(parametroPeriferico.portaImpressora1);
    // 9.
    arquivo_balanca = ValorConfiguracao(QStringLiteral("arquivo_balanca")).toString();
}

void TF_ImpressaoEtiquetasLogin::FormActivate()
{
    Edit1->setText(UsuarioAtual());
    Edit2->setFocus();
}

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2CloseUp()
{
    v_origem = linha(QStringLiteral("TIPO_PROCESSO")).toString();
    UsandoLocalProducao = ProducaoPorLocal();
}

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2Exit()
{
    DBLookupComboBox2CloseUp();
    ConfiguraProcessos();
}

void TF_ImpressaoEtiquetasLogin::Q_LinhaAfterScroll()
{
    ConfiguraProcessos();
}

void TF_ImpressaoEtiquetasLogin::Q_DireitosUsuarioEstornoBeforeOpen()
{
    // The company parameter comes from the current line, and is null when no line is selected.
    Q_DireitosUsuarioEstorno.setParam(QStringLiteral("codigo_empresa"), linha(QStringLiteral("CODIGO_EMPRESA")));
}

void TF_ImpressaoEtiquetasLogin::ConfiguraProcessos()
{
    TF_ImpressaoEtiquetas *st = m_station.data();
    // Any value other than 1, null included, means the line has no processes: both lists are
    // emptied and the station hides its process panels.
    if (linha(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).toInt() != 1) {
        // 1. No processes.
        lblProcessos->hide();
        cmbProcessos->hide();
        Q_Processo.close();
        fillProcessList();
        if (st) {
            st->pnlProcesso->hide();
            st->pnlProdutosProcessos->hide();
            st->mostraSaldoProducao(true);
            st->resize(1035 - st->pnlProdutosProcessos->width(), st->height());
        }
    } else {
        // 2. The line's manually weighed processes, the first one chosen.
        lblProcessos->show();
        cmbProcessos->show();
        Q_Processo.close();
        Q_Processo.setParam(QStringLiteral("id_linha_producao"), linha(QStringLiteral("ID_LINHA_PRODUCAO")));
        Q_Processo.open();
        fillProcessList();
        if (st) {
            st->pnlProcesso->show();
            st->pnlProdutosProcessos->show();
            st->mostraSaldoProducao(false);
            st->resize(1023, st->height());
        }
    }
    // 3. The station's order-label panel and the height of its line panel.
    if (st) {
        st->pnlEtiqueta->setVisible(linha(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")).toInt() == 1);
        // Panel3 starts at 195 and loses the height of each hidden panel; for example pnlEtiqueta
        // hidden at 40 high with pnlProcesso shown gives 155.
        int altura = 195;
        if (st->pnlEtiqueta->isHidden())
            altura -= st->pnlEtiqueta->height();
        if (st->pnlProcesso->isHidden())
            altura -= st->pnlProcesso->height();
        st->Panel3->setFixedHeight(altura);
    }
}

bool TF_ImpressaoEtiquetasLogin::ProducaoPorLocal()
{
    try {
        db::Query q;
        q.setSql(sql::ProducaoPorLocal);
        q.setParam(QStringLiteral("codigo_empresa"), linha(QStringLiteral("CODIGO_EMPRESA")));
        q.open();
        // A database error counts as no production-site mode instead of reaching the caller.
        return !q.isEmpty() && q.field(QStringLiteral("PRODUCAO_POR_LOCAL")).toInt() == 1;
    } catch (const std::exception &) {
        return false;
    }
}

bool TF_ImpressaoEtiquetasLogin::BuscaLocalProducao()
{
    try {
        db::Query q;
        q.setSql(sql::BuscaLocalProducao);
        q.setParam(QStringLiteral("codigo_empresa"), linha(QStringLiteral("CODIGO_EMPRESA")));
        q.open();
        // No row resets ID_Local_Producao to -1; a database error returns false but leaves its old
        // value.
        if (q.isEmpty()) {
            ID_Local_Producao = -1;
            return false;
        }
        ID_Local_Producao = q.field(QStringLiteral("ID_LOCAL_PRODUCAO")).toInt();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TF_ImpressaoEtiquetasLogin::VerificaLinhas()
{
    if (!Q_Linha.isActive() || Q_Linha.isEmpty()) {
        showWarning(kSemPermissao);
        Abort();
    }
}

void TF_ImpressaoEtiquetasLogin::VerificaOrdemAtiva()
{
    db::Query q;
    q.setSql(sql::VerificaOrdemAtiva);
    q.setParam(QStringLiteral("id_linha_producao"), linha(QStringLiteral("ID_LINHA_PRODUCAO")));
    q.open();
    // No row means the current line has no active order; the message names the line's id and
    // description, at font size 27.
    if (q.isEmpty()) {
        MostraMensagemPadrao(QStringLiteral("Não é possível iniciar a pesagem! \nNão existe Ordem de Produção ativa  para a linha ")
                                 + linha(QStringLiteral("ID_LINHA_PRODUCAO")).toString() + QStringLiteral(" - ")
                                 + linha(QStringLiteral("DESCRICAO")).toString() + QStringLiteral(" !"),
                             27, true);
        Abort();
    }
}

void TF_ImpressaoEtiquetasLogin::VerificaLocalProducao()
{
    // Only in production-site mode; BuscaLocalProducao also sets ID_Local_Producao on the way.
    if (UsandoLocalProducao && !BuscaLocalProducao()) {
        showError(QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário ") + current_user
                  + QStringLiteral(".\n Informe o Local de Produção nos Parâmetros para continuar !"));
        Abort();
    }
}

void TF_ImpressaoEtiquetasLogin::B_OkClick()
{
    // 1.
    v_origem = linha(QStringLiteral("TIPO_PROCESSO")).toString();
    UsandoLocalProducao = ProducaoPorLocal();
    // 2. The printer port is stored before the password is tested: one the login offers or one
    //    the terminal's parameters configure (a file or device nobody configured is refused).
    const QString porta = labels::portaImpressoraAceita(
        ComboBox1->currentText(), {parametroPeriferico.portaImpressora1, parametroPeriferico.portaImpressora2});
    // A terminal without parameters has no port to store: the station opens and says so.
    const bool semParametros = parametroPeriferico.id_parametro_balanca.toLongLong() == 0
                               && ComboBox1->currentText().trimmed().isEmpty();
    if (porta.isEmpty() && !semParametros) {
        showError(labels::mensagemPortaImpressoraRecusada(ComboBox1->currentText()));
        ComboBox1->setFocus();
        Abort();
    }
    // The field now shows the accepted spelling; the port, possibly empty, is written before the
    // password test, so a wrong password still keeps it.
    ComboBox1->setEditText(porta);
    {
        db::Query q;
        q.setSql(sql::GravaPortaImpressora);
        q.setParam(QStringLiteral("porta"), porta);
        q.setParam(QStringLiteral("id_parametro_balanca"), parametroPeriferico.id_parametro_balanca);
        q.execSql();
    }
    // 3.-4. The independent login.
    db::Connection &shared = db::Connection::named(kDataBase);
    // On failure conectou and current_user are cleared before the message, so nothing reads the
    // previous login.
    if (!testIndependentLogin(shared, Database_Login(), Edit1->text(), Edit2->text())) {
        conectou = false;
        current_user.clear();
        showError(kSenhaNaoConfere);
        Edit2->setFocus();
        Abort();
    }
    // 5.
    Q_DireitosUsuarioEstorno.close();
    // The company parameter has to be set before the query opens.
    Q_DireitosUsuarioEstornoBeforeOpen();
    Q_DireitosUsuarioEstorno.open();
    conectou = true;
    current_user = Edit1->text();
    {
        db::Query q;
        q.setSql(sql::CodigoUsuario);
        q.setParam(QStringLiteral("username"), current_user);
        q.open();
        // A user name without a row gives code 0.
        codigo_user = q.isEmpty() ? 0 : q.field(QStringLiteral("USER_ID")).toLongLong();
    }
    // 6.-7.
    VerificaLinhas();
    VerificaOrdemAtiva();
    // 8.-11. The station window lives only here.
    struct StationScope {
        TF_ImpressaoEtiquetasLogin *login;
        ~StationScope()
        {
            TF_ImpressaoEtiquetas *st = login->m_station.data();
            // m_station and the instance are cleared before the delete, so the login's handlers
            // and other code reaching the instance no longer see a window being destroyed.
            login->m_station.clear();
            TF_ImpressaoEtiquetas::setInstance(nullptr);
            delete st;
            login->done(mrOk);
        }
    } scope{this};
    m_station = createForm<TF_ImpressaoEtiquetas>(this, this);
    TF_ImpressaoEtiquetas::setInstance(m_station.data());
    VerificaLocalProducao();
    // exec blocks until the station window closes; only then does StationScope tear it down.
    m_station->exec();
}

void TF_ImpressaoEtiquetasLogin::B_CancelClick()
{
    try {
        // An error while closing the login database is swallowed, so Cancel always closes the
        // window with mrCancel.
        Database_Login().close();
    } catch (...) {
    }
    done(mrCancel);
}

} // namespace station
