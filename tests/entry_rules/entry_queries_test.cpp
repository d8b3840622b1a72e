// The statements product entry and the slaughter lots run against the database: an EAN-13
// of the company, the EAN registration and the material's latest block (a release after a
// block counts), a sales order's slaughter destination and the order's slaughter lots.

#include "db/connection.h"
#include "station/rules/barcodes.h"
#include "station/rules/entry_queries.h"
#include "support/test_database.h"

#include <QtTest>
#include <memory>

using namespace station;

// Runs the entry and slaughter-lot queries against a seeded database; every query gets only the
// connection name c, under which m_conn is opened once for the whole test case.
class EntryQueriesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_conn;
    const QString c = QStringLiteral("Data_Base");

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ean13OfTheCompany_data();
    void ean13OfTheCompany();
    void registration_data();
    void registration();
    void slaughterDestination_data();
    void slaughterDestination();
    void orderSlaughterLots();
    void productNetWeight();
};

// Seeds one case per row: product 1 has an EAN-13 for both companies, product 3 only for company
// 2, product 4 only under standard 14 and product 5 none. Material 903 is blocked then released
// and 904 released then blocked, so the latest entry decides. Production orders 60 and 61 both
// belong to table 500 and both consume lot 701, while lot 704 belongs to no order.
void EntryQueriesTest::initTestCase()
{
    m_db = std::make_unique<testsupport::TestDatabase>();
    m_db->ensureLoginRole(QStringLiteral("entrada_operador"), QStringLiteral("entrada123"));
    m_db->exec(QStringLiteral(R"SQL(
INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz'), (2, 'Filial')
  ON CONFLICT DO NOTHING;
INSERT INTO vorda_mat.material (codigo_material, descricao) VALUES
  (901, 'livre'), (902, 'bloqueado'), (903, 'liberado depois do bloqueio'),
  (904, 'bloqueado depois da liberação'), (905, 'sem EAN');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, peso_liquido)
VALUES (1, 9001, 'Livre', 901, 12.5), (2, 9002, 'Bloqueado', 902, NULL),
       (3, 9003, 'Liberado', 903, 0), (4, 9004, 'Rebloqueado', 904, 0), (5, 9005, 'Sem EAN', 905, 0);
UPDATE vorda_ven.produto SET utiliza_pre_pesagem = 1 WHERE codigo_produto = 9003;
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES
  (1, 1, '13', '4006381333931'), (2, 1, '13', '5901234123457'), (3, 2, '13', '9780306406157'),
  (4, 1, '14', '0001234567895'), (1, 2, '13', '4006381333931');
INSERT INTO vorda_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, tipo) VALUES
  (1, 902, 'B'),
  (2, 903, 'B'), (3, 903, 'L'),
  (4, 904, 'L'), (5, 904, 'B');
INSERT INTO vorda_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino, lote_abate_testeira)
VALUES (1, 'Exportação', 0, 'E', 1), (2, 'Sem testeira', 0, 'E', 0), (3, 'Mercado interno', 1, 'D', 1),
       (4, 'Nulo', 0, 'E', NULL);
INSERT INTO vorda_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate)
VALUES (11, 1, 1), (12, 1, 2), (13, 1, NULL), (14, 1, 4);
INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)
VALUES (1, 1, 'Desossa', 'D');
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao) VALUES (500, 1, 'OP 500'), (501, 1, 'OP 501');
INSERT INTO vorda_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) VALUES (60, 500), (61, 500);
INSERT INTO vorda_pec.lote_abate (id_lote_abate, codigo_empresa, numero_lote, sequencia, data_abate) VALUES
  (701, 1, 7001, 1, '2026-03-14'), (702, 1, 7001, 2, '2026-03-14'), (703, 1, 7002, 1, '2026-03-15'),
  (704, 1, 7003, 1, '2026-03-15');
INSERT INTO vorda_pcp.ordem_producao_lote (id_ordem_producao, id_lote_abate) VALUES
  (60, 701), (60, 702), (61, 703), (61, 701);
)SQL"));
    // Opened as a login role, then switched with SET ROLE, so the queries run under the
    // application role's privileges rather than the login role's own.
    m_conn = std::make_unique<db::Connection>(c);
    m_conn->openWith(m_db->conninfoAs(QStringLiteral("entrada_operador"), QStringLiteral("entrada123")));
    m_conn->exec(QStringLiteral("SET ROLE vorda_user"));
}

void EntryQueriesTest::cleanupTestCase()
{
    m_conn.reset();
    m_db.reset();
}

// produto is the product code, not the sequence the EAN table links to: 4006381333931 for company
// 1 reaches sequence 1 and is reported as 9001. A code registered only for company 2 is missed for
// company 1, and one stored under standard 14 is never found as EAN-13.
void EntryQueriesTest::ean13OfTheCompany_data()
{
    QTest::addColumn<int>("empresa");
    QTest::addColumn<QString>("ean");
    QTest::addColumn<qint64>("produto");   // 0: not found
    QTest::newRow("registered for the company") << 1 << "4006381333931" << qint64(9001);
    QTest::newRow("registered for another company") << 1 << "9780306406157" << qint64(0);
    QTest::newRow("the other company's code") << 2 << "9780306406157" << qint64(9003);
    QTest::newRow("registered as another standard") << 1 << "0001234567895" << qint64(0);
    QTest::newRow("not registered") << 1 << "0000000000000" << qint64(0);
}

void EntryQueriesTest::ean13OfTheCompany()
{
    QFETCH(int, empresa);
    QFETCH(QString, ean);
    QFETCH(qint64, produto);
    // Every code here passes the EAN-13 check, so a miss comes from the query, not from the check
    // digit.
    QVERIFY(readEan13(ean).ok);
    const std::optional<qint64> found = findProductByEan13(c, empresa, ean);
    QCOMPARE(found.value_or(0), produto);
}

// Only 9003 uses pre-weighing, set by the UPDATE in the seed; an unknown product reads as all
// false.
void EntryQueriesTest::registration_data()
{
    QTest::addColumn<qint64>("produto");
    QTest::addColumn<bool>("ean");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("prePesagem");
    QTest::newRow("never blocked") << qint64(9001) << true << false << false;
    QTest::newRow("blocked") << qint64(9002) << true << true << false;
    QTest::newRow("released after a block") << qint64(9003) << true << false << true;
    QTest::newRow("blocked after a release") << qint64(9004) << true << true << false;
    QTest::newRow("without EAN") << qint64(9005) << false << false << false;
    QTest::newRow("no such product") << qint64(9999) << false << false << false;
}

void EntryQueriesTest::registration()
{
    QFETCH(qint64, produto);
    QFETCH(bool, ean);
    QFETCH(bool, blocked);
    QFETCH(bool, prePesagem);
    const ProductRegistrationRow row = readProductRegistration(c, produto);
    QCOMPARE(row.registration.possuiEan, ean);
    QCOMPARE(row.registration.materialBloqueado, blocked);
    QCOMPARE(row.utilizaPrePesagem, prePesagem);
}

// lote_abate_testeira 1 answers true, 0 or NULL false; when no destination can be found, whether
// the order has none, does not exist or is not given at all, the answer is true.
void EntryQueriesTest::slaughterDestination_data()
{
    QTest::addColumn<QVariant>("ordemVenda");
    QTest::addColumn<bool>("testeira");
    QTest::newRow("destination asks for it") << QVariant(11) << true;
    QTest::newRow("destination does not") << QVariant(12) << false;
    QTest::newRow("destination with null reads as no") << QVariant(14) << false;
    QTest::newRow("sales order without destination: home market") << QVariant(13) << true;
    QTest::newRow("no such sales order: home market") << QVariant(99) << true;
    QTest::newRow("no sales order: home market") << QVariant() << true;
}

void EntryQueriesTest::slaughterDestination()
{
    QFETCH(QVariant, ordemVenda);
    QFETCH(bool, testeira);
    QCOMPARE(loteAbateTesteira(c, ordemVenda), testeira);
}

// Table 500 is reached through orders 60 and 61, which consume 701, 702, 703 and again 701, so
// three distinct lots come back.
void EntryQueriesTest::orderSlaughterLots()
{
    const QVector<OrderSlaughterLot> all = station::orderSlaughterLots(c, 500);
    QCOMPARE(all.size(), 3);   // 701 counted once although two production orders consume it
    QCOMPARE(all.at(0).numeroLote, QStringLiteral("7002"));   // highest lot number first
    QCOMPARE(all.at(0).idLoteAbate, qint64(703));

    // The optional third argument filters by sequence: only 702 is lot 7001's sequence 2.
    const QVector<OrderSlaughterLot> seq2 = station::orderSlaughterLots(c, 500, 2);
    QCOMPARE(seq2.size(), 1);
    QCOMPARE(seq2.at(0).idLoteAbate, qint64(702));
    // Table 501 has no production orders, so its list is empty.
    QVERIFY(station::orderSlaughterLots(c, 501).isEmpty());

    // The typed lot number is found among them by its sequence.
    const SlaughterLotRowCheck row = checkSlaughterLotRow(QStringLiteral("2"), QStringLiteral("4"), all);
    QCOMPARE(row.outcome, SlaughterLotRowCheck::Ok);
    QCOMPARE(row.idLoteAbate, qint64(702));
}

// Reads the product's net weight, yielding 0.0 both for a NULL column and for an unknown code.
void EntryQueriesTest::productNetWeight()
{
    QCOMPARE(station::productNetWeight(c, 9001), 12.5);
    QCOMPARE(station::productNetWeight(c, 9002), 0.0);   // null
    QCOMPARE(station::productNetWeight(c, 9999), 0.0);   // no product
}

QTEST_GUILESS_MAIN(EntryQueriesTest)
#include "entry_queries_test.moc"
