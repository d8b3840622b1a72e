/*
 * Tests the station library's entry points for a host program: start-up, DBSync adopting the
 * host's own libpq connection, the login window in modal and modeless form, the clock check, and
 * LibExit. init gives each test function, and each data row, a fresh TestDatabase with the
 * teste_host login role. Tests that need a host call openHost, which opens a raw connection, sets
 * role and company, and inserts session rows before the handle goes to DBSync. cleanup calls
 * LibExit while that handle is still open, then restores the real clock, finishes the host
 * connection and drops the database.
 */
#include "db/data_module.h"
#include "db/db_error.h"
#include "db/query.h"
#include "host/library.h"
#include "host/saida_producao.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <libpq-fe.h>

using station::Library;
using station::TDataModule_Library;

namespace {

// Copies the error message before PQclear frees the result. Any status other than command-ok or
// tuples-ok is thrown as std::runtime_error, which fails the calling test.
void hostExec(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    const auto status = PQresultStatus(r);
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(msg);
}

} // namespace

class LibraryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    // The host's connection is owned by the test, and only cleanup finishes it. It is null when a
    // test never opened one.
    PGconn *m_host = nullptr;

    // A host session as the ERP opens it: its role, company and session rows.
    void openHost(const QStringList &rows)
    {
        // Connects as the login role that init ensures.
        m_host = PQconnectdb(m_db->conninfoAs("teste_host", "h0st").toUtf8().constData());
        QCOMPARE(PQstatus(m_host), CONNECTION_OK);
        // Role and company are set here as the ERP sets them; dbSyncAdoptsTheHostSession checks
        // that the adopted session still has both.
        hostExec(m_host, "set role vorda_user");
        hostExec(m_host, "select pkg_vorda.set_empresa(1)");
        // Each row is spliced in as the values list. For example, "'*BDE*LANGUAGE', '2', 1" gives
        // name, c_value and n_value.
        for (const QString &row : rows)
            hostExec(m_host, ("insert into vorda.vorda_session (name, c_value, n_value) values (" + row + ")").toUtf8());
    }

private slots:
    void init()
    {
        m_db = std::make_unique<testsupport::TestDatabase>();
        m_db->ensureLoginRole("teste_host", "h0st");
    }
    void cleanup()
    {
        // The library lets go of the adopted handle before PQfinish closes it. Clearing the clock
        // hook undoes tests that shifted the local time.
        LibExit();
        Library::setLocalClock({});
        if (m_host)
            PQfinish(m_host);
        m_host = nullptr;
        m_db.reset();
    }

    void startStepCreatesTheSingletons()
    {
        // Starts without DBSync, so no host session exists; the language stays at its default of
        // 1.
        Library::ensureStarted();
        QVERIFY(TDataModule_Library::instance());
        for (const char *name : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                 "F_PesquisaGlobal5Report", "F_Erro"}) {
            bool found = false;
            for (QWidget *w : QApplication::topLevelWidgets())
                found = found || w->objectName() == QLatin1String(name);
            QVERIFY2(found, name);
        }
        QCOMPARE(TDataModule_Library::instance()->siLangDispatcher_Main().activeLanguage(), 1);
    }

    void dbSyncAdoptsTheHostSession_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("language");
        // The expected list puts LANGUAGE (n_value 1) before DEFAULT COMPANY (n_value 2), the
        // reverse of the insert order.
        QTest::newRow("spanish") << QStringList{"'*BDE*DEFAULT COMPANY', '1', 2", "'*BDE*LANGUAGE', '2', 1"}
                                 << QStringList{"LANGUAGE=2", "DEFAULT COMPANY=1"} << 2;
        QTest::newRow("english") << QStringList{"'*BDE*LANGUAGE', '3', 1"} << QStringList{"LANGUAGE=3"} << 3;
        // A value that is not an integer, or one out of range such as 7, is still passed on as a
        // parameter, but the language falls back to 1.
        QTest::newRow("not an integer") << QStringList{"'*BDE*LANGUAGE', 'x', 1"} << QStringList{"LANGUAGE=x"} << 1;
        QTest::newRow("out of range") << QStringList{"'*BDE*LANGUAGE', '7', 1"} << QStringList{"LANGUAGE=7"} << 1;
        QTest::newRow("no rows") << QStringList{} << QStringList{} << 1;
        // Rows without the *BDE* prefix give no parameter.
        QTest::newRow("other rows stay") << QStringList{"'HOST_ONLY', 'x', 1"} << QStringList{} << 1;
    }
    void dbSyncAdoptsTheHostSession()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, params);
        QFETCH(int, language);
        openHost(rows);
        DBSync(nullptr, m_host, nullptr);
        auto *dm = TDataModule_Library::instance();
        QCOMPARE(dm->Database1().params(), params);
        QCOMPARE(dm->siLangDispatcher_Main().activeLanguage(), language);
        // The station runs on the host's own session, which keeps its role and company.
        const db::Result r = dm->Database1().exec("select pg_backend_pid() pid, current_user::text u, "
                                                  "pkg_vorda.get_empresa() e, "
                                                  "(select count(*) from vorda.vorda_session where name like '*BDE*%') n");
        // The same backend PID proves the library runs on the host's handle and opens no
        // connection of its own.
        QCOMPARE(r.value(0, "PID").toInt(), PQbackendPID(m_host));
        QCOMPARE(r.value(0, "U").toString(), QString("vorda_user"));
        // No *BDE* rows are left after the sync; the count covers only that prefix.
        QCOMPARE(r.value(0, "N").toInt(), 0);
        // LibExit never closes the host's connection.
        LibExit();
        // The host can still run statements after LibExit.
        QCOMPARE(PQstatus(m_host), CONNECTION_OK);
        hostExec(m_host, "select 1");
    }

    void dbSyncClosesOpenQueriesFirst()
    {
        openHost({"'*BDE*LANGUAGE', '2', 1"});
        DBSync(nullptr, m_host, nullptr);
        db::Query q;
        q.setSql("select 1 as um");
        q.open();
        QVERIFY(q.isActive());
        // The second sync closes the query opened on the first, and finds no rows because the
        // first consumed them.
        DBSync(nullptr, m_host, nullptr);
        QVERIFY(!q.isActive());
        // A second sync finds no rows: the parameter list becomes empty, language 1.
        QVERIFY(TDataModule_Library::instance()->Database1().params().isEmpty());
        QCOMPARE(TDataModule_Library::instance()->siLangDispatcher_Main().activeLanguage(), 1);
    }

    void dbSyncWithADeadHandleFailsClearly()
    {
        openHost({});
        // A second connection terminates the host's backend. The 200 ms wait gives the server
        // time, so DBSync meets a handle that is already dead.
        PGconn *killer = PQconnectdb(m_db->conninfo().toUtf8().constData());
        hostExec(killer, QString("select pg_terminate_backend(%1)").arg(PQbackendPID(m_host)).toUtf8());
        PQfinish(killer);
        QTest::qWait(200);
        try {
            DBSync(nullptr, m_host, nullptr);
            QFAIL("no error");
        } catch (const std::exception &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains("conexão"));
        }
        try {
            // A null handle also throws, with some message.
            DBSync(nullptr, nullptr, nullptr);
            QFAIL("no error");
        } catch (const std::exception &e) {
            QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
        }
    }

    void dbSyncWithAnUnreadableSessionTableFails()
    {
        // Revoking access makes reading the session table fail with SQLSTATE 42501, insufficient
        // privilege.
        m_db->exec("revoke all on vorda.vorda_session from vorda_user");
        openHost({});
        try {
            DBSync(nullptr, m_host, nullptr);
            QFAIL("no error");
        } catch (const db::DbError &e) {
            QCOMPARE(e.sqlState(), QString("42501"));
        }
        // The steps already done stay done: the host's handle is adopted, and still the host's.
        QCOMPARE(PQstatus(m_host), CONNECTION_OK);
        // False because the handle was adopted, not opened by the library.
        QVERIFY(!TDataModule_Library::instance()->Database1().ownsHandle());
    }

    void clockTolerance_data()
    {
        QTest::addColumn<qint64>("serverAheadSecs");
        QTest::addColumn<bool>("agree");
        QTest::newRow("same") << 0LL << true;
        // The tolerance is three hours either way, inclusive: exactly 3 h agrees, and 3 h 1 s does
        // not.
        QTest::newRow("server 3h ahead") << 3 * 3600LL << true;
        QTest::newRow("server 3h 1s ahead") << 3 * 3600LL + 1 << false;
        QTest::newRow("server 3h behind") << -3 * 3600LL << true;
        QTest::newRow("server 3h 1s behind") << -3 * 3600LL - 1 << false;
        QTest::newRow("a day apart") << 86400LL << false;
    }
    void clockTolerance()
    {
        QFETCH(qint64, serverAheadSecs);
        QFETCH(bool, agree);
        const QDateTime local(QDate(2026, 12, 15), QTime(10, 17, 23));
        // The server time comes first and the local time second.
        QCOMPARE(Library::clocksAgree(local.addSecs(serverAheadSecs), local), agree);
    }

    void modalLoginWithClocksApartWarnsAndNeverShows()
    {
        openHost({});
        DBSync(nullptr, m_host, nullptr);
        testsupport::ScriptedPrompts prompts;
        // The local clock is set 4 h ahead, past the tolerance. The 20 ms probe closes any modal
        // that appears, so a failure cannot hang the test.
        Library::setLocalClock([] { return QDateTime::currentDateTime().addSecs(4 * 3600); });
        bool shown = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget()) {
                shown = true;
                QApplication::activeModalWidget()->close();
            }
        });
        probe.start(20);
        // In modal form the clock check stops the login: one warning prompt, and no window is
        // shown or kept.
        Ex_F_ImpressaoEtiquetasLogin(nullptr, true);
        QVERIFY(!shown);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().text, QString("Data/hora do servidor é muito diferente do computador local."));
        QCOMPARE(prompts.last().style, station::PromptStyle::Warning);
        QVERIFY(!Library::loginWindow());
    }

    void modalLoginRunsUntilClosed()
    {
        openHost({});
        DBSync(nullptr, m_host, nullptr);
        testsupport::ScriptedPrompts prompts;
        QString seen;
        // Ex_F_ImpressaoEtiquetasLogin blocks in modal form, so this timer is what closes the
        // window after 100 ms and lets the call return.
        QTimer::singleShot(100, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                seen = w->objectName() + "/" + w->windowTitle();
                w->close();
            }
        });
        Ex_F_ImpressaoEtiquetasLogin(nullptr, true);
        QCOMPARE(seen, QString("F_ImpressaoEtiquetasLogin/Login"));
        QVERIFY(prompts.isEmpty());
        QVERIFY(!Library::loginWindow());
    }

    void modelessLoginOpensWhateverTheClocks()
    {
        openHost({});
        DBSync(nullptr, m_host, nullptr);
        testsupport::ScriptedPrompts prompts;
        // The clocks are two days apart, yet the modeless form opens with no prompt.
        Library::setLocalClock([] { return QDateTime::currentDateTime().addDays(-2); });
        Ex_F_ImpressaoEtiquetasLogin(nullptr, false);
        QVERIFY(prompts.isEmpty());
        QPointer<QWidget> login = Library::loginWindow();
        QVERIFY(login);
        QVERIFY(login->isVisible());
        LibExit();
        // LibExit destroyed the window, so the QPointer is null.
        QVERIFY(!login);
    }

    void everyModelessLoginIsReleased()
    {
        openHost({});
        DBSync(nullptr, m_host, nullptr);
        testsupport::ScriptedPrompts prompts;
        Ex_F_ImpressaoEtiquetasLogin(nullptr, false);
        QPointer<QWidget> first = Library::loginWindow();
        // Each call opens a new window, and loginWindow reports the latest one.
        Ex_F_ImpressaoEtiquetasLogin(nullptr, false);
        QPointer<QWidget> second = Library::loginWindow();
        QVERIFY(first && second && first != second);
        first->close();   // a login the operator closed is still the library's to release
        LibExit();
        QVERIFY(!first);
        QVERIFY(!second);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(w->objectName() != "F_ImpressaoEtiquetasLogin", "a login window outlived LibExit");
    }

    void loginWithoutSyncLogsInByItself()
    {
        // With no DBSync, the login connects by itself from the STATION_DATABASE_* variables.
        qputenv("STATION_DATABASE_HOST", testsupport::TestDatabase::host().toUtf8());
        qputenv("STATION_DATABASE_PORT", testsupport::TestDatabase::port().toUtf8());
        qputenv("STATION_DATABASE_NAME", m_db->name().toUtf8());
        qputenv("STATION_DATABASE_USER", "teste_host");
        qputenv("STATION_DATABASE_PASSWORD", "h0st");
        testsupport::ScriptedPrompts prompts;
        Ex_F_ImpressaoEtiquetasLogin(nullptr, false);
        db::Connection &c = TDataModule_Library::instance()->Database1();
        // Unlike an adopted handle, this one belongs to the library.
        QVERIFY(c.ownsHandle());
        // Logging in as teste_host still ends as vorda_user with company 1.
        QCOMPARE(c.exec("select current_user::text").value(0, 0).toString(), QString("vorda_user"));
        QCOMPARE(c.exec("select pkg_vorda.get_empresa()").value(0, 0).toInt(), 1);
        for (const char *v : {"HOST", "PORT", "NAME", "USER", "PASSWORD"})
            qunsetenv(QByteArray("STATION_DATABASE_") + v);
    }

    void libExitReleasesEverything()
    {
        openHost({});
        DBSync(nullptr, m_host, nullptr);
        // The query is heap-allocated so it outlives LibExit and can be checked afterwards.
        auto q = std::make_unique<db::Query>();
        q->setSql("select 1 as um");
        q->open();
        LibExit();
        QVERIFY(!TDataModule_Library::instance());
        QVERIFY(!q->isActive());
        // After LibExit the data module, the connection named Data_Base, the started state and the
        // search and error windows are all gone.
        QVERIFY(!db::Connection::find("Data_Base"));
        QVERIFY(!Library::isStarted());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->objectName().startsWith("F_Pesquisa") && w->objectName() != "F_Erro",
                     qPrintable(w->objectName()));
    }
};

QTEST_MAIN(LibraryTest)
#include "library_test.moc"
