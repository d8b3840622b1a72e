// Server errors in the operator's language: each SQLSTATE of the table gets its Portuguese
// text, the server's own (English) text stays as the technical text; real errors of a real
// server (its statement timeout, a lock timeout, a terminated session, a role over its
// connection limit) reach the caller worded, and the error window shows only the wording.

#include "db/connection.h"
#include "db/server_wording.h"
#include "errors/error_window.h"
#include "forms/guard.h"
#include "support/test_database.h"

#include <QTest>
#include <thread>

using db::Connection;
using db::DbError;

// Each test gets a fresh test database from init, and cleanup drops it. The connections a test
// opens are locals, so they close when the test function returns, before that cleanup runs.
class ServerWordingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;

    // The error a statement raises on `c` (fails the test when it raises none).
    static DbError errorOf(Connection &c, const QString &sql)
    {
        // If the statement raises nothing, the fallback is a DbError built from a message alone.
        // The callers' checks on SQLSTATE and on the server text are what then report the failure.
        try {
            c.exec(sql);
        } catch (const DbError &e) {
            return e;
        }
        return DbError(QStringLiteral("no error"));
    }

    // Checks an error three ways: it carries the expected SQLSTATE, its message is non-empty and
    // free of the server's English phrase, and its server text still holds that phrase.
    static void wordedInPortuguese(const DbError &e, const QString &state, const QString &serverPart)
    {
        QCOMPARE(e.sqlState(), state);
        QVERIFY2(!e.message().isEmpty(), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(serverPart), qPrintable(e.message()));
        QVERIFY2(e.serverText().contains(serverPart), qPrintable(e.serverText()));
        // The error window's technical text keeps the server's text; the operator reads none.
        const QString text = station::errorText(e);
        // The "SERVIDOR: " marker must be present together with the server phrase, so the phrase
        // is filed as technical detail rather than lost.
        QVERIFY2(text.contains(QStringLiteral("SERVIDOR: ")) && text.contains(serverPart), qPrintable(text));
        // Reading the window's input back out of the full text must give exactly the worded
        // message, nothing more.
        QCOMPARE(station::TF_Erro::wordingInput(text), e.message());
    }

private slots:
    void init() { m_db = std::make_unique<testsupport::TestDatabase>(); }
    void cleanup() { m_db.reset(); }

    // The start column is the prefix the wording must begin with. For example, every 08-class code
    // such as 08006 or 08P01 is worded as a lost connection, while 08001 has its own
    // cannot-connect text. The two-character "08" is not a state and gets no wording, and neither
    // do 23505, P0001, P0002 or an empty state.
    void wording_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("start");   // empty: the server's text is shown
        QTest::newRow("statement timeout") << "57014" << "O comando demorou mais que o tempo limite";
        QTest::newRow("too many connections") << "53300" << "O servidor de banco de dados atingiu o limite de conexões";
        QTest::newRow("lock timeout") << "55P03" << "O registro está em uso em outro terminal";
        QTest::newRow("deadlock") << "40P01" << "A operação entrou em conflito com a de outro terminal (impasse)";
        QTest::newRow("serialization") << "40001" << "A operação entrou em conflito com outra feita ao mesmo tempo";
        QTest::newRow("connection failure") << "08006" << "A conexão com o banco de dados foi perdida.";
        QTest::newRow("another 08 code") << "08P01" << "A conexão com o banco de dados foi perdida.";
        QTest::newRow("cannot connect") << "08001" << "Não foi possível conectar ao servidor de banco de dados.";
        QTest::newRow("administrator shutdown") << "57P01" << "A conexão com o banco de dados foi perdida: o servidor foi desligado";
        QTest::newRow("server starting") << "57P03" << "O servidor de banco de dados está iniciando";
        QTest::newRow("disk full") << "53100" << "O servidor de banco de dados está sem espaço em disco";
        QTest::newRow("another resource") << "53400" << "O servidor de banco de dados está sem recursos";
        QTest::newRow("idle transaction") << "25P03" << "A transação ficou parada por tempo demais";
        QTest::newRow("unique violation: the server words it") << "23505" << "";
        QTest::newRow("a routine's own refusal") << "P0001" << "";
        QTest::newRow("no data found") << "P0002" << "";
        QTest::newRow("no state") << "" << "";
        QTest::newRow("not a state") << "08" << "";
    }
    // When the state is worded, fromServer keeps the wording as the message. The raw text then
    // becomes the server text: "ERROR:  some server text\n\tmore" loses its "ERROR:  " prefix and
    // has the newline and tab folded into one space, giving "some server text more". An unworded
    // state keeps the raw text as the message and leaves the server text empty.
    void wording()
    {
        QFETCH(QString, state);
        QFETCH(QString, start);
        const QString w = db::serverErrorWording(state);
        QVERIFY2(start.isEmpty() ? w.isEmpty() : w.startsWith(start), qPrintable(w));
        // Through the error type: worded, with the server's text kept beside.
        const DbError e = DbError::fromServer(QStringLiteral("ERROR:  some server text\n\tmore"), state);
        QCOMPARE(e.message(), start.isEmpty() ? QStringLiteral("ERROR:  some server text\n\tmore") : w);
        QCOMPARE(e.serverText(), start.isEmpty() ? QString() : QStringLiteral("some server text more"));
    }

    // These are libpq's own login failure texts, which carry no SQLSTATE, mapped to one. The three
    // different connection-limit messages all map to 53300.
    void loginFailure_data()
    {
        QTest::addColumn<QString>("libpq");
        QTest::addColumn<QString>("state");
        QTest::newRow("too many clients") << "FATAL:  sorry, too many clients already" << "53300";
        QTest::newRow("role limit") << "FATAL:  too many connections for role \"x\"" << "53300";
        QTest::newRow("reserved slots") << "FATAL:  remaining connection slots are reserved for non-replication superuser connections" << "53300";
        QTest::newRow("starting up") << "FATAL:  the database system is starting up" << "57P03";
        QTest::newRow("password") << "FATAL:  password authentication failed for user \"x\"" << "28P01";
        QTest::newRow("refused") << "could not connect to server: Connection refused" << "08001";
    }
    void loginFailure()
    {
        QFETCH(QString, libpq);
        QFETCH(QString, state);
        QCOMPARE(db::loginFailureState(libpq), state);
    }

    // A server-side limit of 50 ms cancels the 5-second sleep with 57014. The final SELECT 1 shows
    // that the cancelled statement leaves the connection usable.
    void statementTimeoutOfTheServer()
    {
        Connection c(QStringLiteral("Data_Base"));
        c.openWith(m_db->conninfo());
        c.exec(QStringLiteral("SET statement_timeout = '50ms'"));
        const DbError e = errorOf(c, QStringLiteral("SELECT pg_sleep(5)"));
        wordedInPortuguese(e, QStringLiteral("57014"), QStringLiteral("canceling statement due to statement timeout"));
        QCOMPARE(c.exec(QStringLiteral("SELECT 1")).value(0, 0).toInt(), 1);   // still usable
    }

    // Connection a opens a transaction and holds the row lock with FOR UPDATE. Connection b then
    // waits at most 50 ms for the same row and fails with 55P03.
    void lockTimeout()
    {
        Connection a(QStringLiteral("A"));
        a.openWith(m_db->conninfo());
        Connection b(QStringLiteral("B"));
        b.openWith(m_db->conninfo());
        a.exec(QStringLiteral("CREATE TABLE trava (id integer PRIMARY KEY)"));
        a.exec(QStringLiteral("INSERT INTO trava VALUES (1)"));
        a.begin();
        a.exec(QStringLiteral("SELECT id FROM trava WHERE id = 1 FOR UPDATE"));
        b.exec(QStringLiteral("SET lock_timeout = '50ms'"));
        const DbError e = errorOf(b, QStringLiteral("SELECT id FROM trava WHERE id = 1 FOR UPDATE"));
        wordedInPortuguese(e, QStringLiteral("55P03"), QStringLiteral("lock timeout"));
        // Rolling back releases a's lock and transaction before both connections close.
        a.rollback();
    }

    // c's own backend pid is read first, so the admin connection ends exactly that session. begin
    // comes before the termination so that the failure happens inside a transaction.
    void terminatedSession()
    {
        Connection c(QStringLiteral("Data_Base"));
        c.openWith(m_db->conninfo());
        const int pid = c.exec(QStringLiteral("SELECT pg_backend_pid()")).value(0, 0).toInt();
        c.begin();
        Connection admin(QStringLiteral("Admin"));
        admin.openWith(m_db->conninfo());
        // The second argument makes pg_terminate_backend wait up to 60000 ms for the backend to
        // exit. It returns true only once that has happened.
        QVERIFY(admin.exec(QStringLiteral("SELECT pg_terminate_backend(:p, 60000)"), {{QStringLiteral("p"), pid}})
                    .value(0, 0).toBool());
        const DbError e = errorOf(c, QStringLiteral("SELECT 1"));
        // Only the 08 class is checked, because the exact code depends on when the loss is
        // noticed.
        QVERIFY2(e.sqlState().startsWith(QLatin1String("08")), qPrintable(e.sqlState()));
        // Inside a transaction the operator also learns that nothing of it was kept.
        QVERIFY2(e.message().contains(QStringLiteral("A conexão com o banco de dados foi perdida")), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QStringLiteral("terminating connection")), qPrintable(e.message()));
        // The technical text kept for the detail: the server's notice, or libpq's words for the
        // closed socket when the loss is noticed before the statement is sent.
        QVERIFY2(e.serverText().contains(QStringLiteral("terminating connection due to administrator command"))
                     || e.serverText().contains(QStringLiteral("server closed the connection")),
                 qPrintable(e.serverText()));
        c.rollback();
    }

    // A role with a connection limit of 0 cannot log in at all. The failure must keep SQLSTATE
    // 08001, yet be worded from the server's text as the connection-limit case.
    void tooManyConnectionsAtLogin()
    {
        m_db->ensureLoginRole(QStringLiteral("limite_zero"), QStringLiteral("lim1te"));
        m_db->exec(QStringLiteral("ALTER ROLE limite_zero CONNECTION LIMIT 0"));
        Connection c(QStringLiteral("Data_Base"));
        try {
            c.openWith(m_db->conninfoAs(QStringLiteral("limite_zero"), QStringLiteral("lim1te")));
            QFAIL("logged in over the limit");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("08001"));
            QVERIFY2(e.message().startsWith(QStringLiteral("O servidor de banco de dados atingiu o limite de conexões")),
                     qPrintable(e.message()));
            QVERIFY2(e.serverText().contains(QStringLiteral("too many connections")), qPrintable(e.serverText()));
        }
        // Roles belong to the whole PostgreSQL cluster, not one database, so the limit is set back
        // to -1 (unlimited) for later runs.
        m_db->exec(QStringLiteral("ALTER ROLE limite_zero CONNECTION LIMIT -1"));
    }

    // The connection's own one-second limit is named in the wording: 1000 ms appears as "1
    // segundo". The table in wording only checks the prefix.
    void ownTimeoutSaysOneSecond()
    {
        Connection c(QStringLiteral("Data_Base"));
        c.openWith(m_db->conninfo());
        c.setStatementTimeout(1000);
        const DbError e = errorOf(c, QStringLiteral("SELECT pg_sleep(5)"));
        QCOMPARE(e.sqlState(), QStringLiteral("57014"));
        QVERIFY2(e.message().contains(QStringLiteral("tempo limite de 1 segundo e foi cancelado")), qPrintable(e.message()));
    }
};

// Unlike the other database tests, this uses QTEST_MAIN, which builds a full application object;
// the error window code is linked in here.
QTEST_MAIN(ServerWordingTest)
#include "server_wording_test.moc"
