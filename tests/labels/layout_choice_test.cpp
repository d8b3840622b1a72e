// The station's choice of layouts: whether a product is labelled, the primary layout (order
// item, else the material's default, with the inactive-layout warning) and the secondary one.

#include "labels/layout_choice.h"
#include "label_fixture.h"
#include "support/scripted_prompts.h"

#include <QTest>

using namespace labels;

// Checks the station's layout choice against a small labelling database that is rebuilt before
// every test function and dropped after it. Each test reads its cases from a matching _data table.
// The cases cover whether a product prints a production label, optionally per line process, which
// primary layout and language a product gets in order 50, and which secondary layout it gets. The
// layout checks also record station prompts: they require exactly one OK-only message when the
// primary layout is inactive or absent, and none otherwise.
class LayoutChoiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<labeltest::LabelDatabase> m_db;

private slots:
    void init()
    {
        m_db = std::make_unique<labeltest::LabelDatabase>();
        // Layouts 30 to 33 are set up alike except 32, which the rows below treat as the inactive
        // layout.
        m_db->layout(30, "SELECT 1 AS n FROM dual", 1, 1, "x");
        m_db->layout(31, "SELECT 1 AS n FROM dual", 1, 1, "x");
        m_db->layout(32, "SELECT 1 AS n FROM dual", 1, 0, "x");
        m_db->layout(33, "SELECT 1 AS n FROM dual", 1, 1, "x");
        // Gives each layout a language 28 below its id, so 30 maps to 2, 31 to 3, 32 to 4 and 33
        // to 5. The idioma column of primaryLayout depends on these numbers.
        m_db->exec("update vorda_ven.layout_exp set id_idioma = id_layout_exp - 28");
        m_db->exec(R"(
            insert into vorda_mat.material (codigo_material, descricao, id_layout_exp) values
              (1, 'Ativo', 31), (2, 'Inativo', 32), (3, 'Sem layout', NULL);
            insert into vorda_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, imprimir_etiqueta_producao) values
              (1, 1001, 'Com item', 1, 1), (2, 1002, 'Material ativo', 1, 1), (3, 1003, 'Material inativo', 2, 1),
              (4, 1004, 'Sem layout', 3, 1), (5, 1005, 'Não etiqueta', 1, 0), (6, 1006, 'Nulo', 1, NULL);
            insert into vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) values (1, 1, 'Linha', 'D');
            insert into vorda_pcp.processo (id_processo, descricao_processo) values (1, 'Corte'), (2, 'Embalagem'), (3, 'Outro');
            insert into vorda_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, imprimir_etiqueta)
              values (1, 1, 1, 1), (2, 1, 2, 0);
            insert into vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao) values (50, 1, 'Ordem');
            insert into vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_layout_exp,
                   id_layout_exp_secundario, id_layout_exp_reprocesso, id_idioma) values
              (501, 50, 1, 30, 33, 31, NULL), (502, 50, 5, NULL, 32, NULL, 9);
        )");
    }
    // Dropping the database after each function keeps rows from one test out of the next.
    void cleanup() { m_db.reset(); }

    void productLabelled_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<bool>("porProcesso");
        QTest::addColumn<int>("processo");
        QTest::addColumn<bool>("expected");
        QTest::newRow("labelled, no processes") << "1001" << false << 0 << true;
        QTest::newRow("not labelled") << "1005" << false << 0 << false;
        QTest::newRow("null is not labelled") << "1006" << false << 0 << false;
        QTest::newRow("unknown product") << "9999" << false << 0 << false;
        QTest::newRow("process prints") << "1001" << true << 1 << true;
        QTest::newRow("process does not print") << "1001" << true << 2 << false;
        // A process missing from the line's process list leaves the product's own flag in force.
        QTest::newRow("process not on the line") << "1001" << true << 3 << true;
        // A printing process does not override the product flag, so 1005 still yields false.
        QTest::newRow("process never rescues an unlabelled product") << "1005" << true << 1 << false;
    }
    void productLabelled()
    {
        QFETCH(QString, produto);
        QFETCH(bool, porProcesso);
        QFETCH(int, processo);
        QFETCH(bool, expected);
        // The middle value 1 matches the id of the fixture's only production line.
        QCOMPARE(ImprimirEtiqueta(produto, {porProcesso, 1, processo}), expected);
    }

    void primaryLayout_data()
    {
        QTest::addColumn<QVariant>("produto");
        QTest::addColumn<QVariant>("ordem");
        QTest::addColumn<bool>("reprocesso");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QVariant>("idioma");
        // With an item in the order, the item's layout wins. The expected language is still 3,
        // from material layout 31, not 2 from layout 30, because item 501 has no language of its
        // own.
        QTest::newRow("order item's layout") << QVariant("1001") << QVariant(50) << false << 30.0 << "" << QVariant(3);
        QTest::newRow("item's reprocessing layout") << QVariant("1001") << QVariant(50) << true << 31.0 << "" << QVariant(3);
        // An item with no layout gives 0 without falling back to the material's 31, and the item's
        // own language 9 is expected.
        QTest::newRow("item without layout") << QVariant("1005") << QVariant(50) << false << 0.0 << "" << QVariant(9);
        QTest::newRow("material's layout") << QVariant("1002") << QVariant(50) << false << 31.0 << "" << QVariant(3);
        // An inactive material layout is still returned, together with a warning that names it.
        QTest::newRow("material's inactive layout") << QVariant("1003") << QVariant(50) << false << 32.0
            << "Layout (32) encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!" << QVariant(4);
        // With no layout id at all, the warning shows empty parentheses and no language is
        // expected.
        QTest::newRow("material without layout") << QVariant("1004") << QVariant(50) << false << 0.0
            << "Layout () encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!" << QVariant();
        QTest::newRow("no product loaded") << QVariant() << QVariant() << false << 0.0
            << "Layout () encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!" << QVariant();
    }
    void primaryLayout()
    {
        QFETCH(QVariant, produto);
        QFETCH(QVariant, ordem);
        QFETCH(bool, reprocesso);
        QFETCH(double, expected);
        QFETCH(QString, warning);
        QFETCH(QVariant, idioma);
        // Created before the call so it captures every prompt the lookup raises.
        testsupport::ScriptedPrompts prompts;
        QCOMPARE(buscaLayoutImpressao(produto, ordem, reprocesso), expected);
        if (warning.isEmpty()) {
            QVERIFY(prompts.isEmpty());
        } else {
            QCOMPARE(prompts.count(), 1);
            QCOMPARE(prompts.last().style, station::PromptStyle::StationMessage);
            QCOMPARE(prompts.last().text, warning);
            QCOMPARE(prompts.last().caption, QString());
            QCOMPARE(prompts.last().buttons, QStringList{"&OK"});
        }
        const QVariant got = idiomaPadrao(produto, ordem);
        // A null and an invalid QVariant both count as no language, so only the absence of a
        // language is compared here.
        QCOMPARE(got.isNull() || !got.isValid(), idioma.isNull() || !idioma.isValid());
        if (idioma.isValid())
            QCOMPARE(got.toInt(), idioma.toInt());
    }

    void secondaryLayout_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<double>("expected");
        QTest::newRow("active") << "1001" << 33.0;
        // Item 502's secondary layout 32 is inactive, so 0 comes back without a prompt, unlike the
        // primary lookup.
        QTest::newRow("inactive is skipped") << "1005" << 0.0;
        QTest::newRow("no item") << "1002" << 0.0;
    }
    void secondaryLayout()
    {
        QFETCH(QString, produto);
        QFETCH(double, expected);
        testsupport::ScriptedPrompts prompts;
        QCOMPARE(buscaLayoutImpressaoSecundario(produto, 50), expected);
        // None of these secondary cases may raise a prompt.
        QVERIFY(prompts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(LayoutChoiceTest)
#include "layout_choice_test.moc"
