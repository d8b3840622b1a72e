/*
 * Gives each test its own database on the cluster named by STATION_PG_STATE, or the built-in
 * default folder. Admin conninfo comes from that folder's socket and admin.pass file, with the
 * port fixed at 5432. The constructor clones station_template and the destructor drops the clone.
 * Every statement goes through run, which opens one libpq connection, runs the SQL and closes the
 * connection again.
 */
#include "support/test_database.h"

#include "db/connection.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QUuid>
#include <libpq-fe.h>
#include <stdexcept>

namespace testsupport {

namespace {

// The label job's delivery journal of the tests goes to the build folder, never to the home
// folder of whoever runs them (a test may set its own).
const bool g_journalDir = [] {
    // This lambda runs during static initialization, before any test. It sets the journal folder
    // only when the variable is empty, so a value a test sets is kept.
    if (qEnvironmentVariableIsEmpty("STATION_LABELS_JOURNAL_DIR"))
        qputenv("STATION_LABELS_JOURNAL_DIR", QByteArrayLiteral(STATION_BINARY_DIR "/test-output/journal"));
    return true;
}();

QString state()
{
    const QString env = qEnvironmentVariable("STATION_PG_STATE");
    // The variable is read on every call, so while a PrivateCluster primary lives, host() and
    // adminPassword() point at its folder.
    return env.isEmpty() ? QStringLiteral(STATION_PG_STATE) : env;
}

void run(const QString &conninfo, const QString &sql)
{
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(c);
        // The connection is freed before throwing, so a failed connection leaves nothing open.
        PQfinish(c);
        throw std::runtime_error("test cluster not reachable (is the db fixture running?): " + msg);
    }
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType s = PQresultStatus(r);
    // The message is copied before PQclear frees the result, and the connection is closed before
    // the status is checked, so a failed statement leaks nothing.
    std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error("test SQL failed: " + msg + " in: " + sql.toStdString());
}

} // namespace

QString TestDatabase::host() { return state() + QStringLiteral("/sock"); }
QString TestDatabase::port() { return QStringLiteral("5432"); }

QString TestDatabase::adminPassword()
{
    QFile f(state() + QStringLiteral("/admin.pass"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("test cluster password file missing: " + f.fileName().toStdString());
    return QString::fromUtf8(f.readAll()).trimmed();
}

QString TestDatabase::adminConninfo(const QString &database)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=station_admin password=%4")
        .arg(db::quoteConninfoValue(host()), port(), db::quoteConninfoValue(database), db::quoteConninfoValue(adminPassword()));
}

TestDatabase::TestDatabase()
{
    // Id128 gives 32 hex digits with no braces or dashes. Keeping 20 of them after "t_" gives a
    // 22-character name that needs no quoting.
    m_name = QStringLiteral("t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(20));
    run(adminConninfo(QStringLiteral("postgres")),
        QStringLiteral("CREATE DATABASE %1 TEMPLATE station_template").arg(m_name));
}

TestDatabase::~TestDatabase()
{
    try {
        // WITH (FORCE) ends sessions still open on the database. Errors are swallowed because a
        // destructor must not throw.
        run(adminConninfo(QStringLiteral("postgres")),
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (...) {
    }
}

QString TestDatabase::conninfo() const
{
    return adminConninfo(m_name);
}

QString TestDatabase::conninfoAs(const QString &role, const QString &password) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
        .arg(db::quoteConninfoValue(host()), port(), db::quoteConninfoValue(m_name), db::quoteConninfoValue(role), db::quoteConninfoValue(password));
}

void TestDatabase::exec(const QString &sql) const
{
    run(conninfo(), sql);
}

void TestDatabase::ensureLoginRole(const QString &role, const QString &password) const
{
    QString pw = password;
    // Single quotes are doubled so the password can sit inside the SQL literal. The role name is
    // inserted as it is.
    pw.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Roles belong to the whole cluster, so an existing role raises duplicate_object or
    // unique_violation. That error is ignored, and the role keeps its old password.
    run(conninfo(), QStringLiteral(
        "DO $$ BEGIN "
        "  BEGIN CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE vorda_user; "
        "  EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END; "
        "END $$")
        .arg(role, pw));
}

} // namespace testsupport
