// Pallets and production progress without a window, against the test database: pallets of 40
// boxes and of 500 kg closing at the right box, shared and distinct pallets opened from two
// connections, a close that another terminal made first, the reopening of the previous pallet,
// a box recorded for a pallet closed meanwhile, two terminals filling one shared pallet from two
// threads, the pallet label request, the items-to-produce figures and the item closing.

#include "db/connection.h"
#include "db/query.h"
#include "station/plant_fixture.h"
#include "rules/pallet_rules.h"
#include "rules/progress_rules.h"

#include <QSet>
#include <QTest>
#include <atomic>
#include <thread>

using namespace station;

namespace {
// Role and password that the Plant fixture is built with; init also opens the second terminal's
// connection as this same role, so both terminals see the same grants.
const QString kRole = QStringLiteral("estacao_pallet");
const QString kPassword = QStringLiteral("pallet5");

// Items of order 1001 (process 2): 42 boxes of 40 shared, 43 500 kg distinct, 44 5 boxes shared.
const char *kFixture = R"SQL(
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, peso_liquido, tipo_unidade_medida)
VALUES (501, 1001, 'PICANHA', 2.5, 2.4, 'U'), (502, 1002, 'ALCATRA', 1, 1, 'P'), (503, 1003, 'MAMINHA', 0, 0, 'P');
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir, id_processo,
       imprime_etiqueta_pallet, quantidade_produzida_pallet, unidade_produzida_pallet, pallet_distinto)
VALUES (42, 1001, 501, 100, 2, 1, 40, 'C', 0),
       (43, 1001, 502, 900, 2, 1, 500, 'K', 1),
       (44, 1001, 503, 10, 2, 1, 5, 'C', 0);
)SQL";
} // namespace

// Each test starts from a fresh Plant and a second connection registered as "T2". The rule
// functions take a connection name ("Data_Base", "T2", "T3") rather than an object, so one test
// can act as several terminals at once.
class PalletProgressRulesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    // The second terminal's session, found by its name "T2". It is opened after the fixture rows
    // are inserted and gets company 1 through pkg_vorda.set_empresa before any test uses it.
    std::unique_ptr<db::Connection> m_t2;

    // Reads the first column of the first row on the fixture's own connection. Tests use it to
    // read back pallet and item state, whichever terminal wrote it.
    QVariant scalar(const QString &sql) { return m_plant->connection->exec(sql).value(0, 0); }
    // A box recorded as the label job records it (on `conexao`).
    void caixa(const QString &conexao, qint64 item, qint64 produto, double peso, qint64 pallet, const QString &terminal)
    {
        // Runs on the named connection, so the box belongs to that terminal's session. The box
        // number is the next value of sq_numero_caixa, left-padded to 9 digits. The order is fixed
        // at 1001 and producao at 1. A pallet id of 0 or less is stored as NULL, which records the
        // box on no pallet.
        db::Connection::named(conexao).exec(
            QStringLiteral("INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, producao, "
                           "id_tabela_pcp, id_item_tabela_pcp, id_pallet, nome_terminal) "
                           "VALUES (lpad(nextval('vorda_pcp.sq_numero_caixa')::text, 9, '0'), LOCALTIMESTAMP(0), :p, :peso, 1, "
                           "1001, :item, :pallet, :t)"),
            {{QStringLiteral("p"), produto}, {QStringLiteral("peso"), peso}, {QStringLiteral("item"), item},
             {QStringLiteral("pallet"), pallet > 0 ? QVariant(pallet) : QVariant()}, {QStringLiteral("t"), terminal}});
    }
    // Fills only the item, the terminal and the product code; every other NovoPallet field keeps
    // its default.
    NovoPallet novo(qint64 item, const QString &terminal, int produto)
    {
        NovoPallet p;
        p.idItem = item;
        p.terminal = terminal;
        p.codigoProduto = produto;
        return p;
    }

private slots:
    // A fresh Plant for each test, so items 42, 43 and 44 start with no pallets or boxes, and the
    // fixture rows exist before T2 connects.
    void init()
    {
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        m_plant->db.exec(QString::fromUtf8(kFixture));
        m_t2 = std::make_unique<db::Connection>(QStringLiteral("T2"));
        m_t2->openWith(m_plant->db.conninfoAs(kRole, kPassword));
        m_t2->exec(QStringLiteral("select pkg_vorda.set_empresa(1)"));
    }
    // T2 is released before the Plant, so the second session is closed before the fixture is torn
    // down.
    void cleanup()
    {
        m_t2.reset();
        m_plant.reset();
    }

    // Item 42 counts boxes ('C', 40 a pallet). After 39 boxes the balance is 40 - 39 = 1, and "Cx"
    // formats it without decimals as "1".
    void boxPalletClosesAtTheFortiethBox()
    {
        const QString db = QStringLiteral("Data_Base");
        const qint64 id = abrePallet(db, novo(42, "T1", 1001));
        QVERIFY(id > 0);
        QCOMPARE(scalar("SELECT sequencial_produto FROM vorda_pcp.pallet WHERE id_pallet = " + QString::number(id)).toInt(), 501);
        for (int i = 1; i <= 39; ++i)
            caixa(db, 42, 501, 10.5, id, "T1");
        EstadoPallet e = buscaPallet(db, 42, "T1");
        QVERIFY(e.aberto && !e.cheio());
        QCOMPARE(e.produzido, 39.0);
        QCOMPARE(e.saldo, 1.0);
        QCOMPARE(formataQuantidadePallet(e.saldo, "Cx"), QStringLiteral("1"));
        caixa(db, 42, 501, 10.5, id, "T1");
        e = buscaPallet(db, 42, "T1");
        QVERIFY(e.cheio());
        // Only the close that actually changes the pallet returns true; the caller uses that
        // result to decide whether it owes the pallet label.
        QVERIFY(concluiPallet(db, id, QVariant()));
        // A second close (another terminal that saw it full) closes nothing and owes no label.
        QVERIFY(!concluiPallet(QStringLiteral("T2"), id, QVariant()));
        // The T2 close changed nothing: the pallet stays 'C' from the first close.
        QCOMPARE(scalar("SELECT situacao FROM vorda_pcp.pallet WHERE id_pallet = " + QString::number(id)).toString(), "C");
        QVERIFY(!buscaPallet(db, 42, "T1").aberto);
        // The next pallet is empty, its previous pallet the closed one.
        const qint64 next = abrePallet(db, novo(42, "T1", 1001));
        // Opening again on the same item and terminal gives a new empty pallet. Its state carries
        // the closed one as the previous pallet, with the 40 boxes it holds.
        e = buscaPallet(db, 42, "T1");
        QCOMPARE(e.idPallet, next);
        QCOMPARE(e.produzido, 0.0);
        QCOMPARE(e.saldo, 40.0);
        QCOMPARE(e.idAnterior, id);
        QCOMPARE(e.produzidoAnterior, 40.0);
        QVERIFY(!e.cheio());
        // The previous pallet of `next` in situation "C" for item 42 on T1 is the one just closed.
        // The 0 is passed as the code fills it in.
        QCOMPARE(buscaPalletAnterior(db, "C", next, 42, 0, "T1").idPallet, id);
    }

    // Item 43 counts kilos ('K', 500 a pallet). The three boxes sum to 125.5 + 124.25 + 125.0 =
    // 374.75, leaving 500 - 374.75 = 125.25, which "Kg" formats with three decimals as "125.250".
    void weightPalletClosesAtFiveHundredKilos()
    {
        const QString db = QStringLiteral("Data_Base");
        const qint64 id = abrePallet(db, novo(43, "T1", 1002));
        for (double peso : {125.5, 124.25, 125.0})
            caixa(db, 43, 502, peso, id, "T1");
        EstadoPallet e = buscaPallet(db, 43, "T1");
        QCOMPARE(e.produzido, 374.75);
        QCOMPARE(formataQuantidadePallet(e.saldo, "Kg"), QStringLiteral("125.250"));
        // Kilos get a thousands separator too: 1234.5 becomes "1,234.500".
        QCOMPARE(formataQuantidadePallet(1234.5, "Kg"), QStringLiteral("1,234.500"));
        QVERIFY(!e.cheio());
        // 374.75 + 125.25 is exactly 500, so the balance reaches 0.0 and the pallet counts as
        // full.
        caixa(db, 43, 502, 125.25, id, "T1");
        e = buscaPallet(db, 43, "T1");
        QCOMPARE(e.saldo, 0.0);
        QVERIFY(e.cheio());
    }

    // Item 42 has pallet_distinto = 0, so a second terminal opening it gets the pallet already
    // open. Item 43 has pallet_distinto = 1, so each terminal gets its own.
    void sharedAndDistinctPalletsFromTwoTerminals()
    {
        // Shared: the second terminal takes the pallet the first one opened.
        const qint64 a = abrePallet(QStringLiteral("Data_Base"), novo(42, "T1", 1001));
        // Runs in T2's session, yet returns T1's pallet, because the open pallet is found in the
        // database rather than per connection.
        const qint64 b = abrePallet(QStringLiteral("T2"), novo(42, "T2", 1001));
        QCOMPARE(b, a);
        QCOMPARE(buscaPallet(QStringLiteral("T2"), 42, "T2").idPallet, a);
        // Distinct: each terminal fills its own.
        const qint64 c = abrePallet(QStringLiteral("Data_Base"), novo(43, "T1", 1002));
        const qint64 d = abrePallet(QStringLiteral("T2"), novo(43, "T2", 1002));
        QVERIFY(c != d);
        QCOMPARE(buscaPallet(QStringLiteral("Data_Base"), 43, "T1").idPallet, c);
        QCOMPARE(buscaPallet(QStringLiteral("T2"), 43, "T2").idPallet, d);
        // Three open pallets in all: the one shared on item 42, plus one for each terminal on item
        // 43.
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.pallet WHERE situacao = 'I'").toInt(), 3);
    }

    // Item 44 closes at 5 boxes. Reopening marks the new empty pallet 'E' (discarded) and makes
    // the closed one current again.
    void reopeningThePreviousPallet()
    {
        const QString db = QStringLiteral("Data_Base");
        const qint64 first = abrePallet(db, novo(44, "T1", 1003));
        for (int i = 0; i < 5; ++i)
            caixa(db, 44, 503, 1, first, "T1");
        QVERIFY(concluiPallet(db, first, QVariant()));
        const qint64 second = abrePallet(db, novo(44, "T1", 1003));
        reabrePallet(db, second, first, "T1");
        QCOMPARE(scalar("SELECT situacao FROM vorda_pcp.pallet WHERE id_pallet = " + QString::number(second)).toString(), "E");
        EstadoPallet e = buscaPallet(db, 44, "T1");
        QCOMPARE(e.idPallet, first);
        // After the reopen, the discarded pallet is not offered as anyone's previous pallet.
        QCOMPARE(e.idAnterior, 0);   // the discarded pallet is nobody's previous one
        // A current pallet that holds boxes is never discarded.
        QVERIFY(concluiPallet(db, first, QVariant()));
        // The third pallet gets one box before the reopen attempt, so reabrePallet must refuse it.
        const qint64 third = abrePallet(db, novo(44, "T1", 1003));
        caixa(db, 44, 503, 1, third, "T1");
        // The refused reopen leaves both pallets as they were: the first stays 'C' and the third
        // stays 'I'.
        QVERIFY_THROWS_EXCEPTION(std::exception, reabrePallet(db, third, first, "T1"));
        QCOMPARE(scalar("SELECT situacao FROM vorda_pcp.pallet WHERE id_pallet = " + QString::number(first)).toString(), "C");
        QCOMPARE(scalar("SELECT situacao FROM vorda_pcp.pallet WHERE id_pallet = " + QString::number(third)).toString(), "I");
    }

    // T2 records a box on pallet `a` after T1 has closed it and opened `b`. The insert names `a`,
    // yet the stored row holds `b`, so the database itself moves the box to the item's open
    // pallet. It is the only box in the test, so scalar reads that row.
    void boxForAPalletClosedMeanwhileGoesOnTheOpenOne()
    {
        const qint64 a = abrePallet(QStringLiteral("Data_Base"), novo(42, "T1", 1001));
        QVERIFY(concluiPallet(QStringLiteral("Data_Base"), a, QVariant()));
        const qint64 b = abrePallet(QStringLiteral("Data_Base"), novo(42, "T1", 1001));
        caixa(QStringLiteral("T2"), 42, 501, 3, a, "T2");   // T2 still believed `a` open
        QCOMPARE(scalar("SELECT id_pallet FROM vorda_pcp.lote_entrada").toLongLong(), b);
    }

    // Two terminals fill item 44 (shared, 5 boxes a pallet) at once, each on its own connection
    // and thread, with the station's steps: refresh, close a full pallet (label only when this
    // terminal closed it), open the next, record the box on the open pallet.
    void twoTerminalsOnOneSharedPallet()
    {
        // The second thread's terminal gets its own session "T3"; the first thread uses T2. No
        // connection is shared between threads.
        auto conexao = std::make_unique<db::Connection>(QStringLiteral("T3"));
        conexao->openWith(m_plant->db.conninfoAs(kRole, kPassword));
        conexao->exec(QStringLiteral("select pkg_vorda.set_empresa(1)"));
        // Counts the closes that returned true for each pallet. Both threads write to it, so every
        // update takes the mutex.
        QMap<qint64, int> etiquetas;
        std::mutex mutex;
        // Counts the steps in which a terminal saw more than one open pallet for item 44; it must
        // stay 0.
        std::atomic<int> abertosDemais{0};
        auto terminal = [&](const QString &con, const QString &nome) {
            // Each terminal records 30 boxes, so 60 boxes in all, which the count below checks.
            for (int i = 0; i < 30; ++i) {
                EstadoPallet e = buscaPallet(con, 44, nome);
                // When the pallet is full, this terminal tries to close it. A false result means
                // the other terminal closed it first, and then no label is counted here.
                if (e.cheio()) {
                    if (concluiPallet(con, e.idPallet, QVariant())) {
                        std::lock_guard<std::mutex> g(mutex);
                        ++etiquetas[e.idPallet];
                    }
                    // The state is reset whether or not this terminal closed the pallet, so the
                    // next step asks for a pallet instead of reusing the closed id.
                    e = EstadoPallet();
                }
                // On a shared item, abrePallet hands back the pallet the other terminal may have
                // opened meanwhile, so both fill the same one.
                const qint64 pallet = e.aberto ? e.idPallet : abrePallet(con, novo(44, nome, 1003));
                caixa(con, 44, 503, 1, pallet, nome);
                // Counted on this thread's own connection, right after its box was recorded.
                const int abertos = db::Connection::named(con)
                                        .exec(QStringLiteral("SELECT count(*) FROM vorda_pcp.pallet WHERE id_item_tabela_pcp = 44 AND situacao = 'I'"))
                                        .value(0, 0)
                                        .toInt();
                if (abertos > 1)
                    ++abertosDemais;
            }
        };
        std::thread t1([&] { terminal(QStringLiteral("T2"), QStringLiteral("T2")); });
        std::thread t2([&] { terminal(QStringLiteral("T3"), QStringLiteral("T3")); });
        t1.join();
        t2.join();
        // Released only after both threads have joined, since T3 is in use until then.
        conexao.reset();
        QCOMPARE(abertosDemais.load(), 0);
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada WHERE id_item_tabela_pcp = 44").toInt(), 60);
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada WHERE id_item_tabela_pcp = 44 AND id_pallet IS NULL").toInt(), 0);
        // Every box ended up on a pallet, and exactly one pallet is left open.
        QCOMPARE(scalar("SELECT count(*) FROM vorda_pcp.pallet WHERE id_item_tabela_pcp = 44 AND situacao = 'I'").toInt(), 1);
        const db::Result fechados = m_plant->connection->exec(
            QStringLiteral("SELECT id_pallet FROM vorda_pcp.pallet WHERE id_item_tabela_pcp = 44 AND situacao = 'C' ORDER BY 1"));
        QVERIFY(fechados.rowCount() >= 10);
        for (int r = 0; r < fechados.rowCount(); ++r) {
            const qint64 id = fechados.value(r, 0).toLongLong();
            // Each closed pallet got exactly one successful close, so exactly one label, even when
            // both terminals saw it full.
            QVERIFY2(etiquetas.value(id) == 1, qPrintable(QString::number(id)));
            // A closed pallet holds at least its quantity.
            QVERIFY(scalar("SELECT count(*) FROM vorda_pcp.lote_entrada WHERE id_pallet = " + QString::number(id)).toInt() >= 5);
        }
        // With every closed pallet counted once, equal sizes mean no label was counted for a
        // pallet that is not closed.
        QCOMPARE(etiquetas.size(), fechados.rowCount());
    }

    // A pallet label request: the box number is "ISENTO", no lote_entrada row is made, and the
    // printer port " LPT2 " is trimmed to "LPT2".
    void palletLabelRequestRecordsNoBox()
    {
        const labels::TEtiqueta e = etiquetaPallet(77, 9, QStringLiteral(" LPT2 "), 1, 1);
        QCOMPARE(e.numeroCaixa, QStringLiteral("ISENTO"));
        QVERIFY(!e.geraLoteEntrada);
        QVERIFY(!e.validaTesteira);
        QVERIFY(e.imprimeTesteira);
        QCOMPARE(e.qtdEtiquetas, 1);
        QCOMPARE(e.idPallet.toLongLong(), 77);
        QCOMPARE(e.portaImpressora, QStringLiteral("LPT2"));
        QVERIFY(!e.janela);
        // A null first layout falls back to the second.
        QCOMPARE(layoutPallet(QVariant(), 12), 12.0);
        QCOMPARE(layoutPallet(5, 12), 5.0);
        // A layout is available only when the flag is non-zero and some layout is set; a 12 with
        // flag 0 counts as unavailable.
        QVERIFY(!layoutPalletDisponivel(QVariant(), 12, 0));
        QVERIFY(layoutPalletDisponivel(QVariant(), 12, 1));
        QVERIFY(!layoutPalletDisponivel(QVariant(), QVariant(), 1));
        // With the flag true, 7 is used and 0 falls back to the second value (8). With the flag
        // false, the third value (9) is used.
        QCOMPARE(almoxarifadoPallet(true, 7, 8, 9).toInt(), 7);
        QCOMPARE(almoxarifadoPallet(true, 0, 8, 9).toInt(), 8);
        QCOMPARE(almoxarifadoPallet(false, 7, QVariant(), 9).toInt(), 9);
    }

    // Item 42's target is 100 units × 2.5 kg peso_bruto = 250 kg. Two boxes of 25 and 15 kg make
    // 40 kg, and 40 / 250 = 16 %. A closed item reports 100 % even with nothing produced. Item
    // 43's target is 900 × 1 = 900 kg.
    void itemsToProduce_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<double>("percentual");
        QTest::addColumn<int>("caixas");
        QTest::addColumn<QString>("texto");
        QTest::newRow("100 units of 2.5 kg with 40 kg: 16 %")
            << "INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, producao, id_tabela_pcp, "
               "id_item_tabela_pcp) VALUES ('A1', LOCALTIMESTAMP(0), 501, 25, 1, 1001, 42), ('A2', LOCALTIMESTAMP(0), 501, 15, 1, 1001, 42)"
            << 1001 << 16.0 << 2 << "40.0 / 250.0 KG";
        QTest::newRow("closed item: 100 %")
            << "UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 42" << 1001 << 100.0 << 1
            << "0.0 / 250.0 KG";
        // "SELECT 1" is the setup of a row that changes nothing.
        QTest::newRow("nothing produced: 0 % and 1 box") << "SELECT 1" << 1002 << 0.0 << 1 << "0.0 / 900.0 KG";
    }
    void itemsToProduce()
    {
        QFETCH(QString, setup);
        QFETCH(int, codigo);
        QFETCH(double, percentual);
        QFETCH(int, caixas);
        QFETCH(QString, texto);
        // The setup runs on the fixture connection before the query opens, so its rows and updates
        // are what the query sees.
        m_plant->connection->exec(setup);
        db::Query q;
        q.setSql(sqlSaldoProducao(TOrdemProdutosProcesso::CODIGO_PRODUTO));
        q.setParam(QStringLiteral("id_tabela_pcp"), 1001);
        q.setParam(QStringLiteral("id_processo"), 2);
        q.setParam(QStringLiteral("filtro_minha_estacao"), 0);
        q.setParam(QStringLiteral("nome_computador"), QStringLiteral("TERMINAL_TESTE"));
        q.open();
        // All three items of order 1001, process 2, come back, whether or not they produced
        // anything.
        QCOMPARE(q.recordCount(), 3);
        QCOMPARE(q.field(QStringLiteral("CODIGO_PRODUTO")).toInt(), 1001);   // ordered by code
        // Rows are found by product code, since the expected row is not always the first.
        int row = -1;
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.result().value(r, QStringLiteral("CODIGO_PRODUTO")).toInt() == codigo)
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(q.result().value(row, QStringLiteral("PERCENTUAL_PRODUZIDO")).toDouble(), percentual);
        QCOMPARE(q.result().value(row, QStringLiteral("CAIXAS")).toInt(), caixas);
        QCOMPARE(q.result().value(row, QStringLiteral("DESCRICAO_PERCENTUAL")).toString(), texto);
        // For these percentages, the progress position is the whole part of the percentage.
        QCOMPARE(posicaoProgresso(percentual), int(percentual));
    }

    // The station link ties only product 502 (code 1002) to a terminal. Box B1 gives item 44 (code
    // 1003) the only production of the order.
    void itemsOfThisStationAndOrdering()
    {
        m_plant->db.exec(QStringLiteral(
            "INSERT INTO vorda_pcp.linha_producao_proc_terminal (id_linha_producao_proc_terminal, id_linha_producao_processo, "
            "id_parametro_balanca, tipo) VALUES (1, 1, 1, 'S');"
            "INSERT INTO vorda_pcp.linha_proc_terminal_produto (id_linha_proc_terminal_produto, id_linha_producao_proc_terminal, "
            "sequencial_produto) VALUES (1, 1, 502);"
            "INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, producao, id_tabela_pcp, "
            "id_item_tabela_pcp) VALUES ('B1', LOCALTIMESTAMP(0), 503, 9, 1, 1001, 44)"));
        // Runs the balance query with one ordering and station filter, and returns the product
        // codes in row order, joined by commas.
        auto abre = [&](TOrdemProdutosProcesso ordem, int minha) {
            QStringList codigos;
            db::Query q;
            q.setSql(sqlSaldoProducao(ordem));
            q.setParam(QStringLiteral("id_tabela_pcp"), 1001);
            q.setParam(QStringLiteral("id_processo"), 2);
            q.setParam(QStringLiteral("filtro_minha_estacao"), minha);
            q.setParam(QStringLiteral("nome_computador"), QStringLiteral("TERMINAL_TESTE"));
            q.open();
            for (int r = 0; r < q.recordCount(); ++r)
                codigos << q.result().value(r, QStringLiteral("CODIGO_PRODUTO")).toString();
            return codigos.join(',');
        };
        // Descriptions in alphabetical order: ALCATRA (1002), MAMINHA (1003), PICANHA (1001).
        QCOMPARE(abre(TOrdemProdutosProcesso::DESCRICAO, 0), QStringLiteral("1002,1003,1001"));
        QCOMPARE(abre(TOrdemProdutosProcesso::CODIGO_PRODUTO, 0), QStringLiteral("1001,1002,1003"));
        // 1003 comes first when ordered by most produced, because it holds the only box.
        QCOMPARE(abre(TOrdemProdutosProcesso::MAIS_PRODUZIDO, 0).left(4), QStringLiteral("1003"));
        // With the station filter on, only the product linked to the station is listed.
        QCOMPARE(abre(TOrdemProdutosProcesso::DESCRICAO, 1), QStringLiteral("1002"));
    }

    // Opening VerificaQuantidadeProduzida does more than read: for item 43, now set to produce 0,
    // it returns ENCERRADO = 1 and marks the item 'C' in the table.
    void itemWithNothingToProduceClosesAtTheFirstCheck()
    {
        m_plant->connection->exec(QStringLiteral(
            "UPDATE vorda_pcp.item_tabela_pcp SET quantidade_produzir = 0 WHERE id_item_tabela_pcp = 43"));
        db::Query q;
        q.setSql(progress_sql::VerificaQuantidadeProduzida);
        q.setParam(QStringLiteral("id_item_tabela_pcp"), 43);
        q.setParam(QStringLiteral("codigo_produto"), 1002);
        q.setParam(QStringLiteral("tipo_unidade_medida"), QStringLiteral("P"));
        q.setParam(QStringLiteral("id_tabela_pcp"), 1001);
        q.open();
        QCOMPARE(q.field(QStringLiteral("ENCERRADO")).toInt(), 1);
        QCOMPARE(scalar("SELECT situacao FROM vorda_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 43").toString(), "C");
        // An item short of its quantity stays open.
        q.close();
        q.setParam(QStringLiteral("id_item_tabela_pcp"), 42);
        q.setParam(QStringLiteral("codigo_produto"), 1001);
        q.setParam(QStringLiteral("tipo_unidade_medida"), QStringLiteral("U"));
        q.open();
        // Item 42 must reach 100 units and has none, so it is not closed and keeps 'A'.
        QCOMPARE(q.field(QStringLiteral("ENCERRADO")).toInt(), 0);
        QCOMPARE(scalar("SELECT situacao FROM vorda_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 42").toString(), "A");
    }

    // At 50 % each channel sits halfway between the 0 % and 100 % colours, rounded: (128+255)/2 =
    // 191.5 gives 192, 255/2 = 127.5 gives 128, and 128/2 = 64. From 100 % up the colour stays
    // red.
    void progressColours_data()
    {
        QTest::addColumn<double>("percentual");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::newRow("0 %: light green") << 0.0 << 128 << 255 << 128;
        QTest::newRow("50 %") << 50.0 << 192 << 128 << 64;
        QTest::newRow("100 %: red") << 100.0 << 255 << 0 << 0;
        QTest::newRow("above 100 %: red") << 130.0 << 255 << 0 << 0;
    }
    void progressColours()
    {
        QFETCH(double, percentual);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QCOMPARE(corProgresso(percentual), (CorRgb{r, g, b}));
    }
};

// The rule tests need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(PalletProgressRulesTest)
#include "pallet_progress_rules_test.moc"
