// Shelf placement with terminals contending: a slot another terminal is taking is waited for
// (not given up after a few immediate tries) and, once that terminal has it, the next slot is
// taken; a slot held too long ends the wait after the bounded lock timeout with a worded
// error; a product whose own shelves filled after the station chose them takes a general slot.

#include "db/connection.h"
#include "labels/shelf_storage.h"
#include "support/test_database.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

using db::Connection;
using db::DbError;

class ShelfContentionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    std::unique_ptr<Connection> m_a;   // the terminal that holds a slot
    std::unique_ptr<Connection> m_b;   // the terminal that places next

    QVariant scalar(const QString &sql) { return m_a->exec(sql).value(0, 0); }

    // A recorded box of product 501.
    void caixa(Connection &c, const QString &numero)
    {
        c.exec(QStringLiteral("INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp) "
                              "VALUES (:n, LOCALTIMESTAMP(0), 501, 1, 41)"),
               {{QStringLiteral("n"), numero}});
    }

    // Waits until the session `pid` waits for a lock (it has reached the contended slot).
    bool esperandoTrava(int pid)
    {
        for (int i = 0; i < 3000; ++i) {
            if (scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 AND wait_event_type = 'Lock'")
                           .arg(pid)).toInt() == 1)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<testsupport::TestDatabase>();
        m_db->exec(QStringLiteral(
            "INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico') ON CONFLICT DO NOTHING; "
            "INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (501, 1001, 'Picanha'); "
            "INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, codigo_fabrica) "
            "  VALUES (1, 1, 'Desossa', 'D', 7); "
            "INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, data_programacao) "
            "  VALUES (41, 1, 'OP', LOCALTIMESTAMP(0)); "
            // The product's shelf: one slot per ordem, 1 to 20; a general shelf of 20 slots.
            "INSERT INTO vorda_pcp.prateleira VALUES (1, 1, 1, 501), (2, 2, 9, NULL); "
            "INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
            "  SELECT 100 + o, 1, o FROM generate_series(1, 20) o; "
            "INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
            "  SELECT 200 + o, 2, o FROM generate_series(1, 20) o"));
        m_a = std::make_unique<Connection>(QStringLiteral("terminal_a"));
        m_a->openWith(m_db->conninfo());
        m_b = std::make_unique<Connection>(QStringLiteral("terminal_b"));
        m_b->openWith(m_db->conninfo());
    }
    void cleanup()
    {
        m_b.reset();
        m_a.reset();
        m_db.reset();
        qunsetenv("STATION_LABELS_SHELF_LOCK_TIMEOUT_MS");
    }

    void waitsForTheSlotAnotherTerminalIsTaking_data()
    {
        QTest::addColumn<bool>("commits");
        QTest::newRow("the other terminal keeps the slot: the next one") << true;
        QTest::newRow("the other terminal gives it up: that slot") << false;
    }
    void waitsForTheSlotAnotherTerminalIsTaking()
    {
        QFETCH(bool, commits);
        caixa(*m_a, QStringLiteral("A1"));
        caixa(*m_b, QStringLiteral("B1"));
        // Terminal A takes slot 1 (ordem 1) in a transaction still open.
        m_a->begin();
        QCOMPARE(labels::ColocaNaPrateleira(m_a->name(), QStringLiteral("P"), 501, QStringLiteral("A1")), 101);
        const int pidB = m_b->exec(QStringLiteral("SELECT pg_backend_pid()")).value(0, 0).toInt();
        // Terminal B places meanwhile: it sees slot 1 free and waits for it.
        std::atomic<int> slotB{-1};
        QString erroB;
        std::thread b([&] {
            try {
                slotB = labels::ColocaNaPrateleira(m_b->name(), QStringLiteral("P"), 501, QStringLiteral("B1"));
            } catch (const std::exception &e) {
                erroB = QString::fromUtf8(e.what());
                slotB = -2;
            }
        });
        const bool esperou = esperandoTrava(pidB);
        if (commits)
            m_a->commit();
        else
            m_a->rollback();
        b.join();
        QVERIFY(esperou);
        QVERIFY2(slotB > 0, qPrintable(erroB));
        QCOMPARE(slotB.load(), commits ? 102 : 101);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.item_prateleira WHERE id_lote_entrada IS NOT NULL")).toInt(),
                 commits ? 2 : 1);
    }

    void aSlotHeldTooLongEndsTheWait()
    {
        qputenv("STATION_LABELS_SHELF_LOCK_TIMEOUT_MS", "200");
        QCOMPARE(labels::esperaPrateleiraMs(), 200);
        caixa(*m_a, QStringLiteral("A1"));
        caixa(*m_b, QStringLiteral("B1"));
        m_a->begin();
        QCOMPARE(labels::ColocaNaPrateleira(m_a->name(), QStringLiteral("P"), 501, QStringLiteral("A1")), 101);
        try {
            labels::ColocaNaPrateleira(m_b->name(), QStringLiteral("P"), 501, QStringLiteral("B1"));
            QFAIL("no lock timeout");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("55P03"));
            QVERIFY2(e.message().startsWith(QStringLiteral("O registro está em uso em outro terminal")), qPrintable(e.message()));
        }
        m_a->rollback();
        // B's connection is usable, and its own lock wait did not stay behind.
        QCOMPARE(m_b->exec(QStringLiteral("SELECT current_setting('lock_timeout')")).value(0, 0).toString(), QStringLiteral("0"));
        QCOMPARE(labels::ColocaNaPrateleira(m_b->name(), QStringLiteral("P"), 501, QStringLiteral("B1")), 101);
    }

    void productShelvesFilledMeanwhileTakeAGeneralSlot()
    {
        // The station chose "P" while one product slot was free; another terminal took it.
        m_a->exec(QStringLiteral("DELETE FROM vorda_pcp.item_prateleira WHERE id_item_prateleira BETWEEN 102 AND 120"));
        caixa(*m_a, QStringLiteral("A1"));
        caixa(*m_b, QStringLiteral("B1"));
        QCOMPARE(labels::ColocaNaPrateleira(m_a->name(), QStringLiteral("P"), 501, QStringLiteral("A1")), 101);
        QCOMPARE(labels::ColocaNaPrateleira(m_b->name(), QStringLiteral("P"), 501, QStringLiteral("B1")), 201);
        // A product without free slots because its shelves hold none free is the same; a
        // general request stays general.
        caixa(*m_b, QStringLiteral("B2"));
        QCOMPARE(labels::ColocaNaPrateleira(m_b->name(), QStringLiteral("A"), 501, QStringLiteral("B2")), 202);
        // Everything full: no slot, not an error.
        m_a->exec(QStringLiteral("DELETE FROM vorda_pcp.item_prateleira WHERE id_item_prateleira > 202"));
        caixa(*m_b, QStringLiteral("B3"));
        QCOMPARE(labels::ColocaNaPrateleira(m_b->name(), QStringLiteral("P"), 501, QStringLiteral("B3")), 0);
    }

    void slotsLeftBehindAreFilled()
    {
        // Terminals at once left the second aisle's slots behind: aisle 1 is taken up to its
        // last ordem, aisle 2 (same shelf number, whose slot 602 is the group's last) is empty.
        // The next ordem has no slot; the box takes the lowest free ordem instead of none.
        m_db->exec(QStringLiteral("INSERT INTO vorda_pcp.prateleira VALUES (6, 2, 1, 501); "
                                  "INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
                                  "VALUES (601, 6, 1), (602, 6, 2)"));
        for (int i = 1; i <= 20; ++i) {
            const QString numero = QStringLiteral("A%1").arg(i);
            caixa(*m_a, numero);
            m_a->exec(QStringLiteral("UPDATE vorda_pcp.item_prateleira SET id_lote_entrada = "
                                     "(SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = :n) "
                                     "WHERE id_item_prateleira = :s"),
                      {{QStringLiteral("n"), numero}, {QStringLiteral("s"), 100 + i}});
        }
        caixa(*m_b, QStringLiteral("B1"));
        caixa(*m_b, QStringLiteral("B2"));
        caixa(*m_b, QStringLiteral("B3"));
        QCOMPARE(labels::ColocaNaPrateleira(m_b->name(), QStringLiteral("P"), 501, QStringLiteral("B1")), 601);
        QCOMPARE(labels::ColocaNaPrateleira(m_b->name(), QStringLiteral("P"), 501, QStringLiteral("B2")), 602);
        // The product's shelves are full now: the general ones.
        QCOMPARE(labels::ColocaNaPrateleira(m_b->name(), QStringLiteral("P"), 501, QStringLiteral("B3")), 201);
    }

    void manyTerminalsNeverShareASlotNorGiveUp()
    {
        // Four terminals place 10 boxes each at once into 40 product slots on two aisles and 20
        // general ones: every box gets a slot, none shares one.
        m_db->exec(QStringLiteral("INSERT INTO vorda_pcp.prateleira VALUES (6, 2, 1, 501); "
                                  "INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
                                  "SELECT 600 + o, 6, o FROM generate_series(1, 20) o"));
        const db::SessionIdentity id = m_a->identity();
        std::vector<std::thread> terminais;
        std::atomic<int> semPosicao{0};
        std::atomic<int> erros{0};
        for (int t = 0; t < 4; ++t)
            terminais.emplace_back([&, t] {
                try {
                    auto c = Connection::openLike(QStringLiteral("terminal_%1").arg(t), id);
                    for (int i = 0; i < 10; ++i) {
                        const QString numero = QStringLiteral("T%1-%2").arg(t).arg(i);
                        caixa(*c, numero);
                        if (labels::ColocaNaPrateleira(c->name(), QStringLiteral("P"), 501, numero) == 0)
                            ++semPosicao;
                    }
                } catch (const std::exception &e) {
                    qWarning() << e.what();
                    ++erros;
                }
            });
        for (auto &t : terminais)
            t.join();
        QCOMPARE(erros.load(), 0);
        QCOMPARE(semPosicao.load(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT count(DISTINCT id_lote_entrada) FROM vorda_pcp.item_prateleira")).toInt(), 40);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM vorda_pcp.item_prateleira i JOIN vorda_pcp.prateleira p "
                                       "USING (id_prateleira) WHERE p.sequencial_produto = 501 AND i.id_lote_entrada IS NULL"))
                     .toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(ShelfContentionTest)
#include "shelf_contention_test.moc"
