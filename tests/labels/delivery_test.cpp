// The label road when the server dies: a durable cluster of the test's own is stopped at once
// (as a crash stops it) at chosen points of a job and at random moments, started again, and
// the next job settles what the dead session left; at the end a synchronous standby is
// promoted in the middle of a job and the station goes on with it. Afterwards no label is out
// for a box that is not committed, and every committed box has its label; every box taken
// back has its audit row.

#include "core/prompts.h"
#include "core/settings.h"
#include "db/connection.h"
#include "label_fixture.h"
#include "labels/delivery_journal.h"
#include "labels/label_job.h"
#include "support/private_cluster.h"
#include "support/scripted_prompts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace labels;

namespace {

// Calls `onRecorded` right after the job recorded box k (the job asks for the internal
// labels then) and `onPrinted` after the label of box k went out.
struct FaultWindow : LabelJobWindow {
    int recorded = 0;
    int printed = 0;
    std::function<void(int)> onRecorded;
    std::function<void(int)> onPrinted;
    bool etiquetaInternaAberta() override
    {
        ++recorded;
        if (onRecorded)
            onRecorded(recorded);
        return false;
    }
    void AtualizaResumo() override
    {
        ++printed;
        if (onPrinted)
            onPrinted(printed);
    }
};

// A printer port that keeps every label: a named pipe read by the test.
class PipePrinter {
public:
    explicit PipePrinter(const QString &path) : m_path(path)
    {
        ::unlink(QFile::encodeName(path).constData());
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("mkfifo failed");
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~PipePrinter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(QFile::encodeName(m_path).constData());
    }
    QString path() const { return m_path; }
    // The box numbers of the labels taken so far ("CX <number>").
    QSet<QString> labels()
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            m_bytes.append(buf, n);
        }
        QSet<QString> out;
        static const QRegularExpression cx(QStringLiteral("CX (\\S+)"));
        auto it = cx.globalMatch(QString::fromLatin1(m_bytes));
        while (it.hasNext())
            out << it.next().captured(1);
        return out;
    }

private:
    QString m_path;
    int m_fd = -1;
    QByteArray m_bytes;
};

struct Tally {
    int runs = 0, boxes = 0, labels = 0, undone = 0, labelsWithoutRow = 0, rowsWithoutLabel = 0, undoneWithoutAudit = 0;
};

// What the freezes of the server did, for the figures at the end.
struct FreezeTally {
    int runs = 0, jobsCut = 0, jobsCutWithoutMessage = 0;
    qint64 longestJobMs = 0;
};

} // namespace

class DeliveryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::PrivateCluster> m_cluster;
    std::unique_ptr<labeltest::LabelDatabase> m_db;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    std::unique_ptr<PipePrinter> m_printer;
    QTemporaryDir m_dir;
    Tally m_tally;          // the server stopped at once
    Tally m_frozenTally;    // the server or the job's backend frozen
    FreezeTally m_freezes;

    QSet<QString> column(const QString &sql)
    {
        QSet<QString> out;
        const db::Result r = m_db->base().exec(sql);
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

    void seed()
    {
        m_db->exec(QStringLiteral(
            "INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (501, 1001, 'Picanha'); "
            "INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, codigo_fabrica) "
            "  VALUES (1, 1, 'Desossa', 'D', 7); "
            "INSERT INTO vorda_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao) VALUES (1, 1, 1, 'Lote'); "
            "INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, data_programacao) "
            "  VALUES (41, 1, 'OP', LOCALTIMESTAMP(0)); "
            "INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir) "
            "  VALUES (42, 41, 501, 100000); "
            "INSERT INTO vorda_pcp.parametro_numero_etiqueta (id_parametro_numero_etiqueta, codigo_empresa, formato_numero_caixa, imprime_empresa) "
            "  VALUES (1, 1, NULL, 0);"));
        m_db->layout(20, QStringLiteral("SELECT :NUMERO_CAIXA AS caixa FROM dual"));
        m_db->fields(20, {QStringLiteral("1¦0¦C¦CX ¦~¦~¦0"), QStringLiteral("1¦0¦V¦CAIXA¦~¦~¦0")});
    }

    TEtiqueta request(const std::shared_ptr<LabelJobWindow> &w, int labels)
    {
        TEtiqueta e = labeltest::boxRequest(m_printer->path());
        e.janela = w;
        e.qtdEtiquetas = labels;
        return e;
    }

    void runJob(const TEtiqueta &e) { TGeraEtiquetaTesteira::CriarEtq(e).Aguardar(); }

    // The invariant over everything the test's database holds, added to the tally.
    void checkInvariant() { checkInvariant(m_tally); }
    void checkInvariant(Tally &tally)
    {
        const QSet<QString> labels = m_printer->labels();
        const QSet<QString> rows = column("SELECT numero_caixa FROM vorda_pcp.lote_entrada");
        const QSet<QString> audited = column("SELECT numero_caixa FROM vorda_pcp.lote_entrada_exclusao WHERE motivo IS NOT NULL");
        const QSet<QString> drawn = column("SELECT numero_caixa FROM vorda_pcp.lote_entrada UNION "
                                           "SELECT numero_caixa FROM vorda_pcp.lote_entrada_exclusao");
        const int labelsWithoutRow = int((labels - rows).size());
        const int rowsWithoutLabel = int((rows - labels).size());
        const int undoneWithoutAudit = int((drawn - rows - audited).size());
        tally.boxes += int(drawn.size());
        tally.labels += int(labels.size());
        tally.undone += int((drawn - rows).size());
        tally.labelsWithoutRow += labelsWithoutRow;
        tally.rowsWithoutLabel += rowsWithoutLabel;
        tally.undoneWithoutAudit += undoneWithoutAudit;
        ++tally.runs;
        QCOMPARE(labelsWithoutRow, 0);
        QCOMPARE(rowsWithoutLabel, 0);
        QCOMPARE(undoneWithoutAudit, 0);
        // Nothing left pending from the dead session (seen by the administrator, who sees
        // every session's start).
        db::Connection admin(QStringLiteral("admin_check"));
        admin.openWith(m_db->db().conninfo());
        QCOMPARE(admin.exec("SELECT count(*) FROM vorda_pcp.lote_entrada_entrega e WHERE NOT EXISTS "
                              "(SELECT 1 FROM pg_stat_activity a WHERE vorda.chave_sessao(a.pid, a.backend_start) = e.sessao)")
                     .value(0, 0)
                     .toInt(),
                 0);
    }

private slots:
    void initTestCase()
    {
        qputenv("STATION_CONFIG", m_dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", m_dir.filePath("tmp").toLocal8Bit());
        qputenv("STATION_LABELS_JOURNAL_DIR", m_dir.filePath("journal").toLocal8Bit());
        qputenv("STATION_LABELS_UNDO_LOCK_TIMEOUT_MS", "300");
        qputenv("STATION_PRINTER_WRITE_TIMEOUT_MS", "300");
        // Short waits for the server's answer, so that a frozen server is given up in a few
        // seconds (the job waits at least its shelf lock wait and 2 s more).
        qputenv("STATION_DATABASE_WINDOW_WAIT_MS", "1000");
        qputenv("STATION_LABELS_SHELF_LOCK_TIMEOUT_MS", "500");
        station::Settings::reload();
        setConfirmacaoMs(1);
        m_cluster = std::make_unique<testsupport::PrivateCluster>(QStringLiteral("delivery"), true);
    }
    void init()
    {
        m_db = std::make_unique<labeltest::LabelDatabase>();
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
        m_printer = std::make_unique<PipePrinter>(m_dir.filePath("printer.pipe"));
        seed();
    }
    void cleanup()
    {
        TGeraEtiquetaTesteira::liberaConexao();
        m_printer.reset();
        m_prompts.reset();
        m_db.reset();
    }
    void cleanupTestCase()
    {
        qInfo("server stops: %d runs, %d boxes drawn, %d labels, %d boxes undone; labels without a committed row: %d, "
              "committed rows without a label: %d, boxes undone without an audit row: %d",
              m_tally.runs, m_tally.boxes, m_tally.labels, m_tally.undone, m_tally.labelsWithoutRow,
              m_tally.rowsWithoutLabel, m_tally.undoneWithoutAudit);
        qInfo("freezes: %d runs, %d boxes drawn, %d labels, %d boxes undone; labels without a committed row: %d, "
              "committed rows without a label: %d, boxes undone without an audit row: %d",
              m_frozenTally.runs, m_frozenTally.boxes, m_frozenTally.labels, m_frozenTally.undone,
              m_frozenTally.labelsWithoutRow, m_frozenTally.rowsWithoutLabel, m_frozenTally.undoneWithoutAudit);
        qInfo("freezes: %d jobs, %d cut short (%d of them without a message); longest job %lld ms", m_freezes.runs,
              m_freezes.jobsCut, m_freezes.jobsCutWithoutMessage, m_freezes.longestJobMs);
        setConfirmacaoMs(-1);
        m_cluster.reset();
    }

    void commitsDurablyWhateverTheServerSays()
    {
        m_db->exec(QStringLiteral("ALTER DATABASE %1 SET synchronous_commit = off").arg(m_db->db().name()));
        runJob(request(std::make_shared<FaultWindow>(), 1));
        db::Connection *job = db::Connection::find(QStringLiteral("label_job"));
        QVERIFY(job);
        QCOMPARE(job->exec("SHOW synchronous_commit").value(0, 0).toString(), QStringLiteral("on"));
        // The job's box is pending until the next one confirms it.
        QCOMPARE(m_db->scalar("SELECT count(*) FROM vorda_pcp.lote_entrada_entrega").toInt(), 1);
        runJob(request(std::make_shared<FaultWindow>(), 2));
        QCOMPARE(m_db->scalar("SELECT count(*) FROM vorda_pcp.lote_entrada_entrega").toInt(), 1);
        QCOMPARE(m_db->scalar("SELECT count(*) FROM vorda_pcp.lote_entrada").toInt(), 3);
    }

    // The server stops at once right after box k was committed (before its label) or right
    // after its label went out; then it comes back and the next job settles.
    void serverStopsMidJob_data()
    {
        QTest::addColumn<bool>("afterLabel");
        QTest::addColumn<int>("box");
        QTest::newRow("after the record of box 1") << false << 1;
        QTest::newRow("after the record of box 3") << false << 3;
        QTest::newRow("after the label of box 1") << true << 1;
        QTest::newRow("after the label of box 4") << true << 4;
    }
    void serverStopsMidJob()
    {
        QFETCH(bool, afterLabel);
        QFETCH(int, box);
        auto w = std::make_shared<FaultWindow>();
        bool halted = false;
        auto halt = [&](int k) {
            if (k == box && !halted) {
                halted = true;
                m_cluster->halt();
            }
        };
        (afterLabel ? w->onPrinted : w->onRecorded) = halt;
        runJob(request(w, 5));
        QVERIFY(halted);
        // The job told the operator why it ended.
        QVERIFY(!m_prompts->ofStyle(station::PromptStyle::StandardMessage).isEmpty());
        m_cluster->restart();
        // The next job settles the box the dead session left, then does its own.
        runJob(request(std::make_shared<FaultWindow>(), 1));
        checkInvariant();
        const QSet<QString> rows = column("SELECT numero_caixa FROM vorda_pcp.lote_entrada");
        QCOMPARE(int(rows.size()), afterLabel ? box + 1 : box);
        if (!afterLabel) {
            QCOMPARE(m_db->scalar("SELECT count(*) FROM vorda_pcp.lote_entrada_exclusao WHERE motivo = "
                                  + labeltest::lit(entrega::kMotivoInterrompida))
                         .toInt(),
                     1);
            bool told = false;
            for (const station::Prompt &p : m_prompts->ofStyle(station::PromptStyle::StandardMessage))
                told = told || p.text.contains(QStringLiteral("foi desfeita"));
            QVERIFY(told);
        }
    }

    // Stops at random moments of 10-box jobs.
    void serverStopsAtRandom()
    {
        auto *random = QRandomGenerator::global();
        for (int run = 0; run < 6; ++run) {
            if (run > 0) {
                cleanup();
                init();
            }
            const int delay = random->bounded(5, 120);
            std::thread killer([this, delay] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                m_cluster->halt();
            });
            runJob(request(std::make_shared<FaultWindow>(), 10));
            killer.join();
            m_cluster->restart();
            runJob(request(std::make_shared<FaultWindow>(), 1));
            checkInvariant();
        }
    }

    // A box left pending by a session that is still alive when the job's new session settles
    // (a given-up session whose server has not noticed yet) is left to it, and settled by a
    // later job once that session ended, not only at the next new session.
    void boxOfALiveSessionIsSettledOnceItEnds()
    {
        runJob(request(std::make_shared<FaultWindow>(), 1));
        const QString box = *column("SELECT numero_caixa FROM vorda_pcp.lote_entrada").begin();
        // The box now belongs to another live session of the terminal.
        db::Connection other(QStringLiteral("other_session"));
        other.openWith(m_db->db().conninfo());
        const QString key = other.exec("SELECT vorda.sessao_atual()").value(0, 0).toString();
        m_db->exec(QStringLiteral("UPDATE vorda_pcp.lote_entrada_entrega SET sessao = %1").arg(labeltest::lit(key)));
        // A job on a new session of its own: the box is left to the live session.
        TGeraEtiquetaTesteira::liberaConexao();
        runJob(request(std::make_shared<FaultWindow>(), 1));
        QCOMPARE(m_db->scalar("SELECT count(*) FROM vorda_pcp.lote_entrada_entrega WHERE numero_caixa = "
                              + labeltest::lit(box))
                     .toInt(),
                 1);
        // That session ends; the next job on the same session of the job settles the box (its
        // label is out: confirmed).
        other.close();
        QTRY_COMPARE_WITH_TIMEOUT(m_db->scalar("SELECT count(*) FROM pg_stat_activity WHERE vorda.chave_sessao(pid, backend_start) = "
                                               + labeltest::lit(key))
                                      .toInt(),
                                  0, 30000);
        runJob(request(std::make_shared<FaultWindow>(), 1));
        QCOMPARE(m_db->scalar("SELECT count(*) FROM vorda_pcp.lote_entrada_entrega WHERE numero_caixa = "
                              + labeltest::lit(box))
                     .toInt(),
                 0);
        checkInvariant();
    }

    // Two machines given the same terminal name: a box one of them printed, left pending by its
    // session that died, is not settled by the other (whose journal does not know the label
    // went out: it would undo a labelled box); the machine that printed it confirms it.
    void aBoxIsSettledOnlyByTheInstallationThatRecordedIt()
    {
        runJob(request(std::make_shared<FaultWindow>(), 1));
        const QString box = *column("SELECT numero_caixa FROM vorda_pcp.lote_entrada").begin();
        QVERIFY(!m_db->scalar("SELECT instalacao FROM vorda_pcp.lote_entrada_entrega").toString().isEmpty());
        // Its session died before the next box confirmed it.
        m_db->exec(QStringLiteral("UPDATE vorda_pcp.lote_entrada_entrega SET sessao = 'sessao-encerrada'"));
        const QByteArray journal = qgetenv("STATION_LABELS_JOURNAL_DIR");
        const auto pending = [&] {
            return m_db->scalar("SELECT count(*) FROM vorda_pcp.lote_entrada_entrega WHERE numero_caixa = "
                                + labeltest::lit(box)).toInt();
        };
        // The other machine: a journal and an installation of its own.
        qputenv("STATION_LABELS_JOURNAL_DIR", m_dir.filePath("journal-outra").toLocal8Bit());
        TGeraEtiquetaTesteira::liberaConexao();
        runJob(request(std::make_shared<FaultWindow>(), 1));
        qputenv("STATION_LABELS_JOURNAL_DIR", journal);
        QCOMPARE(column("SELECT numero_caixa FROM vorda_pcp.lote_entrada WHERE numero_caixa = " + labeltest::lit(box)),
                 QSet<QString>{box});
        QCOMPARE(pending(), 1);
        // The machine that printed it, on a new session: confirmed, the box stays.
        TGeraEtiquetaTesteira::liberaConexao();
        runJob(request(std::make_shared<FaultWindow>(), 1));
        QCOMPARE(pending(), 0);
        QCOMPARE(column("SELECT numero_caixa FROM vorda_pcp.lote_entrada WHERE numero_caixa = " + labeltest::lit(box)),
                 QSet<QString>{box});
        QCOMPARE(m_db->scalar("SELECT count(*) FROM vorda_pcp.lote_entrada_exclusao").toInt(), 0);
    }

    // The server stops answering (its processes stopped where they are, sockets open) at a
    // random moment of a 10-box job, for a random time shorter or longer than the job's wait
    // for an answer, then runs again. The job ends in bounded time; a job that did not print
    // all its labels told the operator; the next job settles what the given-up session left
    // (the old backend may still be alive when it starts) and works.
    void serverFreezesAtRandom()
    {
        auto *random = QRandomGenerator::global();
        for (int run = 0; run < 10; ++run) {
            if (run > 0) {
                cleanup();
                init();
            }
            // A 10-box job takes about 100 ms here, and freezing takes some 40 ms of its own.
            const int delay = random->bounded(0, 70);
            // Most freezes outlast the job's wait for an answer (2.5 s + the cancel's 2 s).
            const int frozenMs = random->bounded(1500, 7000);
            std::atomic<bool> thawed{false};
            std::thread freezer([this, delay, frozenMs, &thawed] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                m_cluster->freeze();
                std::this_thread::sleep_for(std::chrono::milliseconds(frozenMs));
                m_cluster->thaw();
                thawed = true;
            });
            auto w = std::make_shared<FaultWindow>();
            QElapsedTimer job;
            job.start();
            runJob(request(w, 10));
            const qint64 jobMs = job.elapsed();
            freezer.join();
            m_freezes.longestJobMs = std::max(m_freezes.longestJobMs, jobMs);
            ++m_freezes.runs;
            // Bounded: the labels' own time, and per lost statement the answer wait, the
            // cancel's wait and a new login (a generous margin; never the 30 s statement timeout
            // per statement as before).
            QVERIFY2(jobMs < delay + frozenMs + 30000, qPrintable(QString::number(jobMs)));
            if (w->printed < 10) {
                ++m_freezes.jobsCut;
                if (m_prompts->ofStyle(station::PromptStyle::StandardMessage).isEmpty())
                    ++m_freezes.jobsCutWithoutMessage;
            }
            qInfo("freeze %d: after %d ms for %d ms; the job printed %d of 10 labels in %lld ms", run + 1, delay,
                  frozenMs, w->printed, jobMs);
            QVERIFY(thawed);
            // The next job works and settles what the given-up session left.
            m_prompts->clear();
            auto next = std::make_shared<FaultWindow>();
            runJob(request(next, 1));
            QCOMPARE(next->printed, 1);
            checkInvariant(m_frozenTally);
            QCOMPARE(m_freezes.jobsCutWithoutMessage, 0);
        }
    }

    // Only the job's backend stops answering (the server itself goes on) at a random moment of
    // a job: the job gives the session up in bounded time and tells the operator; its new
    // session cannot end the stopped one (a stopped process takes no signal) and leaves its
    // boxes to it; once it runs again and ends, the next job settles them.
    void jobBackendFreezesAlone()
    {
        auto *random = QRandomGenerator::global();
        for (int run = 0; run < 5; ++run) {
            cleanup();
            init();
            runJob(request(std::make_shared<FaultWindow>(), 1));
            db::Connection *job = db::Connection::find(QStringLiteral("label_job"));
            QVERIFY(job);
            const int pid = job->exec("SELECT pg_backend_pid()").value(0, 0).toInt();
            const int delay = random->bounded(0, 60);
            std::thread freezer([pid, delay] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                ::kill(pid, SIGSTOP);
            });
            m_prompts->clear();
            auto w = std::make_shared<FaultWindow>();
            QElapsedTimer elapsed;
            elapsed.start();
            runJob(request(w, 10));
            freezer.join();
            const qint64 jobMs = elapsed.elapsed();
            ::kill(pid, SIGCONT);
            ++m_freezes.runs;
            m_freezes.longestJobMs = std::max(m_freezes.longestJobMs, jobMs);
            qInfo("backend frozen after %d ms: the job printed %d of 10 labels in %lld ms", delay, w->printed, jobMs);
            QVERIFY2(jobMs < 60000, qPrintable(QString::number(jobMs)));
            if (w->printed < 10) {
                ++m_freezes.jobsCut;
                if (m_prompts->ofStyle(station::PromptStyle::StandardMessage).isEmpty())
                    ++m_freezes.jobsCutWithoutMessage;
            }
            QCOMPARE(m_freezes.jobsCutWithoutMessage, 0);
            // The old backend runs again and ends (the job shut its socket), unless the job was
            // done before it stopped and still uses it.
            db::Connection *after = db::Connection::find(QStringLiteral("label_job"));
            if (!after || after->exec("SELECT pg_backend_pid()").value(0, 0).toInt() != pid)
                QTRY_COMPARE_WITH_TIMEOUT(m_db->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid))
                                          .toInt(),
                                      0, 30000);
            auto next = std::make_shared<FaultWindow>();
            runJob(request(next, 1));
            QCOMPARE(next->printed, 1);
            checkInvariant(m_frozenTally);
        }
    }

    // A primary and its synchronous standby; the primary dies after the record of box 3 of a
    // job and the standby is promoted. The station's and the job's connections name both
    // servers: the next job runs on the new primary, and no committed box is lost.
    // (last: the test's primary stays down)
    void failoverToTheStandby()
    {
        testsupport::PrivateCluster standby(QStringLiteral("delivery-standby"), *m_cluster);
        cleanup();
        init();
        const QString conninfo =
            QStringLiteral("host=%1,%2 port=5432,5432 dbname=%3 user=teste_etiqueta password=segredo "
                           "target_session_attrs=read-write")
                .arg(m_cluster->socketDir(), standby.socketDir(), m_db->db().name());
        m_db->base().openWith(conninfo);
        m_db->base().setRole(QStringLiteral("vorda_user"));
        m_db->base().setCompany(1);

        runJob(request(std::make_shared<FaultWindow>(), 2));
        db::Connection *job = db::Connection::find(QStringLiteral("label_job"));
        QVERIFY(job);
        // A synchronous standby: a box is answered once the standby shows it.
        QCOMPARE(job->exec("SHOW synchronous_commit").value(0, 0).toString(), QStringLiteral("remote_apply"));

        auto w = std::make_shared<FaultWindow>();
        w->onRecorded = [&](int k) {
            if (k == 3) {
                m_cluster->halt();
                standby.promote();
            }
        };
        runJob(request(w, 5));
        runJob(request(std::make_shared<FaultWindow>(), 2));
        QCOMPARE(m_db->base().exec("SELECT pg_is_in_recovery()").value(0, 0).toBool(), false);
        QCOMPARE(m_db->scalar("SELECT inet_server_port() IS NULL AND current_setting('cluster_name') = 'standby1'").toBool(), true);
        // No committed box is lost, and the stopped job went on by itself on the new primary
        // (its connection logged in again on the next statement): 2 + 5 + 2 boxes, each with
        // its label.
        const QSet<QString> rows = column("SELECT numero_caixa FROM vorda_pcp.lote_entrada");
        QCOMPARE(int(rows.size()), 9);
        const QSet<QString> labels = m_printer->labels();
        QCOMPARE(labels, rows);
        QCOMPARE(m_db->scalar("SELECT count(*) FROM vorda_pcp.lote_entrada_exclusao").toInt(), 0);
        // The box the old primary's session left pending was settled by the next job.
        db::Connection admin(QStringLiteral("admin_check"));
        admin.openWith(QStringLiteral("host=%1 port=5432 dbname=%2 user=station_admin password=%3")
                           .arg(standby.socketDir(), m_db->db().name(), testsupport::TestDatabase::adminPassword()));
        QCOMPARE(admin.exec("SELECT count(*) FROM vorda_pcp.lote_entrada_entrega e WHERE NOT EXISTS "
                            "(SELECT 1 FROM pg_stat_activity a WHERE vorda.chave_sessao(a.pid, a.backend_start) = e.sessao)")
                     .value(0, 0)
                     .toInt(),
                 0);
        qInfo("failover: %d boxes committed, %d labels, none lost", int(rows.size()), int(labels.size()));
        cleanup();
    }
};

QTEST_MAIN(DeliveryTest)
#include "delivery_test.moc"
