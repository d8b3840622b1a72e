// Rows of the per-session tables belong to one database session: two terminals on one
// server never see each other's rows, and a closed session's rows never reach a new one.

#include "db/connection.h"
#include "support/test_database.h"

#include <QTest>

class SessionTablesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;

    static int rows(db::Connection &c, const QString &table)
    {
        return c.exec("select count(*) from " + table).value(0, 0).toInt();
    }

private slots:
    void init()
    {
        m_db = std::make_unique<testsupport::TestDatabase>();
        m_db->ensureLoginRole("teste_terminal", "t1");
    }
    void cleanup() { m_db.reset(); }

    void twoSessionsNeverSeeEachOthersRows()
    {
        db::Connection a("A"), b("B");
        a.openWith(m_db->conninfoAs("teste_terminal", "t1"));
        b.openWith(m_db->conninfoAs("teste_terminal", "t1"));
        a.exec("set role vorda_user");
        a.exec("insert into vorda.clausula_in (chave, caracter) values (0, 'D'), (0, 'M')");
        a.exec("insert into vorda.vorda_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
        b.exec("insert into vorda.clausula_in (chave, caracter) values (0, 'T')");
        QCOMPARE(rows(a, "vorda.clausula_in"), 2);
        QCOMPARE(rows(b, "vorda.clausula_in"), 1);
        QCOMPARE(rows(b, "vorda.vorda_session"), 0);
        QCOMPARE(b.exec("select caracter from vorda.clausula_in where chave = 0").value(0, 0).toString(), QString("T"));
        // A delete reaches only the session's own rows.
        b.exec("delete from vorda.clausula_in where chave = 0");
        QCOMPARE(rows(a, "vorda.clausula_in"), 2);
        QCOMPARE(rows(b, "vorda.clausula_in"), 0);
        // The same holds for a session under the same login and role.
        a.exec("update vorda.clausula_in set caracter = 'E' where caracter = 'M'");
        QCOMPARE(a.exec("select count(*) from vorda.clausula_in where caracter = 'E'").value(0, 0).toInt(), 1);
    }

    void aNewSessionNeverSeesRowsOfAClosedOne()
    {
        {
            db::Connection a("A");
            a.openWith(m_db->conninfoAs("teste_terminal", "t1"));
            a.exec("insert into vorda.clausula_in (chave, numero) values (9, 1), (9, 2)");
            a.exec("insert into vorda.vorda_session (name, c_value, n_value) values ('*BDE*X', 'y', 1)");
        }
        for (int i = 0; i < 5; ++i) {
            db::Connection c("C");
            c.openWith(m_db->conninfoAs("teste_terminal", "t1"));
            QCOMPARE(rows(c, "vorda.clausula_in"), 0);
            QCOMPARE(rows(c, "vorda.vorda_session"), 0);
        }
        // The stored rows of the dead session are cleaned up once another session writes.
        QTest::qWait(300);
        db::Connection d("D");
        d.openWith(m_db->conninfoAs("teste_terminal", "t1"));
        d.exec("insert into vorda.clausula_in (chave, numero) values (1, 1)");
        db::Connection admin("Admin");
        admin.openWith(m_db->conninfo());
        QCOMPARE(admin.exec("select count(*) from vorda.clausula_in_dados where chave = 9").value(0, 0).toInt(), 0);
    }

    void theStoredRowsAreNotReachableDirectly()
    {
        db::Connection a("A");
        a.openWith(m_db->conninfoAs("teste_terminal", "t1"));
        a.exec("set role vorda_user");
        QVERIFY_THROWS_EXCEPTION(db::DbError, a.exec("select count(*) from vorda.clausula_in_dados"));
    }

    // The key comes from the server's record of the session itself: another session of the
    // same login that sets the old cache setting to this session's key gains nothing.
    void theKeyCannotBeTakenOver()
    {
        db::Connection a("A"), b("B");
        a.openWith(m_db->conninfoAs("teste_terminal", "t1"));
        b.openWith(m_db->conninfoAs("teste_terminal", "t1"));
        a.exec("set role vorda_user");
        b.exec("set role vorda_user");
        a.exec("insert into vorda.clausula_in (chave, caracter) values (3, 'A')");
        const QString key = a.exec("select vorda.sessao_atual()").value(0, 0).toString();
        b.exec("select set_config('vorda.sessao', :k, false)", {{"k", key}});
        QVERIFY(b.exec("select vorda.sessao_atual()").value(0, 0).toString() != key);
        QCOMPARE(rows(b, "vorda.clausula_in"), 0);
        b.exec("delete from vorda.clausula_in");
        b.exec("update vorda.clausula_in set caracter = 'B'");
        QCOMPARE(a.exec("select caracter from vorda.clausula_in where chave = 3").value(0, 0).toString(), QString("A"));
    }
};

QTEST_GUILESS_MAIN(SessionTablesTest)
#include "session_tables_test.moc"
