// Look-ups held between boxes: served from memory within a box whose check confirmed their
// rows; read again when a row they depend on was updated, inserted or deleted, and outside a box.

#include "db/connection.h"
#include "db/held_lookups.h"
#include "db/query.h"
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

    // The value drawn with the check (a sequence's next value): only when the caller's
    // condition holds and no held look-up changed; otherwise nothing is drawn at all.
    void drawnOnlyWhenUnchangedAndAllowed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("unchanged, allowed") << QString() << "CAST(:limite AS integer) > 0" << true;
        QTest::newRow("unchanged, not allowed") << QString() << "CAST(:limite AS integer) > 5" << false;
        QTest::newRow("a held row changed") << "UPDATE vorda_pcp.processo SET descricao_processo = 'REFILE' WHERE id_processo = 1"
                                            << "CAST(:limite AS integer) > 0" << false;
        QTest::newRow("a held row deleted") << "DELETE FROM vorda_pcp.processo WHERE id_processo = 1"
                                            << "CAST(:limite AS integer) > 0" << false;
    }
    void drawnOnlyWhenUnchangedAndAllowed()
    {
        QFETCH(QString, change);
        QFETCH(QString, condition);
        QFETCH(bool, drawn);
        m_db->exec("CREATE SEQUENCE held_test_seq");
        db::HeldLookups h(QStringLiteral("held_test"));
        h.check();
        read(h, 1);
        h.endBox();
        if (!change.isEmpty())
            m_db->exec(change);
        const db::HeldLookups::Draw draw{condition, QStringLiteral("nextval('held_test_seq')"), {{QStringLiteral("limite"), 1}}};
        QVariant value;
        QVERIFY(h.check(draw, &value).isValid());
        QCOMPARE(!value.isNull(), drawn);
        if (drawn)
            QCOMPARE(value.toLongLong(), qint64(1));
        const qint64 used = m_c->exec(QStringLiteral("SELECT last_value FROM held_test_seq")).value(0, 0).toLongLong();
        const bool called = m_c->exec(QStringLiteral("SELECT is_called FROM held_test_seq")).value(0, 0).toBool();
        QCOMPARE(called, drawn);
        QCOMPARE(used, qint64(1));
        // What changed is read again in the same box, as without the draw.
        QCOMPARE(read(h, 1), change.isEmpty() ? QStringLiteral("CORTE") : change.startsWith("DELETE") ? QStringLiteral("<none>")
                                                                                                     : QStringLiteral("REFILE"));
        h.endBox();
    }

    // A window's query opened through the held look-ups: its rows and columns as a plain
    // open gives them, served from memory in the next box, read again after a change.
    void queryOpenedFromWhatIsHeld()
    {
        db::HeldLookups h(QStringLiteral("held_test"));
        m_db->exec("INSERT INTO vorda_pcp.processo (id_processo, descricao_processo) VALUES (2, 'REFILE'), (3, 'AUTOMATICO')");
        db::Query q(QStringLiteral("held_test"));
        q.setSql(QStringLiteral("SELECT id_processo, descricao_processo FROM vorda_pcp.processo\nWHERE id_processo >= :de ORDER BY id_processo DESC"));
        q.setParam(QStringLiteral("de"), 2);
        const QString fingerprint = QStringLiteral(
            "SELECT count(*) || ':' || string_agg(CAST(xmin AS text), ',' ORDER BY id_processo) FROM vorda_pcp.processo WHERE id_processo >= :de");
        auto rows = [&q] {
            QStringList out;
            for (q.first(); !q.eof(); q.next())
                out << q.field(QStringLiteral("ID_PROCESSO")).toString() + QLatin1Char('=') + q.field(QStringLiteral("DESCRICAO_PROCESSO")).toString();
            return out.join(',');
        };
        h.open(q, fingerprint);   // outside a box: a plain open
        QCOMPARE(rows(), QStringLiteral("3=AUTOMATICO,2=REFILE"));
        QCOMPARE(h.heldCount(), 0);
        for (int box = 0; box < 3; ++box) {
            h.check();
            const quint64 before = m_c->roundTrips();
            h.open(q, fingerprint);
            QCOMPARE(m_c->roundTrips() - before, quint64(box == 0 ? 2 : 0));   // read (prepared) in the first box only
            QVERIFY(q.isActive());
            QCOMPARE(q.recordCount(), 2);
            QCOMPARE(q.result().columns().size(), 2);
            QCOMPARE(rows(), QStringLiteral("3=AUTOMATICO,2=REFILE"));
            h.endBox();
        }
        m_db->exec("DELETE FROM vorda_pcp.processo WHERE id_processo = 2");
        h.check();
        h.open(q, fingerprint);
        QCOMPARE(rows(), QStringLiteral("3=AUTOMATICO"));
        h.endBox();
    }

    // The check statement's text depends on the kinds of look-ups held, not on their keys:
    // moving from one order or product to the next does not prepare it again on the server.
    void checkStatementIsTheSameForOtherKeys()
    {
        for (int id = 2; id <= 9; ++id)
            m_db->exec(QStringLiteral("INSERT INTO vorda_pcp.processo (id_processo, descricao_processo) VALUES (%1, 'P%1')").arg(id));
        const QString other = QStringLiteral("SELECT id_processo FROM vorda_pcp.processo WHERE id_processo = :id");
        const QString otherFingerprint = QStringLiteral(
            "SELECT count(*) || ':' || string_agg(CAST(xmin AS text), ',') FROM vorda_pcp.processo WHERE id_processo = :id");
        db::HeldLookups h(QStringLiteral("held_test"));
        QList<quint64> checks;
        for (int id = 1; id <= 9; ++id) {
            const quint64 before = m_c->roundTrips();
            h.check();
            checks << m_c->roundTrips() - before;
            QCOMPARE(read(h, id), id == 1 ? QStringLiteral("CORTE") : QStringLiteral("P%1").arg(id));
            h.lookup(other, otherFingerprint, {{QStringLiteral("id"), id}});
            h.endBox();
        }
        // The first two checks prepare their statements (none held, then two); the others hold two
        // look-ups of the same kinds as the second.
        for (int i = 2; i < checks.size(); ++i)
            QCOMPARE(checks.at(i), quint64(1));
    }

    // Look-ups of the same rows (the same fingerprint over the same values, whatever else they
    // are given) share one fingerprint in the check: evaluated once, and a change to those rows
    // reads both again. The fingerprint counts its evaluations in a sequence.
    void lookupsOfTheSameRowsShareTheirFingerprint()
    {
        m_db->exec("CREATE SEQUENCE held_test_evaluations");
        m_db->exec("INSERT INTO vorda_pcp.processo (id_processo, descricao_processo) VALUES (2, 'REFILE')");
        const QString counted = QStringLiteral(
            "SELECT string_agg(CAST(xmin AS text), ',' ORDER BY id_processo) || CAST(nextval('held_test_evaluations') * 0 AS text) "
            "  FROM vorda_pcp.processo WHERE id_processo = :id");
        const QString descricao = QStringLiteral("SELECT descricao_processo FROM vorda_pcp.processo WHERE id_processo = :id");
        const QString codigo = QStringLiteral("SELECT id_processo FROM vorda_pcp.processo WHERE id_processo = :id AND :outro = :outro");
        const QString terceira = QStringLiteral("SELECT descricao_processo AS d FROM vorda_pcp.processo WHERE id_processo = :id");
        auto evaluations = [this] {
            return m_c->exec(QStringLiteral("SELECT last_value FROM held_test_evaluations")).value(0, 0).toLongLong();
        };
        db::HeldLookups h(QStringLiteral("held_test"));
        auto box = [&](int other) {
            h.check();
            const QString d = h.lookup(descricao, counted, {{QStringLiteral("id"), 1}}).value(0, 0).toString();
            const QString c = h.lookup(codigo, counted, {{QStringLiteral("id"), qlonglong(1)}, {QStringLiteral("outro"), 7}})
                                  .value(0, 0).toString();
            h.lookup(terceira, counted, {{QStringLiteral("id"), other}});
            h.endBox();
            return d + QLatin1Char('/') + c;
        };
        QCOMPARE(box(2), QStringLiteral("CORTE/1"));
        QCOMPARE(box(2), QStringLiteral("CORTE/1"));
        // Three look-ups held, of two sets of rows: two evaluations.
        qint64 before = evaluations();
        quint64 trips = m_c->roundTrips();
        QCOMPARE(box(2), QStringLiteral("CORTE/1"));
        QCOMPARE(m_c->roundTrips() - trips, quint64(1));
        QCOMPARE(evaluations() - before, qint64(2));
        // The third on the first one's rows: one evaluation for all three.
        box(1);
        box(1);
        before = evaluations();
        trips = m_c->roundTrips();
        QCOMPARE(box(1), QStringLiteral("CORTE/1"));
        QCOMPARE(m_c->roundTrips() - trips, quint64(1));
        QCOMPARE(evaluations() - before, qint64(1));
        // Their rows changed: every look-up that shares the fingerprint is read again.
        m_db->exec("UPDATE vorda_pcp.processo SET descricao_processo = 'DESOSSA' WHERE id_processo = 1");
        trips = m_c->roundTrips();
        QCOMPARE(box(1), QStringLiteral("DESOSSA/1"));
        QCOMPARE(m_c->roundTrips() - trips, quint64(1 + 3));
        QCOMPARE(h.heldCount(), 3);
    }

    // The boxes make other look-ups as they go (a product with a tare, one without): every
    // check evaluates what the box before held, whatever the boxes before it held. Per box:
    // the look-ups held and unchanged are served from memory (the others read, one round trip
    // each) and the value is drawn only when nothing held changed.
    void checkFollowsWhatTheBoxBeforeHeld()
    {
        m_db->exec("INSERT INTO vorda_pcp.processo (id_processo, descricao_processo) VALUES (2, 'REFILE')");
        m_db->exec("CREATE SEQUENCE held_test_seq");
        const QString other = QStringLiteral("SELECT id_processo FROM vorda_pcp.processo WHERE id_processo = :id");
        const QString otherFingerprint = QStringLiteral(
            "SELECT count(*) || ':' || string_agg(CAST(xmin AS text), ',') FROM vorda_pcp.processo WHERE id_processo = :id");
        db::HeldLookups h(QStringLiteral("held_test"));
        // Both look-up statements prepared, outside the boxes counted.
        h.check();
        read(h, 1);
        h.lookup(other, otherFingerprint, {{QStringLiteral("id"), 2}});
        h.endBox();
        struct Box {
            bool first, second;   // the look-ups this box makes: read(1), other(2)
            bool changeSecond;    // the second one's row updated before the box
        };
        const QVector<Box> boxes = {{true, true, false}, {true, false, false}, {true, true, false}, {false, true, false},
                                    {true, true, false}, {true, true, true},   {false, true, true}, {true, false, false},
                                    {true, false, false}, {true, true, false}, {true, true, false}};
        bool heldFirst = true, heldSecond = true;
        for (int b = 0; b < boxes.size(); ++b) {
            const Box &box = boxes.at(b);
            if (box.changeSecond)
                m_db->exec("UPDATE vorda_pcp.processo SET descricao_processo = descricao_processo WHERE id_processo = 2");
            const db::HeldLookups::Draw draw{QStringLiteral("true"), QStringLiteral("nextval('held_test_seq')"), {}};
            QVariant drawn;
            h.check(draw, &drawn);
            QCOMPARE(!drawn.isNull(), !(heldSecond && box.changeSecond));
            const quint64 before = m_c->roundTrips();
            quint64 reads = 0;
            if (box.first) {
                QCOMPARE(read(h, 1), QStringLiteral("CORTE"));
                reads += heldFirst ? 0 : 1;
            }
            if (box.second) {
                QCOMPARE(h.lookup(other, otherFingerprint, {{QStringLiteral("id"), 2}}).value(0, 0).toInt(), 2);
                reads += heldSecond && !box.changeSecond ? 0 : 1;
            }
            QVERIFY2(m_c->roundTrips() - before == reads, qPrintable(QStringLiteral("box %1").arg(b)));
            h.endBox();
            heldFirst = box.first;
            heldSecond = box.second;
        }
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
