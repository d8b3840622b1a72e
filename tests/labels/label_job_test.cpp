// The label job against a real database and a file printer port: box numbers, checks,
// recording, undo with its audit reason, stops, one job at a time, waits on the UI thread,
// and shelf placement (also from several connections at once).

#include "core/prompts.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/u_vorda.h"
#include "label_fixture.h"
#include "labels/label_job.h"
#include "labels/piece_traceability.h"
#include "labels/shelf_storage.h"
#include "support/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace labels;

namespace {

// The station's window objects as the job sees them: records every step (UI thread only)
// and the label text at the port when the confirmation shows.
struct RecordingWindow : LabelJobWindow {
    // Runs the label job end to end against a real database. Each test seeds one product, line,
    // order, item and layout 20, which prints "CX " and the box number. It builds a request,
    // starts TGeraEtiquetaTesteira::CriarEtq and waits with Aguardar on the UI thread, then checks
    // the box rows in lote_entrada, the undo reasons in lote_entrada_exclusao, the operator's
    // messages caught by ScriptedPrompts, and what reached the port. RecordingWindow stands in for
    // the station's window, and PipePrinter and WatchingPrompts serve the fault tests. Differences
    // of TGeraEtiquetaTesteira::roundTrips pin how many server messages each kind of box costs.
    // cleanup releases the job's own connection before the database is dropped.
    QString port;
    // Holds "max n" when the progress bar is sized, "+1" on each advance and "ok" on each
    // confirmation, in call order; tests count "+1" and "ok" separately.
    QStringList steps;
    QStringList printed;
    // IniciaStatus and AtualizaStatus both append here, so first() is the opening text and last()
    // the final count.
    QStringList statuses;
    // Set once any callback runs off the UI thread; the tests assert it stays false.
    bool offUiThread = false;
    // Counts AtualizaResumo calls, whether the job called it directly or through
    // AtualizaResumoLido, and passes the count to afterLabel.
    int resumos = 0;
    std::function<void(int)> afterLabel;   // runs in AtualizaResumo with the label count
    // The last boxes' statement the job reads for the window (none: the window reads itself),
    // and what it handed over after each label.
    labels::Refresco resumo;
    // One entry per AtualizaResumoLido call; an empty optional means the job's read failed and the
    // window was left to read by itself.
    QList<std::optional<db::Result>> resumosLidos;
    labels::Refresco refrescoResumo() const override { return resumo; }
    void AtualizaResumoLido(const std::optional<db::Result> &linhas) override
    {
        check();
        resumosLidos << linhas;
        // Forwarding to AtualizaResumo makes the counter and the afterLabel hook run on whichever
        // path the job took.
        AtualizaResumo();
    }

    void check()
    {
        // The flag only ever goes from false to true, so a single call off the UI thread shows in
        // the final check.
        if (!station::isUiThread())
            offUiThread = true;
    }
    void IniciaStatus(const QString &t) override { check(); statuses << t; }
    void IniciaBarraProgresso(int n) override { check(); steps << QStringLiteral("max %1").arg(n); }
    void AvancaBarraProgresso() override { check(); steps << QStringLiteral("+1"); }
    void AtualizaStatus(const QString &t) override { check(); statuses << t; }
    void AtualizaResumo() override
    {
        check();
        ++resumos;
        // Tests use this hook to change the database or stop the job between labels; the count is
        // 1 after the first label.
        if (afterLabel)
            afterLabel(resumos);
    }
    void MostraConfirmacao() override
    {
        check();
        // The tests expect each entry to be exactly one label, so the port file holds only the
        // latest label when the confirmation shows.
        QFile f(port);
        // Latin-1 decoding maps every byte to one character, and trimmed drops the line ending
        // after the label.
        printed << (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QStringLiteral("<none>"));
        steps << QStringLiteral("ok");
    }
};

// A printer port that keeps every label it takes: a named pipe the test reads once the job
// has ended. Nobody reads it meanwhile, so it takes at most the pipe's capacity (64 KiB): a
// label larger than that stalls the port, as a printer that stops taking data does.
class PipePrinter {
public:
    // An old file at the path is unlinked first, because mkfifo refuses an existing name; a
    // failure aborts the whole run.
    explicit PipePrinter(const QString &path) : m_path(path)
    {
        ::unlink(QFile::encodeName(path).constData());
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("mkfifo failed");
        // Keeping a read end open lets the job open the pipe for writing, since a FIFO open for
        // writing blocks or fails with no reader; O_NONBLOCK lets this open and the reads below
        // return at once.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~PipePrinter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(QFile::encodeName(m_path).constData());
    }
    QString path() const { return m_path; }
    // Drains what the pipe holds into m_bytes and returns everything read so far, so a second call
    // returns the sum of both.
    QByteArray taken()
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            // read returns 0 when no writer is left and the pipe is empty, and -1 (EAGAIN) when a
            // writer remains with nothing buffered; both end the drain.
            if (n <= 0)
                break;
            m_bytes.append(buf, n);
        }
        return m_bytes;
    }

private:
    QString m_path;
    int m_fd = -1;
    QByteArray m_bytes;
};

// Records, for every standard message, whether the label's box was still recorded when the
// operator saw it (read on the station's connection, on the UI thread).
class WatchingPrompts : public testsupport::ScriptedPrompts {
public:
    // Runs at the moment a standard message is asked, before the scripted answer, so it sees the
    // database as the operator would.
    std::function<QString()> look;
    QStringList seen;
    station::PromptAnswer ask(const station::Prompt &prompt) override
    {
        // Only standard messages are watched; other prompt styles pass straight through to the
        // scripted answers.
        if (look && prompt.style == station::PromptStyle::StandardMessage)
            seen << look();
        return ScriptedPrompts::ask(prompt);
    }
};

} // namespace

class LabelJobTest : public QObject {
    Q_OBJECT
    std::unique_ptr<labeltest::LabelDatabase> m_db;
    // Replaced inside some tests; the old instance must be reset before a new one is made, as
    // expiryBoundary and messageAfterTheUndo do.
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    QTemporaryDir m_dir;

    // A plain file in the temporary directory; init removes it, so QFile::exists(port()) tells
    // whether anything was printed.
    QString port() const { return m_dir.filePath("printer.out"); }

    QVariant scalar(const QString &sql) { return m_db->scalar(sql); }
    // Collects the first column of every row, read through the station's connection.
    QStringList column(const QString &sql)
    {
        QStringList out;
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
            "  VALUES (42, 41, 501, 1000); "
            "INSERT INTO vorda_pcp.parametro_numero_etiqueta (id_parametro_numero_etiqueta, codigo_empresa, formato_numero_caixa, imprime_empresa) "
            "  VALUES (1, 1, NULL, 0);"));
        // The data query only returns the box number bound to :NUMERO_CAIXA, as column caixa.
        m_db->layout(20, QStringLiteral("SELECT :NUMERO_CAIXA AS caixa FROM dual"));
        // Record 1 holds a constant field "CX " and a value field CAIXA, so a label reads "CX "
        // followed by the box number, as in "CX 000000123".
        m_db->fields(20, {QStringLiteral("1¦0¦C¦CX ¦~¦~¦0"), QStringLiteral("1¦0¦V¦CAIXA¦~¦~¦0")});
    }

    TEtiqueta request(const std::shared_ptr<RecordingWindow> &w = {})
    {
        // With numeroCaixa fixed at 000000123, the first box of a job takes that number and the
        // later boxes draw theirs.
        TEtiqueta e = labeltest::boxRequest(port());
        e.janela = w;
        // The window needs the port path to read the label when the confirmation shows.
        if (w)
            w->port = port();
        e.numeroCaixa = QStringLiteral("000000123");
        return e;
    }

    // The request of a station's common box: a window to refresh, no internal labels read.
    TEtiqueta commonRequest(const std::shared_ptr<RecordingWindow> &w)
    {
        TEtiqueta e = request(w);
        e.idsEtiquetaInterna = QList<QVariant>{};
        return e;
    }
    // A job of two boxes ("000000123" and "00000001") of `e`'s kind: the job's connection open,
    // its layout held and every statement of such boxes prepared.
    void warmUp(TEtiqueta e)
    {
        // Two labels run both the given-number path and the drawn-number path once, leaving
        // 000000123 and 00000001, so numbers drawn later in the test start at 00000002.
        e.numeroCaixa = QStringLiteral("000000123");
        e.qtdEtiquetas = 2;
        run(e);
        QCOMPARE(boxes(), (QStringList{"000000123", "00000001"}));
    }

    // Runs one job to its end with the UI thread waiting for it.
    LabelJobHandle run(const TEtiqueta &e)
    {
        // CriarEtq returns a handle at once; Aguardar holds the UI thread until the job ends while
        // serving its UI steps, so run returns only once the job is done.
        LabelJobHandle h = TGeraEtiquetaTesteira::CriarEtq(e);
        h.Aguardar();
        return h;
    }

    // Ordered by id, so the list follows the order in which the boxes were inserted.
    QStringList boxes() { return column("SELECT numero_caixa FROM vorda_pcp.lote_entrada ORDER BY id_lote_entrada"); }
    // Reasons come sorted by text, not by time of the undo.
    QStringList audit() { return column("SELECT motivo FROM vorda_pcp.lote_entrada_exclusao ORDER BY 1"); }
    QStringList messages()
    {
        QStringList out;
        // Each message becomes "text|font size|sound", such as "Item em Pausa!|35|true".
        for (const station::Prompt &p : m_prompts->ofStyle(station::PromptStyle::StandardMessage))
            out << QStringLiteral("%1|%2|%3").arg(p.text).arg(p.fontSize).arg(p.sound ? "true" : "false");
        return out;
    }

private slots:
    void initTestCase()
    {
        // Settings point at a file that is never created, so the reload sees only defaults and
        // these variables; confirmacaoMs reads 800.
        qputenv("STATION_CONFIG", m_dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", m_dir.filePath("tmp").toLocal8Bit());
        // Short waits for locked rows and a stalled printer keep the fault tests quick.
        qputenv("STATION_LABELS_BOOKKEEPING_LOCK_TIMEOUT_MS", "200");
        qputenv("STATION_LABELS_UNDO_LOCK_TIMEOUT_MS", "300");
        qputenv("STATION_PRINTER_WRITE_TIMEOUT_MS", "300");
        // The reload makes the settings take up the variables just set, including the short lock
        // and printer-write timeouts.
        station::Settings::reload();
        // 800 is the confirmation pause before the change; 1 keeps multi-label jobs quick, and
        // cleanupTestCase sets -1 at the end.
        QCOMPARE(confirmacaoMs(), 800);
        setConfirmacaoMs(1);
    }
    void init()
    {
        // Database first, then the prompts that catch messages, then the seed rows; the port file
        // goes so no earlier label remains.
        m_db = std::make_unique<labeltest::LabelDatabase>();
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
        seed();
        QFile::remove(port());
    }
    void cleanup()
    {
        // The job keeps its own connection across jobs; it is released before the database it
        // connects to is dropped.
        TGeraEtiquetaTesteira::liberaConexao();
        m_prompts.reset();
        m_db.reset();
    }
    void cleanupTestCase() { setConfirmacaoMs(-1); }

    // Checks that the lock type is 64-byte aligned, that its size is a multiple of 64, and that
    // jobLock() sits on a 64-byte boundary, so no other object shares its 64 bytes.
    void lockHasItsOwnCacheLine()
    {
        QCOMPARE(alignof(TFixCriticalSection), size_t(64));
        QCOMPARE(sizeof(TFixCriticalSection) % 64, size_t(0));
        QCOMPARE(quintptr(&jobLock()) % 64, quintptr(0));
    }

    // --- box numbers and the label road -----------------------------------------------------

    void boxNumbers_data()
    {
        QTest::addColumn<int>("qtd");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("formato");   // "~": null
        QTest::addColumn<int>("imprimeEmpresa");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("lastStatus");
        // Only the first box takes the given number; the rest draw from the sequence and show as
        // eight digits when no format is set: 00000001, 00000002 and so on.
        const QStringList five{"000000123", "00000001", "00000002", "00000003", "00000004"};
        QTest::newRow("one label") << 1 << "000000123" << "~" << 0 << QStringList{"000000123"} << "Etiquetas Impressas: 1 de 1";
        QTest::newRow("three labels") << 3 << "000000123" << "~" << 0 << five.mid(0, 3) << "Etiquetas Impressas: 3 de 3";
        // An empty format string gives the same eight digits as NULL.
        QTest::newRow("five labels") << 5 << "000000123" << "" << 0 << five << "Etiquetas Impressas: 5 de 5";
        // Asking for 0 labels still prints one; the first status then reads "Etiquetas : 1 de 0",
        // and the last reads "1 de 1".
        QTest::newRow("none asked is one") << 0 << "000000123" << "~" << 0 << QStringList{"000000123"} << "Etiquetas Impressas: 1 de 1";
        // With no given number, every box draws: format 000000 gives six digits, and
        // imprime_empresa 1 appends the line's factory code 7 as three digits, so draw 1 becomes
        // 000001007.
        QTest::newRow("no number: drawn, with factory code")
            << 2 << "" << "000000" << 1 << QStringList{"000001007", "000002007"} << "Etiquetas Impressas: 2 de 2";
        // "##00" keeps at least two digits, so draws 1 and 2 print as 01 and 02.
        QTest::newRow("format with optional digits") << 2 << "" << "##00" << 0 << QStringList{"01", "02"}
                                                     << "Etiquetas Impressas: 2 de 2";
    }
    void boxNumbers()
    {
        QFETCH(int, qtd);
        QFETCH(QString, numero);
        QFETCH(QString, formato);
        QFETCH(int, imprimeEmpresa);
        QFETCH(QStringList, expected);
        QFETCH(QString, lastStatus);
        // The seed holds a single numbering parameter row; this sets its format and company flag
        // for the row under test.
        m_db->exec(QStringLiteral("UPDATE vorda_pcp.parametro_numero_etiqueta SET formato_numero_caixa = %1, imprime_empresa = %2")
                       .arg(formato == "~" ? QStringLiteral("NULL") : labeltest::lit(formato)).arg(imprimeEmpresa));
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = request(w);
        e.qtdEtiquetas = qtd;
        e.numeroCaixa = numero;
        const LabelJobHandle h = run(e);

        QVERIFY(h.processoTerminado());
        QCOMPARE(boxes(), expected);
        QStringList labels;
        for (const QString &b : expected)
            labels << QStringLiteral("CX ") + b;
        QCOMPARE(w->printed, labels);
        // The opening status names label 1 of the count asked, which may be 0; the last names the
        // labels printed out of those made.
        QCOMPARE(w->statuses.first(), QStringLiteral("Etiquetas : 1 de %1").arg(qtd));
        QCOMPARE(w->statuses.last(), lastStatus);
        // One progress advance per box made.
        QCOMPARE(w->steps.count(QStringLiteral("+1")), expected.size());
        QVERIFY(!w->offUiThread);
        QVERIFY(audit().isEmpty());
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
        // Every box row carries the request's values.
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada WHERE peso = 10.25 AND quantidade = 5 AND producao = 1 "
                        "AND id_tabela_pcp = 41 AND nome_terminal = 'TERMINALTESTE' AND tara_total = 0.5").toInt(),
                 expected.size());
    }

    void exemptBoxNumberDrawsNone()
    {
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = request(w);
        // With no box recorded, the exempt text "Isento" prints on every label as given.
        e.geraLoteEntrada = false;
        e.qtdEtiquetas = 2;
        e.numeroCaixa = QStringLiteral("Isento");
        run(e);
        QCOMPARE(w->printed, (QStringList{"CX Isento", "CX Isento"}));
        // nextval giving 1 on the fresh sequence shows the job drew no number for either label.
        QCOMPARE(scalar("SELECT nextval('vorda_pcp.sq_numero_caixa')").toInt(), 1);
        QVERIFY(boxes().isEmpty());
    }

    void ownConnectionLikeTheStations()
    {
        // The station's connection carries company 1; the layout below shows the job's connection
        // carrying the same company.
        m_db->base().setCompany(1);
        // Layout 22 prints the session user, the company and the backend pid of the connection
        // that ran its data query.
        m_db->layout(22, QStringLiteral("SELECT current_user || ' ' || pkg_vorda.get_empresa() || ' ' || pg_backend_pid() AS q FROM dual"));
        m_db->fields(22, {QStringLiteral("1¦0¦V¦Q¦~¦~¦0")});
        TEtiqueta e = request();
        e.idLayoutImpressao = 22;
        run(e);
        QFile f(port());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList job = QString::fromUtf8(f.readAll()).trimmed().split(' ');
        QCOMPARE(job.size(), 3);
        const db::Result station = m_db->base().exec("SELECT current_user, pkg_vorda.get_empresa(), pg_backend_pid()");
        // Same user as the station's connection: the job connects with the station's login.
        QCOMPARE(job[0], station.value(0, 0).toString());
        QCOMPARE(job[1], QStringLiteral("1"));
        // A different backend pid shows the data query ran on the job's own connection, not the
        // station's.
        QVERIFY(job[2] != station.value(0, 2).toString());
        // roundTrips is a running count of the job's exchanges with the server; it grows with
        // every job.
        QVERIFY(TGeraEtiquetaTesteira::roundTrips() > 0);
    }

    // --- failures and the undo ---------------------------------------------------------------

    void printerFailureUndoesTheBox()
    {
        // Shelf 1 for product 501 has two slots, which standing boxes would take.
        m_db->exec("INSERT INTO vorda_pcp.prateleira VALUES (1, 1, 1, 501); "
                   "INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) VALUES (1, 1, 1), (2, 1, 2)");
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = request(w);
        // A path under a missing directory cannot be opened, so each label fails at the port after
        // its box is recorded.
        e.portaImpressora = m_dir.filePath("missing/lp0");
        e.atualizaPrateleira = true;
        e.tipoPrateleira = QStringLiteral("P");
        e.qtdEtiquetas = 2;
        run(e);
        QVERIFY(boxes().isEmpty());
        // Both boxes are deleted with reason 04, and each audit row is flagged
        // cancelando_impressao 1.
        QCOMPARE(audit(), (QStringList{"04-Falha na impressão", "04-Falha na impressão"}));
        QCOMPARE(column("SELECT numero_caixa || ':' || cancelando_impressao FROM vorda_pcp.lote_entrada_exclusao ORDER BY 1"),
                 (QStringList{"00000001:1", "000000123:1"}));
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL").toInt(), 0);
        QVERIFY(w->printed.isEmpty());
        QCOMPARE(w->steps.count(QStringLiteral("+1")), 2);   // counted, the job goes on
        // The package variables do not outlive the undo.
        m_db->exec("INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp) "
                   "VALUES ('X1', LOCALTIMESTAMP(0), 501, 1, 41)");
        // A plain delete through the station's connection afterwards leaves an audit row with no
        // reason and flag 0.
        m_db->base().exec("DELETE FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'X1'");
        QCOMPARE(scalar("SELECT coalesce(motivo, '<null>') || cancelando_impressao FROM vorda_pcp.lote_entrada_exclusao WHERE numero_caixa = 'X1'").toString(),
                 QStringLiteral("<null>0"));
    }

    void recordingFailures_data()
    {
        QTest::addColumn<bool>("shares");
        QTest::addColumn<QString>("reason");
        // A refused box row (lot parameter 9999 does not exist) ends with nothing recorded; a
        // refused slaughter-lot share comes after the box row and is undone with a 06 reason.
        QTest::newRow("box row") << false << "05-";
        QTest::newRow("slaughter-lot shares") << true << "06-";
    }
    void recordingFailures()
    {
        QFETCH(bool, shares);
        QFETCH(QString, reason);
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = request(w);
        e.qtdEtiquetas = 3;
        if (shares) {
            e.atualizaLoteAbate = 1;
            e.listaLoteAbate = {TLoteAbate{9999, 5}};   // no such slaughter lot
        } else {
            e.idParametroLote = 9999;   // no such lot parameter
        }
        run(e);
        QVERIFY(boxes().isEmpty());
        QVERIFY(w->printed.isEmpty());
        QCOMPARE(w->steps.count(QStringLiteral("+1")), 0);   // the run ended at label 1
        const QStringList m = messages();
        QCOMPARE(m.size(), 1);
        // The message starts with fixed text and a CR and ends with font 12 and sound; the
        // server's error text in between is not matched.
        QVERIFY2(m[0].startsWith(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r")) && m[0].endsWith("|12|true"), qPrintable(m[0]));
        // With shares, the box row went in before the share failed, so its undo is audited with 06
        // followed by the message text.
        if (shares) {
            const QStringList a = audit();
            QCOMPARE(a.size(), 1);
            QVERIFY2(a[0].startsWith(reason + QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r")), qPrintable(a[0]));
        } else {
            QVERIFY(audit().isEmpty());   // nothing was recorded
        }
    }

    void failingCheckInTheMiddle()
    {
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = request(w);
        e.qtdEtiquetas = 5;
        // After label 1 the item is paused, and after label 2 it is active again: label 2 is
        // refused by the pause check, so its drawn number 00000001 is never used, and labels 3 to
        // 5 go on.
        w->afterLabel = [this](int k) {
            if (k == 1)
                m_db->exec("UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'P'");
            if (k == 2)
                m_db->exec("UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'A'");
        };
        run(e);
        QCOMPARE(boxes(), (QStringList{"000000123", "00000002", "00000003", "00000004"}));
        QCOMPARE(messages(), QStringList{"Item em Pausa!|35|true"});
        // Every label advances the bar, the refused one too; only the four recorded boxes reach a
        // confirmation.
        QCOMPARE(w->steps.count(QStringLiteral("+1")), 5);
        QCOMPARE(w->steps.count(QStringLiteral("ok")), 4);
        QCOMPARE(w->statuses.last(), QStringLiteral("Etiquetas Impressas: 5 de 5"));
    }

    void checks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Each row changes one thing in the request or the item and expects that check's single
        // message with its font size; an empty message means the request passes.
        QTest::newRow("order") << "order" << "Ordem de Produção não informada!\rÉ necessário Informar!|24|true";
        QTest::newRow("lot") << "lot" << "Informe o Lote!|35|true";
        QTest::newRow("product") << "product" << "Informe o Produto!|35|true";
        QTest::newRow("pieces") << "pieces" << "Informe a Quantidade de Peças!|35|true";
        QTest::newRow("tare") << "tare" << "Tara inválida, não pode ser negativa!|30|true";
        QTest::newRow("weight") << "weight" << "Peso inválido!\rPeso 0(zerado)!|30|true";
        QTest::newRow("minimum") << "minimum" << "Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 6 )|20|true";
        QTest::newRow("maximum") << "maximum" << "Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 4 )|20|true";
        QTest::newRow("closed item") << "closed" << "Item já concluído!|35|true";
        QTest::newRow("manual production") << "manual"
            << "Operação não permitida! Já existe lançamento de produção manual para este produto 1001 e OP 41 !|18|true";
        QTest::newRow("range") << "range" << "Peso inválido!\rDeve estar entre 11.000 Kg e 12.500 Kg|23|true";
        QTest::newRow("expired a second ago") << "expired" << "";   // message checked by prefix
        // On a rail line (origin T) the zero pieces, the lot 5 and the negative tare set below all
        // pass, and no box is recorded.
        QTest::newRow("rail line skips 3-13") << "rail" << "";
        // On a rail line that must print the factory code, an empty code is refused with the
        // line's id in the message.
        QTest::newRow("rail line factory code") << "railcode"
            << "É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 1|20|true";
        QTest::newRow("order not started") << "started" << "Ordem de Produção não Iniciada pelo Controle de Produção!|25|true";
    }
    void checks()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        TEtiqueta e = request();
        // Order 77 does not exist, while only 41 is seeded.
        if (change == "order") e.idTabelaPcp = 77;
        // Only lot 1 is seeded, so lot 5 is unknown.
        if (change == "lot") e.numeroLote = 5;
        // A code of one blank counts as no product.
        if (change == "product") e.codigoProduto = QStringLiteral(" ");
        if (change == "pieces") e.qtdPC = 0;
        // Even a tare 0.001 below zero is refused.
        if (change == "tare") e.tara = -0.001;
        if (change == "weight") e.pesoLiquido = 0;
        if (change == "minimum") { e.validaQtdMinima = true; e.qtdPcMinima = 6; }
        if (change == "maximum") { e.validaQtdMaxima = true; e.qtdPcMaxima = 4; }
        // situacao C marks the item as finished.
        if (change == "closed") m_db->exec("UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C'");
        // A produced quantity already on the item triggers the manual-production refusal, which
        // names product 1001 and order 41.
        if (change == "manual") m_db->exec("UPDATE vorda_pcp.item_tabela_pcp SET quantidade_produzida = 1");
        // The request's 10.25 kg net lies below the 11 kg minimum, and the message prints both
        // limits with three decimals.
        if (change == "range") { e.validaPesoMinimoMaximo = true; e.pesoMinimo = 11; e.pesoMaximo = 12.5; }
        if (change == "expired")
            e.dataValidade = station::DataHoraServidor(station::kDataBase).addSecs(-1);
        if (change == "rail" || change == "railcode") {
            e.origemProcessoLinha = QStringLiteral("T");
            e.qtdPC = 0;
            e.numeroLote = 5;
            e.tara = -1;
            e.validaTesteira = true;
            // No box is recorded on the rail line, so the box count expected below stays 0 even
            // when the request passes.
            e.geraLoteEntrada = false;
            if (change == "railcode")
                e.imprimeCodigoFabricaCodBar = true;
            e.codigoFabricaCodBar.clear();
        }
        if (change == "started") {
            // With yield in use on a deboning line, the order must be started; the seed gives
            // order 41 no historico_horas_tabela_pcp row, which returnBalance adds to pass.
            e.utilizaRendimento = true;
            e.origemProcessoLinha = QStringLiteral("D");
        }
        run(e);
        const QStringList m = messages();
        if (change == "expired") {
            QCOMPARE(m.size(), 1);
            QVERIFY2(m[0].startsWith("Data de Validade(") && m[0].endsWith(") inválida!!|20|true"), qPrintable(m[0]));
        } else if (message.isEmpty()) {
            QVERIFY2(m.isEmpty(), qPrintable(m.join('\n')));
        } else {
            QCOMPARE(m, QStringList{message});
        }
        // A passing request writes the port file and records a box only when geraLoteEntrada is
        // set.
        const bool passes = message.isEmpty() && change != "expired";
        QCOMPARE(boxes().size(), passes && e.geraLoteEntrada ? 1 : 0);
        // A refused request writes nothing to the port.
        QCOMPARE(QFile::exists(port()), passes);
    }

    // --- the box in one statement ------------------------------------------------------------

    // Every refusal of the box's statement reaches the operator with the words, font and order
    // of the checks; nothing is recorded and nothing else is sent (one round trip; a refused
    // box row also asks the server for the constraint's wording).
    void refusalsOfTheBoxStatement_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("message");   // "expired": the expiry message of the request
        QTest::addColumn<int>("trips");
        // Expected texts shared by several rows; when two checks fail together, the row names
        // which message must win.
        const QString order = "Ordem de Produção não informada!\rÉ necessário Informar!|24|true";
        const QString lot = "Informe o Lote!|35|true";
        const QString closed = "Item já concluído!|35|true";
        const QString range = "Peso inválido!\rDeve estar entre 11.000 Kg e 12.500 Kg|23|true";
        QTest::newRow("no order") << QStringList{"order"} << order << 1;
        QTest::newRow("no lot") << QStringList{"lot"} << lot << 1;
        QTest::newRow("item paused") << QStringList{"paused"} << "Item em Pausa!|35|true" << 1;
        QTest::newRow("item closed") << QStringList{"closed"} << closed << 1;
        QTest::newRow("manual production") << QStringList{"manual"}
            << "Operação não permitida! Já existe lançamento de produção manual para este produto 1001 e OP 41 !|18|true" << 1;
        QTest::newRow("expired") << QStringList{"expired"} << "expired" << 1;
        QTest::newRow("no order, no pieces: the order first") << QStringList{"order", "pieces"} << order << 1;
        QTest::newRow("no lot, no weight: the lot first") << QStringList{"lot", "weight"} << lot << 1;
        QTest::newRow("no pieces, item closed: the pieces first") << QStringList{"pieces", "closed"}
                                                                 << "Informe a Quantidade de Peças!|35|true" << 1;
        QTest::newRow("too many pieces, item closed: the pieces first") << QStringList{"maximum", "closed"}
            << "Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 4 )|20|true" << 1;
        QTest::newRow("item closed, out of range: the item first") << QStringList{"range", "closed"} << closed << 1;
        QTest::newRow("item closed, expired: the item first") << QStringList{"closed", "expired"} << closed << 1;
        QTest::newRow("out of range, expired: the range first") << QStringList{"range", "expired"} << range << 1;
        // On a rail line the order, lot and closed-item checks do not apply, so the expiry is the
        // only message left.
        QTest::newRow("rail line: only its own checks and the expiry") << QStringList{"rail", "order", "lot", "closed", "expired"}
                                                                      << "expired" << 1;
        // A missing lot parameter passes every check and is refused when the box row is inserted,
        // which costs a second trip for the constraint's wording.
        QTest::newRow("box row refused") << QStringList{"lotParameter"} << "Problemas ao gerar Etiqueta Testeira! \r" << 2;
    }
    void refusalsOfTheBoxStatement()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, message);
        QFETCH(int, trips);
        run(request());   // opens the job's connection and prepares its statements
        QCOMPARE(boxes().size(), 1);
        TEtiqueta e = request();
        // A new number, because the warm-up box already took 000000123.
        e.numeroCaixa = QStringLiteral("000000124");
        for (const QString &change : changes) {
            if (change == "order") e.idTabelaPcp = 77;
            if (change == "lot") e.numeroLote = 5;
            if (change == "pieces") e.qtdPC = 0;
            if (change == "weight") e.pesoLiquido = 0;
            if (change == "maximum") { e.validaQtdMaxima = true; e.qtdPcMaxima = 4; }
            if (change == "range") { e.validaPesoMinimoMaximo = true; e.pesoMinimo = 11; e.pesoMaximo = 12.5; }
            if (change == "paused") m_db->exec("UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'P'");
            if (change == "closed") m_db->exec("UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C'");
            if (change == "manual") m_db->exec("UPDATE vorda_pcp.item_tabela_pcp SET quantidade_produzida = 1");
            if (change == "expired") e.dataValidade = station::DataHoraServidor(station::kDataBase).addSecs(-1);
            if (change == "rail") e.origemProcessoLinha = QStringLiteral("T");
            if (change == "lotParameter") e.idParametroLote = 9999;
        }
        // The expected expiry text carries the validity date as txt::dateToStr formats it.
        if (message == "expired")
            message = "Data de Validade(" + txt::dateToStr(e.dataValidade.date()) + ") inválida!!|20|true";
        // roundTrips is cumulative, so only the difference around this job counts.
        const quint64 before = TGeraEtiquetaTesteira::roundTrips();
        run(e);
        const quint64 sent = TGeraEtiquetaTesteira::roundTrips() - before;
        const QStringList m = messages();
        QCOMPARE(m.size(), 1);
        // The refused box row's message holds server text, so only its start and its font and
        // sound are matched.
        if (changes == QStringList{"lotParameter"})
            QVERIFY2(m[0].startsWith(message) && m[0].endsWith("|12|true"), qPrintable(m[0]));
        else
            QCOMPARE(m[0], message);
        // The warm-up box stands alone, and nothing was undone.
        QCOMPARE(boxes(), QStringList{"000000123"});
        QVERIFY(audit().isEmpty());
        QCOMPARE(sent, quint64(trips));
    }

    // The common box: its statement and the label's data query, nothing else; the delivery
    // record confirms each box with the next, and the layout's use is recorded.
    void commonBoxTakesTwoRoundTrips()
    {
        // The warm-up opens the job's connection and prepares its statements, so first-use costs
        // stay out of the counts below.
        warmUp(commonRequest(std::make_shared<RecordingWindow>()));
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = commonRequest(w);
        // Clearing the layout's use columns lets the final check show that these jobs set them.
        m_db->exec("UPDATE vorda_ven.layout_exp SET data_utilizacao = NULL, usuario_utilizacao = NULL");
        e.numeroCaixa = QStringLiteral("000000124");
        quint64 before = TGeraEtiquetaTesteira::roundTrips();
        run(e);
        // The box's statement and the label's data query: 2 trips.
        QCOMPARE(TGeraEtiquetaTesteira::roundTrips() - before, quint64(2));
        e.numeroCaixa = QStringLiteral("000000125");
        e.qtdEtiquetas = 3;   // the second and third draw their numbers in the same statement
        before = TGeraEtiquetaTesteira::roundTrips();
        run(e);
        // Three labels at 2 trips each make 6.
        QCOMPARE(TGeraEtiquetaTesteira::roundTrips() - before, quint64(6));
        QCOMPARE(boxes(), (QStringList{"000000123", "00000001", "000000124", "000000125", "00000002", "00000003"}));
        QCOMPARE(w->printed, (QStringList{"CX 000000124", "CX 000000125", "CX 00000002", "CX 00000003"}));
        QVERIFY(audit().isEmpty());
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
        // After six boxes, only the last one, 00000003, remains in lote_entrada_entrega.
        QCOMPARE(column("SELECT numero_caixa FROM vorda_pcp.lote_entrada_entrega"), QStringList{"00000003"});
        // The use is stamped with the login's name in upper case.
        QCOMPARE(scalar("SELECT count(*) FROM vorda_ven.layout_exp WHERE id_layout_exp = 20 AND data_utilizacao IS NOT NULL "
                        "AND usuario_utilizacao = upper('teste_etiqueta')").toInt(), 1);
    }

    // The window's refresh after a label is read by the job on its own connection and handed
    // over with the label's box in it; a refresh that fails leaves the window to read itself,
    // and the box and its label are not touched by it.
    void refreshReadByTheJob()
    {
        auto w = std::make_shared<RecordingWindow>();
        // Reads this terminal's boxes newest first, at most 26, through the :terminal parameter
        // bound below.
        w->resumo.sql = QStringLiteral("SELECT numero_caixa FROM vorda_pcp.lote_entrada WHERE nome_terminal = :terminal "
                                       "ORDER BY id_lote_entrada DESC LIMIT 26");
        w->resumo.params = {{QStringLiteral("terminal"), QStringLiteral("TERMINALTESTE")}};
        // A time limit of 1500 ms for the job's read of the refresh.
        w->resumo.tempoLimiteMs = 1500;
        TEtiqueta e = commonRequest(w);
        e.qtdEtiquetas = 2;
        run(e);
        QCOMPARE(w->resumosLidos.size(), 2);
        QVERIFY(w->resumosLidos.at(0) && w->resumosLidos.at(1));
        // After label 1 the newest row is that label's box.
        QCOMPARE(w->resumosLidos.at(0)->value(0, 0).toString(), QStringLiteral("000000123"));
        // After label 2 the read shows both boxes.
        QCOMPARE(w->resumosLidos.at(1)->rowCount(), 2);
        QCOMPARE(w->resumos, 2);
        QVERIFY(!w->offUiThread);

        // The refresh goes behind the label's data query, in the same message: the common box
        // still costs its statement and the data query only, and the rows show the box.
        TEtiqueta g = commonRequest(w);
        g.numeroCaixa = QStringLiteral("000000130");
        const quint64 before = TGeraEtiquetaTesteira::roundTrips();
        run(g);
        // The refresh rides behind the data query, so the count stays at 2.
        QCOMPARE(TGeraEtiquetaTesteira::roundTrips() - before, quint64(2));
        QCOMPARE(w->resumosLidos.size(), 3);
        QVERIFY(w->resumosLidos.at(2));
        QCOMPARE(w->resumosLidos.at(2)->value(0, 0).toString(), QStringLiteral("000000130"));

        // A box undone after its statement (the printer refused the label): the rows read
        // behind it would show it, so the window gets rows read after the undo.
        TEtiqueta u = commonRequest(w);
        u.numeroCaixa = QStringLiteral("000000131");
        // The port fails after the box is recorded, so the box is undone with reason 04.
        u.portaImpressora = m_dir.filePath("missing/lp0");
        run(u);
        QCOMPARE(audit(), QStringList{"04-Falha na impressão"});
        QCOMPARE(w->resumosLidos.size(), 4);
        QVERIFY(w->resumosLidos.at(3));
        // The fourth read has 000000130 on top, not 000000131: it was taken after the undo.
        QCOMPARE(w->resumosLidos.at(3)->value(0, 0).toString(), QStringLiteral("000000130"));
        QCOMPARE(messages().size(), 1);   // the port's failure, told
        // Clears the port's message and the audit row so the last part's checks start empty.
        m_prompts->clear();
        m_db->exec("DELETE FROM vorda_pcp.lote_entrada_exclusao");

        auto failing = std::make_shared<RecordingWindow>();
        // A column that does not exist makes the refresh query fail.
        failing->resumo.sql = QStringLiteral("SELECT sem_tal_coluna FROM vorda_pcp.lote_entrada");
        TEtiqueta f = commonRequest(failing);
        f.numeroCaixa = QStringLiteral("000000124");
        run(f);
        QCOMPARE(failing->resumosLidos.size(), 1);
        // The failed read is handed over as an empty optional.
        QVERIFY(!failing->resumosLidos.at(0));
        QCOMPARE(failing->resumos, 1);   // the window read itself
        // The failed refresh leaves the label and the box as they were.
        QCOMPARE(failing->printed, QStringList{"CX 000000124"});
        QVERIFY(audit().isEmpty());
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
    }

    // A template layout held the same way: its box costs the box statement, the data query and
    // the use of the label sent; a text changed between two boxes shows on the next label.
    void templateBoxAndItsChanges()
    {
        // Adds layouts 30 to 34 for the template and fault tests.
        templateLayouts();
        TEtiqueta warm = commonRequest(std::make_shared<RecordingWindow>());
        // Layout 30 is the template "^XA CX <<CX>>^XZ", with CX filled from the data query.
        warm.idLayoutImpressao = 30;
        warmUp(warm);
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = commonRequest(w);
        e.idLayoutImpressao = 30;
        e.numeroCaixa = QStringLiteral("000000124");
        const quint64 before = TGeraEtiquetaTesteira::roundTrips();
        run(e);
        // A template box costs the box's statement, the data query and the use of the label sent:
        // 3 trips.
        QCOMPARE(TGeraEtiquetaTesteira::roundTrips() - before, quint64(3));
        e.numeroCaixa = QStringLiteral("000000125");
        e.qtdEtiquetas = 2;
        // The new window counted 1 refresh in the first run, so k == 2 follows box 000000125, and
        // the changed text shows on box 00000002.
        w->afterLabel = [this](int k) {
            if (k == 2)
                m_db->exec("UPDATE vorda_ven.layout_exp SET layout_etiqueta = '^XA BOX <<CX>>^XZ' WHERE id_layout_exp = 30");
        };
        run(e);
        QCOMPARE(w->printed, (QStringList{"^XA CX 000000124^XZ", "^XA CX 000000125^XZ", "^XA BOX 00000002^XZ"}));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
        QVERIFY(audit().isEmpty());
        QVERIFY(!scalar("SELECT data_utilizacao FROM vorda_ven.layout_exp WHERE id_layout_exp = 30").isNull());
    }

    // A server without the box statement (a schema not updated yet) still gets its boxes,
    // step by step.
    void serverWithoutTheBoxStatement()
    {
        // Dropping the server function makes the job record its boxes step by step; the boxes and
        // labels must match those of the one-statement path.
        m_db->exec("DROP FUNCTION vorda_pcp.grava_caixa_etiqueta");
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = commonRequest(w);
        e.qtdEtiquetas = 2;
        run(e);
        QCOMPARE(boxes(), (QStringList{"000000123", "00000001"}));
        QCOMPARE(w->printed, (QStringList{"CX 000000123", "CX 00000001"}));
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
        QVERIFY(audit().isEmpty());
    }

    // A layout changed on the server between two boxes shows on the next label (the job holds
    // it by its fingerprint, checked in the box's statement).
    void layoutChangedBetweenBoxes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("label");     // the second label; empty: not printed
        QTest::addColumn<QString>("message");   // the first message's start; empty: none
        // Round trips of the second label; -1: not counted (a changed layout makes a new label
        // statement, prepared on its first use).
        QTest::addColumn<int>("trips");
        // An unchanged layout: the second label costs the common box's 2 trips.
        QTest::newRow("nothing") << "" << "CX 00000002" << "" << 2;
        // Field 20001 is layout 20's constant "CX " in record 2001.
        QTest::newRow("a constant field") << "UPDATE vorda_ven.layout_exp_campo SET conteudo = 'BOX ' WHERE id_layout_exp_campo = 20001"
                                          << "BOX 00000002" << "" << -1;
        // A third field added to record 2001 appends " KG" after the number.
        QTest::newRow("a field added")
            << "INSERT INTO vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, "
               "elimina_espaco_vazio) VALUES (20003, 2001, 3, 'C', ' KG', 0)"
            << "CX 00000002 KG" << "" << -1;
        // Removing the constant field leaves only the number.
        QTest::newRow("a field removed") << "DELETE FROM vorda_ven.layout_exp_campo WHERE id_layout_exp_campo = 20001"
                                         << "00000002" << "" << -1;
        QTest::newRow("the data query") << "UPDATE vorda_ven.layout_exp SET sql = 'SELECT :NUMERO_CAIXA || ''-B'' AS caixa FROM dual'"
                                        << "CX 00000002-B" << "" << -1;
        // An inactive layout stops the second label: it is not printed, and a message names layout
        // 20.
        QTest::newRow("made inactive") << "UPDATE vorda_ven.layout_exp SET ativo = 0" << ""
                                       << "O Layout Informado(20) encontra-se inativo! Por favor, verifique!" << -1;
        QTest::newRow("deleted") << "DELETE FROM vorda_ven.layout_exp WHERE id_layout_exp = 20" << ""
                                 << "Verifique a existência do Layout Informado(20)!|20|true" << -1;
    }
    void layoutChangedBetweenBoxes()
    {
        QFETCH(QString, change);
        QFETCH(QString, label);
        QFETCH(QString, message);
        QFETCH(int, trips);
        warmUp(commonRequest(std::make_shared<RecordingWindow>()));
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = commonRequest(w);
        // The warm-up boxes are deleted, so the counts below see only this job's boxes.
        m_db->exec("DELETE FROM vorda_pcp.lote_entrada");
        e.numeroCaixa = QStringLiteral("000000124");
        e.qtdEtiquetas = 2;
        quint64 afterFirst = 0, afterSecond = 0;
        // Runs between labels: after label 1 it applies the change and notes the trips, and after
        // label 2 it notes them again; the difference is label 2's cost.
        w->afterLabel = [&](int k) {
            if (k == 1) {
                if (!change.isEmpty())
                    m_db->exec(change);
                afterFirst = TGeraEtiquetaTesteira::roundTrips();
            } else {
                afterSecond = TGeraEtiquetaTesteira::roundTrips();
            }
        };
        run(e);
        QCOMPARE(w->printed.value(0), QStringLiteral("CX 000000124"));
        // QStringList::value gives an empty string when no second label was printed, matching the
        // rows that expect none.
        QCOMPARE(w->printed.value(1), label);   // box 00000002
        if (message.isEmpty())
            QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
        else
            QVERIFY2(messages().value(0).startsWith(message), qPrintable(messages().join('\n')));
        QCOMPARE(boxes().size(), label.isEmpty() ? 1 : 2);
        if (trips >= 0)
            QCOMPARE(afterSecond - afterFirst, quint64(trips));
    }

    void returnLabelFailureEndsTheJob()
    {
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = request(w);
        // A raw-material return of three labels, which ends at label 1 on the order check.
        e.etiquetaRetornoMateriaPrima = true;
        e.qtdEtiquetas = 3;
        e.qtdeEtiquetaRetorno = 3;
        e.pesoRetornoMateriaPrima = 30;
        e.qtdPC = 1;
        run(e);   // the order was never started: check 18
        QCOMPARE(messages(), QStringList{"Ordem de Produção não Iniciada pelo Controle de Produção!|25|true"});
        QVERIFY(boxes().isEmpty());
        QCOMPARE(w->steps.count(QStringLiteral("+1")), 0);
    }

    void returnBalance()
    {
        // Product 502 of type OSSO is 501's return product; order 41 has production orders 1 and
        // 2, with weighings of 502 and a return of 2 on order 1; the history row with situacao A
        // marks order 41 as started.
        m_db->exec("INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, tipo_peca) VALUES (502, 1002, 'Osso', 'OSSO'); "
                   "INSERT INTO vorda_pcp.parametros_produto_retorno VALUES (1, 1, 501, 'OSSO'); "
                   "INSERT INTO vorda_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) VALUES (1, 41), (2, 41); "
                   "INSERT INTO vorda_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso) "
                   "  VALUES (1, 1, 502, 3), (2, 1, 502, 4), (3, 2, 502, 2); "
                   "INSERT INTO vorda_pec.entrada_desossa_retorno (id_ordem_producao, peso_retorno) VALUES (1, 2); "
                   "INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (41, 'A')");
        TEtiqueta e = request();
        e.etiquetaRetornoMateriaPrima = true;
        e.pesoRetornoMateriaPrima = 30;   // balances: order 1: 7 - 2 = 5, order 2: 2
        e.qtdPC = 1;
        run(e);
        QCOMPARE(messages(), QStringList{"Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário "
                                         "que exista ao menos 25.000Kg lançados na Entrada da Produção !|25|true"});
        QVERIFY(boxes().isEmpty());
        m_prompts->clear();
        // 5 kg, the balance of production order 1, passes and records the box.
        e.pesoRetornoMateriaPrima = 5;
        run(e);
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
        QCOMPARE(boxes().size(), 1);
    }

    void tracedReceptionBalance()
    {
        // Traced item 4 belongs to reception 3. Box R1 (18 kg, with a reception item) counts as
        // received and R2 (8.5 kg, without one) as produced, as the message's 18.00 and 8.50 show.
        m_db->exec("INSERT INTO vorda_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, data_recepcao) VALUES (3, 1, '2026-01-02'); "
                   "INSERT INTO vorda_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, sequencial_produto) "
                   "  VALUES (4, 3, 501); "
                   "INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp, "
                   "  id_rastreio_origem, id_item_recepcao_produto) VALUES ('R1', LOCALTIMESTAMP(0), 501, 18, 41, 4, 1), "
                   "  ('R2', LOCALTIMESTAMP(0), 501, 8.5, 41, 4, NULL)");
        TEtiqueta e = request();
        e.idRastreioOrigem = 4;
        e.pesoLiquido = 9.6;   // balance 18 - 8.5 = 9.5
        run(e);
        QCOMPARE(messages(), QStringList{"Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 18.00 Kg, Quantidade "
                                         "Produzida 8.50 Kg. Ordem de Recebimento 3 de 02/01/2026 ID. Rastreio: 4|18|true"});
        m_prompts->clear();
        // 9.5 kg equals the balance and passes; R1, R2 and the new box make 3.
        e.pesoLiquido = 9.5;
        run(e);
        QVERIFY(messages().isEmpty());
        QCOMPARE(boxes().size(), 3);
    }

    void pieceTraceability_data()
    {
        QTest::addColumn<int>("weighings");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<QString>("remaining");   // empty: passes
        // No weighings and a null factor leave 0 pieces possible, so 5 pieces are refused with
        // remaining 0.
        QTest::newRow("no raw material") << 0 << "NULL" << 5 << "0";
        // Three weighings of 20 kg with factor 2 allow 3 × 2 = 6 pieces, so 6 passes.
        QTest::newRow("three weighings, factor 2") << 3 << "2" << 6 << "";
        // 7 pieces exceed the 6 allowed, and the message names remaining 6.
        QTest::newRow("one piece too many") << 3 << "2" << 7 << "6";
    }
    void pieceTraceability()
    {
        QFETCH(int, weighings);
        QFETCH(QString, factor);
        QFETCH(int, pieces);
        QFETCH(QString, remaining);
        m_db->exec("INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (502, 1002, 'Dianteiro'); "
                   "INSERT INTO vorda_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) VALUES (1, 41); "
                   "UPDATE vorda_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = " + factor);
        for (int i = 1; i <= weighings; ++i)
            m_db->exec(QStringLiteral("INSERT INTO vorda_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso) "
                                      "VALUES (%1, 1, 502, 20)").arg(i));
        TEtiqueta e = request();
        e.validaPcPrdRastreabilidade = true;
        e.qtdPC = pieces;
        run(e);
        if (remaining.isEmpty()) {
            QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
            QCOMPARE(boxes().size(), 1);
            // The station's traceability panel reads the same figures: all allowed pieces used.
            const db::Result panel = m_db->base().execPrepared(labels::kPecasRastreabilidade,
                {{QStringLiteral("sequencial_produto"), e.sequencialProduto},
                 {QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp},
                 {QStringLiteral("id_tabela_pcp"), e.idTabelaPcp}});
            QCOMPARE(panel.value(0, QStringLiteral("total")).toDouble(), double(weighings) * factor.toDouble());
            QCOMPARE(panel.value(0, QStringLiteral("produzidas")).toInt(), pieces);
            QCOMPARE(panel.value(0, QStringLiteral("restante")).toDouble(), 0.0);
        } else {
            QCOMPARE(messages(), QStringList{QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (%1) "
                                                            "ultrapassou a quantidade restante possível(%2) em Relação a Matéria Prima "
                                                            "que Entrou na Produção!|18|true").arg(pieces).arg(remaining)});
            QVERIFY(boxes().isEmpty());
        }
    }

    void automatedProductionAndInternalLabels()
    {
        // Pre-label 7 for product 501 with 5 pieces, and three internal labels to be linked.
        m_db->exec("INSERT INTO vorda_pcp.pre_etiqueta (id_pre_etiqueta, sequencial_produto, pecas) VALUES (7, 501, 5); "
                   "INSERT INTO vorda_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra) VALUES "
                   "  (1, '1234567890123456789012'), (2, '1234567890123456789013'), (3, '1234567890123456789014')");
        // The window reports an open internal label with ids 1 and 2; the job links those two to
        // the box and asks for a reopen once.
        struct InternalLabels : RecordingWindow {
            int reopened = 0;
            bool etiquetaInternaAberta() override { return true; }
            QList<QVariant> idsEtiquetaInterna() override { return {1, 2}; }
            void reabreEtiquetaInterna() override { ++reopened; }
        };
        auto w = std::make_shared<InternalLabels>();
        TEtiqueta e = request(w);
        e.geraProducaoAutomatica = true;
        e.PreEtiquetaID = 7;
        e.PreEtiquetasLeitura = QStringLiteral("ABC1234");
        e.PreEtiquetaQtdePecas = 5;
        run(e);
        const QString box = scalar("SELECT id_lote_entrada FROM vorda_pcp.lote_entrada").toString();
        // Labels 1 and 2 carry the box's id, and label 3 shows '-' because it stays unlinked.
        QCOMPARE(scalar("SELECT string_agg(coalesce(id_lote_entrada::text, '-'), ',' ORDER BY id_etiqueta_interna) FROM vorda_pcp.etiqueta_interna").toString(),
                 box + ',' + box + ",-");
        QCOMPARE(w->reopened, 1);
        // The expected text joins the reading ABC1234 with the request's 5 pieces and its 10.25 kg
        // written as 10250g, then the message, box id and pre-label.
        QCOMPARE(scalar("SELECT string_plc || '|' || mensagem_erro || '|' || id_lote_entrada || '|' || id_pre_etiqueta "
                        "FROM vorda_pcp.producao_automatica").toString(),
                 "ABC1234%05%10250g|Gerado Lote Entrada (Saída de Produção)|" + box + "|7");
    }

    void slaughterLotSharesOfEveryBox()
    {
        m_db->exec("INSERT INTO vorda_pec.lote_abate (id_lote_abate, numero_lote, sequencia, data_abate) VALUES (61, 1, 1, LOCALTIMESTAMP(0)), (62, 1, 2, LOCALTIMESTAMP(0))");
        TEtiqueta e = request();
        e.qtdEtiquetas = 2;
        e.atualizaLoteAbate = 1;
        // The two entries for lot 61 (3 and 1) add up, so each box gets 61 = 4 and 62 = 2.
        e.listaLoteAbate = {TLoteAbate{61, 3}, TLoteAbate{62, 2}, TLoteAbate{61, 1}};
        run(e);
        QCOMPARE(column("SELECT l.numero_caixa || ':' || a.id_lote_abate || '=' || a.quantidade_peca FROM vorda_pcp.lote_entrada_lote_abate a "
                        "JOIN vorda_pcp.lote_entrada l USING (id_lote_entrada) ORDER BY 1"),
                 (QStringList{"00000001:61=4", "00000001:62=2", "000000123:61=4", "000000123:62=2"}));
    }

    void genericOrderClosesAFullItem()
    {
        // With no schedule date, item 42 must produce 15 with tolerance 10, giving the 16.5 limit;
        // box G1 already holds 6.
        m_db->exec("UPDATE vorda_pcp.tabela_pcp SET data_programacao = NULL; "
                   "UPDATE vorda_pcp.item_tabela_pcp SET quantidade_produzir = 15, tolerancia = 10; "
                   "INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp, id_item_tabela_pcp) "
                   "VALUES ('G1', LOCALTIMESTAMP(0), 501, 6, 41, 42)");
        TEtiqueta e = request();
        e.OrdemProducaoGenerica = true;
        e.qtdEtiquetas = 3;
        e.pesoLiquido = 5;   // 6 + 5 = 11 within 16.5; 16 within; 21 over: closed, that label goes on
        run(e);
        // G1 and three new boxes make 4: the third box, which passes the limit, is still recorded
        // and closes the item.
        QCOMPARE(boxes().size(), 4);
        QCOMPARE(scalar("SELECT situacao FROM vorda_pcp.item_tabela_pcp").toString(), QStringLiteral("C"));
        QVERIFY(messages().isEmpty());
        run(request());   // the next label meets a closed item
        QCOMPARE(messages(), QStringList{"Item já concluído!|35|true"});
    }

    void expiryLaterThanNowPasses()
    {
        TEtiqueta e = request();
        // One hour after the server's time.
        e.dataValidade = station::DataHoraServidor(station::kDataBase).addSecs(3600);
        run(e);
        QVERIFY(messages().isEmpty());
        QCOMPARE(boxes().size(), 1);
    }

    // The boundary of the expiry check: a validity equal to the server's time read by the job
    // (to the second) passes; one day earlier is refused.
    void expiryBoundary_data()
    {
        QTest::addColumn<int>("offsetSecs");
        QTest::addColumn<bool>("passes");
        QTest::newRow("exactly the server's time") << 0 << true;
        QTest::newRow("one day before") << -86400 << false;
    }
    void expiryBoundary()
    {
        QFETCH(int, offsetSecs);
        QFETCH(bool, passes);
        // The job reads the clock once; an attempt counts when the server's clock stayed on
        // the same second around the whole job.
        for (int attempt = 0; attempt < 30; ++attempt) {
            m_db->exec("DELETE FROM vorda_pcp.lote_entrada");
            m_prompts.reset();   // the new one installs itself after the old one left
            m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
            QFile::remove(port());
            TEtiqueta e = request();
            // The server's time before the job; validity is set relative to it.
            const QDateTime antes = station::DataHoraServidor(station::kDataBase);
            e.dataValidade = antes.addSecs(offsetSecs);
            run(e);
            // If the server's second moved during the job, the attempt proves nothing about the
            // boundary and is repeated.
            if (station::DataHoraServidor(station::kDataBase) != antes)
                continue;
            const QStringList m = messages();
            if (passes) {
                QVERIFY2(m.isEmpty(), qPrintable(m.join('\n')));
                QCOMPARE(boxes().size(), 1);
                QVERIFY(QFile::exists(port()));
            } else {
                QCOMPARE(m, QStringList{QStringLiteral("Data de Validade(") + txt::dateToStr(e.dataValidade.date())
                                        + QStringLiteral(") inválida!!|20|true")});
                QCOMPARE(boxes().size(), 0);
                QVERIFY(!QFile::exists(port()));
            }
            return;
        }
        // Reached only after 30 attempts in which the second changed each time.
        QFAIL("the server's clock never stayed on one second around a job");
    }

    void secondCopyWhoseSecondaryLayoutFails()
    {
        run(request());
        QCOMPARE(boxes().size(), 1);
        const QVariant id = scalar("SELECT id_lote_entrada FROM vorda_pcp.lote_entrada");
        m_db->layout(21, QStringLiteral("SELECT 1 AS x FROM dual WHERE 1 = 0"));   // no rows
        m_db->fields(21, {QStringLiteral("1¦0¦V¦X¦~¦~¦0")});
        TEtiqueta e = request();
        e.geraLoteEntrada = false;
        e.validaTesteira = false;
        // A second copy of the existing box with reason 1, whose secondary layout 21 returns no
        // rows.
        e.seta2ViaImpressa = true;
        e.idLoteEntrada = id;
        e.idMotivoSegundaVia = 1;
        e.idLayoutImpressaoSecundaria = 21;
        QFile::remove(port());
        run(e);
        QVERIFY(QFile::exists(port()));   // the primary layout went out
        // The box row's segunda_via flag stays 0, while one row is written to segunda_via for it.
        QCOMPARE(scalar("SELECT segunda_via FROM vorda_pcp.lote_entrada").toInt(), 0);
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.segunda_via WHERE id_lote_entrada = " + id.toString()).toInt(), 1);
        QCOMPARE(boxes().size(), 1);
        QVERIFY(audit().isEmpty());
    }

    void newBoxKeepsItsPrintedPrimaryLabel()
    {
        // The secondary layout fails after the primary label reached the printer: the box
        // stays with the label that is out there.
        m_db->layout(21, QStringLiteral("SELECT 1 AS x FROM dual WHERE 1 = 0"));
        m_db->fields(21, {QStringLiteral("1¦0¦V¦X¦~¦~¦0")});
        TEtiqueta e = request();
        e.idLayoutImpressaoSecundaria = 21;
        run(e);
        QVERIFY(QFile::exists(port()));
        QCOMPARE(boxes().size(), 1);
        QVERIFY(audit().isEmpty());
    }

    void missingLayoutUndoesTheBox()
    {
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = request(w);
        // Layout 404 does not exist: the first box is recorded, undone with a 03 reason, and the
        // job ends.
        e.idLayoutImpressao = 404;
        e.qtdEtiquetas = 3;
        run(e);
        QCOMPARE(messages(), QStringList{"Verifique a existência do Layout Informado(404)!|20|true"});
        QVERIFY(boxes().isEmpty());
        QCOMPARE(audit(), QStringList{"03-Verifique a existência do Layout Informado(404)!"});
        QCOMPARE(w->steps.count(QStringLiteral("+1")), 0);   // the run ended
    }

    // --- the label road under faults --------------------------------------------------------

    // Box numbers of the labels a port took ("CX <number>" in every layout of these tests).
    static QSet<QString> labelsAt(const QByteArray &port)
    {
        QSet<QString> out;
        // Built once and shared by every call; it picks up the digits after each "CX ".
        static const QRegularExpression re(QStringLiteral("CX (\\d+)"));
        // Latin-1 decoding keeps every byte, so a malformed label cannot break the match.
        for (auto it = re.globalMatch(QString::fromLatin1(port)); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }

    // The label road's invariant: every label at the port has its committed box; every box
    // that was committed has its label at the port, or was deleted with its reason in the
    // audit table, or (its undo failed twice) stands in the supervisor's list and was named to
    // the operator.
    QString labelRoadFaults(const QByteArray &port)
    {
        const QSet<QString> printed = labelsAt(port);
        const QStringList standing = boxes();
        // The supervisor's list of boxes left without a label.
        const QStringList semEtiqueta = column("SELECT numero_caixa FROM vorda_pcp.caixa_sem_etiqueta_pendente");
        QStringList faults;
        for (const QString &b : printed)
            if (!standing.contains(b))
                faults << "label without its box " + b;
        // A standing box without a label is allowed only when it is on that list and a message
        // named it as recorded without a label.
        for (const QString &b : standing)
            if (!printed.contains(b)
                && !(semEtiqueta.contains(b) && messages().join('\n').contains("A caixa " + b + " ficou gravada sem etiqueta")))
                faults << "box without its label " + b;
        // Every deletion must carry the cancelling flag 1 and a non-empty reason.
        for (const QString &b : column("SELECT numero_caixa FROM vorda_pcp.lote_entrada_exclusao "
                                       "WHERE cancelando_impressao <> 1 OR coalesce(motivo, '') = ''"))
            faults << "box deleted without a reason " + b;
        return faults.join(QStringLiteral("; "));
    }

    void templateLayouts()
    {
        // Layout 30: one template label per box.
        m_db->layout(30, QStringLiteral("SELECT CAST(:NUMERO_CAIXA AS varchar) AS cx FROM dual"), 1, 1,
                     QStringLiteral("^XA CX <<CX>>^XZ"));
        // Two labels per box, the second larger than the port takes while it is not read.
        m_db->layout(31, QStringLiteral("SELECT CAST(:NUMERO_CAIXA AS varchar) AS cx, r.resto "
                                        "FROM (VALUES (1, ''), (2, repeat('x', 100000))) r(o, resto) ORDER BY r.o"),
                     1, 1, QStringLiteral("^XA CX <<CX>> <<RESTO>>^XZ"));
        // Layout 32's query returns no rows, so the template has nothing to print.
        m_db->layout(32, QStringLiteral("SELECT CAST(:NUMERO_CAIXA AS varchar) AS cx FROM dual WHERE false"), 1, 1,
                     QStringLiteral("^XA CX <<CX>>^XZ"));
        // Layout 33 is a record-and-field layout whose only value is null, which gives a print
        // file of empty lines.
        m_db->layout(33, QStringLiteral("SELECT CAST(NULL AS text) AS v FROM dual"));
        m_db->fields(33, {QStringLiteral("1¦0¦V¦V¦~¦~¦0")});
        // Layout 34 binds :FOO, a parameter the job does not supply, so its template cannot be
        // built.
        m_db->layout(34, QStringLiteral("SELECT CAST(:FOO AS varchar) AS cx FROM dual"), 1, 1, QStringLiteral("^XA CX <<CX>>^XZ"));
    }

    // Faults on the way of a label (a locked layout row, a refused layout use, a printer that
    // stops after the first template label, a lock on the box row while it is undone, labels
    // with nothing to print): whatever happens, the label road's invariant holds.
    void faultInjection_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("standing");      // boxes left
        QTest::addColumn<QStringList>("undone");  // reasons in the audit table (prefixes)
        // A layout row held FOR UPDATE by another session stops neither label: both boxes stand
        // and print.
        QTest::newRow("locked layout row, record-and-field") << "lockLayout" << 20 << 2 << 2 << QStringList{};
        QTest::newRow("locked layout row, template") << "lockLayout" << 30 << 2 << 2 << QStringList{};
        QTest::newRow("layout use refused, template") << "refuseUse" << 30 << 2 << 2 << QStringList{};
        // Layout 31's second row is 100000 bytes, more than the unread pipe holds; one box is
        // expected to stand and one to be undone with reason 04.
        QTest::newRow("printer fails after the first template row")
            << "none" << 31 << 2 << 1 << QStringList{"04-Falha na impressão"};
        // The port is missing, so the label fails; the box-row lock taken by the hook makes its
        // undo fail, and the box stands.
        QTest::newRow("lock on the box row during the undo") << "lockBox" << 20 << 1 << 1 << QStringList{};
        // Layout 32 prints nothing, so its box is undone with reason 02 and the parameter list.
        QTest::newRow("template without rows") << "none" << 32 << 1 << 0
            << QStringList{"02-Etiqueta não impressa, faça a pesagem novamente.Layout (32) ! Parametros: NUMERO_CAIXA = "};
        // A scale row for this terminal with a null Zebra resolution, undone with reason 03.
        QTest::newRow("no printer resolution") << "nullResolution" << 30 << 1 << 0 << QStringList{"03-Resolução da impressora Zebra ()"};
        // Layout 33's empty lines give no data for the printer, so the box is undone with reason
        // 02.
        QTest::newRow("print file of empty lines") << "none" << 33 << 1 << 0
            << QStringList{"02-Etiqueta não impressa: o Layout (33) não gerou nenhum dado para a impressora."};
    }
    void faultInjection()
    {
        QFETCH(QString, fault);
        QFETCH(int, layout);
        QFETCH(int, labels);
        QFETCH(int, standing);
        QFETCH(QStringList, undone);
        templateLayouts();
        PipePrinter printer(m_dir.filePath("printer.fifo"));
        // A second session with the station's identity, used only to hold row locks against the
        // job.
        auto locker = db::Connection::openLike(QStringLiteral("locker"), m_db->base().identity());
        struct BoxWindow : RecordingWindow {
            std::function<void()> recorded;
            // Runs the hook each time the job asks whether an internal label is open, and answers
            // no.
            bool etiquetaInternaAberta() override
            {
                if (recorded)
                    recorded();
                return false;
            }
        };
        auto w = std::make_shared<BoxWindow>();
        if (fault == "lockLayout") {
            locker->begin();
            // The lock lasts until the rollback after the job.
            locker->exec(QStringLiteral("SELECT 1 FROM vorda_ven.layout_exp WHERE id_layout_exp = %1 FOR UPDATE").arg(layout));
        } else if (fault == "refuseUse") {
            // The trigger refuses every update of layout_exp, so recording the layout's use fails,
            // while both labels still go out.
            m_db->exec("CREATE FUNCTION public.recusa_uso() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'uso recusado'; END $$; "
                       "CREATE TRIGGER recusa_uso BEFORE UPDATE ON vorda_ven.layout_exp FOR EACH ROW EXECUTE FUNCTION public.recusa_uso()");
        } else if (fault == "lockBox") {
            w->recorded = [&] {
                locker->begin();
                // Locks every box row, so the job's delete waits for the short undo lock timeout
                // set in initTestCase.
                locker->exec(QStringLiteral("SELECT 1 FROM vorda_pcp.lote_entrada FOR UPDATE"));
            };
        } else if (fault == "nullResolution") {
            m_db->exec("INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, resolucao_impressora_zebra) "
                       "VALUES (7, 1, 'TERMINALTESTE', NULL)");
        }
        TEtiqueta e = request(w);
        e.idLayoutImpressao = layout;
        e.qtdEtiquetas = labels;
        // Only lockBox uses the missing port, which forces an undo; the others print into the
        // pipe.
        e.portaImpressora = fault == "lockBox" ? m_dir.filePath("missing/lp0") : printer.path();
        run(e);
        // Ends the locker's transaction and frees its locks.
        if (locker->inTransaction())
            locker->rollback();

        // Drained only after the job ends; nothing read the pipe during it.
        const QByteArray atPort = printer.taken();
        const QString faults = labelRoadFaults(atPort);
        QVERIFY2(faults.isEmpty(), qPrintable(faults + " | " + messages().join(" | ")));
        QCOMPARE(boxes().size(), standing);
        const QStringList a = audit();
        QCOMPARE(a.size(), undone.size());
        for (int i = 0; i < a.size(); ++i)
            QVERIFY2(a[i].startsWith(undone[i]), qPrintable(a[i]));
        if (fault == "lockBox") {
            // The undo failed twice: the box stands, named to the operator and to the supervisor.
            const QString box = boxes().value(0);
            QCOMPARE(column("SELECT numero_caixa || '|' || motivo FROM vorda_pcp.caixa_sem_etiqueta_pendente"),
                     QStringList{box + "|04-Falha na impressão"});
            QVERIFY2(messages().last().startsWith("Atenção! A caixa " + box + " ficou gravada sem etiqueta e não pôde ser desfeita.\r"
                                                  "Estorne a caixa " + box + "!\r\r"),
                     qPrintable(messages().join(" | ")));
        } else {
            // Apart from lockBox, no box is left without a label.
            QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada_sem_etiqueta").toInt(), 0);
        }
        // When every box stands, each label reached the pipe and was confirmed, with no message.
        if (standing == labels && fault != "lockBox") {
            QCOMPARE(labelsAt(atPort).size(), labels);
            QCOMPARE(w->printed.size(), labels);   // each counted as printed
            QVERIFY2(messages().isEmpty(), qPrintable(messages().join(" | ")));
        }
        if (layout == 31)   // the operator is told the printer failed
            QVERIFY2(messages().value(0).startsWith("Problemas ao abrir conexão com a porta "), qPrintable(messages().join(" | ")));
    }

    // Undo first, then the message: whatever failed, the operator's message comes once the box
    // is deleted (a station switched off while it is open leaves no box without a label).
    void messageAfterTheUndo_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("printer refuses the label") << "port" << "04-Falha na impressão";
        QTest::newRow("template cannot be built") << "template" << "03-Parâmetro (FOO)";
        QTest::newRow("layout does not exist") << "layout" << "03-Verifique a existência do Layout Informado(404)!";
        QTest::newRow("automated-production row refused") << "preLabel" << "05-Problemas ao gerar Etiqueta Testeira! ";
        QTest::newRow("slaughter-lot share refused") << "share" << "06-Problemas ao gerar Etiqueta Testeira! ";
        QTest::newRow("template without rows") << "noRows" << "02-Etiqueta não impressa";
    }
    void messageAfterTheUndo()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        templateLayouts();
        // The old prompts go first, so the watching instance installs itself after them.
        m_prompts.reset();
        auto watching = std::make_unique<WatchingPrompts>();
        // Counts the boxes standing at each standard message; every count must be 0.
        watching->look = [this] { return scalar("SELECT count(*) FROM vorda_pcp.lote_entrada").toString(); };
        // A raw pointer is kept, because ownership moves to m_prompts on the next line.
        WatchingPrompts *prompts = watching.get();
        m_prompts = std::move(watching);
        TEtiqueta e = request();
        if (fault == "port") e.portaImpressora = m_dir.filePath("missing/lp0");
        if (fault == "template") e.idLayoutImpressao = 34;
        if (fault == "layout") e.idLayoutImpressao = 404;
        // Pre-label 999 does not exist, so the automated-production row is refused after the box
        // row.
        if (fault == "preLabel") { e.geraProducaoAutomatica = true; e.PreEtiquetaID = 999; }
        if (fault == "share") { e.atualizaLoteAbate = 1; e.listaLoteAbate = {TLoteAbate{9999, 5}}; }
        if (fault == "noRows") e.idLayoutImpressao = 32;
        run(e);
        QVERIFY(boxes().isEmpty());
        QCOMPARE(audit().size(), 1);
        QVERIFY2(audit().first().startsWith(reason), qPrintable(audit().first()));
        QVERIFY(!prompts->seen.isEmpty());
        // Every message was shown with no box standing.
        QCOMPARE(prompts->seen, QStringList(prompts->seen.size(), QStringLiteral("0")));
    }

    // An undo that fails (here: once, by a trigger) is tried again on a fresh connection.
    void undoIsRetriedOnAFreshConnection()
    {
        // The sequence counts delete attempts: the first raises an error, and the second logs its
        // pid as 'apaga'; inserts log theirs as 'grava'. SECURITY DEFINER lets the triggers write
        // public.sessoes, where vorda_user has only SELECT.
        m_db->exec("CREATE SEQUENCE public.falhas_desfazer; "
                   "CREATE TABLE public.sessoes (o text, pid integer); GRANT SELECT ON public.sessoes TO vorda_user; "
                   "CREATE FUNCTION public.falha_uma_vez() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$ BEGIN "
                   "  IF nextval('public.falhas_desfazer') = 1 THEN RAISE EXCEPTION 'caixa presa'; END IF; "
                   "  INSERT INTO public.sessoes VALUES ('apaga', pg_backend_pid()); RETURN OLD; END $$; "
                   "CREATE FUNCTION public.anota_insert() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$ BEGIN "
                   "  INSERT INTO public.sessoes VALUES ('grava', pg_backend_pid()); RETURN NEW; END $$; "
                   "CREATE TRIGGER falha_uma_vez BEFORE DELETE ON vorda_pcp.lote_entrada FOR EACH ROW EXECUTE FUNCTION public.falha_uma_vez(); "
                   "CREATE TRIGGER anota_insert AFTER INSERT ON vorda_pcp.lote_entrada FOR EACH ROW EXECUTE FUNCTION public.anota_insert()");
        TEtiqueta e = request();
        e.portaImpressora = m_dir.filePath("missing/lp0");
        run(e);
        QVERIFY(boxes().isEmpty());
        QCOMPARE(audit(), QStringList{"04-Falha na impressão"});
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada_sem_etiqueta").toInt(), 0);
        // Two distinct pids: the delete ran in a session other than the insert's.
        QCOMPARE(scalar("SELECT count(DISTINCT pid) FROM public.sessoes").toInt(), 2);   // another session deleted it
        QVERIFY2(!messages().join('\n').contains("ficou gravada sem etiqueta"), qPrintable(messages().join('\n')));
        // The next job works on the fresh connection.
        m_prompts->clear();
        run(request());
        QCOMPARE(boxes().size(), 1);
    }

    // One pre-label read for a job of several labels: every box records its automated
    // production; the first row is the reading's main row, the others name it. Another
    // reading of the same pre-label while those boxes stand is refused by the database.
    void preLabelOfSeveralLabels()
    {
        m_db->exec("INSERT INTO vorda_pcp.pre_etiqueta (id_pre_etiqueta, sequencial_produto, pecas) VALUES (7, 501, 5)");
        TEtiqueta e = request();
        e.geraProducaoAutomatica = true;
        e.PreEtiquetaID = 7;
        e.PreEtiquetasLeitura = QStringLiteral("ABC1234");
        e.PreEtiquetaQtdePecas = 5;
        e.qtdEtiquetas = 3;
        run(e);
        QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
        QCOMPARE(boxes(), (QStringList{"000000123", "00000001", "00000002"}));
        // The main row has no id_producao_automatica_principal, so the left joins give null and
        // 'principal'.
        QCOMPARE(column("SELECT l.numero_caixa || ':' || coalesce(m.numero_caixa, 'principal') "
                        "FROM vorda_pcp.producao_automatica a "
                        "JOIN vorda_pcp.lote_entrada l ON l.id_lote_entrada = a.id_lote_entrada "
                        "LEFT JOIN vorda_pcp.producao_automatica p ON p.id_producao_automatica = a.id_producao_automatica_principal "
                        "LEFT JOIN vorda_pcp.lote_entrada m ON m.id_lote_entrada = p.id_lote_entrada "
                        "WHERE a.id_pre_etiqueta = 7 ORDER BY a.id_producao_automatica"),
                 (QStringList{"000000123:principal", "00000001:000000123", "00000002:000000123"}));
        TEtiqueta again = request();
        again.numeroCaixa = QStringLiteral("000000500");
        again.geraProducaoAutomatica = true;
        again.PreEtiquetaID = 7;
        // A second reading of pre-label 7 is refused at insert and undone with 05, so the three
        // earlier boxes stay.
        run(again);
        QCOMPARE(boxes().size(), 3);
        QCOMPARE(audit().size(), 1);
        QVERIFY2(audit().first().startsWith("05-")
                     && (audit().first().contains("producao_automatica_pre_etiqueta_uk")
                         || audit().first().contains("Pré-etiqueta já utilizada em outra caixa!")),
                 qPrintable(audit().first()));
    }

    // Release of the library: jobs still waiting for the lock are cancelled (they have done
    // nothing), the running one finishes its label and stops; the release returns when every
    // job has ended.
    void releaseEndsEveryJob()
    {
        auto a = std::make_shared<RecordingWindow>();
        auto b = std::make_shared<RecordingWindow>();
        TEtiqueta ea = request(a);
        ea.qtdEtiquetas = 5;
        TEtiqueta eb = request(b);
        eb.numeroCaixa = QStringLiteral("000000999");
        bool released = false;
        // After a's first label, a zero-time timer queues encerraJobs on the UI thread's event
        // loop.
        a->afterLabel = [&](int k) {
            if (k == 1)
                QTimer::singleShot(0, [&] {
                    TGeraEtiquetaTesteira::encerraJobs();
                    released = true;
                });
        };
        // Job b is queued behind job a before any event runs: the release after a's first
        // label can never come before b exists, however fast a's label is.
        LabelJobHandle ha = TGeraEtiquetaTesteira::CriarEtq(ea);
        LabelJobHandle hb = TGeraEtiquetaTesteira::CriarEtq(eb);
        // QTRY_VERIFY runs the event loop, which serves the jobs' UI steps while it polls.
        QTRY_VERIFY(!a->statuses.isEmpty());   // job a runs and holds the lock
        QTRY_VERIFY_WITH_TIMEOUT(released, 30000);
        QVERIFY(ha.processoTerminado());
        QVERIFY(hb.processoTerminado());
        QCOMPARE(boxes(), QStringList{"000000123"});   // job a's first label, whole
        QCOMPARE(a->printed.size(), 1);
        QVERIFY(b->statuses.isEmpty());                // job b never started
        QVERIFY(audit().isEmpty());
    }

    // A UI-thread wait that starts inside the delivery of a posted event (the release or a wait
    // for a job called from a queued slot of the host) serves a job's UI step that was posted
    // just before that delivery; the event loop nested there would sleep on it for ever.
    void uiWaitInsideAPostedEventServesEarlierSteps()
    {
        std::atomic<bool> served{false};
        std::atomic<bool> rescued{false};
        bool waited = false;
        // Queued, so the lambda runs at the next event delivery and serves UI steps until served
        // is true.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                serveUiThreadUntil([&] { return served.load(); });
                waited = true;
            },
            Qt::QueuedConnection);
        // The job thread posts its step while the main thread sleeps, so the step is queued behind
        // the wait's event.
        std::thread job([&] { runOnUiThread([&] { served = true; }); });
        QThread::msleep(300);   // no event runs meanwhile: the step is queued behind the wait
        // Only a later event would wake a wait that slept on the step.
        std::thread rescuer([&] {
            // Polls for up to about 5 s before stepping in.
            for (int i = 0; i < 100 && !served; ++i)
                QThread::msleep(50);
            if (!served) {
                rescued = true;
                // An empty queued event would wake a wait sleeping on the step; rescued records
                // that this was needed.
                QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(waited, 30000);
        job.join();
        rescuer.join();
        QVERIFY2(!rescued, "the wait slept on a step posted before it began");
    }

    // A job waiting for the lock when the release comes does nothing at all.
    void releaseCancelsAWaitingJob()
    {
        auto b = std::make_shared<RecordingWindow>();
        std::atomic<bool> hold{true};
        std::atomic<bool> held{false};
        // Holds jobLock until hold turns false, so job b must wait for it.
        std::thread other([&] {   // another job holds the lock
            jobLock().Enter();
            held = true;
            while (hold)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            jobLock().Leave();
        });
        // Spins until the other thread holds the lock, so b is created while it is held.
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        LabelJobHandle hb = TGeraEtiquetaTesteira::CriarEtq(request(b));
        // When the timer fires, the other thread is allowed to leave the lock 50 ms later.
        QTimer::singleShot(50, [&] { hold = false; });
        TGeraEtiquetaTesteira::encerraJobs();
        other.join();
        QVERIFY(hb.processoTerminado());
        QVERIFY(b->statuses.isEmpty());
        QVERIFY(boxes().isEmpty());
        QVERIFY(!QFile::exists(port()));
    }

    // --- stop, wait and one job at a time -----------------------------------------------------

    void stopDuringLabelTwo()
    {
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = request(w);
        e.qtdEtiquetas = 5;
        LabelJobHandle h;
        // Stopping after label 2's refresh lets that label finish; no label 3 starts.
        w->afterLabel = [&h](int k) {
            if (k == 2)
                h.Parar();
        };
        // The lambda captures h by reference, so it stops the handle assigned here.
        h = TGeraEtiquetaTesteira::CriarEtq(e);
        h.Aguardar();
        QVERIFY(h.processoTerminado());
        QCOMPARE(boxes().size(), 2);
        QCOMPARE(w->printed.size(), 2);   // label 2 went through all its steps
        QCOMPARE(w->statuses.last(), QStringLiteral("Etiquetas Impressas: 2 de 5"));
    }

    void endedJobStopAndWaitReturnAtOnce()
    {
        // A default handle counts as ended; stopping and waiting on it return at once.
        LabelJobHandle none;
        QVERIFY(none.processoTerminado());
        none.Parar();
        none.Aguardar();
        LabelJobHandle h = run(request());
        QVERIFY(h.processoTerminado());
        h.Parar();
        h.Aguardar();
        QVERIFY(h.processoTerminado());
        QCOMPARE(boxes().size(), 1);
    }

    void jobsRunOneAfterTheOther()
    {
        auto a = std::make_shared<RecordingWindow>();
        auto b = std::make_shared<RecordingWindow>();
        QStringList order;
        a->afterLabel = [&order](int k) { order << QStringLiteral("a%1").arg(k); };
        b->afterLabel = [&order](int k) { order << QStringLiteral("b%1").arg(k); };
        TEtiqueta ea = request(a);
        ea.qtdEtiquetas = 3;
        TEtiqueta eb = request(b);
        eb.numeroCaixa = QStringLiteral("000000999");
        eb.qtdEtiquetas = 2;

        jobLock().Enter();   // a job of another window holds the lock
        LabelJobHandle ha = TGeraEtiquetaTesteira::CriarEtq(ea);
        LabelJobHandle hb = TGeraEtiquetaTesteira::CriarEtq(eb);
        // Neither job may start while the lock is held.
        QTest::qWait(100);
        QVERIFY(!ha.processoTerminado());
        QVERIFY(a->statuses.isEmpty() && b->statuses.isEmpty());   // not even started
        QVERIFY(boxes().isEmpty());
        jobLock().Leave();
        ha.Aguardar();
        hb.Aguardar();
        QCOMPARE(boxes().size(), 5);
        // Either job may go first, but one job's labels never mix with the other's.
        QVERIFY2(order == (QStringList{"a1", "a2", "a3", "b1", "b2"}) || order == (QStringList{"b1", "b2", "a1", "a2", "a3"}),
                 qPrintable(order.join(',')));
    }

    void uiThreadWaitServesAMessage()
    {
        TEtiqueta e = request(std::make_shared<RecordingWindow>());
        // Zero pieces make the job show a message on the UI thread during the wait.
        e.qtdPC = 0;
        LabelJobHandle h = TGeraEtiquetaTesteira::CriarEtq(e);
        h.Aguardar();   // would hang if the wait did not serve the message
        QCOMPARE(messages(), QStringList{"Informe a Quantidade de Peças!|35|true"});
    }

    void lostDatabaseEndsTheJobWithAMessage()
    {
        TEtiqueta e = request();
        e.qtdEtiquetas = 3;
        auto w = std::make_shared<RecordingWindow>();
        e.janela = w;
        w->port = port();
        w->afterLabel = [this](int k) {
            // After label 1, every other backend on the test database is terminated, both the
            // job's connection and the station's.
            if (k == 1)
                m_db->exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid() AND application_name <> 'x' "
                           "AND pid NOT IN (SELECT pg_backend_pid())");
        };
        run(e);
        // This call may throw on the lost connection; the exception is dropped.
        try {
            m_db->base().exec("SELECT 1");   // the station's connection was lost too
        } catch (const std::exception &) {
        }
        // Whatever happened after the loss, no label left without its committed box.
        QVERIFY(w->printed.size() >= 1);
        QCOMPARE(boxes().size(), w->printed.size());
    }

    // --- shelves ------------------------------------------------------------------------------

    void shelfDecision_data()
    {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<bool>("producao");
        QTest::addColumn<bool>("miudos");
        QTest::addColumn<QString>("setup");   // "own", "full", "none"
        QTest::addColumn<bool>("controla");
        QTest::addColumn<QString>("tipo");
        // With room on the product's own shelves, control is on with type P; when they are full,
        // type A; with none, or a line that does not qualify, control is off and the type matches
        // the last argument passed.
        QTest::newRow("own shelves with room") << "D" << true << false << "own" << true << "P";
        QTest::newRow("own shelves full") << "E" << true << false << "full" << true << "A";
        QTest::newRow("no own shelves") << "D" << true << false << "none" << false << "x";
        QTest::newRow("offal line on") << "M" << false << true << "own" << true << "P";
        QTest::newRow("deboning line off") << "D" << false << true << "own" << false << "x";
        QTest::newRow("rail line never") << "T" << true << true << "own" << false << "x";
    }
    void shelfDecision()
    {
        QFETCH(QString, origem);
        QFETCH(bool, producao);
        QFETCH(bool, miudos);
        QFETCH(QString, setup);
        QFETCH(bool, controla);
        QFETCH(QString, tipo);
        // General shelf 9 has no product and one slot.
        m_db->exec("INSERT INTO vorda_pcp.prateleira VALUES (9, 1, 9, NULL); "
                   "INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) VALUES (90, 9, 1)");
        // Own shelf 1 for product 501 has one slot.
        if (setup != "none")
            m_db->exec("INSERT INTO vorda_pcp.prateleira VALUES (1, 1, 1, 501); "
                       "INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) VALUES (1, 1, 1)");
        if (setup == "full") {
            // A recorded box fills that only slot.
            run(request());
            m_db->exec("UPDATE vorda_pcp.item_prateleira SET id_lote_entrada = (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada) WHERE id_item_prateleira = 1");
        }
        // Passes the line's origin, the production and offal flags, and product code 1001.
        const ShelfDecision d = VerificaPrateleira(station::kDataBase, origem, producao, miudos, QStringLiteral("1001"), QStringLiteral("x"));
        QCOMPARE(d.controlaPrateleira, controla);
        QCOMPARE(d.tipoPrateleira, tipo);
    }

    void shelfFillingOrder()
    {
        // Aisles 1 and 2 each have a shelf number 3 (one group) with ordem 1..2; aisle 1 also
        // has shelf 4 with ordem 1..3. Last slots: group 3 -> id 22, group 4 -> id 13.
        m_db->exec("INSERT INTO vorda_pcp.prateleira VALUES (1, 1, 3, 501), (2, 2, 3, 501), (3, 1, 4, 501); "
                   "INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) VALUES "
                   " (1, 1, 1), (2, 1, 2), (21, 2, 1), (22, 2, 2), (11, 3, 1), (12, 3, 2), (13, 3, 3)");
        auto w = std::make_shared<RecordingWindow>();
        TEtiqueta e = request(w);
        e.atualizaPrateleira = true;
        e.tipoPrateleira = QStringLiteral("P");
        e.qtdEtiquetas = 7;
        run(e);
        // Sequential: each box takes the next ordem after the highest taken one, the first such
        // slot by aisle and shelf number (1, then 2, then 13), until a group's last slot is
        // taken (13 closes group 4); then refill: the lowest free ordem of each group with room,
        // the first by aisle and shelf number (11 before 21, then 12 before 21, then 21, 22).
        const QString taken = column("SELECT i.id_item_prateleira FROM vorda_pcp.item_prateleira i "
                                     "JOIN vorda_pcp.lote_entrada l USING (id_lote_entrada) ORDER BY l.id_lote_entrada").join(',');
        QCOMPARE(taken, QStringLiteral("1,2,13,11,12,21,22"));
        // A reversal frees slot 21; the next box refills it (group 3 is the first with room).
        m_db->exec("UPDATE vorda_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_item_prateleira = 21");
        TEtiqueta next = request();
        next.numeroCaixa = QStringLiteral("000000777");
        next.atualizaPrateleira = true;
        next.tipoPrateleira = QStringLiteral("P");
        run(next);
        QCOMPARE(scalar("SELECT l.numero_caixa FROM vorda_pcp.item_prateleira i JOIN vorda_pcp.lote_entrada l USING (id_lote_entrada) "
                        "WHERE i.id_item_prateleira = 21").toString(), QStringLiteral("000000777"));
        // Everything full: the box is recorded and printed without a slot.
        TEtiqueta more = request();
        more.numeroCaixa = QStringLiteral("000000778");
        more.atualizaPrateleira = true;
        more.tipoPrateleira = QStringLiteral("P");
        run(more);
        QVERIFY(boxes().contains("000000778"));
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.item_prateleira WHERE id_lote_entrada IS NULL").toInt(), 0);
    }

    void generalShelvesAndFailedLabels()
    {
        m_db->exec("INSERT INTO vorda_pcp.prateleira VALUES (5, 1, 5, NULL); "
                   "INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) VALUES (51, 5, 1), (52, 5, 2)");
        TEtiqueta e = request();
        e.atualizaPrateleira = true;
        // Type A places the box on general shelf 5, in slot 51, the lower ordem.
        e.tipoPrateleira = QStringLiteral("A");
        run(e);
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.item_prateleira WHERE id_item_prateleira = 51 AND id_lote_entrada IS NOT NULL").toInt(), 1);
        TEtiqueta bad = request();
        bad.numeroCaixa = QStringLiteral("000000200");
        bad.atualizaPrateleira = true;
        bad.tipoPrateleira = QStringLiteral("A");
        bad.qtdPC = 0;   // fails its checks: no slot
        run(bad);
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL").toInt(), 1);
    }

    void concurrentPlacementsNeverShareASlot()
    {
        // Two shelves for 501 with 20 slots each: ids p*100+o, with ordem running 1 to 40 across
        // both.
        m_db->exec("INSERT INTO vorda_pcp.prateleira VALUES (1, 1, 1, 501), (2, 2, 1, 501); "
                   "INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
                   "SELECT p * 100 + o, p, (p - 1) * 20 + o FROM generate_series(1, 2) p, generate_series(1, 20) o");
        const db::SessionIdentity id = m_db->base().identity();
        constexpr int kThreads = 3;
        constexpr int kBoxes = 13;   // 39 boxes for 40 slots
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                try {
                    // Each thread opens its own connection with the station's identity, so
                    // placements race between sessions.
                    auto c = db::Connection::openLike(QStringLiteral("shelf_%1").arg(t), id);
                    for (int i = 0; i < kBoxes; ++i) {
                        // Each thread draws its box number from the shared sequence, as eight
                        // digits.
                        const QString numero = c->exec("SELECT to_char(nextval('vorda_pcp.sq_numero_caixa'), 'FM00000000')").value(0, 0).toString();
                        c->exec("INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp) "
                                "VALUES (:n, LOCALTIMESTAMP(0), 501, 1, 41)", {{"n", numero}});
                        // ColocaNaPrateleira returns 0 when it placed the box in no slot.
                        if (ColocaNaPrateleira(c->name(), QStringLiteral("P"), 501, numero) == 0)
                            ++failures;
                    }
                } catch (const std::exception &e) {
                    qWarning() << e.what();
                    // An exception adds 1000, so it cannot be taken for slot failures.
                    failures += 1000;
                }
            });
        for (auto &t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);   // every box found a slot
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada").toInt(), kThreads * kBoxes);
        QCOMPARE(scalar("SELECT count(DISTINCT numero_caixa) FROM vorda_pcp.lote_entrada").toInt(), kThreads * kBoxes);
        // Equal counts of distinct and non-null box ids show that no slot holds two boxes and no
        // box holds two slots.
        QCOMPARE(scalar("SELECT count(DISTINCT id_lote_entrada) FROM vorda_pcp.item_prateleira").toInt(), kThreads * kBoxes);
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL").toInt(), kThreads * kBoxes);
    }
};

QTEST_GUILESS_MAIN(LabelJobTest)
#include "label_job_test.moc"
