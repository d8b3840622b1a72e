// Graphics packages: the port file, the "&Carregar GRF" decision, the packages the order's
// layouts need, and sending files with their log.

#include "labels/graphics_packages.h"
#include "label_fixture.h"
#include "platform/pty_pair.h"
#include "support/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace labels;

// Tests the graphics-package helpers against a fresh test database for each test. They read and
// write the port file in the working directory, decide whether an order shows the package button,
// gather the packages its layouts need, and send the chosen files to a port while logging each
// send. init seeds five layouts (60 to 64), a material whose layout is 64, three orders, four
// packages and their files, so every test starts from the same rows. The working directory moves
// into a temporary directory for the whole run, so PORT.INI and any port written as a file land
// there. Sends are checked at a pseudo-terminal, at a refused port, at a path that cannot be
// opened, and at a lower-case name that becomes a plain file.
class GraphicsPackagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<labeltest::LabelDatabase> m_db;
    // Temporary directory made current for the whole test case; it holds PORT.INI and any port
    // that ends up written as a file, and is removed with the test object.
    QTemporaryDir m_dir;
    // The directory current before the run, put back by cleanupTestCase so code running after
    // these tests sees its own working directory again.
    QString m_oldCwd;

    // Counts the rows of the send log; the tests below expect one row per file that reached its
    // port and none for a failed send.
    int logRows() { return m_db->scalar("select count(*) from vorda_pcp.arquivos_grf_impressao").toInt(); }

private slots:
    void initTestCase()
    {
        m_oldCwd = QDir::currentPath();
        // With the temporary directory current, readGrfPort, writeGrfPort and the lower-case
        // "generic" port all resolve relative paths inside it, as portFile and
        // lowerCaseGenericIsAFileForGraphics check through m_dir.filePath.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    void init()
    {
        // PORT.INI is removed before each test, so portFile starts without a port file and its
        // first readGrfPort returns false whatever an earlier test wrote.
        QFile::remove(m_dir.filePath("PORT.INI"));
        // Each test gets its own database; cleanup drops it before the next init builds another,
        // so rows never carry over between tests.
        m_db = std::make_unique<labeltest::LabelDatabase>();
        // Every layout shares a trivial query; the trailing arguments set novo_layout 1, ativo 1
        // and a 203-dpi text of "x", following the fixture's layout signature.
        for (int id : {60, 61, 62, 63, 64})
            m_db->layout(id, "SELECT 1 AS n FROM dual", 1, 1, "x");
        // Order 70 has item 701 with primary 60 and secondary 61, and item 702 with only the
        // pallet layout 62, so its primary falls back to the material's 64. Order 71 uses only 63,
        // which links no package, and order 72 has no items. Package 3 is linked to no layout, and
        // package 4 is linked to 62 but has no files. File 22 holds a non-ASCII character in its
        // name and contents.
        m_db->exec(R"(
            insert into vorda_mat.material (codigo_material, descricao, id_layout_exp) values (1, 'Material', 64);
            insert into vorda_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material) values
              (1, 1001, 'Com pacotes', 1), (2, 1002, 'Sem pacotes', 1);
            insert into vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) values (1, 1, 'Linha', 'D');
            insert into vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao) values
              (70, 1, 'Com pacotes'), (71, 1, 'Sem pacotes'), (72, 1, 'Vazia');
            insert into vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_layout_exp,
                   id_layout_exp_secundario, id_layout_etiqueta_pallet) values
              (701, 70, 1, 60, 61, NULL), (702, 70, 2, NULL, NULL, 62), (711, 71, 2, 63, NULL, NULL);
            insert into vorda_pcp.pacote_grf (id_pacote_grf, descricao) values
              (1, 'Logotipo'), (2, 'Selo SIF'), (3, 'Não usado'), (4, 'Sem arquivos');
            insert into vorda_pcp.arquivos_grf (id_arquivos_grf, id_pacote_grf, nome_arquivo, arquivo) values
              (11, 1, 'LOGO.GRF', '~DGR:LOGO.GRF,2,1,FFFF'), (21, 2, 'SIF.GRF', '~DGR:SIF.GRF,2,1,0F0F'),
              (22, 2, 'SIFÇ.GRF', '~DGR:SIF2.GRF,1,1,Ç'), (31, 3, 'OUTRO.GRF', 'x');
            -- package 1 is needed by two layouts of order 70; package 2 by its pallet layout.
            insert into vorda_ven.layout_exp_grf (id_layout_exp, id_pacote_grf) values (60, 1), (61, 1), (62, 2), (62, 4);
        )");
    }
    // Dropping the fixture closes the station's connection and the test database before the next
    // test's init.
    void cleanup() { m_db.reset(); }

    void portFile()
    {
        QString port;
        // No PORT.INI exists yet, so the read reports failure.
        QVERIFY(!readGrfPort(port));
        QVERIFY(writeGrfPort(QStringLiteral("LPT2")));
        QFile f(m_dir.filePath("PORT.INI"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The written file is exactly "[PORTA] " followed by the port name, with no line ending.
        QCOMPARE(f.readAll(), QByteArray("[PORTA] LPT2"));
        QVERIFY(readGrfPort(port));
        QCOMPARE(port, QStringLiteral("LPT2"));
        // The name is the line from its eighth character, trimmed.
        f.close();
        // The file is rewritten with extra blanks and CR LF: after "[PORTA]" come "   COM1  " and
        // the line ending, which trim down to COM1.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[PORTA]   COM1  \r\n");
        f.close();
        QVERIFY(readGrfPort(port));
        QCOMPARE(port, QStringLiteral("COM1"));
    }

    void buttonShowsForOrdersWhoseLayoutsNeedPackages_data()
    {
        QTest::addColumn<int>("ordem");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("items");
        // Order 70 shows the button through the packages of layouts 60, 61 and 62 and lists its
        // two items; 71's only layout, 63, has no package link; 72 lists nothing and shows
        // nothing.
        QTest::newRow("layouts with packages") << 70 << true << 2;
        QTest::newRow("layouts without packages") << 71 << false << 1;
        QTest::newRow("order without items") << 72 << false << 0;
    }
    void buttonShowsForOrdersWhoseLayoutsNeedPackages()
    {
        QFETCH(int, ordem);
        QFETCH(bool, visible);
        QFETCH(int, items);
        QVector<GrfOrderItem> rows;
        // carregarGrfVisivel fills rows with the order's items and returns whether any of their
        // layouts needs a package, so rows is filled even when the button stays hidden.
        QCOMPARE(carregarGrfVisivel(ordem, rows), visible);
        QCOMPARE(rows.size(), items);
        // The decision leaves the order number in vorda.clausula_in under key 88; string_agg
        // returning just that number shows it is the only row under that key.
        QCOMPARE(m_db->scalar("select string_agg(numero::text, ',') from vorda.clausula_in where chave = 88").toString(),
                 QString::number(ordem));
    }

    void neededPackagesAreSelectedOnce()
    {
        QVector<GrfOrderItem> rows;
        // rows must come from carregarGrfVisivel first; listarLayoutsGrf below works only on what
        // it filled.
        QVERIFY(carregarGrfVisivel(70, rows));
        // The item without its own layout lists the material's.
        QCOMPARE(rows[1].idLayoutExp.toInt(), 64);
        // listarLayoutsGrf writes the rows' layout ids into vorda.clausula_in under key 99: ten
        // rows for the two items, with 0 standing for each null id.
        listarLayoutsGrf(rows);
        QCOMPARE(m_db->scalar("select count(*) from vorda.clausula_in where chave = 99").toInt(), 10);
        QVector<GrfLayout> layouts = layoutsGrf();
        QCOMPARE(layouts.size(), 4);   // 60, 61, 62, 64 (0 for the null ids lists nothing)
        QCOMPARE(layouts[0].idLayoutExp.toInt(), 60);
        // pacotesGrf returns every package, needed or not; selecionado starts unset and is decided
        // by selecionarNecessarios.
        QVector<GrfPackage> packages = pacotesGrf();
        QCOMPARE(packages.size(), 4);
        // Package 1 is marked once although layouts 60 and 61 both link it; 2 and 4 are marked
        // through 62; 3 is linked to no listed layout and stays 0.
        selecionarNecessarios(packages, pacotesNecessarios());
        QCOMPARE((QList<int>{packages[0].selecionado, packages[1].selecionado, packages[2].selecionado, packages[3].selecionado}),
                 (QList<int>{1, 1, 0, 1}));
        // Only files of selected packages are listed: package 1 gives LOGO.GRF, package 2 gives
        // SIF.GRF and SIFÇ.GRF, and package 4 has none, so three files.
        const QVector<GrfFile> files = arquivosGrf(packages);
        QCOMPARE(files.size(), 3);
        QCOMPARE(files[0].nomeArquivo, QStringLiteral("LOGO.GRF"));
        QCOMPARE(files[0].descricaoPacote, QStringLiteral("Logotipo"));
        // A file not yet sent has a status of 254 spaces; the send test expects the same value on
        // a file it skipped.
        QCOMPARE(files[0].status, QString(254, ' '));
        QCOMPARE(files[2].nomeArquivo, QStringLiteral("SIFÇ.GRF"));
    }

    void filesReachThePortAsStored()
    {
        // A pseudo-terminal pair: the helpers write to the slave path as to a serial port, and the
        // test reads what arrives on the master side.
        testsupport::PtyPair pty;
        QVector<GrfPackage> packages = pacotesGrf();
        // Selecting packages 1 and 2 lists LOGO.GRF, SIF.GRF and SIFÇ.GRF, in that order.
        packages[0].selecionado = 1;
        packages[1].selecionado = 1;
        QVector<GrfFile> files = arquivosGrf(packages);
        // Deselecting index 1 leaves SIF.GRF unsent, so only LOGO.GRF and SIFÇ.GRF go out.
        files[1].selecionado = 0;   // the operator leaves one out
        QStringList log;
        // The scripted prompts record any dialog shown; a successful send must show none.
        testsupport::ScriptedPrompts prompts;
        // The return value is 0 here; the failure test below gets 2 when both of its files fail.
        QCOMPARE(enviarArquivosGrf(files, pty.slavePath(), log), 0);
        QByteArray got;
        // Each file's stored contents reach the port byte for byte and back to back; the Ç arrives
        // as its UTF-8 bytes C3 87.
        const QByteArray expected = QByteArray("~DGR:LOGO.GRF,2,1,FFFF") + QByteArray("~DGR:SIF2.GRF,1,1,\xC3\x87");
        // Bytes can arrive in several reads, so each read of up to 100 ms is appended until the
        // whole expected stream is there or 10 s pass.
        QTRY_VERIFY_WITH_TIMEOUT((got += pty.received(100)) == expected, 10000);
        QCOMPARE(log, (QStringList{"SUCESSO: Arquivo LOGO.GRF OK!", "SUCESSO: Arquivo SIFÇ.GRF OK!"}));
        QCOMPARE(files[0].status, QStringLiteral("Enviado com sucesso!"));
        // A sent file gets a success status and is deselected, while the skipped file keeps its
        // blank status.
        QCOMPARE(files[0].selecionado, 0);
        QCOMPARE(files[1].status, QString(254, ' '));
        QVERIFY(prompts.isEmpty());
        // One log row for each of the two files sent, none for the one left out.
        QCOMPARE(logRows(), 2);
        // Read through the station's connection and ordered by the log's id, so row 0 belongs to
        // LOGO.GRF.
        const db::Result r = m_db->base().exec(
            "select id_arquivos_grf, descricao_pacote, nome_arquivo, usuario_impressao, estacao_trabalho, porta_impressao, "
            "data_impressao is not null from vorda_pcp.arquivos_grf_impressao order by id_arquivos_grf_impressao");
        QCOMPARE(r.value(0, 0).toInt(), 11);
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("Logotipo"));
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("LOGO.GRF"));
        // The user is the fixture's login role, upper-cased, and the station is the TERMINALTESTE
        // name the fixture puts in ClientName.
        QCOMPARE(r.value(0, 3).toString(), QStringLiteral("TESTE_ETIQUETA"));
        QCOMPARE(r.value(0, 4).toString(), QStringLiteral("TERMINALTESTE"));
        // The log keeps the port exactly as it was passed, here the pty's slave path.
        QCOMPARE(r.value(0, 5).toString(), pty.slavePath());
        QVERIFY(r.value(0, 6).toBool());
    }

    void failedFilesNeverStopTheOthers_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("dialogs");
        // Upper-case GENERIC is refused as a port: each file logs the refusal and shows an error
        // dialog, so there are two dialogs.
        QTest::newRow("GENERIC refused")
            << "GENERIC"
            << QStringList{"FALHA: Porta inválida! (GENERIC). Arquivo LOGO.GRF", "FALHA: Porta inválida! (GENERIC). Arquivo SIF.GRF"}
            << 2;
        // A path under a directory that does not exist cannot be opened: each file logs "Acesso
        // Negado" and no dialog is shown.
        QTest::newRow("port that cannot be opened")
            << m_dir.filePath("missing/lp0")
            << QStringList{"FALHA: Acesso Negado. Arquivo LOGO.GRF", "FALHA: Acesso Negado. Arquivo SIF.GRF"} << 0;
    }
    void failedFilesNeverStopTheOthers()
    {
        QFETCH(QString, port);
        QFETCH(QStringList, log);
        QFETCH(int, dialogs);
        QVector<GrfPackage> packages = pacotesGrf();
        packages[0].selecionado = 1;
        packages[1].selecionado = 1;
        QVector<GrfFile> files = arquivosGrf(packages);
        // Dropping SIFÇ.GRF leaves LOGO.GRF and SIF.GRF, the two files the expected logs name.
        files.removeLast();
        QStringList got;
        testsupport::ScriptedPrompts prompts;
        // The first failure does not stop the loop: both files are tried, and the return value
        // counts both failures.
        QCOMPARE(enviarArquivosGrf(files, port, got), 2);
        QCOMPARE(got, log);
        QCOMPARE(files[0].status, QStringLiteral("Falhou"));
        QCOMPARE(files[1].status, QStringLiteral("Falhou"));
        // A failed file stays selected, unlike a sent file, which the send deselects.
        QCOMPARE(files[0].selecionado, 1);
        QCOMPARE(prompts.count(station::PromptStyle::Error), dialogs);
        if (dialogs)
            QCOMPARE(prompts.last().text, QStringLiteral("Porta inválida! (GENERIC)"));
        // Failed sends write no log rows.
        QCOMPARE(logRows(), 0);
    }

    void lowerCaseGenericIsAFileForGraphics()
    {
        QVector<GrfPackage> packages = pacotesGrf();
        packages[0].selecionado = 1;
        QVector<GrfFile> files = arquivosGrf(packages);
        QStringList log;
        // Lower-case "generic" is not refused: the send treats it as a file name relative to the
        // current directory, here the temporary one.
        QCOMPARE(enviarArquivosGrf(files, QStringLiteral("generic"), log), 0);
        QFile f(m_dir.filePath("generic"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("~DGR:LOGO.GRF,2,1,FFFF"));
    }
};

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(GraphicsPackagesTest)
#include "graphics_packages_test.moc"
