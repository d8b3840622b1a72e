// Production stop control: the stop window, its tiles and chronometer, the idle watch's stops
// and the logoff.

#include "stops/stop_control_window.h"

#include "core/prompts.h"
#include "db/u_vorda.h"
#include "forms/guard.h"
#include "forms/modal_result.h"
#include "platform/process_list.h"
#include "stops/idle_watch.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

// Tile looks: the base style when not chosen, the flash shown for kFlashMs right after a click,
// then the chosen style.
const char *kTileBase = "background-color: rgb(255, 206, 206); border: 1px solid #a08080; padding: 8px;";
const char *kTileFlash = "background-color: rgb(171, 171, 171); border: 1px solid #606060; padding: 8px;";
const char *kTileChosen = "background-color: yellow; border: 2px solid #806000; padding: 8px;";
constexpr int kFlashMs = 150;

// Builds a bold label of the given point size, parented to `parent`, for the value fields and the
// chronometer.
QLabel *valor(const QString &name, QWidget *parent, int points)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSize(points);
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TF_ControleParadaProducao::TF_ControleParadaProducao(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ControleParadaProducao"));
    setWindowTitle(QStringLiteral("Estação de Trabalho Parada"));
    // The frameless dialog is later made full screen and run modally by mostraParada.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // B_Sair is hidden when present, so the window is left only through Voltar, which requires a
    // category and a reason, or through Logoff.
    if (B_Sair)
        B_Sair->hide();

    auto *v = new QVBoxLayout(clientArea());
    auto *barra = new QHBoxLayout;
    B_Logoff = new QToolButton(clientArea());
    B_Logoff->setObjectName(QStringLiteral("B_Logoff"));
    B_Logoff->setText(QStringLiteral("&Logoff"));
    B_Voltar = new QToolButton(clientArea());
    B_Voltar->setObjectName(QStringLiteral("B_Voltar"));
    B_Voltar->setText(QStringLiteral("&Voltar"));
    for (QToolButton *b : {B_Logoff, B_Voltar}) {
        b->setMinimumHeight(40);
        b->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(b);
    }
    barra->addStretch(1);
    v->addLayout(barra);

    auto *titulo = new QLabel(QStringLiteral("Estação de Trabalho Parada"), clientArea());
    QFont tf = titulo->font();
    tf.setPointSize(22);
    tf.setBold(true);
    titulo->setFont(tf);
    titulo->setAlignment(Qt::AlignCenter);
    v->addWidget(titulo);

    auto *dados = new QGridLayout;
    lblOperador = valor(QStringLiteral("lblOperador"), clientArea(), 14);
    lblEstacaoTrabalho = valor(QStringLiteral("lblEstacaoTrabalho"), clientArea(), 14);
    lblLinhaProducao = valor(QStringLiteral("lblLinhaProducao"), clientArea(), 14);
    lblParadoDesde = valor(QStringLiteral("lblParadoDesde"), clientArea(), 14);
    // Each pair becomes one grid row: the caption in column 0 and the value label in column 1.
    const std::pair<const char *, QLabel *> campos[] = {{"Operador", lblOperador},
                                                       {"Estação de Trabalho", lblEstacaoTrabalho},
                                                       {"Linha de Produção", lblLinhaProducao},
                                                       {"Parado desde", lblParadoDesde}};
    int linha = 0;
    for (const auto &[texto, campo] : campos) {
        dados->addWidget(new QLabel(QString::fromUtf8(texto), clientArea()), linha, 0);
        dados->addWidget(campo, linha, 1);
        ++linha;
    }
    lblCronometro = valor(QStringLiteral("lblCronometro"), clientArea(), 40);
    lblCronometro->setText(QStringLiteral("00:00:00"));
    lblCronometro->setAlignment(Qt::AlignCenter);
    // The chronometer spans the four data rows in column 2, which takes all spare width.
    dados->addWidget(lblCronometro, 0, 2, 4, 1);
    dados->setColumnStretch(2, 1);
    v->addLayout(dados);

    auto *grades = new QHBoxLayout;
    // Returns a resizable scroll area holding an empty widget with a grid layout. The widget comes
    // back through `w`, and preencheGrade later fills its layout.
    auto grade = [this](const QString &name, QWidget *&w) {
        auto *area = new QScrollArea(clientArea());
        area->setWidgetResizable(true);
        w = new QWidget(area);
        w->setObjectName(name);
        new QGridLayout(w);
        area->setWidget(w);
        return area;
    };
    grades->addWidget(grade(QStringLiteral("grdCategoria"), grdCategoria), 1);
    // Stretch factors 1 and 3 give the reason grid three times the width of the category grid.
    grades->addWidget(grade(QStringLiteral("grdMotivo"), grdMotivo), 3);
    v->addLayout(grades, 1);

    B_Voltar2 = new QPushButton(QStringLiteral("&Voltar"), clientArea());
    B_Voltar2->setObjectName(QStringLiteral("B_Voltar2"));
    B_Voltar2->setMinimumHeight(48);
    B_Voltar2->setAutoDefault(false);
    v->addWidget(B_Voltar2);

    // The watch is created unhooked; gerenciarParada sets its interval and hooks it.
    TimerOcioso = new IdleWatch(this);
    TimerOcioso->setObjectName(QStringLiteral("TimerOcioso"));
    TimerCronometro = new QTimer(this);
    TimerCronometro->setObjectName(QStringLiteral("TimerCronometro"));
    TimerCronometro->setInterval(1000);
    // The chronometer reads the idle watch's clock, so a clock given to setRelogio drives both.
    m_relogio = [this] { return TimerOcioso->now(); };

    executavelHost = executavelProprio();
    // The quit is queued, so B_LogoffClick returns and the dialog finishes closing before the
    // event loop quits.
    encerraAplicacao = [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };

    connect(B_Logoff, &QToolButton::clicked, this, guarded(this, [this] { B_LogoffClick(); }));
    connect(B_Voltar, &QToolButton::clicked, this, guarded(this, [this] { B_VoltarClick(); }));
    connect(B_Voltar2, &QPushButton::clicked, this, guarded(this, [this] { B_VoltarClick(); }));
    connect(TimerCronometro, &QTimer::timeout, this, guarded(this, [this] { TimerCronometroTimer(); }));
    // idleReached carries the idle milliseconds, which TimerOciosoTimer subtracts from the
    // server's time to date the stop.
    connect(TimerOcioso, &IdleWatch::idleReached, this,
            [this](qint64 ms) { guard(this, [&] { TimerOciosoTimer(ms); }); });
}

TF_ControleParadaProducao::~TF_ControleParadaProducao()
{
    // Removes the application event filter and the dispatcher connection before the watch is
    // destroyed along with this window.
    TimerOcioso->unhook();
}

void TF_ControleParadaProducao::setRelogio(std::function<qint64()> relogio)
{
    TimerOcioso->setClock(relogio);
    // m_relogio still reads through the watch, so it follows the new clock.
    m_relogio = [this] { return TimerOcioso->now(); };
}

// --- the control --------------------------------------------------------------------------------

void TF_ControleParadaProducao::gerenciarParada(TPrograma programa, const QVariant &linhaProducaoDefault)
{
    // 1.
    nomeTerminal = NomeEstacao().trimmed();
    programaAtivo = programa;
    vIdLinhaProducaoAtiva = linhaProducaoDefault;
    // The company's configured idle time is converted by intervaloOciosoMs, and setInterval keeps
    // it at 1 ms or more.
    TimerOcioso->setInterval(intervaloOciosoMs(m_registros.tempoOcioso(EmpresaAtual())));
    // 2.
    const QVector<ParadaProducao> abertas = m_registros.abertas(nomeTerminal);
    // 3.
    TimerOcioso->hook();
    // 4. A stop left open is resumed with this operator.
    if (!abertas.isEmpty() && !isVisible()) {
        // Only the first open stop of this terminal is resumed. Its operator is set to the current
        // user in the record and in memory.
        paradaAtual = abertas.first();
        m_registros.atualizaOperador(paradaAtual.id);
        paradaAtual.operador = UsuarioAtual();
        // Both selections are cleared, so closing needs a fresh category and reason.
        vUltimaCategoriaParadaSelecionada = 0;
        vUltimoMotivoParadaSelecioado = 0;
        dataInicial = paradaAtual.dataHoraInicio;
        // Blocks in exec() until the window closes.
        mostraParada(DataHoraServidor());
    }
}

void TF_ControleParadaProducao::setIdTabelaPCP(qint64 idTabelaPCP)
{
    vIdTabelaPCP = idTabelaPCP;
}

void TF_ControleParadaProducao::atualizaLinhaProducao(const QVariant &novaLinha)
{
    vIdLinhaProducaoAtiva = novaLinha;
    // A change of production line counts as activity and ends any idle count in progress.
    TimerOcioso->activity();
}

void TF_ControleParadaProducao::ativaParadaProducao()
{
    const QDateTime agora = DataHoraServidor();
    // A manual stop starts now, and the same server time is the chronometer's reference.
    abreParada(agora, true, agora);
}

void TF_ControleParadaProducao::TimerOciosoTimer(qint64 ociosoMs)
{
    // While a stop is already shown, further idle signals are ignored.
    if (isVisible())
        return;
    // The stop began when the terminal went idle, in the server's time.
    const QDateTime agora = DataHoraServidor();
    // Example: 30000 ms of idle reached at 10:00:30 server time → the stop starts at 10:00:00.
    // With the reference at 10:00:30, the chronometer shows 00:00:30 at once.
    abreParada(agora.addMSecs(-ociosoMs), false, agora);
}

void TF_ControleParadaProducao::abreParada(const QDateTime &inicio, bool manual, const QDateTime &servidor)
{
    if (isVisible())
        return;
    // 1.
    const OrdemAtiva ordem = m_registros.ordemAtiva(programaAtivo, nomeTerminal, vIdLinhaProducaoAtiva, vIdTabelaPCP);
    // Without an active order no record is inserted: a manual request warns, and an idle one
    // returns silently.
    if (!ordem.encontrada) {
        if (manual)
            showWarning(stop_msg::SemOrdemAtiva);
        return;
    }
    // 2.
    try {
        // If the insert throws, paradaAtual keeps its previous value and no window opens.
        paradaAtual = m_registros.insere(programaAtivo, nomeTerminal, inicio, ordem);
    } catch (const std::exception &) {
        showWarning(stop_msg::ErroInsercao);
        return;
    }
    vUltimaCategoriaParadaSelecionada = 0;
    vUltimoMotivoParadaSelecioado = 0;
    dataInicial = paradaAtual.dataHoraInicio;
    mostraParada(servidor);
}

void TF_ControleParadaProducao::mostraParada(const QDateTime &servidor)
{
    lblOperador->setText(paradaAtual.operador);
    lblEstacaoTrabalho->setText(paradaAtual.descricaoEstacaoTrabalho);
    lblLinhaProducao->setText(paradaAtual.descricaoLinhaProducao);
    lblParadoDesde->setText(dataInicial.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // The server time and the monotonic clock are captured together. segundosParado adds the
    // clock's advance since then to the server's time, so the terminal's wall clock plays no part.
    m_servidorRef = servidor;
    m_relogioRef = m_relogio();
    m_encerrando = false;
    // exec() returns only when done() lets the window close: after a category and reason are
    // chosen, or through logoff.
    setWindowState(windowState() | Qt::WindowFullScreen);
    exec();
    // After the window closes, the chronometer stops and the idle count ends, so the next
    // automatic stop needs a new idle stretch.
    TimerCronometro->stop();
    TimerOcioso->activity();
}

// --- the window ---------------------------------------------------------------------------------

void TF_ControleParadaProducao::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
}

void TF_ControleParadaProducao::FormShow()
{
    TF_Single_Form5::FormShow();
    // Loading the categories also loads the first category's reasons and clears both selections.
    carregaCategorias();
    // Sets the label at once instead of one second later.
    TimerCronometroTimer();
    // The check keeps a repeated show from restarting the one-second period.
    if (!TimerCronometro->isActive())
        TimerCronometro->start();
}

qint64 TF_ControleParadaProducao::segundosParado() const
{
    // Returns 0 before any stop has been shown, or when the start time is invalid.
    if (!dataInicial.isValid() || !m_servidorRef.isValid())
        return 0;
    // Example: start 10:00:00, server reference 10:00:30, clock advanced 4500 ms → 30 + 4 = 34 s;
    // integer division drops the 500 ms.
    return dataInicial.secsTo(m_servidorRef) + (m_relogio() - m_relogioRef) / 1000;
}

void TF_ControleParadaProducao::TimerCronometroTimer()
{
    lblCronometro->setText(textoCronometro(segundosParado()));
}

void TF_ControleParadaProducao::carregaCategorias()
{
    const QVector<TileParada> categorias = m_registros.categorias();
    preencheGrade(grdCategoria, categorias, 1, true);
    vUltimaCategoriaParadaSelecionada = 0;
    // With no categories, id 0 is passed and the reason grid is emptied.
    carregaMotivos(categorias.isEmpty() ? 0 : categorias.first().id);
}

void TF_ControleParadaProducao::carregaMotivos(qint64 idCategoria)
{
    // Only a positive category id queries reasons; otherwise the grid is cleared.
    preencheGrade(grdMotivo, idCategoria > 0 ? m_registros.motivos(idCategoria) : QVector<TileParada>(), 3, false);
    vUltimoMotivoParadaSelecioado = 0;
}

void TF_ControleParadaProducao::preencheGrade(QWidget *grade, const QVector<TileParada> &tiles, int colunas,
                                               bool categoria)
{
    auto *g = static_cast<QGridLayout *>(grade->layout());
    // Repeated takeAt(0) empties the layout, and each old tile's button is deleted with its layout
    // item.
    while (QLayoutItem *item = g->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < tiles.size(); ++i) {
        const TileParada &t = tiles[i];
        auto *b = new QPushButton(t.descricao, grade);
        b->setObjectName(QStringLiteral("%1_%2").arg(categoria ? QStringLiteral("tileCategoria")
                                                               : QStringLiteral("tileMotivo"))
                             .arg(t.id));
        b->setProperty("idTile", t.id);
        b->setFlat(true);
        b->setAutoFillBackground(true);
        b->setStyleSheet(QString::fromLatin1(kTileBase));
        b->setMinimumHeight(56);
        b->setFocusPolicy(Qt::NoFocus);
        QFont f = b->font();
        f.setPointSize(13);
        f.setBold(true);
        b->setFont(f);
        const qint64 id = t.id;
        connect(b, &QPushButton::clicked, this, guarded(this, [this, id, categoria] {
                    if (categoria)
                        categoriaClick(id);
                    else
                        motivoClick(id);
                }));
        // Tiles fill the grid row by row: with 3 columns, tile index 4 goes to row 1, column 1.
        g->addWidget(b, i / colunas, i % colunas);
    }
    // A stretching row after the last tile row keeps the tiles at the top.
    g->setRowStretch(g->rowCount(), 1);
}

void TF_ControleParadaProducao::destacaTile(QWidget *grade, qint64 id)
{
    // Every tile with another id returns to the base style, so only tiles of the chosen id look
    // chosen.
    for (QPushButton *b : grade->findChildren<QPushButton *>()) {
        if (b->property("idTile").toLongLong() != id) {
            b->setStyleSheet(QString::fromLatin1(kTileBase));
            continue;
        }
        // A short flash in the workspace colour, then yellow: the event loop keeps running.
        b->setStyleSheet(QString::fromLatin1(kTileFlash));
        // The timer is bound to the button and the QPointer is checked again, so a tile deleted by
        // a refill within kFlashMs is never touched.
        QPointer<QPushButton> alvo(b);
        QTimer::singleShot(kFlashMs, b, [alvo] {
            if (alvo)
                alvo->setStyleSheet(QString::fromLatin1(kTileChosen));
        });
    }
}

void TF_ControleParadaProducao::categoriaClick(qint64 id)
{
    destacaTile(grdCategoria, id);
    // carregaMotivos zeroes the reason selection before the new category is recorded.
    carregaMotivos(id);   // a new category clears the reason
    vUltimaCategoriaParadaSelecionada = id;
}

void TF_ControleParadaProducao::motivoClick(qint64 id)
{
    destacaTile(grdMotivo, id);
    vUltimoMotivoParadaSelecioado = id;
}

// --- closing and logoff ---------------------------------------------------------------------------

bool TF_ControleParadaProducao::fechaParada()
{
    // Both a category and a reason are required; otherwise false keeps the window open.
    if (vUltimaCategoriaParadaSelecionada == 0 || vUltimoMotivoParadaSelecioado == 0) {
        showWarning(stop_msg::MotivoObrigatorio);
        return false;
    }
    try {
        m_registros.fecha(paradaAtual.id, vUltimoMotivoParadaSelecioado);
    } catch (const std::exception &) {
        // A failed save is reported, but true is still returned, so the window closes anyway.
        showError(stop_msg::ErroGravacao);
    }
    TimerCronometro->stop();
    return true;
}

void TF_ControleParadaProducao::done(int r)
{
    // Every close while visible, except during logoff, must pass fechaParada. fecha starts false,
    // so if that call does not return normally the close is refused.
    if (!m_encerrando && isVisible()) {
        bool fecha = false;
        guard(this, [&] { fecha = fechaParada(); });
        if (!fecha)
            return;
    }
    TF_Single_Form5::done(r);
}

void TF_ControleParadaProducao::B_VoltarClick()
{
    done(mrOk);
}

void TF_ControleParadaProducao::B_LogoffClick()
{
    // The stop record is saved as it is: it stays open and is resumed at the next start.
    if (!askYesNo(stop_msg::ConfirmaLogoff))
        return;
    // m_encerrando lets any further done() skip the category and reason check; the stop record is
    // not closed.
    m_encerrando = true;
    solicitaTerminoOutrasInstancias(executavelHost);
    TimerCronometro->stop();
    // Unhooked before quitting, so no idle stop can open while the application shuts down.
    TimerOcioso->unhook();
    TF_Single_Form5::done(mrCancel);
    // encerraAplicacao can be replaced or emptied, so it is called only when set.
    if (encerraAplicacao)
        encerraAplicacao();
}

} // namespace station
