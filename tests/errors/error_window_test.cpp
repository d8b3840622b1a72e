// The error window: the server's wording of a database error, the technical information on
// the clipboard, the silent abort, and accounting errors ("CTB_ONLINE") with their list of
// inconsistencies, its printed report and the reset that always runs.

#include "core/abort.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/u_vorda.h"
#include "errors/error_window.h"
#include "errors/inconsistency_window.h"
#include "forms/guard.h"
#include "forms/prompts.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace station;

namespace {

// Reports go to STATION_TEST_OUTPUT/reports, or under the system temp directory when that variable
// is unset or empty; the directory is created on each call.
QString outputDir()
{
    QString base = qEnvironmentVariable("STATION_TEST_OUTPUT");
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/station-test-output");
    const QString dir = base + QStringLiteral("/reports");
    QDir().mkpath(dir);
    return dir;
}

// Number of pages of a PDF file (its page tree's count); -1 when it is not a PDF.
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    // The lazy match cannot cross a '>', so the count is taken from the same dictionary as /Type
    // /Pages; Latin-1 decoding maps every byte, so binary streams in the file do not break the
    // search.
    const QRegularExpression count(QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)"));
    const auto m = count.match(QString::fromLatin1(bytes));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// Each test function gets a fresh database, connection and error window from init, so
// inconsistency rows and the reset log start empty every time; the window made in init is the one
// TF_Erro::instance() returns.
class ErrorWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<TF_Erro> m_erro;

    db::Connection &base() { return *m_connection; }
    // Value of the first column of the first row as an int, used for count(*) checks.
    int count(const QString &sql) { return base().exec(sql).value(0, 0).toInt(); }
    // Queues n inconsistencies with keys LOTE-1 to LOTE-n, kind PR for odd i and ES for even i,
    // and documents CX1001 onwards. Descriptions are padded with 'x' up to descriptionLength but
    // never cut, so the default 40 leaves the 47-character sentence as it is, while 600 gives
    // exactly 600 characters.
    void queueInconsistencies(int n, int descriptionLength = 40)
    {
        // One accounting run: one transaction, so every row carries the same time and the
        // list's order (date, kind) does not depend on a second ticking between rows.
        db::Transaction run(base());
        for (int i = 1; i <= n; ++i) {
            const QString description = QStringLiteral("Conta contábil não encontrada para o evento %1. ").arg(i)
                                            .leftJustified(descriptionLength, QLatin1Char('x'));
            base().exec(QStringLiteral("SELECT pkg_inconsistencia_contabil.registra_inconsistencia("
                                       "1, :chave, :especie, :documento, :descricao)"),
                        {{QStringLiteral("chave"), QStringLiteral("LOTE-%1").arg(i)},
                         {QStringLiteral("especie"), i % 2 ? QStringLiteral("PR") : QStringLiteral("ES")},
                         {QStringLiteral("documento"), QStringLiteral("CX%1").arg(1000 + i)},
                         {QStringLiteral("descricao"), description}});
        }
        run.commit();
    }

private slots:
    // A new database per test function, so the CREATE TABLE below never meets an earlier
    // reset_log.
    void init()
    {
        m_db = std::make_unique<testsupport::TestDatabase>();
        m_db->exec(QStringLiteral("INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) "
                                  "VALUES (1, 'Frigorífico Teste Ltda') ON CONFLICT DO NOTHING"));
        // Records each reset of the inconsistency state.
        m_db->exec(QStringLiteral(
            "CREATE TABLE public.reset_log (n serial);"
            "CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void "
            "LANGUAGE sql AS $$ DELETE FROM vorda_fis.inconsistencia_pendente; "
            "INSERT INTO public.reset_log DEFAULT VALUES $$;"));
        m_connection = std::make_unique<db::Connection>(QStringLiteral("Data_Base"));
        m_connection->openWith(m_db->conninfo());
        m_erro = std::make_unique<TF_Erro>();
    }
    // Torn down in reverse order of creation: the window before its connection, the connection
    // before its database.
    void cleanup()
    {
        m_erro.reset();
        m_connection.reset();
        m_db.reset();
    }

    void databaseErrorShowsServerWording();
    void wordingFromTheMessageTable();
    void withoutServerTheRawTextIsShown();
    void wordingInput_data();
    void wordingInput();
    void neverLogsInToWordAnError();
    void silentAbortShowsNothing();
    void accountingErrorListsInconsistencies_data();
    void accountingErrorListsInconsistencies();
    void accountingErrorWithoutRowsShowsNothing();
    void accountingResetRunsWhenTheWindowFails();
    void reportLayout();
};

// A duplicate insert run under guard makes the error window appear modally: the operator sees the
// constraint's wording, the raw server text with DETAIL and SQLSTATE is kept as the technical
// message, and the copy action puts both on the clipboard under fixed headings.
void ErrorWindowTest::databaseErrorShowsServerWording()
{
    QCOMPARE(TF_Erro::instance(), m_erro.get());
    QString raw;
    testsupport::ModalHelper modal;
    modal.next<TF_Erro>([&](TF_Erro *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Mensagem"));
        raw = w->sMensagemTecnica;
        // The operator reads the Portuguese wording only; the server's English detail stays in
        // the technical text.
        const QString expected = QStringLiteral("Registro já cadastrado (empresa_pkey).");
        QCOMPARE(w->Memo1->toPlainText(), expected);
        QVERIFY(raw.contains(QStringLiteral("duplicate key value")));
        QVERIFY(raw.contains(QStringLiteral("DETAIL: Key (codigo_empresa)=(1) already exists.")));
        QVERIFY(raw.contains(QStringLiteral("SQLSTATE: 23505")));
        w->CopiarInformacoesTecnicas1->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("****** Mensagem Exibida ******\n") + expected
                     + QStringLiteral("\n\n****** Mensagem Técnica ******\n") + raw + QStringLiteral("\n"));
        testsupport::saveScreenshot(w, QStringLiteral("tf_erro"));
        QTest::keyClick(w->Memo1, Qt::Key_Return);   // Enter closes ("Fechar")
    });
    // A command whose statement the database refuses, run through the handler guard.
    const bool completed = guard(nullptr, [&] {
        base().exec(QStringLiteral("INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) "
                                   "VALUES (1, 'Outra')"));
    });
    QVERIFY(!completed);
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QVERIFY(!raw.isEmpty());
    // The connection is still usable.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vorda_fis.empresa")), 1);
}

// A row in the message table keyed by the constraint name replaces the default wording, line break
// included.
void ErrorWindowTest::wordingFromTheMessageTable()
{
    m_db->exec(QStringLiteral("INSERT INTO vorda.mensagem_restricao VALUES "
                              "('empresa_pkey', 'Empresa já cadastrada.\nVerifique o código.')"));
    testsupport::ModalHelper modal;
    modal.next<TF_Erro>([&](TF_Erro *w) {
        QCOMPARE(w->Memo1->toPlainText(), QStringLiteral("Empresa já cadastrada.\nVerifique o código."));
        w->SpeedButton1->click();
    });
    guard(nullptr, [&] {
        base().exec(QStringLiteral("INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'x')"));
    });
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
}

// A window bound to a connection name never opened here cannot ask the server for wording, so the
// text is shown as given and doubles as the technical message.
void ErrorWindowTest::withoutServerTheRawTextIsShown()
{
    TF_Erro other(nullptr, QStringLiteral("Sem_Conexao"));
    testsupport::ModalHelper modal;
    modal.next<TF_Erro>([&](TF_Erro *w) {
        QCOMPARE(w->Memo1->toPlainText(), QStringLiteral("Porta COM9 não encontrada"));
        QCOMPARE(w->sMensagemTecnica, QStringLiteral("Porta COM9 não encontrada"));
        w->SpeedButton1->click();
    });
    other.Translate(nullptr, QStringLiteral("Porta COM9 não encontrada"));
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
}

// Only server annotation lines (DETAIL, HINT, SQLSTATE) are removed before the text is sent for
// wording; an application message's own second line is kept.
void ErrorWindowTest::wordingInput_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("sent");
    QTest::newRow("detail and state") << "duplicate key value violates unique constraint \"x\"\n"
                                         "DETAIL: Key (a)=(1) already exists.\nSQLSTATE: 23505"
                                      << "duplicate key value violates unique constraint \"x\"";
    QTest::newRow("hint") << "erro\nHINT: No function matches." << "erro";
    QTest::newRow("own lines stay") << "Caixa já estornada!\nVerifique a etiqueta." << "Caixa já estornada!\nVerifique a etiqueta.";
    QTest::newRow("plain") << "Porta COM9 não encontrada" << "Porta COM9 não encontrada";
}

void ErrorWindowTest::wordingInput()
{
    QFETCH(QString, error);
    QFETCH(QString, sent);
    QCOMPARE(TF_Erro::wordingInput(error), sent);
}

// With the connection not open (the library never synchronised), the error window shows the
// raw text at once and never logs in, even when a direct login would succeed.
void ErrorWindowTest::neverLogsInToWordAnError()
{
    m_db->ensureLoginRole(QStringLiteral("teste_erro"), QStringLiteral("err0"));
    struct Environment {
        ~Environment()
        {
            // Runs on every exit from the test, including a failed QCOMPARE's early return, so the
            // connection variables never leak into later tests.
            for (const char *v : {"HOST", "PORT", "NAME", "USER", "PASSWORD"})
                qunsetenv(QByteArray("STATION_DATABASE_") + v);
        }
    } environment;
    // These settings would allow a direct login; the test passes only if the window never uses
    // them, which closed staying closed shows.
    qputenv("STATION_DATABASE_HOST", testsupport::TestDatabase::host().toUtf8());
    qputenv("STATION_DATABASE_PORT", testsupport::TestDatabase::port().toUtf8());
    qputenv("STATION_DATABASE_NAME", m_db->name().toUtf8());
    qputenv("STATION_DATABASE_USER", "teste_erro");
    qputenv("STATION_DATABASE_PASSWORD", "err0");
    db::Connection closed(QStringLiteral("Fechada"));
    TF_Erro other(nullptr, QStringLiteral("Fechada"));
    // Catches the fallback prompt the accounting error raises when it cannot list anything.
    testsupport::ScriptedPrompts prompts;
    testsupport::ModalHelper modal;
    const QString raw = QStringLiteral("duplicate key value violates unique constraint \"empresa_pkey\"");
    modal.next<TF_Erro>([&](TF_Erro *w) {
        QCOMPARE(w->Memo1->toPlainText(), raw);
        w->SpeedButton1->click();
    });
    other.Translate(nullptr, raw);
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QVERIFY(!closed.isOpen());
    // An accounting error cannot be listed without the connection: shown as it came.
    other.Translate(nullptr, QStringLiteral("CTB_ONLINE: falha"));
    QVERIFY(!closed.isOpen());
    // Exactly one prompt, carrying the error text unchanged.
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().text, QStringLiteral("CTB_ONLINE: falha"));
}

// A silent abort raises nothing: the window stays hidden and no technical text is recorded; guard
// reports true for a normal body and false for one that calls Abort().
void ErrorWindowTest::silentAbortShowsNothing()
{
    m_erro->Translate(nullptr, SilentAbort());
    QVERIFY(guard(nullptr, [] {}));
    QVERIFY(!guard(nullptr, [] { Abort(); }));
    QVERIFY(!m_erro->isVisible());
    QVERIFY(m_erro->sMensagemTecnica.isEmpty());
}

// The CTB_ONLINE marker selects the accounting path wherever it appears in the text.
void ErrorWindowTest::accountingErrorListsInconsistencies_data()
{
    QTest::addColumn<QString>("error");
    QTest::newRow("at the start") << "CTB_ONLINE: lançamento sem conta";
    QTest::newRow("inside") << "ERRO ao gravar (CTB_ONLINE) na contabilização";
    QTest::newRow("at the end") << "Falha na contabilização online CTB_ONLINE";
}

// Expects two modal windows in order: the inconsistency list, whose print button opens the print
// dialog handled by the second step, which prints to a PDF. The list must still hold its three
// rows while open; after Translate returns, the rows are gone and the reset has run once.
void ErrorWindowTest::accountingErrorListsInconsistencies()
{
    QFETCH(QString, error);
    queueInconsistencies(3, 600);
    // One file per data row; spaces in the tag become underscores, and any file left from an
    // earlier run is removed so the page count below reflects this run.
    const QString pdf = outputDir() + QStringLiteral("/inconsistencias_%1.pdf").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QFile::remove(pdf);
    // The expected period starts and ends on the server's current date.
    const QString today = txt::dateToStr(DataHoraServidor().date());

    testsupport::ModalHelper modal;
    modal.next<TF_ProcessarContabilizacaoInconsistencia>([&](TF_ProcessarContabilizacaoInconsistencia *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Inconsistências Contábeis"));
        // The company's name is shown in upper case.
        QCOMPARE(w->sEmpresaContabil, QStringLiteral("FRIGORÍFICO TESTE LTDA"));
        QCOMPARE(w->sPeriodoContabil, today + QStringLiteral(" a ") + today);
        QAbstractItemModel *m = w->DBGrid1->model();
        QCOMPARE(m->rowCount(), 3);
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
        // Ordered by date and kind; the grid shows the first 250 characters of the description.
        QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("ES"));
        // The 600-character description is cut to 250 in the grid, while the report rows keep all
        // 600.
        QCOMPARE(m->index(0, 5).data().toString().length(), 250);
        QCOMPARE(w->B_Imprime->text(), QStringLiteral("&Imprime"));
        QCOMPARE(w->B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
        testsupport::saveScreenshot(w, QStringLiteral("tf_processarcontabilizacaoinconsistencia"));
        w->B_Imprime->click();   // the print dialog: printed to a PDF file
        QCOMPARE(w->Relatorio.empresa, w->sEmpresaContabil);
        QCOMPARE(w->Relatorio.periodo, w->sPeriodoContabil);
        QCOMPARE(w->Relatorio.rows.size(), 3);
        QCOMPARE(w->Relatorio.rows.at(0).descricao.length(), 600);
        // Still listed after the report; the operator closes the window.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vorda_fis.inconsistencia_contabilizacao")), 3);
        w->B_Sair->click();
    });
    modal.next<QPrintDialog>([&](QPrintDialog *d) {
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(pdf);
        d->done(QDialog::Accepted);
    });
    m_erro->Translate(nullptr, error);
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    // Class names of the modal windows, in order of appearance.
    QCOMPARE(modal.seen(), (QStringList{"station::TF_ProcessarContabilizacaoInconsistencia", "QPrintDialog"}));
    QVERIFY(!m_erro->isVisible());
    // Three rows fit on one page.
    QCOMPARE(pdfPages(pdf), 1);
    // Reset afterwards: the list is empty and the state was reset once.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vorda_fis.inconsistencia_contabilizacao")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM public.reset_log")), 1);
}

// Any window that appeared would be closed and recorded; none does, no prompt is raised, and the
// reset still runs once.
void ErrorWindowTest::accountingErrorWithoutRowsShowsNothing()
{
    testsupport::ScriptedPrompts prompts;
    testsupport::ModalHelper modal(2000);
    modal.next([](QWidget *w) { w->close(); });
    m_erro->Translate(nullptr, QStringLiteral("CTB_ONLINE sem inconsistências"));
    QVERIFY(modal.seen().isEmpty());
    QVERIFY(prompts.isEmpty());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM public.reset_log")), 1);
}

// If the list window cannot be created, the reset still runs once and the error still reaches the
// operator as one Error-style prompt starting with the original text.
void ErrorWindowTest::accountingResetRunsWhenTheWindowFails()
{
    testsupport::ScriptedPrompts prompts;
    queueInconsistencies(2);
    // The window cannot read the company: its creation fails.
    m_db->exec(QStringLiteral("SET client_min_messages = warning; DROP TABLE vorda_fis.empresa CASCADE"));
    m_erro->Translate(nullptr, QStringLiteral("CTB_ONLINE: falha"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM public.reset_log")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vorda_fis.inconsistencia_contabilizacao")), 0);
    // The failure is not lost.
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().style, PromptStyle::Error);
    QVERIFY(prompts.last().text.startsWith(QStringLiteral("CTB_ONLINE: falha")));
}

// Sixty 700-character rows force several pages; the report is printed directly to a landscape PDF,
// and its page count must match both the file's own count and the layout the report computes for
// the same printer.
void ErrorWindowTest::reportLayout()
{
    queueInconsistencies(60, 700);
    // Called before the window opens its query, with no error passing through Translate.
    base().exec(QStringLiteral("SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"));
    Created<TF_ProcessarContabilizacaoInconsistencia> w;
    w.openQuery();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString pdf = outputDir() + QStringLiteral("/inconsistencias_varias_paginas.pdf");
    printer.setOutputFileName(pdf);
    const int pages = w.ImprimeRelatorio(printer);
    QVERIFY(pages > 1);
    QCOMPARE(pdfPages(pdf), pages);

    // The printable area placed at the origin; each item, shrunk by one pixel on every side to
    // allow for rounding, must lie within it.
    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const auto layout = w.Relatorio.layout(&printer, area);
    QCOMPARE(int(layout.size()), pages);
    int rowsPrinted = 0;
    for (int p = 0; p < layout.size(); ++p) {
        QStringList texts;
        for (const auto &item : layout[p]) {
            texts << item.text;
            QVERIFY(area.contains(item.rect.adjusted(1, 1, -1, -1)));
            // Counting only cells exactly 700 characters long proves every description is printed
            // whole, once each: 60 in all.
            if (item.part == InconsistencyReport::Part::Cell && item.text.length() == 700)
                ++rowsPrinted;   // the full description
        }
        // Every page repeats the title first, the company and period, all column titles, and the
        // footer with its page number and an issue stamp.
        QCOMPARE(texts.first(), QStringLiteral("Relação Inconsistências Contabilização"));
        QVERIFY(texts.contains(QStringLiteral("Empresa:")));
        QVERIFY(texts.contains(QStringLiteral("FRIGORÍFICO TESTE LTDA")));
        QVERIFY(texts.contains(QStringLiteral("Período:")));
        QVERIFY(texts.contains(w.sPeriodoContabil));
        for (const char *title : {"Empresa", "Espécie", "Documento", "Descrição", "Data", "Chave"})
            QVERIFY(texts.contains(QString::fromUtf8(title)));
        QVERIFY(texts.contains(QStringLiteral("Vorda - Sistemas Corporativos - RB")));
        QVERIFY(texts.contains(QStringLiteral("Pag.: %1").arg(p + 1)));
        QVERIFY(std::any_of(texts.begin(), texts.end(),
                            [](const QString &t) { return t.startsWith(QStringLiteral("Emissão: ")); }));
    }
    QCOMPARE(rowsPrinted, 60);

    // A picture of the first page (A4 landscape at 100 dpi).
    QImage image(1169, 827, QImage::Format_RGB32);
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    image.fill(Qt::white);
    const auto pictured = w.Relatorio.layout(&image, QRectF(40, 40, 1089, 747));
    QPainter painter(&image);
    w.Relatorio.paintPage(painter, pictured.first());
    painter.end();
    // Screenshots go to a sibling of the reports directory.
    QDir().mkpath(outputDir() + QStringLiteral("/../screenshots"));
    QVERIFY(image.save(outputDir() + QStringLiteral("/../screenshots/relatorio_inconsistencias.png")));
}

QTEST_MAIN(ErrorWindowTest)
#include "error_window_test.moc"
