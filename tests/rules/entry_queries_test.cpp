// The statements product entry and the slaughter lots run against the database: an EAN-13
// of the company, the EAN registration and the material's latest block (a release after a
// block counts), a sales order's slaughter destination and the order's slaughter lots.

#include "db/connection.h"
#include "db/query.h"
#include "db/u_vorda.h"
#include "rules/barcodes.h"
#include "rules/entry_queries.h"
#include "support/test_database.h"

#include <QtTest>
#include <memory>

using namespace station;

// Test suite that runs the station's entry lookups and the entry_sql statements against a live
// test database seeded in initTestCase. Every slot shares that seed, and a slot that adds rows
// removes them again before it ends. Slots with a matching _data function run once per data row.
class EntryQueriesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    // Opened under the login role entrada_operador and then switched to vorda_user. It must stay
    // open for the whole run, because every query below reaches the database through the
    // connection name in c.
    std::unique_ptr<db::Connection> m_conn;
    // Connection name given to the Connection and also to every db::Query and station lookup in
    // this suite; the two must stay identical.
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
    void tareOfThePieces_data();
    void tareOfThePieces();
    void lotsOfTheOperationAndUser_data();
    void lotsOfTheOperationAndUser();
    void lotOfTheOrderItem();
    void lotByNumberAndUserCheck();
    void orderListFollowsPermiteSelecionarOp();
    void defaultOrdersOfTheDayFirst();
    void ordersOfHighestPriority();
    void productDetails_data();
    void productDetails();
    void orderLabelProduct();
};

namespace {

// One result row, reduced to its order id and item id, so a query's row order can be compared as a
// whole. QVector's operator== compares elements with this operator.
struct OrderRow {
    qint64 order;
    qint64 item;
    bool operator==(const OrderRow &o) const { return order == o.order && item == o.item; }
};

// Rewinds with first() before reading, so it can be called again on a query that has already been
// walked, as the comparison and its failure message below both do.
QVector<OrderRow> orderRows(db::Query &q)
{
    QVector<OrderRow> rows;
    for (q.first(); !q.eof(); q.next())
        rows.append({q.field(QStringLiteral("id_tabela_pcp")).toLongLong(),
                     q.field(QStringLiteral("id_item_tabela_pcp")).toLongLong()});
    return rows;
}

// Failure text for QVERIFY2, such as "511/5111 520/5201", which shows the order each row came back
// in.
QByteArray describe(const QVector<OrderRow> &rows)
{
    QStringList parts;
    for (const OrderRow &r : rows)
        parts << QStringLiteral("%1/%2").arg(r.order).arg(r.item);
    return parts.join(QLatin1Char(' ')).toUtf8();
}

} // namespace

// Seeds every table once, before any slot runs. Later slots depend on these exact ids, so changing
// a value here means rechecking the expectations that use it.
void EntryQueriesTest::initTestCase()
{
    m_db = std::make_unique<testsupport::TestDatabase>();
    // This login role and password are the ones used to open the connection below.
    m_db->ensureLoginRole(QStringLiteral("entrada_operador"), QStringLiteral("entrada123"));
    // Materials 902, 903 and 904 differ only in the order of their block ('B') and release ('L')
    // history rows. Product sequence 1 has the same EAN under both companies, sequence 3 only
    // under company 2, and sequence 4 only under standard '14'. Order 500 reaches lot 701 through
    // both production orders 60 and 61. Orders 510 to 513 and 520 are dated today at 01:00, today,
    // never, tomorrow and three days ago, all relative to the server's clock.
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

-- Orders for product 9001 on a line that shows one item per order (2) and on a line that
-- lets the operator choose among all items (3).
INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo,
       permite_selecionar_op)
VALUES (2, 1, 'Uma OP por item', 'D', 0), (3, 1, 'Escolha de OP', 'D', 1);
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, prioridade, data_programacao)
VALUES (510, 2, 'OP 510', 2, CAST(LOCALTIMESTAMP(0) AS date) + time '01:00'),
       (511, 2, 'OP 511', 1, CAST(LOCALTIMESTAMP(0) AS date)),
       (512, 2, 'OP 512', 0, NULL),
       (513, 2, 'OP 513', 3, CAST(LOCALTIMESTAMP(0) AS date) + 1),
       (520, 3, 'OP 520', 1, CAST(LOCALTIMESTAMP(0) AS date) - 3);
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao)
VALUES (5101, 510, 1, 'A', 2), (5102, 510, 1, 'A', 1), (5103, 510, 1, 'C', 0), (5104, 510, 2, 'A', 0),
       (5111, 511, 1, 'A', 1), (5121, 512, 1, 'A', 1), (5131, 513, 1, 'A', 1),
       (5201, 520, 1, 'A', 1), (5202, 520, 1, 'P', 2);

-- A box of 0.40 kg lined with a plastic bag of 0.05 kg; 0.02 kg of wrapping per piece and a
-- collective wrapping of 0.10 kg. Item 5011 programs a packaging tare of 0.40 kg.
INSERT INTO vorda_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica)
VALUES (1, 'Caixa com saco plástico', 0.40, 1, 0.05);
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_embalagem,
       embalagem_individual, embalagem_coletiva, quantidade_embalagem)
VALUES (10, 9010, 'Embalado', 1, 0.02, 0.10, 6);
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, tara_embalagem,
       tara_ordem_producao)
VALUES (5011, 501, 10, 0.40, NULL), (5012, 501, 10, NULL, 0.45);

-- Production lots of company 1 and who may use them.
INSERT INTO vorda_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, operacao,
       origem, valida_peso, valida_qtde_peca, sobra_producao)
VALUES (80, 1, 10, 'Produção', 'PR', 'P', 1, 0, 0), (81, 1, 11, 'De outro', 'PR', 'P', 0, 0, 0),
       (82, 1, 12, 'Reclassificação', 'RC', 'P', 0, 1, 0), (83, 1, 13, 'Miúdos', 'PR', 'M', 0, 0, 0),
       (84, 2, 10, 'Filial', 'PR', 'P', 0, 0, 0);
INSERT INTO vorda_pcp.parametro_lote_usuario (id_parametro_lote, usuario)
VALUES (80, 'OPERADOR'), (81, 'OPERXDOR'), (82, 'OPERADOR'), (83, 'OPERADOR'), (84, 'OPERADOR');
UPDATE vorda_pcp.item_tabela_pcp SET id_parametro_lote = 82 WHERE id_item_tabela_pcp = 5011;
)SQL"));
    // The connection is opened only after seeding, so the rows it reads already exist.
    m_conn = std::make_unique<db::Connection>(c);
    m_conn->openWith(m_db->conninfoAs(QStringLiteral("entrada_operador"), QStringLiteral("entrada123")));
    // A PostgreSQL SET ROLE: from here on the session runs with vorda_user's privileges, which
    // requires entrada_operador to be allowed to take that role.
    m_conn->exec(QStringLiteral("SET ROLE vorda_user"));
}

// Closes the connection first, then releases the test database it was opened on.
void EntryQueriesTest::cleanupTestCase()
{
    m_conn.reset();
    m_db.reset();
}

// Lookups are per company. 9780306406157 belongs only to company 2, where it maps to product code
// 9003. 0001234567895 is stored under standard '14', not '13'. The expected value is the product
// code, not the product's sequence number.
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
    // Every code must pass the EAN-13 check first, so a 0 result comes from the lookup and not
    // from a malformed code.
    QVERIFY(readEan13(ean).ok);
    const std::optional<qint64> found = findProductByEan13(c, empresa, ean);
    // A nullopt result becomes 0, which matches the "not found" value in the data.
    QCOMPARE(found.value_or(0), produto);
}

// Only the latest history entry counts. 903 ends with a release, so it reads as not blocked, while
// 904 ends with a block. 903 is also the one product seeded with utiliza_pre_pesagem = 1. A
// product without an EAN row, or one that does not exist, reads as all false instead of failing.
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

// Order 14's destination has lote_abate_testeira NULL, and it reads as false. An order with no
// destination, an unknown order (99) and an invalid QVariant all fall back to true.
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
    // The order is passed as a QVariant so that the "no sales order" row can pass a null.
    QCOMPARE(loteAbateTesteira(c, ordemVenda), testeira);
}

// Order 500 consumes lots 701 and 702 through production order 60, and 703 and 701 through 61,
// which leaves three distinct lots. Lot 704 is linked to no production order, so it never appears.
void EntryQueriesTest::orderSlaughterLots()
{
    const QVector<OrderSlaughterLot> all = station::orderSlaughterLots(c, 500);
    QCOMPARE(all.size(), 3);   // 701 counted once although two production orders consume it
    // Lot 703 carries lot number 7002, above the 7001 shared by 701 and 702.
    QCOMPARE(all.at(0).numeroLote, QStringLiteral("7002"));   // highest lot number first
    QCOMPARE(all.at(0).idLoteAbate, qint64(703));

    // The third argument keeps only the lots with that sequence; 702 is the one lot of sequence 2.
    const QVector<OrderSlaughterLot> seq2 = station::orderSlaughterLots(c, 500, 2);
    QCOMPARE(seq2.size(), 1);
    QCOMPARE(seq2.at(0).idLoteAbate, qint64(702));
    // Order 501 has no production orders, so the result is empty rather than an error.
    QVERIFY(station::orderSlaughterLots(c, 501).isEmpty());

    // The typed lot number is found among them by its sequence.
    const SlaughterLotRowCheck row = checkSlaughterLotRow(QStringLiteral("2"), QStringLiteral("4"), all);
    QCOMPARE(row.outcome, SlaughterLotRowCheck::Ok);
    QCOMPARE(row.idLoteAbate, qint64(702));
}

// A NULL net weight and a missing product both read as 0.0, so callers cannot tell the two apart
// from this result.
void EntryQueriesTest::productNetWeight()
{
    QCOMPARE(station::productNetWeight(c, 9001), 12.5);
    QCOMPARE(station::productNetWeight(c, 9002), 0.0);   // null
    QCOMPARE(station::productNetWeight(c, 9999), 0.0);   // no product
}

// The expected totals equal box + pieces × individual wrapping + collective wrapping: 0.40 + 6 ×
// 0.02 + 0.10 = 0.62, and 0.70 with 10 pieces. The tares without an item equal total − box +
// plastic bag: 0.62 − 0.40 + 0.05 = 0.27, and 0.70 − 0.40 + 0.05 = 0.35. Adding the 1.7 of
// container and rods gives 2.05.
void EntryQueriesTest::tareOfThePieces_data()
{
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("item");
    QTest::addColumn<double>("container");   // container + rods
    QTest::addColumn<double>("tareTotal");
    QTest::addColumn<double>("tara");
    QTest::newRow("programmed 0.40 with plastic 0.05 in a 0.40 box: 0.05") << 6 << 5011 << 0.0 << 0.62 << 0.05;
    QTest::newRow("no item: the packaging total of 6 pieces less the box") << 6 << 0 << 0.0 << 0.62 << 0.27;
    QTest::newRow("10 pieces: the total follows the pieces") << 10 << 0 << 0.0 << 0.70 << 0.35;
    QTest::newRow("10 pieces, container and two rods: the whole tare") << 10 << 0 << 1.7 << 0.70 << 2.05;
    // Item 5012 has no packaging tare, only an order tare of 0.45, yet the expected tare equals
    // item 5011's 0.05.
    QTest::newRow("order tare 0.45 replaces the box weight") << 6 << 5012 << 0.0 << 0.62 << 0.05;
}

void EntryQueriesTest::tareOfThePieces()
{
    QFETCH(int, pieces);
    QFETCH(int, item);
    QFETCH(double, container);
    QFETCH(double, tareTotal);
    QFETCH(double, tara);
    db::Query q(c);
    q.setSql(entry_sql::Q_Tara);
    q.setParam(QStringLiteral("p_qtd_pc"), pieces);
    // An item id of 0 stands for "no order item" in the data rows.
    q.setParam(QStringLiteral("id_item_tabela_pcp"), item);
    q.setParam(QStringLiteral("codigo_produto"), qint64(9010));
    q.open();
    TareInputs in;
    // The query is run before the inputs are filled. hasTareRow records whether it returned a row,
    // and tareRowOf reads that row's values.
    in.hasTareRow = !q.isEmpty();
    in.tara = tareRowOf(q);
    // The container and rods weight, 0 in most rows, goes straight into the inputs.
    in.vTaraTotalRecipiente = container;
    QVERIFY(in.hasTareRow);
    // Doubles are compared within 1e-9 instead of with QCOMPARE, and the actual value is printed
    // on failure.
    QVERIFY2(qAbs(in.tara.taraTotal - tareTotal) < 1e-9, qPrintable(QString::number(in.tara.taraTotal)));
    const TareResult r = computeTare(in);
    QVERIFY2(qAbs(r.p_tara - tara) < 1e-9, qPrintable(QString::number(r.p_tara)));
    // Box 1 is seeded with utiliza_embalagem_plastica = 1, so every row expects the plastic flag.
    QVERIFY(r.vUtilizaEmbalagemPlastica);
}

// Of company 1's lots, 81 is registered only for OPERXDOR, and 84 belongs to company 2. The
// lowercase "operador" still finds lot 10, which is registered for OPERADOR.
void EntryQueriesTest::lotsOfTheOperationAndUser_data()
{
    QTest::addColumn<QString>("origem");
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QVector<int>>("lots");
    QTest::newRow("production lots of deboning") << "P" << "PR" << "operador" << QVector<int>{10};
    QTest::newRow("reclassification") << "P" << "RC" << "OPERADOR" << QVector<int>{12};
    QTest::newRow("offal") << "M" << "PR" << "OPERADOR" << QVector<int>{13};
    QTest::newRow("another user's lot only for him") << "P" << "PR" << "OPERXDOR" << QVector<int>{11};
    // The user name is matched as it is: "_" and "%" match no other user.
    QTest::newRow("wildcard user") << "P" << "PR" << "OPER_DOR" << QVector<int>{};
    // A lone "%" must also find nothing.
    QTest::newRow("percent user") << "P" << "PR" << "%" << QVector<int>{};
}

void EntryQueriesTest::lotsOfTheOperationAndUser()
{
    QFETCH(QString, origem);
    QFETCH(QString, operacao);
    QFETCH(QString, user);
    QFETCH(QVector<int>, lots);
    db::Query q(c);
    // Query parameters are bound by name. Company 1 is fixed, so lot 84 of company 2 can never
    // appear.
    q.setSql(entry_sql::Q_BuscaLote);
    q.setParam(QStringLiteral("codigo_empresa"), 1);
    q.setParam(QStringLiteral("origem"), origem);
    q.setParam(QStringLiteral("operacao"), operacao);
    q.setParam(QStringLiteral("username"), user);
    q.open();
    QVector<int> got;
    for (q.first(); !q.eof(); q.next())
        got.append(q.field(QStringLiteral("Número do Lote")).toInt());
    QCOMPARE(got, lots);
}

// Item 5011 was pointed at lot parameter 82 (lot 12, operation RC) at the end of the seed. Only
// OPERADOR is registered for it.
void EntryQueriesTest::lotOfTheOrderItem()
{
    db::Query q(c);
    q.setSql(entry_sql::Q_BuscaLoteOP);
    q.setParam(QStringLiteral("codigo_empresa"), 1);
    q.setParam(QStringLiteral("origem"), QStringLiteral("P"));
    q.setParam(QStringLiteral("username"), QStringLiteral("OPERADOR"));
    q.setParam(QStringLiteral("id_tabela_pcp"), 501);
    q.setParam(QStringLiteral("id_item_tabela_pcp"), 5011);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.field(QStringLiteral("Número do Lote")).toInt(), 12);
    QCOMPARE(q.field(QStringLiteral("Operação")).toString(), QStringLiteral("RC"));
    // The same query is reopened after a parameter change, which runs it again with the new value.
    q.setParam(QStringLiteral("username"), QStringLiteral("OPERXDOR"));
    q.open();
    QVERIFY(q.isEmpty());
    q.setParam(QStringLiteral("username"), QStringLiteral("OPERADOR"));
    // Item 5012 was never given an id_parametro_lote.
    q.setParam(QStringLiteral("id_item_tabela_pcp"), 5012);   // the item fixes no lot
    q.open();
    QVERIFY(q.isEmpty());
}

void EntryQueriesTest::lotByNumberAndUserCheck()
{
    // The surrounding spaces are trimmed, and the text still reads as the number 12.
    const LotNumber n = lotNumberOf(QStringLiteral(" 12 "));
    QCOMPARE(n.outcome, LotNumber::Number);
    db::Query q(c);
    // Lot number 12 of company 1 resolves to parameter 82. The company filter matters because lot
    // number 10 exists under both companies.
    q.setSql(entry_sql::ParametroLoteDoNumero);
    q.setParam(QStringLiteral("codigo_empresa"), 1);
    q.setParam(QStringLiteral("numero_lote"), n.numero);
    q.open();
    QCOMPARE(q.field(QStringLiteral("id_parametro_lote")).toInt(), 82);
    // Operation RC turns reclassification on even though the first argument is false.
    QVERIFY(reclassificaAfterLot(false, q.field(QStringLiteral("operacao")).toString()));
    QCOMPARE(q.field(QStringLiteral("valida_qtde_peca")).toInt(), 1);

    // Lot parameter 81 is registered only for OPERXDOR, so the check returns nothing for OPERADOR.
    db::Query valida(c);
    valida.setSql(entry_sql::Q_ValidaLote);
    valida.setParam(QStringLiteral("id_parametro_lote"), 81);
    valida.setParam(QStringLiteral("usuario"), QStringLiteral("OPERADOR"));
    valida.open();
    QVERIFY(valida.isEmpty());
    valida.setParam(QStringLiteral("usuario"), QStringLiteral("OPERXDOR"));
    valida.open();
    QCOMPARE(valida.field(QStringLiteral("id_parametro_lote")).toInt(), 81);
}

void EntryQueriesTest::orderListFollowsPermiteSelecionarOp()
{
    // Clears the order ids stored under key 9 before listing the five orders this query may
    // consider.
    ApagaClausulaIn(9, c);
    for (int id : {510, 511, 512, 513, 520})
        InsereClausulaIn(9, id, c);
    db::Query q(c);
    q.setSql(entry_sql::Q_OrdemProducao);
    q.setParam(QStringLiteral("codigo_produto"), qint64(9001));
    q.open();
    // By order priority, then item priority. Line 2 (PERMITE_SELECIONAR_OP 0): only the first
    // item that is not completed; line 3 (1): every item not completed, a paused one too.
    // The order without programming date and the one programmed for tomorrow never show.
    const QVector<OrderRow> expected = {{511, 5111}, {520, 5201}, {520, 5202}, {510, 5102}};
    const QVector<OrderRow> rows = orderRows(q);
    QVERIFY2(rows == expected, describe(rows));
    q.first();
    // The description joins the order id and the order's own description.
    QCOMPARE(q.field(QStringLiteral("descricao")).toString(), QStringLiteral("511 - OP 511"));
    QCOMPARE(q.field(QStringLiteral("unidade_produzida_pallet")).toString(), QStringLiteral("Cx"));
    QCOMPARE(q.field(QStringLiteral("codigo_produto")).toLongLong(), qint64(9001));

    // Only the orders of key 9 count.
    ApagaClausulaIn(9, c);
    InsereClausulaIn(9, 510, c);
    q.open();
    QVERIFY2(orderRows(q) == (QVector<OrderRow>{{510, 5102}}), describe(orderRows(q)));
    ApagaClausulaIn(9, c);
    q.open();
    QVERIFY(q.isEmpty());
}

void EntryQueriesTest::defaultOrdersOfTheDayFirst()
{
    db::Query q(c);
    q.setSql(entry_sql::Q_OrdemProducaoDefault);
    q.setParam(QStringLiteral("codigo_empresa"), 1);
    q.setParam(QStringLiteral("codigo_produto"), qint64(9001));
    // The server's day (its time zone decides what "today" is).
    db::Query today(c);
    // Today's date is taken from the server so that it matches the LOCALTIMESTAMP the seed used. A
    // client-side date could fall on another day.
    today.setSql(QStringLiteral("SELECT CAST(CAST(LOCALTIMESTAMP(0) AS date) AS timestamp) AS dia"));
    today.open();
    q.setParam(QStringLiteral("data"), today.field(QStringLiteral("dia")));
    q.setParam(QStringLiteral("id_linha_producao"), 2);
    q.setParam(QStringLiteral("id_processo"), 0);
    q.open();
    QVERIFY(!q.isEmpty());
    // The day's programmed orders first (511 has the higher priority), every eligible order
    // of the line after them; completed items never.
    QCOMPARE(q.field(QStringLiteral("id_tabela_pcp")).toString(), QStringLiteral("000000511"));
    QCOMPARE(q.field(QStringLiteral("ordem")).toInt(), 1);
    QCOMPARE(q.field(QStringLiteral("generica")).toInt(), 0);
    int firstGroup = 0, secondGroup = 0;
    for (q.first(); !q.eof(); q.next()) {
        QVERIFY(q.field(QStringLiteral("id_item_tabela_pcp")).toLongLong() != 5103);
        (q.field(QStringLiteral("ordem")).toInt() == 1 ? firstGroup : secondGroup)++;
    }
    // Order 510, programmed for today at 01:00, counts as today's.
    QCOMPARE(firstGroup, 3);    // 511, and 510 with two items
    QCOMPARE(secondGroup, 5);   // 512, 511, 510 with two items, 513

    // Any product ("0"): the other product's item of order 510 joins.
    q.setParam(QStringLiteral("codigo_produto"), qint64(0));
    q.open();
    // Product 0 adds item 5104 of order 510 to both groups: 3 + 5 + 2 = 10.
    QCOMPARE(q.recordCount(), 10);

    // Under production control only started orders in working or supplementary hours count.
    m_db->exec(QStringLiteral(
        "INSERT INTO vorda_pcp.parametros (id_parametros, codigo_empresa, utiliza_controle_producao) "
        "VALUES (1, 1, 1);"
        "INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (510, 'S');"));
    q.setParam(QStringLiteral("codigo_produto"), qint64(9001));
    q.open();
    QCOMPARE(q.field(QStringLiteral("id_tabela_pcp")).toString(), QStringLiteral("000000510"));
    QCOMPARE(q.field(QStringLiteral("id_item_tabela_pcp")).toLongLong(), qint64(5102));
    QCOMPARE(q.recordCount(), 4);   // 510's two items, in both groups
    // Removed again because later slots share the seed and expect no production control.
    m_db->exec(QStringLiteral("DELETE FROM vorda_pcp.historico_horas_tabela_pcp; "
                              "DELETE FROM vorda_pcp.parametros;"));
}

// Q_Prioridade_OP ignores the programming date. 512 (no date, priority 0) comes first and 513
// (tomorrow, priority 3) last. Within 510, item priority puts 5102 before 5101.
void EntryQueriesTest::ordersOfHighestPriority()
{
    db::Query q(c);
    q.setSql(entry_sql::Q_Prioridade_OP);
    q.setParam(QStringLiteral("codigo_empresa"), 1);
    q.setParam(QStringLiteral("codigo_produto"), qint64(9001));
    q.setParam(QStringLiteral("id_linha_producao"), 2);
    q.setParam(QStringLiteral("id_processo"), 0);
    q.open();
    // Active orders and items of the line, programmed or not, by order and item priority.
    const QVector<OrderRow> expected = {{512, 5121}, {511, 5111}, {510, 5102}, {510, 5101}, {513, 5131}};
    const QVector<OrderRow> rows = orderRows(q);
    QVERIFY2(rows == expected, describe(rows));
    q.first();
    // The first row, order 512, is flagged generica = 1.
    QCOMPARE(q.field(QStringLiteral("generica")).toInt(), 1);
    QCOMPARE(q.field(QStringLiteral("descricao")).toString(), QStringLiteral("512 - OP 512"));

    // The paused item of line 3 is not active.
    q.setParam(QStringLiteral("id_linha_producao"), 3);
    q.open();
    QVERIFY2(orderRows(q) == (QVector<OrderRow>{{520, 5201}}), describe(orderRows(q)));
}

// Expands to a main() without a GUI that runs the slots in declaration order. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(EntryQueriesTest)
#include "entry_queries_test.moc"

namespace {

// Seeds the product-detail and label rows on first use only. Each data row of productDetails and
// orderLabelProduct calls it, and the static flag keeps the fixed ids from being inserted again.
// Product sequence 25 (9031) is weighed in deboning weighing 1, which belongs to production order
// 62 of order 541. Item 5401 of order 540 is recorded as that weighing's origin.
void insereDetalhes(const testsupport::TestDatabase &db)
{
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    db.exec(QStringLiteral(R"SQL(
INSERT INTO vorda_ven.linha (id_linha, descricao, origem) VALUES (1, 'Cortes', 'P'), (2, 'Com osso', 'T');
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material, peso_bruto,
       percentual_variacao_embalagem, exige_etiqueta_interna)
VALUES (20, 9020, 'Cortes 10 kg', 1, 901, 10, 25, 0), (21, 9021, 'Osso 10 kg', 2, 901, 10, 0, 0),
       (22, 9022, 'Sem peso', 1, 901, 0, 0, 0), (23, 9023, 'Com etiqueta interna', 1, 901, 10, 0, 1),
       (24, 9030, 'Origem do rótulo', 1, 903, 10, 0, 0), (25, 9031, 'Pesado na desossa', 1, 901, 10, 0, 0),
       (26, 9032, 'Produto da ficha', 1, 903, 10, 0, 0);
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, operacao) VALUES
  (530, 1, 'OP 530', 'P'), (531, 1, 'OP 531', 'R'), (540, 1, 'OP 540', 'P'), (541, 1, 'OP 541', 'P');
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, limite_minimo_peso)
VALUES (5301, 530, 20, 8), (5302, 530, 20, 0), (5303, 530, 23, 0), (5311, 531, 23, 0),
       (5401, 540, 24, 0), (5411, 541, 26, 0);
INSERT INTO vorda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, sequencial_produto, codigo_material, especie)
VALUES (1, 26, 901, 'M');
INSERT INTO vorda_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) VALUES (62, 541);
INSERT INTO vorda_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso)
VALUES (1, 62, 25, 10);
INSERT INTO vorda_pcp.saida_producao_processos (id_item_tabela_pcp_origem, id_pesagem_desossa) VALUES (5401, 1);
)SQL"));
}

} // namespace

void EntryQueriesTest::productDetails_data()
{
    QTest::addColumn<qint64>("order");
    QTest::addColumn<qint64>("item");
    QTest::addColumn<qint64>("product");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("limitePeso");
    QTest::addColumn<int>("exigeEtiquetaInterna");
    QTest::newRow("item's lower limit") << qint64(530) << qint64(5301) << qint64(9020) << "P" << true << 8.0 << 0;
    QTest::newRow("item without limit: packaging variation") << qint64(530) << qint64(5302) << qint64(9020) << "P" << true << 7.5 << 0;
    QTest::newRow("no item: 70 % below the gross") << qint64(0) << qint64(0) << qint64(9020) << "P" << true << 3.0 << 0;
    QTest::newRow("bone-in line: 90 % below") << qint64(0) << qint64(0) << qint64(9021) << "T" << true << 1.0 << 0;
    QTest::newRow("no gross weight") << qint64(0) << qint64(0) << qint64(9022) << "P" << true << 0.0 << 0;
    QTest::newRow("product of another origin") << qint64(530) << qint64(5301) << qint64(9020) << "T" << false << 0.0 << 0;
    QTest::newRow("internal labels on a production order") << qint64(530) << qint64(5303) << qint64(9023) << "P" << true << 10.0 << 1;
    // The internal label is required only on order 530, whose operation is 'P'; order 531 has
    // operation 'R'.
    QTest::newRow("internal labels on another operation") << qint64(531) << qint64(5311) << qint64(9023) << "P" << true << 10.0 << 0;
}

void EntryQueriesTest::productDetails()
{
    QFETCH(qint64, order);
    QFETCH(qint64, item);
    QFETCH(qint64, product);
    QFETCH(QString, origin);
    QFETCH(bool, found);
    QFETCH(double, limitePeso);
    QFETCH(int, exigeEtiquetaInterna);
    insereDetalhes(*m_db);
    db::Query q(c);
    q.setSql(entry_sql::Q_DetalhesProduto);
    q.setParam(QStringLiteral("ordem_producao"), order);
    q.setParam(QStringLiteral("id_item_tabela_pcp"), item);
    q.setParam(QStringLiteral("codigo_produto"), product);
    q.setParam(QStringLiteral("origem"), origin);
    q.open();
    // A product of origin P asked for with origin T returns no row at all.
    QCOMPARE(!q.isEmpty(), found);
    if (!found)
        return;
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.field(QStringLiteral("limite_peso")).toDouble(), limitePeso);
    QCOMPARE(q.field(QStringLiteral("exige_etiqueta_interna")).toInt(), exigeEtiquetaInterna);
    // The item id is echoed back, which makes it 0 for the rows without an item.
    QCOMPARE(q.field(QStringLiteral("id_item_tabela_pcp")).toLongLong(), item);
}

void EntryQueriesTest::orderLabelProduct()
{
    insereDetalhes(*m_db);
    // Each call builds its own query and returns "product@order" pairs joined by spaces, or an
    // empty string when no row is returned.
    auto busca = [&](const QString &tipo, qint64 ordem, qint64 produto) {
        db::Query q(c);
        q.setSql(entry_sql::Q_BuscaOP);
        q.setParam(QStringLiteral("id_tabela_pcp"), ordem);
        q.setParam(QStringLiteral("id_processo"), 0);
        q.setParam(QStringLiteral("tipo_etiqueta"), tipo);
        q.setParam(QStringLiteral("codigo_produto"), produto);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << QStringLiteral("%1@%2").arg(q.field(QStringLiteral("codigo_produto")).toString(),
                                                 q.field(QStringLiteral("id_tabela_pcp")).toString());
        return rows.join(QLatin1Char(' '));
    };
    // A plain order label: the products of the order's items.
    QCOMPARE(busca(QStringLiteral("54"), 540, 0), QStringLiteral("9030@540"));
    // An "OP" label follows the weighing made from the item to the order of that weighing.
    QCOMPARE(busca(QStringLiteral("OP"), 540, 9030), QStringLiteral("9032@541"));
    // 9020 is not a product of order 540, so the weighing link is not followed.
    QCOMPARE(busca(QStringLiteral("OP"), 540, 9020), QString());
    // The product made from a product's material.
    db::Query m(c);
    // 9031 is made of material 901, which is also the ingredient in 9032's technical sheet.
    m.setSql(entry_sql::ProdutoDoMaterialAgrupado);
    m.setParam(QStringLiteral("codigo_produto"), 9031);
    m.open();
    QCOMPARE(m.field(QStringLiteral("codigo_produto")).toLongLong(), qint64(9032));
}
