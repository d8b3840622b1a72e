// Layouts stored in the database turned into printer text: record-and-field layouts (SQL
// column expressions around the data query, records as lines, unicode fields) and template
// layouts (resolutions, placeholders, one label per row), with their messages and undo paths.

#include "core/error.h"
#include "core/settings.h"
#include "labels/code_page.h"
#include "labels/layout_printer.h"
#include "label_fixture.h"
#include "platform/pty_pair.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace labels;
using labeltest::RecordingSteps;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Builds the label values shared by most tests; the expected outputs trace back to them, such as
// NUMERO_CAIXA printing 000123, PESO printing 12,345 from pesoLiquido and not pesoBruto, and DATA
// printing 04/05/2026 08:30 from dataProducao.
LabelValues request()
{
    LabelValues v;
    v.numeroCaixa = QStringLiteral("000123");
    v.pesoLiquido = 12.345;
    v.pesoBruto = 13.1;
    v.dataProducao = QDateTime(QDate(2026, 5, 4), QTime(8, 30, 0));
    v.dataValidade = QDateTime(QDate(2026, 12, 31), QTime(10, 0, 0));
    v.qtdPC = 6;
    v.codigoProduto = QStringLiteral("1001");
    v.codigoEmpresa = 1;
    v.rastreabilidade = QStringLiteral("RST-9");
    v.idTabelaPcp = 41;
    v.idItemTabelaPcp = 42;
    return v;
}

// The general error prefix; the failure cases append "<id> - Layout <id>!\r\r" and then the
// specific cause.
const QString kGeneral = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r");

} // namespace

// Each test builds a fresh fixture database, stores a layout under an id, points the printer port
// at a plain file in a temporary folder and reads back what was written. Messages, font values and
// undone boxes are checked through RecordingSteps.
class LayoutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<labeltest::LabelDatabase> m_db;
    QTemporaryDir m_dir;

    // The printer port is an ordinary file, so each printed label can be read back byte for byte.
    QString port() const { return m_dir.filePath("printer.out"); }
    // The print folder under the temp path; every test that checks it expects it to hold no files
    // afterwards.
    QString printFolder() const { return m_dir.filePath("tmp/VORDA"); }
    bool printFolderEmpty() const { return QDir(printFolder()).entryList(QDir::Files).isEmpty(); }
    // True once the layout row has its data_utilizacao set, which is how each layout's use is
    // recorded.
    bool usageRecorded(int id)
    {
        return m_db->scalar(QStringLiteral("select data_utilizacao is not null from vorda_ven.layout_exp where id_layout_exp = %1").arg(id)).toBool();
    }

private slots:
    // Points the station settings at a config file the test never creates and at a temp path
    // inside the test folder, then reloads the settings so both variables take effect.
    void initTestCase()
    {
        qputenv("STATION_CONFIG", m_dir.filePath("none.ini").toLocal8Bit());
        qputenv("STATION_PATHS_TEMP", m_dir.filePath("tmp").toLocal8Bit());
        station::Settings::reload();
    }
    // A fresh database for each test and no port file left behind, so each test reads only its own
    // output.
    void init()
    {
        m_db = std::make_unique<labeltest::LabelDatabase>();
        QFile::remove(port());
    }
    void cleanup() { m_db.reset(); }

    // --- record-and-field layouts -----------------------------------------------------------

    void recordFieldText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("printed");   // "<none>": nothing sent

        // Width 5 cuts "ABCDEFGHIJ" to "ABCDE" and pads "AB" to "AB   "; both records share number
        // 1, so all four fields make one line.
        QTest::newRow("fixed constants cut and filled")
            << "SELECT 1 AS n FROM dual"
            << QStringList{"1¦1¦C¦ABCDEFGHIJ¦~¦5¦0", "1¦1¦C¦|¦~¦1¦0", "1¦1¦C¦AB¦~¦5¦~", "1¦1¦C¦|¦~¦1¦0"}
            << QStringList{"ABCDE|AB   |"} << QByteArray("ABCDE|AB   |\r\n");
        QTest::newRow("constant with a quote")
            << "SELECT 1 AS n FROM dual" << QStringList{"1¦0¦C¦^FDO'Brien^FS¦~¦~¦0"}
            << QStringList{"^FDO'Brien^FS"} << QByteArray("^FDO'Brien^FS\r\n");
        // Width 10 pads "  Picanha" to "  Picanha " and the constant becomes "X  ". Only the line
        // ends are trimmed, so the line prints as "Picanha X" and the blank between the fields
        // stays.
        QTest::newRow("line ends trimmed, blanks between fields kept")
            << "SELECT '  Picanha' AS descricao FROM dual"
            << QStringList{"1¦1¦V¦DESCRICAO¦~¦10¦0", "1¦1¦C¦X¦~¦3¦0"}
            << QStringList{"Picanha X"} << QByteArray("Picanha X\r\n");
        // The trim flag 1 strips each field after padding, so "  A  " at width 8 becomes "A" and "
        // Alcatra  " becomes "Alcatra".
        QTest::newRow("trimmed fields")
            << "SELECT '  Alcatra  ' AS descricao FROM dual"
            << QStringList{"1¦1¦C¦  A  ¦~¦8¦1", "1¦1¦V¦DESCRICAO¦~¦20¦1", "1¦0¦C¦ | ¦~¦~¦1"}
            << QStringList{"AAlcatra|"} << QByteArray("AAlcatra|\r\n");
        // 1234.5 with FM9G990D000 gives "1.234,500", using G as the dot group mark and D as the
        // comma decimal. FM9990D0 at width 10 gives "1234,5    ", and 7 with FM000 trimmed at
        // width 5 gives "007". Record 1 and record 2 are then sent back to back.
        QTest::newRow("numbers with comma decimals")
            << "SELECT 1234.5::numeric AS peso, 7 AS qtd FROM dual"
            << QStringList{"1¦0¦V¦PESO¦FM9G990D000¦~¦0", "2¦1¦V¦PESO¦FM9990D0¦10¦0", "2¦1¦C¦|¦~¦1¦0",
                           "2¦1¦V¦QTD¦FM000¦5¦1"}
            << QStringList{"1.234,500", "1234,5    |007"} << QByteArray("1.234,5001234,5    |007\r\n");
        // The timestamp is formatted, but the plain date column D is left out entirely, so only
        // the two bars follow it.
        QTest::newRow("date-time formatted, date left out")
            << "SELECT timestamp '2026-03-04 05:06:07' AS dt, date '2026-03-04' AS d FROM dual"
            << QStringList{"1¦0¦V¦DT¦DD/MM/YYYY HH24:MI¦~¦0", "1¦0¦C¦|¦~¦~¦0", "1¦0¦V¦D¦DD/MM/YYYY¦~¦0", "1¦0¦C¦|¦~¦~¦0"}
            << QStringList{"04/03/2026 05:06||"} << QByteArray("04/03/2026 05:06||\r\n");
        // Each record is trimmed on its own before joining, and record 10 sorts after record 2, so
        // records are ordered by number and not as text.
        QTest::newRow("records are lines, trimmed apart")
            << "SELECT 1 AS n FROM dual"
            << QStringList{"1¦0¦C¦A  ¦~¦~¦0", "2¦0¦C¦  B¦~¦~¦0", "10¦0¦C¦C¦~¦~¦0"}
            << QStringList{"A", "B", "C"} << QByteArray("ABC\r\n");
        // Record 1 has only a date field and is left out, so record 2's "Z" is the only line.
        QTest::newRow("record whose fields are all left out")
            << "SELECT date '2026-03-04' AS d FROM dual"
            << QStringList{"1¦0¦V¦D¦~¦~¦0", "2¦0¦C¦Z¦~¦~¦0"}
            << QStringList{"Z"} << QByteArray("Z\r\n");
        // Each row yields an empty line and no bytes reach the port, so this case goes through the
        // empty-label failure path.
        QTest::newRow("every field left out: an empty line per row")
            << "SELECT date '2026-03-04' AS d FROM dual UNION ALL SELECT date '2026-03-05' FROM dual"
            << QStringList{"1¦0¦V¦D¦~¦~¦0"}
            << QStringList{"", ""} << QByteArray("<none>");
        // The fields repeat per row: row "um" fills records 1 and 2, then row "dois" does the
        // same, all in one send.
        QTest::newRow("two rows, one after the other")
            << "SELECT n FROM (VALUES (1, 'um'), (2, 'dois')) v(o, n) ORDER BY o"
            << QStringList{"1¦0¦C¦^FD¦~¦~¦0", "1¦0¦V¦N¦~¦~¦0", "1¦0¦C¦^FS¦~¦~¦0", "2¦0¦C¦^XZ¦~¦~¦0"}
            << QStringList{"^FDum^FS", "^XZ", "^FDdois^FS", "^XZ"} << QByteArray("^FDum^FS^XZ^FDdois^FS^XZ\r\n");
        // The field "razao_social" matches the server's lower-case name and "NOMEMISTO" matches
        // the quoted "NomeMisto". The printed bytes carry í as the single byte 0xED, so this text
        // does not go out as UTF-8.
        QTest::newRow("column names matched ignoring case, referenced as the server names them")
            << "SELECT 'Frigorífico' AS razao_social, 'm' AS \"NomeMisto\" FROM dual"
            << QStringList{"1¦0¦V¦razao_social¦~¦~¦0", "1¦0¦C¦/¦~¦~¦0", "1¦0¦V¦NOMEMISTO¦~¦~¦0"}
            << QStringList{"Frigorífico/m"} << QByteArray("Frigor\xED" "fico/m\r\n");
        // Parameter names match regardless of case. DATA_VALIDADE prints 00:00 although the
        // request holds 10:00, which shows it is bound as a date without its time.
        QTest::newRow("parameters bound by name and type")
            << "SELECT CAST(:numero_caixa AS varchar) AS cx, CAST(:PESO AS numeric) AS p, "
               "CAST(:DATA_VALIDADE AS timestamp) AS v, CAST(:Quantidade AS integer) AS q FROM dual"
            << QStringList{"1¦0¦V¦CX¦~¦~¦0", "1¦0¦C¦|¦~¦~¦0", "1¦0¦V¦P¦FM990D000¦~¦0", "1¦0¦C¦|¦~¦~¦0",
                           "1¦0¦V¦V¦DD/MM/YYYY HH24:MI¦~¦0", "1¦0¦C¦|¦~¦~¦0", "1¦0¦V¦Q¦FM0¦~¦0"}
            << QStringList{"000123|12,345|31/12/2026 00:00|6"} << QByteArray("000123|12,345|31/12/2026 00:00|6\r\n");
    }
    void recordFieldText()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, printed);
        m_db->layout(10, sql);
        m_db->fields(10, fields);
        LabelValues v = request();
        v.idLayoutImpressao = 10;
        v.portaImpressora = port();

        // renderLayout gives the lines without printing them; the test compares them before
        // printing the same layout.
        const RenderedLayout r = renderLayout(QStringLiteral("Data_Base"), 10, v);
        QCOMPARE(r.lines, lines);

        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        // Constructing the printer sends nothing; output appears only once ImprimeLayout runs.
        QCOMPARE(readAll(port()), QByteArray("<none>"));
        if (printed == "<none>") {
            // Only empty lines: nothing would reach the printer, so the label fails and its
            // box is undone.
            const QString m = mensagemEtiquetaVazia(10);
            QVERIFY(!printer.ImprimeLayout(false));
            QCOMPARE(steps.messages, QStringList{m});
            // The undone box carries the message behind the code "02-", the same code the no-rows
            // case uses.
            QCOMPARE(steps.undone, QStringList{"02-" + m});
            QVERIFY(!printer.etiquetaImpressa);
        } else {
            QVERIFY(printer.ImprimeLayout(false));
            QVERIFY2(steps.messages.isEmpty(), qPrintable(steps.messages.join('\n')));
            QVERIFY(steps.undone.isEmpty());
            QVERIFY(printer.etiquetaImpressa);
        }
        QCOMPARE(readAll(port()), printed);
        QVERIFY(printFolderEmpty());
        // The layout's use is recorded whether the label printed or failed on empty output.
        QVERIFY(usageRecorded(10));
    }

    // The hex column decodes as UTF-16 with the low byte first. Once a U field is present, the
    // whole send goes out as UTF-8 and untrimmed: the leading blank of " ^FD", the blanks of " x "
    // and the blank of "^FS " all reach the port.
    void unicodeFieldsSendTheTextUntrimmed()
    {
        // "Ação" as hexadecimal UTF-16, low byte first.
        m_db->layout(11, "SELECT '4100E700E3006F00' AS hx, ' x ' AS t FROM dual");
        m_db->fields(11, {"1¦0¦C¦ ^FD¦~¦~¦0", "1¦0¦U¦HX¦~¦~¦0", "1¦0¦V¦T¦~¦~¦0", "2¦0¦C¦^FS ¦~¦~¦0"});
        LabelValues v = request();
        v.idLayoutImpressao = 11;
        v.portaImpressora = port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        QVERIFY(printer.ImprimeLayout(false));
        QVERIFY(!printer.Impressaodll);   // cleared after the step
        QCOMPARE(readAll(port()), QByteArray(" ^FDA\xC3\xA7\xC3\xA3o x ^FS \r\n"));
        QVERIFY(steps.messages.isEmpty());
        QVERIFY(printFolderEmpty());
    }

    // Each case prints layout 12 and expects it to fail. The messages and the undo entry are
    // compared as prefixes when they end in "*", and "fonts" holds one recorded value for each
    // message.
    void recordFieldFailures_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("ativo");
        QTest::addColumn<bool>("badPort");
        QTest::addColumn<QStringList>("messages");   // a trailing "*" matches any rest
        QTest::addColumn<QList<int>>("fonts");
        QTest::addColumn<QString>("undo");            // a trailing "*" matches any rest

        // The prefix shared by failures of the layout itself; those cases undo with "03-" and
        // record font 9.
        const QString g = kGeneral + "12 - Layout 12!\r\r";
        QTest::newRow("field naming a missing column")
            << "SELECT 1 AS n FROM dual" << QStringList{"1¦0¦V¦NAO_EXISTE¦~¦~¦0"} << 1 << false
            << QStringList{g + "Coluna 'NAO_EXISTE' não encontrada no SQL do layout"} << QList<int>{9}
            << "03-" + g + "Coluna 'NAO_EXISTE' não encontrada no SQL do layout";
        // An inactive layout gives its own message with font 20, then the general one with
        // "Operation aborted" and font 9.
        QTest::newRow("inactive layout")
            << "SELECT 1 AS n FROM dual" << QStringList{"1¦0¦C¦A¦~¦~¦0"} << 0 << false
            << QStringList{"O Layout Informado(12) encontra-se inativo! Por favor, verifique!", g + "Operation aborted"}
            << QList<int>{20, 9} << "03-" + g + "Operation aborted";
        // The no-rows message lists only the parameters the query uses, with their bound values:
        // PESO shows 12.345 with a dot, unlike the comma of a formatted field.
        QTest::newRow("no rows")
            << "SELECT 1 AS n FROM dual WHERE CAST(:NUMERO_CAIXA AS varchar) = 'x' AND CAST(:PESO AS numeric) > 0"
            << QStringList{"1¦0¦C¦A¦~¦~¦0"} << 1 << false
            << QStringList{"Etiqueta não impressa, faça a pesagem novamente.Layout (12) ! Parametros: NUMERO_CAIXA = 000123\r"
                           "PESO = 12.345\rTotal parametros: 2"}
            << QList<int>{20}
            << "02-Etiqueta não impressa, faça a pesagem novamente.Layout (12) ! Parametros: NUMERO_CAIXA = 000123\r"
               "PESO = 12.345\rTotal parametros: 2";
        // DATA is bound for template layouts only, so in a record-and-field layout it has no value
        // and the query fails.
        QTest::newRow("parameter only template layouts bind")
            << "SELECT CAST(:DATA AS timestamp) AS d FROM dual" << QStringList{"1¦0¦C¦A¦~¦~¦0"} << 1 << false
            << QStringList{g + "Nenhum valor para o parâmetro 'DATA'"} << QList<int>{9}
            << "03-" + g + "Nenhum valor para o parâmetro 'DATA'";
        QTest::newRow("parameter outside the table")
            << "SELECT CAST(:LOTE_X AS varchar) AS d FROM dual" << QStringList{"1¦0¦C¦A¦~¦~¦0"} << 1 << false
            << QStringList{g + "Nenhum valor para o parâmetro 'LOTE_X'"} << QList<int>{9}
            << "03-" + g + "Nenhum valor para o parâmetro 'LOTE_X'";
        QTest::newRow("database error")
            << "SELECT nao_existe FROM dual" << QStringList{"1¦0¦C¦A¦~¦~¦0"} << 1 << false
            << QStringList{g + "*"} << QList<int>{9} << "03-" + g + "*";
        // The port path lies in a folder that does not exist. Only the port failure is reported,
        // and the undo code is "04-".
        QTest::newRow("printer port unusable")
            << "SELECT 1 AS n FROM dual" << QStringList{"1¦0¦C¦A¦~¦~¦0"} << 1 << true
            << QStringList{"Problemas ao abrir a porta *"} << QList<int>{20} << "04-Falha na impressão";
        // A null value and a constant of one blank with trim give an empty line, so nothing is
        // sent.
        QTest::newRow("only empty lines: nothing to print")
            << "SELECT CAST(NULL AS text) AS v FROM dual" << QStringList{"1¦0¦V¦V¦~¦~¦0", "2¦0¦C¦ ¦~¦~¦1"} << 1 << false
            << QStringList{"Etiqueta não impressa: o Layout (12) não gerou nenhum dado para a impressora. Verifique o Layout!"}
            << QList<int>{20}
            << "02-Etiqueta não impressa: o Layout (12) não gerou nenhum dado para a impressora. Verifique o Layout!";
        // Unicode text to a bad port still undoes with "04-" but records no message and no font
        // value.
        QTest::newRow("unicode text to an unusable port")
            << "SELECT '4100' AS hx FROM dual" << QStringList{"1¦0¦U¦HX¦~¦~¦0"} << 1 << true
            << QStringList{} << QList<int>{} << "04-Falha na impressão";
    }
    void recordFieldFailures()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, fields);
        QFETCH(int, ativo);
        QFETCH(bool, badPort);
        QFETCH(QStringList, messages);
        QFETCH(QList<int>, fonts);
        QFETCH(QString, undo);
        // The third argument stays 0 here; the template cases pass 1 there together with template
        // texts.
        m_db->layout(12, sql, 0, ativo);
        m_db->fields(12, fields);
        LabelValues v = request();
        v.idLayoutImpressao = 12;
        v.portaImpressora = badPort ? m_dir.filePath("missing/lp0") : port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        QVERIFY(!printer.ImprimeLayout(false));
        QVERIFY(!printer.etiquetaImpressa);

        // A trailing "*" in an expected string turns the check into a prefix match, for messages
        // whose rest comes from the server or the system.
        const auto matches = [](const QString &actual, const QString &expected) {
            return expected.endsWith('*') ? actual.startsWith(expected.chopped(1)) : actual == expected;
        };
        QCOMPARE(steps.messages.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(matches(steps.messages[i], messages[i]), qPrintable(steps.messages[i]));
        QCOMPARE(steps.fonts, fonts);
        // Each failure undoes exactly one box.
        QCOMPARE(steps.undone.size(), 1);
        QVERIFY2(matches(steps.undone[0], undo), qPrintable(steps.undone[0]));
        // A failed label never creates the port file.
        QVERIFY(!QFile::exists(port()));
        QVERIFY(printFolderEmpty());
        // The use is recorded even when the label fails, unlike a refused template resolution.
        QVERIFY(usageRecorded(12));
        // The connection stays usable after a failed statement.
        QCOMPARE(m_db->scalar("select 1").toInt(), 1);
    }

    // Labels after the first on a session: each prints its own values, also when a value that
    // was given before is now missing (bound as null).
    void laterLabelsOfTheSessionPrintTheirOwnValues()
    {
        // PESO goes in without a cast, so its type comes from the bound value, and the trim flag
        // drops the padding of "12,345".
        m_db->layout(16, "SELECT CAST(:NUMERO_CAIXA AS varchar) AS n, :PESO AS p FROM dual");
        m_db->fields(16, {"1¦0¦V¦N¦~¦~¦0", "1¦0¦C¦/¦~¦~¦0", "1¦0¦V¦P¦FM990D000¦~¦1"});
        LabelValues v = request();
        v.idLayoutImpressao = 16;
        v.portaImpressora = port();
        RecordingSteps steps;
        // The printer sees the later changes to v, so it reads the values at each print rather
        // than at construction.
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        QVERIFY(printer.ImprimeLayout(false));
        // The port file holds only the latest label after each print, so every print rewrites it.
        QCOMPARE(readAll(port()), QByteArray("000123/12,345\r\n"));
        v.numeroCaixa = QStringLiteral("000124");
        v.pesoLiquido = 7.5;
        QVERIFY(printer.ImprimeLayout(false));
        QCOMPARE(readAll(port()), QByteArray("000124/7,500\r\n"));
        // The cleared box number is bound as null and prints as nothing, leaving "/7,500".
        v.numeroCaixa.clear();
        QVERIFY(printer.ImprimeLayout(false));
        QCOMPARE(readAll(port()), QByteArray("/7,500\r\n"));
        QVERIFY2(steps.messages.isEmpty(), qPrintable(steps.messages.join('\n')));
        QVERIFY(steps.undone.isEmpty());
    }

    // Recording the layout's use is bookkeeping: a layout whose use cannot be recorded (a
    // layout row that refuses the update, as a locked or deleted one would) still prints.
    void layoutUseThatCannotBeRecordedStillPrints()
    {
        // Layout 17 is a record-and-field layout and layout 18 a template; the trigger below makes
        // both fail to record their use.
        m_db->layout(17, "SELECT 'x' AS t FROM dual");
        m_db->fields(17, {"1¦0¦V¦T¦~¦~¦0"});
        m_db->layout(18, "SELECT 'y' AS t FROM dual", 1, 1, "Z <<T>>");
        // The trigger raises on every update of the layout table, so recording the use always
        // fails.
        m_db->exec("CREATE FUNCTION public.recusa_uso() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN RAISE EXCEPTION 'uso recusado'; END $$");
        m_db->exec("CREATE TRIGGER recusa_uso BEFORE UPDATE ON vorda_ven.layout_exp "
                   "FOR EACH ROW EXECUTE FUNCTION public.recusa_uso()");
        for (int id : {17, 18}) {
            LabelValues v = request();
            v.idLayoutImpressao = id;
            v.portaImpressora = port();
            RecordingSteps steps;
            LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
            QVERIFY(printer.ImprimeLayout(false));
            QVERIFY(printer.etiquetaImpressa);
            // Both the printed flag and entregue are set even though the use update failed.
            QVERIFY(printer.entregue);
            QVERIFY2(steps.messages.isEmpty(), qPrintable(steps.messages.join('\n')));
            QVERIFY(steps.undone.isEmpty());
            QCOMPARE(readAll(port()), id == 17 ? QByteArray("x\r\n") : QByteArray("Z y\r\n"));
            QVERIFY(printFolderEmpty());
            // The failed update leaves data_utilizacao null for both layouts.
            QVERIFY(!usageRecorded(id));
        }
    }

    // Id 0 names no layout: ImprimeLayout throws LayoutNotFound after reporting with font 20, and
    // no box is undone.
    void missingLayoutEndsTheJob()
    {
        LabelValues v = request();
        v.idLayoutImpressao = 0;
        v.portaImpressora = port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        QVERIFY_THROWS_EXCEPTION(LayoutNotFound, printer.ImprimeLayout(false));
        QCOMPARE(steps.messages, QStringList{"Verifique a existência do Layout Informado(0)!"});
        QCOMPARE(steps.fonts, QList<int>{20});
        QVERIFY(steps.undone.isEmpty());
    }

    // ImprimeLayout(true) prints the secondary layout id, which is read from v at the time of the
    // call.
    void secondaryLayoutOnlyWhenGiven()
    {
        m_db->layout(13, "SELECT 'P' AS t FROM dual");
        m_db->fields(13, {"1¦0¦V¦T¦~¦~¦0"});
        m_db->layout(14, "SELECT 'S' AS t FROM dual");
        m_db->fields(14, {"1¦0¦V¦T¦~¦~¦0"});
        LabelValues v = request();
        v.idLayoutImpressao = 13;
        v.portaImpressora = port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        QVERIFY(printer.ImprimeLayout(false));
        QCOMPARE(readAll(port()), QByteArray("P\r\n"));
        // No secondary layout: true at once, nothing sent, the outcome untouched.
        printer.etiquetaImpressa = false;
        QVERIFY(printer.ImprimeLayout(true));
        QVERIFY(!printer.etiquetaImpressa);
        QCOMPARE(readAll(port()), QByteArray("P\r\n"));
        // Setting the secondary id after construction is enough for the next call to print it.
        v.idLayoutImpressaoSecundaria = 14;
        QVERIFY(printer.ImprimeLayout(true));
        QVERIFY(printer.etiquetaImpressa);
        QCOMPARE(readAll(port()), QByteArray("S\r\n"));
    }

    // The printer runs its queries on the connection named in its constructor: the application
    // name set only on LabelJob is what gets printed.
    void printsOnTheConnectionItIsGiven()
    {
        m_db->layout(15, "SELECT current_setting('application_name') AS a FROM dual");
        m_db->fields(15, {"1¦0¦V¦A¦~¦~¦0"});
        // Opens a second connection to the same database under the name LabelJob.
        auto job = db::Connection::openLike(QStringLiteral("LabelJob"), m_db->base().identity());
        job->exec("set application_name = 'label job'");
        LabelValues v = request();
        v.idLayoutImpressao = 15;
        v.portaImpressora = port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("LabelJob"), v, steps);
        QVERIFY(printer.ImprimeLayout(false));
        QCOMPARE(readAll(port()), QByteArray("label job\r\n"));
    }

    // --- template layouts -------------------------------------------------------------------

    void templateResolutions_data()
    {
        // The code fills resolucao_impressora_zebra for station TERMINALTESTE, whose row the test
        // inserts, and selects which of the three templates is printed.
        QTest::addColumn<QString>("code");   // "-": the terminal has no row; "~": null
        QTest::addColumn<QByteArray>("printed");
        // With no row for the station, the 203 dpi template is used.
        QTest::newRow("no terminal row: 203 dpi") << "-" << QByteArray("T203 000123\r\n");
        QTest::newRow("203 dpi") << "1" << QByteArray("T203 000123\r\n");
        QTest::newRow("300 dpi") << "2" << QByteArray("T300 000123\r\n");
        QTest::newRow("600 dpi") << "3" << QByteArray("T600 000123\r\n");
        // A resolution that selects no template would print blank labels: refused, the box undone.
        QTest::newRow("unknown resolution: refused") << "9" << QByteArray("<none>");
        QTest::newRow("no resolution: refused") << "~" << QByteArray("<none>");
    }
    // Layout 20 holds one template per resolution, each with a distinct prefix, so the printed
    // prefix shows which template was chosen.
    void templateResolutions()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, printed);
        if (code != "-")
            m_db->exec(QStringLiteral("insert into vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, "
                                      "resolucao_impressora_zebra) values (7, 1, 'TERMINALTESTE', %1)")
                           .arg(code == "~" ? QStringLiteral("NULL") : "'" + code + "'"));
        m_db->layout(20, "SELECT CAST(:NUMERO_CAIXA AS varchar) AS cx FROM dual", 1, 1,
                     "T203 <<CX>>", "T300 <<CX>>", "T600 <<CX>>");
        LabelValues v = request();
        v.idLayoutImpressao = 20;
        v.portaImpressora = port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        // Refused resolutions give false and no port file; the message shows the code, or nothing
        // when it is null.
        const bool refused = printed == "<none>";
        QCOMPARE(printer.ImprimeLayout(false), !refused);
        QCOMPARE(readAll(port()), printed);
        if (refused) {
            const QString m = QStringLiteral("Resolução da impressora Zebra (%1) não parametrizada ou inválida para a estação "
                                             "TERMINALTESTE. Informe 1 (203 dpi), 2 (300 dpi) ou 3 (600 dpi). Layout Etiqueta (20).")
                                  .arg(code == "~" ? QString() : code);
            QCOMPARE(steps.messages, QStringList{m});
            // A refused resolution undoes with "03-" and does not record the layout's use.
            QCOMPARE(steps.undone, QStringList{"03-" + m});
            QVERIFY(!usageRecorded(20));
        } else {
            QVERIFY(steps.messages.isEmpty());
            QVERIFY(steps.undone.isEmpty());
            QVERIFY(usageRecorded(20));
        }
    }

    // Placeholders are <<NAME>> with the column name. An upper-case name fills on its own, while a
    // lower-case one alone stays as written. Numbers print with a dot, a timestamp as DD/MM/YYYY
    // HH:MI:SS, and null as nothing.
    void templatePlaceholders_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("filled");
        QTest::newRow("upper case") << "^FD<<NOME>>^FS" << "^FDPicanha^FS";
        QTest::newRow("lower case alone stays") << "^FD<<nome>>^FS" << "^FD<<nome>>^FS";
        // With the upper-case form present, the lower-case and capitalised forms are filled too.
        QTest::newRow("lower case beside upper case") << "<<nome>>/<<NOME>>/<<Nome>>" << "Picanha/Picanha/Picanha";
        // A placeholder written "UNICODE <column>" decodes the column's hex UTF-16 text.
        QTest::newRow("unicode") << "^FD<<UNICODE HX>>^FS" << "^FDAção^FS";
        QTest::newRow("unicode lower case alone stays") << "<<unicode hx>>" << "<<unicode hx>>";
        // A quoted alias is matched as the server names it, and its upper-case form alone is not
        // filled.
        QTest::newRow("mixed-case alias as the server names it") << "<<NomeMisto>>" << "m";
        QTest::newRow("mixed-case alias in upper case alone stays") << "<<NOMEMISTO>>" << "<<NOMEMISTO>>";
        QTest::newRow("numbers and dates") << "<<PESO>> <<QTD>> <<DT>> <<NULO>>." << "12.5 7 04/03/2026 05:06:07 .";
        QTest::newRow("repeated") << "<<NOME>><<NOME>>" << "PicanhaPicanha";
    }
    void templatePlaceholders()
    {
        QFETCH(QString, templ);
        QFETCH(QString, filled);
        m_db->layout(21, "SELECT 'Picanha' AS nome, '4100E700E3006F00' AS hx, 'm' AS \"NomeMisto\", "
                         "12.5::numeric AS peso, 7 AS qtd, timestamp '2026-03-04 05:06:07' AS dt, NULL::text AS nulo FROM dual",
                     1, 1, templ);
        LabelValues v = request();
        v.idLayoutImpressao = 21;
        v.portaImpressora = port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        QVERIFY(printer.ImprimeLayout(false));
        QVERIFY2(steps.messages.isEmpty(), qPrintable(steps.messages.join('\n')));
        // The port bytes are read as UTF-8 to compare the templates with accented text.
        QCOMPARE(QString::fromUtf8(readAll(port())), filled + "\r\n");
    }

    // ImprimirEtiquetaZPL takes a parameter list, a port path and a layout id. Here the port is a
    // pseudo-terminal, and each row becomes its own label ended by "\r\n", unlike the single
    // ending of a record-and-field send.
    void templateOneLabelPerRow()
    {
        testsupport::PtyPair pty;
        m_db->layout(22, "SELECT n FROM (VALUES (1, 'um'), (2, 'dois')) v(o, n) ORDER BY o", 1, 1, "^XA^FD<<N>>^FS^XZ");
        TParametrosEtiquetaList list;
        QVERIFY(ImprimirEtiquetaZPL(list, pty.slavePath(), 22));
        QByteArray got;
        // The terminal delivers bytes in pieces, so reads are accumulated until the full text
        // arrives or ten seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT((got += pty.received(100)) == QByteArray("^XA^FDum^FS^XZ\r\n^XA^FDdois^FS^XZ\r\n"), 10000);
        QVERIFY(usageRecorded(22));
    }

    // A template whose data query gives no row, or only blank texts, prints nothing: the label
    // fails with the message a record-and-field layout gives, and its box is undone.
    void templateWithNothingToPrint_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("message");
        QTest::newRow("no rows") << "SELECT 1 AS n FROM dual WHERE CAST(:NUMERO_CAIXA AS varchar) = 'x'"
            << "Etiqueta não impressa, faça a pesagem novamente.Layout (23) ! Parametros: NUMERO_CAIXA = 000123\rTotal parametros: 1";
        QTest::newRow("blank texts") << "SELECT '  ' AS n FROM dual"
            << "Etiqueta não impressa: o Layout (23) não gerou nenhum dado para a impressora. Verifique o Layout!";
    }
    void templateWithNothingToPrint()
    {
        QFETCH(QString, templ);
        QFETCH(QString, message);
        m_db->layout(23, templ, 1, 1, "<<N>>");
        LabelValues v = request();
        v.idLayoutImpressao = 23;
        v.portaImpressora = port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        QVERIFY(!printer.ImprimeLayout(false));
        // entregue stays false, just as the port file is never created.
        QVERIFY(!printer.entregue);
        QCOMPARE(steps.messages, QStringList{message});
        QCOMPARE(steps.fonts, QList<int>{20});
        QCOMPARE(steps.undone, QStringList{"02-" + message});
        QVERIFY(!QFile::exists(port()));
    }

    // Parameters bound only for templates. MAQUINA comes from the id of the station's
    // parametro_balanca row (77), DATA from dataProducao, and CODIGO_EMPRESA through
    // idLinhaProducao 5, whose line belongs to company 2.
    void templateOnlyParameters()
    {
        m_db->exec("insert into vorda_fis.empresa (codigo_empresa, razao_social) values (2, 'Filial')");
        m_db->exec("insert into vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) "
                   "values (5, 2, 'Linha', 'D')");
        m_db->exec("insert into vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) "
                   "values (77, 1, 'TERMINALTESTE')");
        m_db->layout(24, "SELECT to_char(CAST(:DATA AS timestamp), 'DD/MM/YYYY HH24:MI') AS d, "
                         "CAST(:RASTREABILIDADE AS varchar) AS r, CAST(:ID_TABELA_PCP AS integer) AS t, "
                         "CAST(:ID_ITEM_TABELA_PCP AS integer) AS i, CAST(:MAQUINA AS varchar) AS m, "
                         "CAST(:CODIGO_EMPRESA AS integer) AS e, CAST(:EMPRESA_CONECTADA AS integer) AS c, "
                         "CAST(:CLIENTE AS integer) AS cl FROM dual",
                     1, 1, "<<D>>|<<R>>|<<T>>|<<I>>|<<M>>|<<E>>|<<C>>|<<CL>>|");
        LabelValues v = request();
        v.idLayoutImpressao = 24;
        v.idLinhaProducao = 5;
        v.portaImpressora = port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        QVERIFY(printer.ImprimeLayout(false));
        QVERIFY2(steps.messages.isEmpty(), qPrintable(steps.messages.join('\n')));
        // The line's company; the connected company; a null client.
        QCOMPARE(readAll(port()), QByteArray("04/05/2026 08:30|RST-9|41|42|77|2|1||\r\n"));
    }

    // Failures of a template layout's own setup: each gives one message with font 20 and undoes
    // with "03-".
    void templateFailures_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("t203");
        QTest::addColumn<int>("novo");
        QTest::addColumn<QString>("message");
        // FOO is not among the parameters the print routine knows, so the layout is refused before
        // running its query.
        QTest::newRow("parameter outside the table")
            << "SELECT CAST(:FOO AS varchar) AS x FROM dual" << "<<X>>" << 1
            << "Parâmetro (FOO) informado no SQL do Layout de Etiqueta (25) não previsto na Rotina de Impressão";
        QTest::newRow("blank data query") << "  " << "<<X>>" << 1
            << "O campo Comando SQL do Layout Etiqueta (25) está vazio. Por favor verifique.";
        // No station row is inserted here, so the 203 dpi template is the one checked, and a
        // single blank counts as empty.
        QTest::newRow("blank template of the resolution") << "SELECT 1 AS x FROM dual" << " " << 1
            << "O campo Código ZPL 203 dpi do Layout Etiqueta (25) está vazio. Por favor verifique.";
    }
    void templateFailures()
    {
        QFETCH(QString, sql);
        QFETCH(QString, t203);
        QFETCH(int, novo);
        QFETCH(QString, message);
        m_db->layout(25, sql, novo, 1, t203);
        LabelValues v = request();
        v.idLayoutImpressao = 25;
        v.portaImpressora = port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        QVERIFY(!printer.ImprimeLayout(false));
        QCOMPARE(steps.messages, QStringList{message});
        QCOMPARE(steps.fonts, QList<int>{20});
        // Nothing reached the printer: the box of the label is undone.
        QCOMPARE(steps.undone, QStringList{"03-" + message});
        QVERIFY(!QFile::exists(port()));
    }

    // The column types kept for a data query follow a change of the view it reads: a date
    // column (left out of a record-and-field label) that becomes a time stamp prints, and the
    // other way round.
    void columnTypesFollowTheView_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QByteArray>("printedBefore");
        QTest::addColumn<QByteArray>("printedAfter");
        QTest::newRow("date becomes a time stamp") << "date '2026-01-02'" << "timestamp '2026-01-02 10:00:00'"
                                                   << QByteArray("x\r\n") << QByteArray("x02/01/2026\r\n");
        QTest::newRow("time stamp becomes a date") << "timestamp '2026-01-02 10:00:00'" << "date '2026-01-02'"
                                                   << QByteArray("x02/01/2026\r\n") << QByteArray("x\r\n");
        QTest::newRow("number becomes text") << "CAST(12.5 AS numeric)" << "CAST('12.5' AS text)"
                                             << QByteArray("x12,50\r\n") << QByteArray("x12.5\r\n");
    }
    void columnTypesFollowTheView()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QByteArray, printedBefore);
        QFETCH(QByteArray, printedAfter);
        // Recreates the view with the given expression as column d and grants it to the database
        // user that runs the query.
        const auto view = [&](const QString &expr) {
            m_db->exec("DROP VIEW IF EXISTS public.etiqueta_dados; CREATE VIEW public.etiqueta_dados AS SELECT 'x'::text AS t, "
                       + expr + " AS d; GRANT SELECT ON public.etiqueta_dados TO vorda_user");
        };
        view(before);
        m_db->layout(29, "SELECT t, d FROM public.etiqueta_dados");
        // A numeric column gets a number format, and the date and timestamp cases get a date
        // format.
        const QString formato = before.contains("numeric") ? QStringLiteral("FM990D00") : QStringLiteral("DD/MM/YYYY");
        m_db->fields(29, {"1¦0¦V¦T¦~¦~¦0", "1¦0¦V¦D¦" + formato + "¦~¦0"});
        LabelValues v = request();
        v.idLayoutImpressao = 29;
        v.portaImpressora = port();
        RecordingSteps steps;
        LayoutPrinter printer(QStringLiteral("Data_Base"), v, steps);
        QVERIFY(printer.ImprimeLayout(false));
        QCOMPARE(readAll(port()), printedBefore);
        view(after);
        QVERIFY(printer.ImprimeLayout(false));
        QCOMPARE(readAll(port()), printedAfter);
        QVERIFY2(steps.messages.isEmpty(), qPrintable(steps.messages.join('\n')));
        QVERIFY(steps.undone.isEmpty());
    }

    // The parameter list is used directly. GetParam finds "banda" under "BANDA" and gives null for
    // an unknown name. ImprimirEtiquetaZPL raises station::Error to the caller instead of
    // reporting through steps.
    void templateListChecks()
    {
        m_db->layout(26, "SELECT CAST(:BANDA AS integer) AS b FROM dual", 1, 1, "<<B>>");
        m_db->layout(27, "SELECT 1 AS b FROM dual", 0, 1, "<<B>>");
        TParametrosEtiquetaList list;
        list.Add({QStringLiteral("banda"), QStringLiteral("abc"), ftInteger});
        QCOMPARE(list.GetParam("BANDA")->nome, QStringLiteral("banda"));
        QVERIFY(!list.GetParam("OUTRO"));
        try {
            // "abc" cannot be bound as an integer, so the call throws naming the parameter, its
            // value and its type.
            ImprimirEtiquetaZPL(list, port(), 26);
            QFAIL("no error");
        } catch (const station::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Atenção Problemas no parâmetro BANDA com valor abc e tipo de dados 3"));
        }
        try {
            // Layout 27 has its third flag at 0, so it is not found as a template layout.
            ImprimirEtiquetaZPL(list, port(), 27);
            QFAIL("no error");
        } catch (const station::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Layout Etiqueta (27) não localizado. Por favor verifique."));
        }
        // A port that cannot be used reaches the caller.
        list.Get(0)->valor = 3;
        try {
            ImprimirEtiquetaZPL(list, m_dir.filePath("missing/lp0"), 26);
            QFAIL("no error");
        } catch (const station::Error &e) {
            QCOMPARE(e.message(), "Problemas ao abrir conexão com a porta " + m_dir.filePath("missing/lp0") + " da impressora !");
        }
    }
};

// Runs the test object without a GUI application; the moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(LayoutTest)
#include "layout_test.moc"
