#include "db/connection.h"
#include "db/query.h"
#include "db/result_model.h"
#include "support/test_database.h"

#include <QTest>
#include <libpq-fe.h>

using db::Connection;
using db::DbError;

class ConnectionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;

private slots:
    void init() { m_db = std::make_unique<testsupport::TestDatabase>(); }
    void cleanup() { m_db.reset(); }

    void columnsAreReportedAndTyped()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        const db::Result r = c.exec(
            "select 1::integer as abc, 2::bigint as big, 1.5::numeric(5,2) as num, 'x'::varchar as \"Código\", "
            "'2026-03-07 10:11:12'::timestamp(0) as \"MixedCase\", null::text as nada, true as flag, 2.5::float8 f");
        QCOMPARE(r.rowCount(), 1);
        const auto &cols = r.columns();
        QCOMPARE(cols[0].name, QString("ABC"));
        QCOMPARE(cols[0].serverName, QString("abc"));
        QCOMPARE(cols[3].name, QString("Código"));
        QCOMPARE(cols[4].name, QString("MixedCase"));
        QCOMPARE(cols[0].kind, db::ColumnKind::Number);
        QCOMPARE(cols[2].kind, db::ColumnKind::Number);
        QCOMPARE(cols[3].kind, db::ColumnKind::Text);
        QCOMPARE(cols[4].kind, db::ColumnKind::DateTime);
        QCOMPARE(cols[6].kind, db::ColumnKind::Other);
        QCOMPARE(r.value(0, "abc").metaType().id(), QMetaType::Int);
        QCOMPARE(r.value(0, "BIG").toLongLong(), 2LL);
        QCOMPARE(r.value(0, "NUM").metaType().id(), QMetaType::Double);
        QCOMPARE(r.value(0, "NUM").toDouble(), 1.5);
        QCOMPARE(r.value(0, "código").toString(), QString("x"));
        QCOMPARE(r.value(0, "MixedCase").toDateTime(), QDateTime(QDate(2026, 3, 7), QTime(10, 11, 12)));
        QVERIFY(r.value(0, "NADA").isNull());
        QCOMPARE(r.value(0, "FLAG").toBool(), true);
        QCOMPARE(r.value(0, "F").toDouble(), 2.5);
        QVERIFY_THROWS_EXCEPTION(DbError, r.value(0, "missing"));
    }

    void parametersBindByType()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
        const db::Result r = c.exec(
            "select :i + 1 as i, :d * 2 as d, :s || '!' as s, :t + interval '1 day' as t, :n::text is null as n, "
            ":i::text as again, pg_typeof(:d)::text as dtype, :q as q",
            {{"i", 41}, {"d", 1.25}, {"s", QString("it's")}, {"t", when}, {"n", QVariant()},
             {"q", QString("x'; drop table dual; --")}});
        QCOMPARE(r.value(0, "I").toLongLong(), 42LL);
        QCOMPARE(r.value(0, "D").toDouble(), 2.5);
        QCOMPARE(r.value(0, "S").toString(), QString("it's!"));
        QCOMPARE(r.value(0, "T").toDateTime(), when.addDays(1));
        QCOMPARE(r.value(0, "N").toBool(), true);
        QCOMPARE(r.value(0, "AGAIN").toString(), QString("41"));
        QCOMPARE(r.value(0, "DTYPE").toString(), QString("numeric"));
        QCOMPARE(r.value(0, "Q").toString(), QString("x'; drop table dual; --"));
        // A text parameter takes the type of the column it is compared with.
        const db::Result e = c.exec("select codigo_empresa from vorda_fis.empresa where codigo_empresa = :c",
                                    {{"c", QString("1")}});
        QVERIFY(e.rowCount() <= 1);
    }

    void errorsCarryStateAndLeaveConnectionUsable()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        try {
            c.exec("selec 1");
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QString("42601"));
            QVERIFY(e.message().contains("syntax"));
        }
        c.exec("create table tmp_u (k integer primary key)");
        c.exec("insert into tmp_u values (1)");
        try {
            c.exec("insert into tmp_u values (:k)", {{"k", 1}});
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QString("23505"));
            QVERIFY(!e.detail().isEmpty());
        }
        QCOMPARE(c.exec("select count(*) from tmp_u").value(0, 0).toInt(), 1);
    }

    void statementsCommitUnlessTransactionOpened()
    {
        Connection a("A");
        Connection b("B");
        a.openWith(m_db->conninfo());
        b.openWith(m_db->conninfo());
        a.exec("create table tmp_t (k integer)");
        a.exec("insert into tmp_t values (1)");
        QCOMPARE(b.exec("select count(*) from tmp_t").value(0, 0).toInt(), 1);
        {
            db::Transaction t(a);
            a.exec("insert into tmp_t values (2)");
            QCOMPARE(b.exec("select count(*) from tmp_t").value(0, 0).toInt(), 1);
            // Leaving without commit rolls back.
        }
        QVERIFY(!a.inTransaction());
        QCOMPARE(b.exec("select count(*) from tmp_t").value(0, 0).toInt(), 1);
        {
            db::Transaction t(a);
            a.exec("insert into tmp_t values (3)");
            t.commit();
        }
        QCOMPARE(b.exec("select count(*) from tmp_t").value(0, 0).toInt(), 2);
        // A failed statement inside a transaction: the guard rolls everything back.
        try {
            db::Transaction t(a);
            a.exec("insert into tmp_t values (4)");
            a.exec("insert into tmp_t values ('x')");
            t.commit();
        } catch (const DbError &) {
        }
        QCOMPARE(a.exec("select count(*) from tmp_t").value(0, 0).toInt(), 2);
    }

    void preparedStatementsAreReused()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(c.execPrepared("select :v::int + 1", {{"v", i}}).value(0, 0).toInt(), i + 1);
        QCOMPARE(c.exec("select count(*) from pg_prepared_statements").value(0, 0).toInt(), 1);
        // A different value type is a different statement.
        c.execPrepared("select :v::int + 1", {{"v", QString("5")}});
        QCOMPARE(c.exec("select count(*) from pg_prepared_statements").value(0, 0).toInt(), 2);
    }

    void backgroundConnectionActsLikeItsSource()
    {
        m_db->ensureLoginRole("teste_operador", "senha1");
        Connection c("Data_Base");
        c.openWith(m_db->conninfoAs("teste_operador", "senha1"));
        c.exec("set role vorda_user");
        c.exec("select pkg_vorda.set_empresa(:e)", {{"e", 7}});
        const db::SessionIdentity id = c.identity();
        QCOMPARE(id.role, QString("vorda_user"));
        QCOMPARE(id.company.toInt(), 7);
        auto job = Connection::openLike("Job", id);
        const db::Result r = job->exec("select current_user::text u, session_user::text s, pkg_vorda.get_empresa() e, pg_backend_pid() p");
        QCOMPARE(r.value(0, "U").toString(), QString("vorda_user"));
        QCOMPARE(r.value(0, "S").toString(), QString("teste_operador"));
        QCOMPARE(r.value(0, "E").toInt(), 7);
        QVERIFY(r.value(0, "P").toInt() != c.exec("select pg_backend_pid()").value(0, 0).toInt());
    }

    void adoptedHandleIsNeverClosed()
    {
        PGconn *host = PQconnectdb(m_db->conninfo().toUtf8().constData());
        QCOMPARE(PQstatus(host), CONNECTION_OK);
        {
            Connection c("Data_Base");
            c.adopt(host);
            QVERIFY(!c.ownsHandle());
            QCOMPARE(c.exec("select 1").value(0, 0).toInt(), 1);
            c.close();
        }
        QCOMPARE(PQstatus(host), CONNECTION_OK);
        PGresult *r = PQexec(host, "select 2");
        QCOMPARE(PQresultStatus(r), PGRES_TUPLES_OK);
        PQclear(r);
        PQfinish(host);
    }

    void deadAdoptedHandleGivesClearError()
    {
        PGconn *host = PQconnectdb(m_db->conninfo().toUtf8().constData());
        const int pid = PQbackendPID(host);
        Connection killer("K");
        killer.openWith(m_db->conninfo());
        killer.exec("select pg_terminate_backend(:p)", {{"p", pid}});
        QTest::qWait(200);
        Connection c("Data_Base");
        c.adopt(host);
        try {
            c.exec("select 1");
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState().left(2), QString("08"));
            QVERIFY(!e.message().isEmpty());
        }
        c.releaseHandle();
        PQfinish(host);
        Connection other("X");
        QVERIFY_THROWS_EXCEPTION(DbError, other.adopt(nullptr));
    }

    void queriesFollowTheirConnection()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        db::Query q;
        q.setSql("select g as n, g * 1.5 as half from generate_series(1, :n) g\norder by g");
        q.setParam("N", 3);
        q.open();
        QVERIFY(q.isActive());
        QCOMPARE(q.recordCount(), 3);
        int sum = 0;
        for (q.first(); !q.eof(); q.next())
            sum += q.field("n").toInt();
        QCOMPARE(sum, 6);
        QVERIFY(q.field("N").isNull());  // past the end
        // Closing the connection closes the queries open on it.
        c.close();
        QVERIFY(!q.isActive());
        QVERIFY_THROWS_EXCEPTION(DbError, db::Query("Nowhere").open());
    }

    void resultModelShowsFormattedValues()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        db::ResultModel m;
        m.setResult(c.exec("select 1234.5::numeric peso, '2026-03-07'::timestamp(0) data, 'a' nome"));
        m.setTitle("PESO", "Peso");
        m.setDisplayFormat("PESO", "###,###,###,##0.000");
        QCOMPARE(m.columnCount(), 3);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QString("Peso"));
        QCOMPARE(m.headerData(2, Qt::Horizontal).toString(), QString("NOME"));
        QCOMPARE(m.data(m.index(0, 0)).toString(), QString("1,234.500"));
        QCOMPARE(m.data(m.index(0, 1)).toString(), QString("07/03/2026"));
        m.setVisibleColumns({"NOME", "PESO"});
        QCOMPARE(m.data(m.index(0, 0)).toString(), QString("a"));
    }
};

QTEST_GUILESS_MAIN(ConnectionTest)
#include "connection_test.moc"
