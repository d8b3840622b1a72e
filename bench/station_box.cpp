// The station on its whole road, in one process with real windows (offscreen), a real login
// and a scale on TCP 127.0.0.1:
//
//   BM_StableFrameToLabel  the station logged in on the deboning line, production started (F1),
//                          product 123 typed in, "&Pesagem Automática" ticked; per box the scale
//                          sends a zero frame (box taken off), a stable weight frame and the same
//                          frame again (the generic model confirms a weight read twice). Timed
//                          from writing the confirming frame until the box's label bytes are in
//                          the printer's file port, as a watcher thread of its own sees them (the
//                          UI thread may still be busy then). Reports median and 99th percentile, the
//                          time to the automatic confirmation, and the database round trips per
//                          box on the station's connection ("Data_Base") and on the label job's
//                          own connection (db::Connection::roundTrips() of each, read before
//                          and after the timed boxes; the station's count includes whatever its
//                          timers ran meanwhile).
//                          Argument: a round-trip time injected between the station and the server
//                          (bench/latency_proxy.h), 0 (loopback), 1000 and 5000 microseconds.
//   BM_LoginToStation      from the login window's creation (as the host's
//                          Ex_F_ImpressaoEtiquetasLogin does) with line and password filled in,
//                          OK, until the station window is shown; the station is closed between
//                          iterations. Reports median and p99 of the whole and of OK alone.
//
// Needs the test cluster: started here when it is not running, and durable while the benchmark
// runs (bench_database.h).

#include "bench_database.h"
#include "latency_proxy.h"
#include "core/prompts.h"
#include "db/connection.h"
#include "labels/label_job.h"
#include "login/login_window.h"
#include "station/plant_fixture.h"
#include "station/station_window.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace station;

namespace {

const QString kRole = QStringLiteral("bench_estacao");
const QString kPassword = QStringLiteral("caixa9");
constexpr int kWaitMs = 30000;

// One product of the deboning order 1001 with its label layout; the production day limit set
// (the print confirmation asks otherwise).
const char *const kProduct = R"SQL(
UPDATE vorda_pcp.parametros SET dias_limite_producao = 2;
INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout)
VALUES (20, 'Caixa', 'SELECT :NUMERO_CAIXA AS caixa FROM dual', 1, 0);
INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (2001, 20, 1, 0);
INSERT INTO vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato, tamanho, elimina_espaco_vazio)
VALUES (20001, 2001, 1, 'C', 'CX ', NULL, NULL, 0), (20002, 2001, 2, 'V', 'CAIXA', NULL, NULL, 0);
INSERT INTO vorda_ven.linha (id_linha, descricao, origem) VALUES (1, 'DESOSSA', 'P');
INSERT INTO vorda_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica)
VALUES (1, 'CAIXA', 0.4, 0, 0);
INSERT INTO vorda_mat.material (codigo_material, descricao) VALUES (10, 'PICANHA');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material, id_embalagem,
       peso_bruto, peso_liquido, quantidade_embalagem, lote_abate_etiqueta)
VALUES (1, 123, 'PICANHA BOVINA', 1, 10, 1, 10, 9, 5, 0);
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES (1, 1, '13', '7891000001233');
UPDATE vorda_pcp.tabela_pcp SET data_programacao = CAST(LOCALTIMESTAMP(0) AS date), prioridade = 1 WHERE id_tabela_pcp = 1001;
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, prioridade_producao,
       id_processo, quantidade_produzir, id_parametro_lote, limite_minimo_peso, limite_maximo_peso, id_layout_exp,
       dias_validade, dias_congelamento)
VALUES (1, 1001, 1, 'A', 1, 1, 100000000, 1, 0, 0, 20, 30, 10);
)SQL";

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Runs the event loop until `done` holds (checked on every wake-up and at least every
// `pollMs`); false after `timeoutMs`.
bool waitFor(const std::function<bool()> &done, int pollMs = 2, int timeoutMs = kWaitMs,
             QFileSystemWatcher *watcher = nullptr)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    if (watcher)
        QObject::connect(watcher, &QFileSystemWatcher::fileChanged, &loop, [&] {
            if (done())
                loop.quit();
        });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    poll.start();
    limit.start(timeoutMs);
    return loop.exec() == 0 || done();
}

// Runs `action` on the station window once it is shown (inside its modal loop).
class OnStationShown : public QObject {
public:
    explicit OnStationShown(std::function<void(TF_ImpressaoEtiquetas *)> action) : m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~OnStationShown() override { qApp->removeEventFilter(this); }
    bool ran() const { return m_ran; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && !m_ran) {
            if (auto *w = qobject_cast<TF_ImpressaoEtiquetas *>(o)) {
                m_ran = true;
                m_shownAt = std::chrono::steady_clock::now();
                QPointer<TF_ImpressaoEtiquetas> p(w);
                QTimer::singleShot(0, w, [this, p] {
                    if (p)
                        m_action(p);
                    if (p && p->isVisible())
                        p->close();
                });
            }
        }
        return false;
    }

public:
    std::chrono::steady_clock::time_point m_shownAt;

private:
    std::function<void(TF_ImpressaoEtiquetas *)> m_action;
    bool m_ran = false;
};

// Sees a new label at the printer's file port from a thread of its own: armed with the port's
// bytes before the box, it notes the moment the file holds other bytes ending in a line end
// (inotify wakes it on every write and close of the file).
class LabelWatcher {
public:
    using Clock = std::chrono::steady_clock;
    explicit LabelWatcher(const QString &path) : m_path(path)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0 || ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_MODIFY | IN_CLOSE_WRITE) < 0)
            qFatal("cannot watch the printer port %s", qPrintable(path));
        m_thread = std::thread([this] { loop(); });
    }
    ~LabelWatcher()
    {
        m_stop.store(true);
        m_thread.join();
        ::close(m_fd);
    }
    void arm(const QByteArray &previous)
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_previous = previous;
        m_seen = false;
        m_armed = true;
    }
    // Whether the label was seen since arm(), and when.
    bool seen(Clock::time_point *at) const
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (m_seen && at)
            *at = m_at;
        return m_seen;
    }

private:
    void loop()
    {
        char buffer[4096];
        while (!m_stop.load()) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const Clock::time_point at = Clock::now();
            while (::read(m_fd, buffer, sizeof buffer) > 0) {
            }
            QFile f(m_path);
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            std::lock_guard<std::mutex> g(m_mutex);
            if (m_armed && !m_seen && bytes != m_previous && bytes.endsWith("\r\n")) {
                m_seen = true;
                m_at = at;
                m_armed = false;
            }
        }
    }

    QString m_path;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_previous;
    bool m_armed = false;
    bool m_seen = false;
    Clock::time_point m_at;
};

struct Environment {
    QTemporaryDir dir;
    bool startedCluster = false;
    std::unique_ptr<testsupport::Plant> plant;
    std::unique_ptr<DurableServer> durable;
    std::unique_ptr<testsupport::ScriptedPrompts> prompts;
    QTcpServer scale;

    Environment()
    {
        qputenv("STATION_CONFIG", dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", dir.filePath("tmp").toLocal8Bit());
        Settings::reload();
        try {
            plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        } catch (const std::exception &) {
            BenchDatabase::cluster(QStringLiteral("start"));
            startedCluster = true;
            plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        }
        try {
            durable = std::make_unique<DurableServer>();
            prepare();
        } catch (...) {
            durable.reset();
            plant.reset();
            if (startedCluster)
                BenchDatabase::cluster(QStringLiteral("stop"));
            throw;
        }
        prompts = std::make_unique<testsupport::ScriptedPrompts>();
        labels::setConfirmacaoMs(0);
    }
    void prepare()
    {
        plant->db.exec(QString::fromUtf8(kProduct));
        // A port the scale parameters can hold (below 32768).
        for (quint16 port = 22011; port < 32000 && !scale.isListening(); port += 17)
            scale.listen(QHostAddress::LocalHost, port);
        if (!scale.isListening())
            qFatal("cannot listen for the scale on 127.0.0.1");
        // The plant's generic scale on TCP: weight in 6 digits with 3 decimals after the start
        // character and a status character; stable once the same weight has been read twice.
        plant->db.exec(QStringLiteral(
            "UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = %1, caracter_estab = 'E', posicoes_estab = 1, "
            "posicoes_peso = 2, tamanho_string = 6, numero_decimais = 3, tamanho_buffer = 8, inicio_string = 2, "
            "fim_string = 13, utiliza_estabilizacao_balanca = 0, quantidade_verificacao_peso = 1 "
            "WHERE id_parametro_balanca_item = 1").arg(scale.serverPort()));
        plant->db.exec(QStringLiteral("ANALYZE"));
    }
    ~Environment()
    {
        labels::setConfirmacaoMs(-1);
        labels::TGeraEtiquetaTesteira::liberaConexao();
        prompts.reset();
        durable.reset();
        plant.reset();
        if (startedCluster)
            BenchDatabase::cluster(QStringLiteral("stop"));
    }
    QString port() const { return dir.filePath("printer.out"); }
    int boxes() const
    {
        return plant->connection->exec(QStringLiteral("SELECT count(*) FROM vorda_pcp.lote_entrada")).value(0, 0).toInt();
    }
};

Environment *env = nullptr;

QByteArray readPort()
{
    QFile f(env->port());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray frame(const char *digits)
{
    return QByteArray("\x02") + 'E' + digits + '\r';
}

// The login window as the host makes it, line and password filled in.
std::unique_ptr<TF_ImpressaoEtiquetasLogin> loginWindow()
{
    auto login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
    login->show();
    QApplication::setActiveWindow(login.get());
    login->DBLookupComboBox2->setCurrentIndex(login->DBLookupComboBox2->findText(QStringLiteral("DESOSSA")));
    login->Edit2->setText(kPassword);
    return login;
}

void pressOnFocus(QWidget *w, Qt::Key key)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == w ? focus : w, key);
}

// The station's connection (and so the label job's, opened like it) through a latency proxy
// of `roundTripUs` microseconds while it lives; 0: straight to the server's socket.
class StationThroughProxy {
public:
    explicit StationThroughProxy(int roundTripUs)
    {
        if (roundTripUs <= 0)
            return;
        const testsupport::TestDatabase &db = env->plant->db;
        m_proxy = std::make_unique<LatencyProxy>(testsupport::TestDatabase::host() + QStringLiteral("/.s.PGSQL.")
                                                     + testsupport::TestDatabase::port(),
                                                 std::chrono::microseconds(roundTripUs));
        reopen(QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
                   .arg(m_proxy->port())
                   .arg(db.name(), kRole, kPassword));
    }
    ~StationThroughProxy()
    {
        if (m_proxy)
            reopen(env->plant->db.conninfoAs(kRole, kPassword));
    }

private:
    static void reopen(const QString &conninfo)
    {
        labels::TGeraEtiquetaTesteira::liberaConexao();
        env->plant->connection->openWith(conninfo);
        env->plant->connection->exec(QStringLiteral("select pkg_vorda.set_empresa(1)"));
    }
    std::unique_ptr<LatencyProxy> m_proxy;
};

// Argument: the injected round-trip time in microseconds (0: loopback, no proxy).
void BM_StableFrameToLabel(benchmark::State &state)
{
    StationThroughProxy network(int(state.range(0)));
    state.counters["injected_rtt_ms"] = double(state.range(0)) / 1000;
    QString failure;
    std::vector<double> ms, toConfirm, toUiFree;
    quint64 stationTrips = 0, jobTrips = 0;
    int timed = 0;
    const int before = env->boxes();
    QFile::remove(env->port());
    {
        QFile f(env->port());
        f.open(QIODevice::WriteOnly);
    }
    auto login = loginWindow();
    OnStationShown run([&](TF_ImpressaoEtiquetas *w) {
        QApplication::setActiveWindow(w);
        (void)QTest::qWaitForWindowActive(w);
        pressOnFocus(w, Qt::Key_F1);
        w->Edit2->setFocus();
        QTest::keyClicks(w->Edit2, QStringLiteral("123"));
        QTest::keyClick(w->Edit2, Qt::Key_Return);
        if (w->Label5->text() != QLatin1String("PICANHA BOVINA")) {
            failure = QStringLiteral("product not taken up: ") + env->prompts->texts().join('|');
            return;
        }
        w->login()->ComboBox1->setCurrentText(env->port());
        w->CheckBox2->setChecked(true);
        w->cmbBalancaClick();
        if (!waitFor([] { return env->scale.hasPendingConnections(); })) {
            failure = QStringLiteral("the station did not connect to the scale");
            return;
        }
        std::unique_ptr<QTcpSocket> scale(env->scale.nextPendingConnection());
        if (!waitFor([&] { return w->StatusBalanca->property("ligado").toBool(); })) {
            failure = QStringLiteral("scale lamp stayed off");
            return;
        }
        db::Connection *station = db::Connection::find(QStringLiteral("Data_Base"));
        LabelWatcher watcher(env->port());
        // The station's session commits durably too.
        const QString commit =
            station->exec(QStringLiteral("SELECT current_setting('synchronous_commit')")).value(0, 0).toString();
        if (commit != QLatin1String("on")) {
            failure = QStringLiteral("the station's session commits with synchronous_commit ") + commit;
            return;
        }
        // The automatic confirmation starts, and the window is free again (its handler of the
        // frame has returned: a zero timer queued at the start runs then).
        std::chrono::steady_clock::time_point t0, confirmedAt, uiFreeAt;
        QObject::connect(w, &TF_ImpressaoEtiquetas::pesagemAutomaticaConfirmando, w, [&] {
            confirmedAt = std::chrono::steady_clock::now();
            QTimer::singleShot(0, w, [&] { uiFreeAt = std::chrono::steady_clock::now(); });
        });

        // One box: off the scale, on it, confirmed by the second equal frame. False on failure.
        auto box = [&](bool timedBox) {
            scale->write(frame("000000"));
            if (!waitFor([&] { return w->lblPesoBruto->text() == QLatin1String("0.000") && w->Nova_Pesagem; })) {
                failure = QStringLiteral("zero frame not shown: ") + w->lblPesoBruto->text();
                return false;
            }
            scale->write(frame("010000"));
            if (!waitFor([&] { return w->lblPesoBruto->text() == QLatin1String("10.000"); })) {
                failure = QStringLiteral("weight frame not shown");
                return false;
            }
            // The file port is written like a device, from its start: the label is there when
            // the bytes have changed.
            const QByteArray previous = readPort();
            const quint64 s0 = station->roundTrips(), j0 = labels::TGeraEtiquetaTesteira::roundTrips();
            confirmedAt = uiFreeAt = {};
            watcher.arm(previous);
            t0 = std::chrono::steady_clock::now();
            scale->write(frame("010000"));
            scale->flush();
            LabelWatcher::Clock::time_point labelAt;
            const bool printed = waitFor([&] { return watcher.seen(&labelAt); }, 1, kWaitMs);
            const double d = std::chrono::duration<double, std::milli>(labelAt - t0).count();
            if (!printed) {
                failure = QStringLiteral("no label (confirmed %1, job %2, boxes %3, lamp %4, shown %5): ")
                              .arg(confirmedAt != std::chrono::steady_clock::time_point{})
                              .arg(w->processoEtiquetaTerminado() ? "done" : "running")
                              .arg(env->boxes())
                              .arg(w->LedConfirma->property("ligado").toBool())
                              .arg(w->lblPesoBruto->text())
                          + env->prompts->texts().join('|');
                return false;
            }
            // The job finishes (its last statements) before the next box; not timed.
            if (!waitFor([&] { return w->processoEtiquetaTerminado(); })) {
                failure = QStringLiteral("label job did not finish");
                return false;
            }
            const quint64 stationBox = station->roundTrips() - s0;
            const quint64 jobBox = labels::TGeraEtiquetaTesteira::roundTrips() - j0;
            const QString numero = env->plant->connection
                                       ->exec(QStringLiteral("SELECT numero_caixa FROM vorda_pcp.lote_entrada "
                                                             "ORDER BY id_lote_entrada DESC LIMIT 1"))
                                       .value(0, 0)
                                       .toString();
            if (readPort() != "CX " + numero.toLatin1() + "\r\n") {
                failure = QStringLiteral("the label is not the last box's: ") + QString::fromLatin1(readPort());
                return false;
            }
            if (timedBox) {
                state.SetIterationTime(d / 1000);
                ms.push_back(d);
                if (confirmedAt != std::chrono::steady_clock::time_point{})
                    toConfirm.push_back(std::chrono::duration<double, std::milli>(confirmedAt - t0).count());
                if (uiFreeAt != std::chrono::steady_clock::time_point{})
                    toUiFree.push_back(std::chrono::duration<double, std::milli>(uiFreeAt - t0).count());
                stationTrips += stationBox;
                jobTrips += jobBox;
                ++timed;
            }
            return true;
        };
        // A first box opens the job's connection and prepares its statements.
        if (!box(false))
            return;
        for (auto _ : state) {
            if (!box(true)) {
                state.SkipWithError(failure.toStdString().c_str());
                break;
            }
        }
        w->CheckBox2->setChecked(false);
        scale->abort();
    });
    QTest::keyClick(login->Edit2, Qt::Key_Return);
    if (!run.ran())
        failure = QStringLiteral("station window not shown: ") + env->prompts->texts().join('|');
    login.reset();
    labels::TGeraEtiquetaTesteira::liberaConexao();
    if (!failure.isEmpty()) {
        if (!state.error_occurred())
            state.SkipWithError(failure.toStdString().c_str());
        return;
    }
    const int recorded = env->boxes() - before;
    if (!env->prompts->isEmpty())
        state.SkipWithError(("operator messages: " + env->prompts->texts().join('|')).toStdString().c_str());
    else if (recorded != timed + 1)
        state.SkipWithError(QStringLiteral("%1 boxes recorded for %2 labels").arg(recorded).arg(timed + 1).toStdString().c_str());
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["to_confirm_median_ms"] = percentile(toConfirm, 0.5);
    state.counters["window_busy_median_ms"] = percentile(toUiFree, 0.5);
    state.counters["window_busy_p99_ms"] = percentile(toUiFree, 0.99);
    state.counters["station_round_trips/box"] = timed ? double(stationTrips) / timed : 0;
    state.counters["job_round_trips/box"] = timed ? double(jobTrips) / timed : 0;
}
BENCHMARK(BM_StableFrameToLabel)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_StableFrameToLabel)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_LoginToStation(benchmark::State &state)
{
    std::vector<double> whole, ok;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto login = loginWindow();
        OnStationShown run([](TF_ImpressaoEtiquetas *) {});
        const auto t1 = std::chrono::steady_clock::now();
        QTest::keyClick(login->Edit2, Qt::Key_Return);   // returns once the station has closed
        if (!run.ran()) {
            state.SkipWithError(("station window not shown: " + env->prompts->texts().join('|')).toStdString().c_str());
            break;
        }
        const double d = std::chrono::duration<double, std::milli>(run.m_shownAt - t0).count();
        state.SetIterationTime(d / 1000);
        whole.push_back(d);
        ok.push_back(std::chrono::duration<double, std::milli>(run.m_shownAt - t1).count());
    }
    state.counters["median_ms"] = percentile(whole, 0.5);
    state.counters["p99_ms"] = percentile(whole, 0.99);
    state.counters["ok_median_ms"] = percentile(ok, 0.5);
    state.counters["ok_p99_ms"] = percentile(ok, 0.99);
}
BENCHMARK(BM_LoginToStation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

// The offscreen platform's note on every window shown says nothing about the station.
QtMessageHandler standardMessages = nullptr;
void messages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.contains(QLatin1String("propagateSizeHints")))
        standardMessages(type, context, text);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    standardMessages = qInstallMessageHandler(messages);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Environment e;
    env = &e;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env = nullptr;
    return 0;
}
