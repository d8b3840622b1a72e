#include "db/connection.h"
#include "db/query.h"
#include "db/result_model.h"
#include "support/test_database.h"

#include "db/data_module.h"
#include "db/u_vorda.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <arpa/inet.h>
#include <cmath>
#include <csignal>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using db::Connection;
using db::DbError;

namespace {

// A host's own libpq handle, closed at the end of the test.
struct HostHandle {
    PGconn *conn;
    explicit HostHandle(const QString &conninfo) : conn(PQconnectdb(conninfo.toUtf8().constData())) {}
    ~HostHandle() { PQfinish(conn); }
    void exec(const char *sql)
    {
        PGresult *r = PQexec(conn, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (!ok)
            qFatal("host statement failed: %s", sql);
    }
};

// Ends a server session and waits until it is gone.
void terminate(const QString &adminConninfo, int pid)
{
    Connection admin("Admin");
    admin.openWith(adminConninfo);
    QVERIFY(admin.exec("select pg_terminate_backend(:p, 60000)", {{"p", pid}}).value(0, 0).toBool());
}

int prepared(Connection &c)
{
    return c.exec("select count(*) from pg_prepared_statements").value(0, 0).toInt();
}

} // namespace

class ConnectionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;

    int count(Connection &c, const char *table) { return c.exec(QString("select count(*) from ") + table).value(0, 0).toInt(); }

private slots:
    void initTestCase() { qputenv("STATION_DATABASE_ROLE", "vorda_user"); }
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

    // A name takes the first parameter of that name in any case, also in a statement of many
    // names over many parameters (a box's check statement), where they are found by table.
    void parametersTakeTheFirstOfTheirName_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("few") << 3;
        QTest::newRow("many") << 40;
    }
    void parametersTakeTheFirstOfTheirName()
    {
        QFETCH(int, count);
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        QStringList columns;
        db::Params params;
        for (int i = 0; i < count; ++i) {
            columns << QStringLiteral("CAST(:p%1 AS integer) AS c%1").arg(i);
            params.append({QStringLiteral("P%1").arg(i), i});
        }
        for (int i = 0; i < count; ++i)
            params.append({QStringLiteral("p%1").arg(i), -1});   // later ones of the same names
        const db::Result r = c.exec(QStringLiteral("select ") + columns.join(QStringLiteral(", ")), params);
        for (int i = 0; i < count; ++i)
            QCOMPARE(r.value(0, i).toInt(), i);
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
        killer.exec("select pg_terminate_backend(:p, 60000)", {{"p", pid}});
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

    // Values read are the same whatever DateStyle, IntervalStyle, TimeZone or float digits
    // the host's session uses.
    void valuesIgnoreTheHostsSessionSettings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("defaults") << "select 1";
        QTest::newRow("SQL, DMY") << "set datestyle = 'SQL, DMY'";
        QTest::newRow("SQL, MDY") << "set datestyle = 'SQL, MDY'";
        QTest::newRow("German") << "set datestyle = 'German'";
        QTest::newRow("Postgres, MDY") << "set datestyle = 'Postgres, MDY'";
        QTest::newRow("interval sql_standard") << "set intervalstyle = 'sql_standard'";
        QTest::newRow("interval iso_8601") << "set intervalstyle = 'iso_8601'";
        QTest::newRow("far time zone") << "set timezone = 'Pacific/Kiritimati'";
        QTest::newRow("few float digits") << "set extra_float_digits = -15";
    }
    void valuesIgnoreTheHostsSessionSettings()
    {
        QFETCH(QString, setting);
        HostHandle host(m_db->conninfo());
        host.exec(setting.toUtf8().constData());
        Connection c("Data_Base");
        c.adopt(host.conn);
        const db::Result r = c.exec(
            "select date '2026-03-07' d, timestamp '2026-03-07 10:11:12.345' ts, "
            "timestamptz '2026-03-07 10:11:12+00' tz, time '10:11:12.5' t, "
            "interval '1 year 2 mons 3 days 04:05:06.5' i, interval '-1 day -00:00:01' neg, "
            "1::float8 / 3 third, 0.1::float4 f4, -0.000123::numeric(10,6) small, 123456789012.5::numeric big, "
            "date '-infinity' ninf, date '0044-03-15' old");
        QCOMPARE(r.value(0, "D").toDateTime(), QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
        QCOMPARE(r.value(0, "TS").toDateTime(), QDateTime(QDate(2026, 3, 7), QTime(10, 11, 12, 345)));
        QCOMPARE(r.value(0, "TZ").toDateTime().toMSecsSinceEpoch(),
                 QDateTime(QDate(2026, 3, 7), QTime(10, 11, 12), Qt::UTC).toMSecsSinceEpoch());
        QCOMPARE(r.value(0, "T").toDateTime().time(), QTime(10, 11, 12, 500));
        QCOMPARE(r.value(0, "I").toString(), QString("1 year 2 mons 3 days 04:05:06.5"));
        QCOMPARE(r.value(0, "NEG").toString(), QString("-1 days -00:00:01"));
        QCOMPARE(r.value(0, "THIRD").toDouble(), 1.0 / 3.0);
        QCOMPARE(r.value(0, "F4").toDouble(), 0.1);
        QCOMPARE(r.value(0, "SMALL").toDouble(), -0.000123);
        QCOMPARE(r.value(0, "BIG").toDouble(), 123456789012.5);
        QVERIFY(!r.value(0, "NINF").isNull() && !r.value(0, "NINF").toDateTime().isValid());
        QCOMPARE(r.value(0, "OLD").toDateTime().date(), QDate(44, 3, 15));
        // The server's clock reads as a valid date-time.
        QVERIFY(station::DataHoraServidor().isValid());
        c.releaseHandle();
    }

    void otherTypesReadAsText()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        const db::Result r = c.exec(
            "select array[1, null, 3] ia, array['a b', 'c', '\"q\"'] ta, array[[1,2],[3,4]] m, '{}'::int[] e, "
            "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid u, '{\"k\": 1}'::jsonb j, 'x'::\"char\" ch, "
            "time with time zone '10:11:12+02' ttz, 'NaN'::numeric nan, 5::oid o, 42::int2 s, "
            "pg_sleep(0) v, decode('00ff10', 'hex') b");
        QCOMPARE(r.value(0, "IA").toString(), QString("{1,NULL,3}"));
        QCOMPARE(r.value(0, "TA").toString(), QString("{\"a b\",c,\"\\\"q\\\"\"}"));
        QCOMPARE(r.value(0, "M").toString(), QString("{{1,2},{3,4}}"));
        QCOMPARE(r.value(0, "E").toString(), QString("{}"));
        QCOMPARE(r.value(0, "U").toString(), QString("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"));
        QCOMPARE(r.value(0, "J").toString(), QString("{\"k\": 1}"));
        QCOMPARE(r.value(0, "CH").toString(), QString("x"));
        QCOMPARE(r.value(0, "TTZ").toString(), QString("10:11:12+02"));
        QVERIFY(std::isnan(r.value(0, "NAN").toDouble()));
        QCOMPARE(r.value(0, "O").toInt(), 5);
        QCOMPARE(r.value(0, "S").metaType().id(), QMetaType::Int);
        QCOMPARE(r.value(0, "V").toString(), QString());
        QCOMPARE(r.value(0, "B").toByteArray(), QByteArray("\x00\xff\x10", 3));
        // A type the station cannot read is a clear error naming the column.
        try {
            c.exec("select point(1, 2) as ponto");
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains("ponto"));
        }
        QCOMPARE(c.exec("select point(1, 2)::text").value(0, 0).toString(), QString("(1,2)"));
    }

    // Bytes reach the server as they are; text with the character 0 is refused.
    void bytesAndTextWithNul()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        const QByteArray bytes("\x00\x01'\\\xff\x00", 6);
        c.exec("create table tmp_b (b bytea)");
        c.exec("insert into tmp_b values (:b)", {{"b", bytes}});
        const db::Result r = c.exec("select b, length(b) n from tmp_b");
        QCOMPARE(r.value(0, "N").toInt(), 6);
        QCOMPARE(r.value(0, "B").toByteArray(), bytes);
        QCOMPARE(c.execPrepared("select length(:b)", {{"b", bytes}}).value(0, 0).toInt(), 6);
        try {
            c.exec("select :s::text", {{"s", QString::fromUtf16(u"ab\0cd", 5)}});
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QString("22021"));
            QVERIFY(e.message().contains("\"S\""));
        }
        QCOMPARE(c.exec("select 1").value(0, 0).toInt(), 1);
    }

    // A second adoption of the same host session (a second DBSync) prepares again without
    // clashing with the statements the session still holds, and closing leaves none behind.
    void preparedStatementsAcrossAdoptions()
    {
        HostHandle host(m_db->conninfo());
        {
            Connection c("Data_Base");
            c.adopt(host.conn);
            QCOMPARE(c.execPrepared("select :v::int", {{"v", 1}}).value(0, 0).toInt(), 1);
            c.releaseHandle();
            c.adopt(host.conn);
            QCOMPARE(c.execPrepared("select :v::int", {{"v", 2}}).value(0, 0).toInt(), 2);
            // The host's session is inside a failed transaction: the statements cannot be
            // dropped now and stay on the server.
            host.exec("begin");
            PQclear(PQexec(host.conn, "select 1/0"));
            c.close();
            host.exec("rollback");
        }
        Connection again("Data_Base");
        again.adopt(host.conn);
        QCOMPARE(again.execPrepared("select :v::int", {{"v", 3}}).value(0, 0).toInt(), 3);
        again.close();
        Connection fresh("Data_Base");
        fresh.adopt(host.conn);
        // Only the statement left from the failed transaction remains.
        QCOMPARE(prepared(fresh), 1);
        fresh.releaseHandle();
    }

    // A failure inside a transaction never lets later statements run in autocommit, and a
    // commit never reports success for work the server threw away.
    void nestedTransactionFailures()
    {
        Connection a("A"), b("B");
        a.openWith(m_db->conninfo());
        b.openWith(m_db->conninfo());
        a.exec("create table tmp_n (k integer)");
        // An inner scope whose commit fails: the inner work goes, the outer goes on.
        {
            db::Transaction outer(a);
            a.exec("insert into tmp_n values (1)");
            try {
                db::Transaction inner(a);
                a.exec("insert into tmp_n values (2)");
                try {
                    a.exec("insert into tmp_n values ('x')");
                } catch (const DbError &) {
                }
                inner.commit();
                QFAIL("inner commit of a failed scope succeeded");
            } catch (const DbError &) {
            }
            a.exec("insert into tmp_n values (3)");
            QCOMPARE(count(b, "tmp_n"), 0);
            outer.commit();
        }
        QCOMPARE(b.exec("select string_agg(k::text, ',' order by k) from tmp_n").value(0, 0).toString(), QString("1,3"));
        // A failed statement swallowed at the outer level: the commit reports the loss.
        {
            db::Transaction t(a);
            a.exec("insert into tmp_n values (4)");
            try {
                a.exec("insert into tmp_n values ('x')");
            } catch (const DbError &) {
            }
            QVERIFY_THROWS_EXCEPTION(DbError, t.commit());
        }
        QVERIFY(!a.inTransaction());
        // A transaction ended behind the connection's back: no statement runs in autocommit.
        {
            db::Transaction t(a);
            a.exec("insert into tmp_n values (5)");
            a.exec("rollback");
            try {
                a.exec("insert into tmp_n values (6)");
                QFAIL("statement ran outside its transaction");
            } catch (const DbError &e) {
                QVERIFY(e.message().contains("transação foi desfeita"));
            }
            QVERIFY(a.transactionLost());
            QVERIFY_THROWS_EXCEPTION(DbError, t.commit());
        }
        QVERIFY(!a.inTransaction() && !a.transactionLost());
        QCOMPARE(count(b, "tmp_n"), 2);
        QCOMPARE(a.exec("select 1").value(0, 0).toInt(), 1);
    }

    // The station's own connection logs in again after losing its server session and
    // restores role, company and session settings; an open transaction is reported lost.
    void ownConnectionRestoresItsSession()
    {
        m_db->ensureLoginRole("teste_operador", "senha1");
        station::TDataModule_Library dm;
        Connection &c = dm.Database1();
        c.openWith(m_db->conninfoAs("teste_operador", "senha1"));
        dm.SetEmpresa(7);
        m_db->exec("create table tmp_r (k integer); grant all on tmp_r to public");
        c.begin();
        c.exec("insert into tmp_r values (1)");
        const int before = c.exec("select pg_backend_pid()").value(0, 0).toInt();
        terminate(m_db->conninfo(), before);
        try {
            c.exec("insert into tmp_r values (2)");
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState().left(2), QString("08"));
        }
        // Logged in again, but the transaction is gone and says so.
        try {
            c.exec("insert into tmp_r values (3)");
            QFAIL("statement ran outside its transaction");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains("transação foi desfeita"));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, c.commit());
        c.rollback();
        QVERIFY(!c.inTransaction());
        QCOMPARE(count(c, "tmp_r"), 0);
        const db::Result r = c.exec("select current_user::text u, pkg_vorda.get_empresa() e, "
                                    "current_setting('datestyle') ds, pg_backend_pid() p");
        QCOMPARE(r.value(0, "U").toString(), QString("vorda_user"));
        QCOMPARE(r.value(0, "E").toInt(), 7);
        QCOMPARE(r.value(0, "DS").toString(), QString("ISO, DMY"));
        QVERIFY(r.value(0, "P").toInt() != before);
    }

    // A host's handle that lost its server gives a clear error on every use and works again
    // once the host has reconnected it.
    void adoptedHandleRecoversWhenTheHostReconnects()
    {
        HostHandle host(m_db->conninfo());
        Connection c("Data_Base");
        c.adopt(host.conn);
        QCOMPARE(c.execPrepared("select :v::int + 1", {{"v", 1}}).value(0, 0).toInt(), 2);
        terminate(m_db->conninfo(), PQbackendPID(host.conn));
        for (int i = 0; i < 3; ++i) {
            try {
                c.execPrepared("select :v::int + 1", {{"v", 1}});
                QFAIL("no error");
            } catch (const DbError &e) {
                QCOMPARE(e.sqlState(), QString("08006"));
                QVERIFY(e.message().contains("perdida"));
            }
        }
        PQreset(host.conn);
        QCOMPARE(PQstatus(host.conn), CONNECTION_OK);
        QCOMPARE(c.execPrepared("select :v::int + 1", {{"v", 5}}).value(0, 0).toInt(), 6);
        c.releaseHandle();
    }

    // A statement waits at most the statement timeout and leaves the connection usable.
    void statementTimeoutCancels()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        c.setStatementTimeout(500);
        try {
            c.exec("select pg_sleep(60)");
            QFAIL("no time out");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QString("57014"));
            QVERIFY(e.message().contains("tempo limite"));
        }
        QCOMPARE(c.exec("select 2").value(0, 0).toInt(), 2);
        // Inside a transaction the time out fails the transaction like any error.
        {
            db::Transaction t(c);
            QVERIFY_THROWS_EXCEPTION(DbError, c.exec("select pg_sleep(60)"));
        }
        QCOMPARE(c.exec("select 3").value(0, 0).toInt(), 3);
    }

    // A server that answers nothing, not even the cancel: the connection is given up and
    // logs in again on its next use.
    void frozenServerLosesTheConnection()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        c.setStatementTimeout(500);
        const int pid = c.exec("select pg_backend_pid()").value(0, 0).toInt();
        if (::kill(pid, SIGSTOP) != 0)
            QSKIP("the server's processes cannot be stopped from this user");
        try {
            c.exec("select 1");
            ::kill(pid, SIGCONT);
            QFAIL("no time out");
        } catch (const DbError &e) {
            ::kill(pid, SIGCONT);
            QCOMPARE(e.sqlState(), QString("08006"));
            QVERIFY(e.message().contains("não respondeu"));
        }
        QCOMPARE(c.exec("select 4").value(0, 0).toInt(), 4);
    }

    // A backend that stops answering holds a statement no longer than the answer wait and the
    // cancel's wait: the session is given up with the lost-connection wording. A connection of
    // its own logs in anew (its old backend ends once it runs again); the host's handle is not
    // closed and not used until its answer came, then goes on on the same session.
    void silentBackendIsGivenUp_data()
    {
        QTest::addColumn<bool>("adopted");
        QTest::newRow("own connection") << false;
        QTest::newRow("adopted handle") << true;
    }
    void silentBackendIsGivenUp()
    {
        QFETCH(bool, adopted);
        HostHandle host(m_db->conninfo());
        Connection c("Data_Base");
        if (adopted)
            c.adopt(host.conn);
        else
            c.openWith(m_db->conninfo());
        c.setAnswerWait(1000);
        QCOMPARE(c.statementTimeout(), 30000);
        const int pid = c.exec("select pg_backend_pid()").value(0, 0).toInt();
        const quint64 generation = c.sessionGeneration();
        if (::kill(pid, SIGSTOP) != 0)
            QSKIP("the server's processes cannot be stopped from this user");
        // A failed check never leaves the backend stopped.
        const auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
        QElapsedTimer held;
        held.start();
        try {
            c.exec("select 1");
            ::kill(pid, SIGCONT);
            QFAIL("the statement was answered");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QString("08006"));
            QVERIFY2(e.message().startsWith("A conexão com o banco de dados foi perdida."), qPrintable(e.message()));
        }
        // Far below the statement timeout (30 s): the answer wait, the cancel's wait, a margin.
        QVERIFY2(held.elapsed() < 1000 + db::kCancelWaitMs + 10000, qPrintable(QString::number(held.elapsed())));
        if (adopted) {
            // The host's handle is not closed, and not used while its statement is out.
            QCOMPARE(PQstatus(host.conn), CONNECTION_OK);
            QVERIFY_THROWS_EXCEPTION(DbError, c.exec("select 2"));
        } else {
            // A new session at once (only this backend is stopped).
            QVERIFY(c.exec("select pg_backend_pid()").value(0, 0).toInt() != pid);
        }
        ::kill(pid, SIGCONT);
        if (adopted) {
            QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                         try {
                                             return c.exec("select pg_backend_pid()").value(0, 0).toInt() == pid;
                                         } catch (const DbError &) {
                                             return false;
                                         }
                                     }()),
                                     30000);
            QVERIFY(c.sessionGeneration() != generation);
            QCOMPARE(PQbackendPID(host.conn), pid);
        } else {
            // The old backend read the end of its stream and ended.
            QTRY_COMPARE_WITH_TIMEOUT(
                c.exec("select count(*) from pg_stat_activity where pid = :p", {{"p", pid}}).value(0, 0).toInt(), 0, 30000);
            QCOMPARE(c.exec("select 3").value(0, 0).toInt(), 3);
        }
        if (adopted)
            c.releaseHandle();
    }

    // A direct login waits a bounded time for a server that never answers.
    void loginTimesOut()
    {
        QVERIFY(Connection::directConninfo().contains("connect_timeout="));
        QVERIFY(Connection::directConninfo().contains("keepalives=1"));
        QVERIFY(Connection::directConninfo().contains("tcp_user_timeout="));
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(server, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        QCOMPARE(::listen(server, 4), 0);   // accepts nothing, answers nothing
        socklen_t len = sizeof a;
        ::getsockname(server, reinterpret_cast<sockaddr *>(&a), &len);
        qputenv("STATION_DATABASE_CONNECT_TIMEOUT", "1");
        Connection c("Data_Base");
        try {
            c.openWith(QString("host=127.0.0.1 port=%1 dbname=x user=y sslmode=disable").arg(ntohs(a.sin_port)));
            QFAIL("no time out");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QString("08001"));
        }
        qunsetenv("STATION_DATABASE_CONNECT_TIMEOUT");
        ::close(server);
        QVERIFY(!c.isOpen());
    }

    // Round trips: one per statement, one more for preparing, one per transaction step.
    void roundTripsAreCounted()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        const quint64 start = c.roundTrips();
        c.exec("select 1");
        QCOMPARE(c.roundTrips() - start, 1u);
        c.execPrepared("select :v::int", {{"v", 1}});
        QCOMPARE(c.roundTrips() - start, 3u);
        c.execPrepared("select :v::int", {{"v", 2}});
        QCOMPARE(c.roundTrips() - start, 4u);
        {
            db::Transaction t(c);
            c.exec("select 1");
            t.commit();
        }
        QCOMPARE(c.roundTrips() - start, 7u);
    }

    // Statements sent behind another go in the same message: after the first time (which
    // prepares them) one round trip for all. Each commits on its own and sees what the ones
    // before it committed; a failing one leaves the others; their answers wait until taken,
    // also across other statements.
    void statementsSentBehindAnother()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        c.exec("create table caixa_teste (x int)");
        const QVector<Connection::Statement> then = {{"select count(*) from caixa_teste", {}},
                                                     {"select 1 / :zero", {{"zero", 0}}},
                                                     {"select max(x) from caixa_teste where x <> :v", {{"v", 0}}}};
        auto insert = [&](int v) {
            return c.execPreparedThen("insert into caixa_teste values (:v) returning x", {{"v", v}}, then).value(0, 0).toInt();
        };
        QCOMPARE(insert(1), 1);
        QCOMPARE(c.takeThen(0).value(0, 0).toInt(), 1);
        const quint64 start = c.roundTrips();
        QCOMPARE(insert(2), 2);
        QCOMPARE(c.roundTrips() - start, 1u);
        QCOMPARE(c.exec("select 7").value(0, 0).toInt(), 7);   // the answers wait meanwhile
        QCOMPARE(c.takeThen(0).value(0, 0).toInt(), 2);
        try {
            c.takeThen(1);
            QFAIL("the failed statement's error was not kept");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QString("22012"));
        }
        QCOMPARE(c.takeThen(2).value(0, 0).toInt(), 2);
        QCOMPARE(c.roundTrips() - start, 2u);
        QVERIFY_THROWS_EXCEPTION(DbError, c.takeThen(0));   // once
        QVERIFY_THROWS_EXCEPTION(DbError, c.takeThen(3));
        // A first statement that fails throws at once; the others still run.
        QVERIFY_THROWS_EXCEPTION(DbError, c.execPreparedThen("select 1 / :zero", {{"zero", 0}}, then));
        QCOMPARE(c.takeThen(0).value(0, 0).toInt(), 2);
        // Answers never taken are read before the next statement: the session goes on.
        insert(3);
        QCOMPARE(c.exec("select count(*) from caixa_teste").value(0, 0).toInt(), 3);
        QCOMPARE(c.exec("select 8").value(0, 0).toInt(), 8);
        // Inside a transaction they run one after another, in it.
        {
            db::Transaction t(c);
            QCOMPARE(insert(4), 4);
            QCOMPARE(c.takeThen(0).value(0, 0).toInt(), 4);
            QVERIFY_THROWS_EXCEPTION(DbError, c.takeThen(1));
        }
        QCOMPARE(c.exec("select count(*) from caixa_teste").value(0, 0).toInt(), 3);
        // One behind that cannot even be prepared keeps its error and holds up nothing.
        const QVector<Connection::Statement> mixed = {{"select sem_tal_coluna from caixa_teste", {}},
                                                      {"select count(*) from caixa_teste", {}}};
        QCOMPARE(c.execPreparedThen("insert into caixa_teste values (:v) returning x", {{"v", 10}}, mixed).value(0, 0).toInt(), 10);
        try {
            c.takeThen(0);
            QFAIL("the statement that cannot be prepared answered");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QString("42703"));
        }
        QCOMPARE(c.takeThen(1).value(0, 0).toInt(), 4);
    }

    // Statements queued to go behind the next one: they ride with the next statement run
    // outside a transaction (no round trip of their own), which answers first; inside a
    // transaction they wait; taken before any statement came, they run then.
    void statementsQueuedBehindTheNext()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        c.exec("create table caixa_teste (x int)");
        const QVector<Connection::Statement> then = {{"select count(*) from caixa_teste", {}}};
        auto insert = [&](int v) { c.execPrepared("insert into caixa_teste values (:v)", {{"v", v}}); };
        insert(1);
        c.sendBehindNext(then);
        insert(2);   // prepares the queued statement the first time
        QCOMPARE(c.takeThen(0).value(0, 0).toInt(), 2);
        c.sendBehindNext(then);
        quint64 start = c.roundTrips();
        insert(3);
        QCOMPARE(c.takeThen(0).value(0, 0).toInt(), 3);
        QCOMPARE(c.roundTrips() - start, 1u);
        // Inside a transaction the statements wait for one outside it.
        c.sendBehindNext(then);
        {
            db::Transaction t(c);
            insert(4);
            QVERIFY_THROWS_EXCEPTION(DbError, c.takeThen(0));
            t.commit();
        }
        start = c.roundTrips();
        QCOMPARE(c.exec("select 9").value(0, 0).toInt(), 9);
        QCOMPARE(c.takeThen(0).value(0, 0).toInt(), 4);
        // Taken before any statement: run then.
        c.sendBehindNext(then);
        QCOMPARE(c.takeThen(0).value(0, 0).toInt(), 4);
        // Queued again: what was queued and not sent is replaced.
        c.sendBehindNext(then);
        c.sendBehindNext({});
        insert(5);
        QVERIFY_THROWS_EXCEPTION(DbError, c.takeThen(0));
    }

    // A view redefined with other column types after its statement was prepared: the
    // statement is prepared anew and run again, also when others went behind it; one that
    // went behind fails once and is prepared anew the next time.
    void statementsPreparedAgainWhenTheirTablesChangeShape()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        c.exec("create table caixa_teste (x int)");
        c.exec("insert into caixa_teste values (7)");
        c.exec("create view caixa_vista as select x from caixa_teste");
        const QString sql = "select * from caixa_vista where x = :x";
        const QVector<Connection::Statement> then = {{"select * from caixa_vista where x <> :x", {{"x", 0}}}};
        QCOMPARE(c.execPrepared(sql, {{"x", 7}}).value(0, 0).toInt(), 7);
        c.sendBehindNext(then);
        QCOMPARE(c.execPrepared(sql, {{"x", 7}}).value(0, 0).toInt(), 7);
        QCOMPARE(c.takeThen(0).value(0, 0).toInt(), 7);
        auto reshape = [&](const char *select) {
            c.exec("drop view caixa_vista");
            c.exec(QString("create view caixa_vista as ") + select);
        };
        reshape("select x, x::text as texto from caixa_teste");
        QCOMPARE(c.execPrepared(sql, {{"x", 7}}).value(0, 1).toString(), QString("7"));
        reshape("select x, x * 2 as dobro, x::text as texto from caixa_teste");
        c.sendBehindNext(then);
        QCOMPARE(c.execPrepared(sql, {{"x", 7}}).value(0, 1).toInt(), 14);
        try {
            c.takeThen(0);
            QFAIL("the statement behind ran with its old shape");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QString("0A000"));
        }
        c.sendBehindNext(then);
        QCOMPARE(c.execPrepared(sql, {{"x", 7}}).value(0, 2).toString(), QString("7"));
        QCOMPARE(c.takeThen(0).value(0, 1).toInt(), 14);
    }

    // The answers of statements sent behind another wait as long as any answer: one that
    // takes too long is cancelled (the session goes on); a server that answers nothing loses
    // the session, which logs in anew on the next use.
    void statementsSentBehindAnotherWaitBounded()
    {
        Connection c("Data_Base");
        c.openWith(m_db->conninfo());
        c.setAnswerWait(800);
        c.execPreparedThen("select :v::int", {{"v", 1}}, {{"select pg_sleep(60)", {}}, {"select 5", {}}});
        QElapsedTimer held;
        held.start();
        try {
            c.takeThen(0);
            QFAIL("no time out");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QString("57014"));
        }
        QVERIFY2(held.elapsed() < 800 + db::kCancelWaitMs + 5000, qPrintable(QString::number(held.elapsed())));
        QCOMPARE(c.takeThen(1).value(0, 0).toInt(), 5);
        QCOMPARE(c.exec("select 2").value(0, 0).toInt(), 2);

        const int pid = c.exec("select pg_backend_pid()").value(0, 0).toInt();
        QCOMPARE(c.execPreparedThen("select :v::int", {{"v", 1}}, {{"select pg_sleep(0.3)", {}}}).value(0, 0).toInt(), 1);
        if (::kill(pid, SIGSTOP) != 0)
            QSKIP("the server's processes cannot be stopped from this user");
        try {
            c.takeThen(0);
            ::kill(pid, SIGCONT);
            QFAIL("the statement was answered");
        } catch (const DbError &e) {
            ::kill(pid, SIGCONT);
            QCOMPARE(e.sqlState(), QString("08006"));
        }
        QVERIFY(c.exec("select pg_backend_pid()").value(0, 0).toInt() != pid);
    }

    // Threads each with their own connection: registry and statement names stay sound.
    void connectionsOnSeveralThreads()
    {
        const QString conninfo = m_db->conninfo();
        std::atomic<int> failures{0};
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([t, conninfo, &failures] {
                try {
                    for (int round = 0; round < 5; ++round) {
                        Connection c(QString("Job%1").arg(t));
                        c.openWith(conninfo);
                        for (int i = 0; i < 20; ++i)
                            if (c.execPrepared("select :v::int * 2", {{"v", i}}).value(0, 0).toInt() != 2 * i)
                                ++failures;
                        if (Connection::find(QString("Job%1").arg(t)) != &c)
                            ++failures;
                        const db::Result r = c.exec("select count(*) from pg_prepared_statements");
                        if (r.value(0, 0).toInt() != 1)
                            ++failures;
                    }
                } catch (...) {
                    ++failures;
                }
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            QVERIFY(t->wait(120000));
            delete t;
        }
        QCOMPARE(failures.load(), 0);
    }
};

QTEST_GUILESS_MAIN(ConnectionTest)
#include "connection_test.moc"
