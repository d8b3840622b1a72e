// Look-ups held between boxes: served from memory within a box whose check confirmed their
// rows; read again when a row they depend on was updated, inserted or deleted, and outside a box.

#include "db/connection.h"
#include "db/held_lookups.h"
#include "support/test_database.h"

#include <QTest>

class HeldLookupsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_c;

    const QString kLookup = QStringLiteral("SELECT descricao_processo AS descricao FROM vorda_pcp.processo WHERE id_processo = :id ORDER BY id_processo");
    const QString kFingerprint = QStringLiteral(
        "SELECT string_agg(CAST(xmin AS text), ',' ORDER BY id_processo) FROM vorda_pcp.processo WHERE id_processo = :id");

    QString read(db::HeldLookups &h, int id)
    {
        const db::Result r = h.lookup(kLookup, kFingerprint, {{QStringLiteral("id"), id}});
        return r.isEmpty() ? QStringLiteral("<none>") : r.value(0, QStringLiteral("DESCRICAO")).toString();
    }

private slots:
    void init()
    {
        m_db = std::make_unique<testsupport::TestDatabase>();
        m_db->exec("INSERT INTO vorda_pcp.processo (id_processo, descricao_processo) VALUES (1, 'CORTE')");
        m_c = std::make_unique<db::Connection>(QStringLiteral("held_test"));
        m_c->openWith(m_db->conninfo());
    }
    void cleanup()
    {
        m_c.reset();
        m_db.reset();
    }

    void heldWhileUnchanged()
    {
        db::HeldLookups h(QStringLiteral("held_test"));
        QVERIFY(h.check().isValid());
        QCOMPARE(read(h, 1), QStringLiteral("CORTE"));
        h.endBox();
        h.check();   // the first check of a held look-up prepares its statement
        QCOMPARE(read(h, 1), QStringLiteral("CORTE"));
        h.endBox();
        for (int box = 0; box < 3; ++box) {
            const quint64 before = m_c->roundTrips();
            h.check();
            QCOMPARE(read(h, 1), QStringLiteral("CORTE"));
            QCOMPARE(read(h, 1), QStringLiteral("CORTE"));
            QCOMPARE(m_c->roundTrips() - before, quint64(1));   // the check alone
            h.endBox();
        }
    }

    void changedRowsAreReadAgain_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after");
        QTest::newRow("updated") << 1 << "UPDATE vorda_pcp.processo SET descricao_processo = 'REFILE' WHERE id_processo = 1" << "REFILE";
        QTest::newRow("deleted") << 1 << "DELETE FROM vorda_pcp.processo WHERE id_processo = 1" << "<none>";
        QTest::newRow("inserted") << 2 << "INSERT INTO vorda_pcp.processo (id_processo, descricao_processo) VALUES (2, 'NOVO')"
                                  << "NOVO";
    }
    void changedRowsAreReadAgain()
    {
        QFETCH(int, id);
        QFETCH(QString, change);
        QFETCH(QString, after);
        db::HeldLookups h(QStringLiteral("held_test"));
        h.check();
        const QString first = read(h, id);
        h.endBox();
        m_db->exec(change);
        h.check();
        QCOMPARE(read(h, id), after);
        QVERIFY(read(h, id) != first);
        h.endBox();
    }

    void onlyWhatTheBoxBeforeUsedIsChecked()
    {
        db::HeldLookups h(QStringLiteral("held_test"));
        h.check();
        read(h, 1);
        h.endBox();
        h.check();   // a box that does not look it up
        QCOMPARE(h.heldCount(), 1);
        h.endBox();
        h.check();
        QCOMPARE(h.heldCount(), 0);
        m_db->exec("UPDATE vorda_pcp.processo SET descricao_processo = 'REFILE' WHERE id_processo = 1");
        QCOMPARE(read(h, 1), QStringLiteral("REFILE"));
        h.endBox();
    }

    void outsideABoxEveryLookupReads()
    {
        db::HeldLookups h(QStringLiteral("held_test"));
        h.check();
        read(h, 1);
        h.endBox();
        m_db->exec("UPDATE vorda_pcp.processo SET descricao_processo = 'REFILE' WHERE id_processo = 1");
        QCOMPARE(read(h, 1), QStringLiteral("REFILE"));
    }
};

QTEST_GUILESS_MAIN(HeldLookupsTest)
#include "held_lookups_test.moc"
