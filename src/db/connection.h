#pragma once
// Named database connections. The station's shared connection is named "Data_Base"; it either
// adopts a PGconn handed over by the host (and then never closes it) or logs in by itself
// from its stored parameters and the installation settings.
//
// Threads: a connection is used by one thread at a time (debug builds assert it). Different
// threads may each use their own connection at once: the registry of named connections and
// the prepared-statement names are shared safely. A background job opens its own
// connection with openLike(), on the thread that uses it.
//
// Statements commit by themselves unless a caller opens a transaction. Errors raise
// db::DbError and leave the connection usable.
//
// Values read never depend on the session's settings (DateStyle, IntervalStyle, TimeZone,
// extra_float_digits): results travel in PostgreSQL's binary format. Date-times without time
// zone arrive as local QDateTime with the server's wall-clock value; with time zone, as the
// same instant in the computer's local time.
//
// Bounded waits: a statement waits for the server's answer at most the answer wait (settings
// key database/window_wait_ms, default 5000; 0: none) and at most the statement timeout
// (database/statement_timeout in seconds, default 30; 0: no limit), whichever is shorter; then
// it is cancelled on the server (the cancel request runs on a thread of its own, so a server
// that does not answer it never holds the caller) and the connection waits at most
// kCancelWaitMs more. A server that answers the cancel was only slow: "57014", the connection
// stays usable. A server that does not answer (stopped, frozen, a network path that drops
// packets) loses the session, "08006": a connection of its own shuts its socket (the server's
// backend ends when it reads again) and logs in again on a later use, each attempt waiting
// at most the answer wait (only a short step while the server is known to be silent, so the
// caller is never held for long); an adopted handle is left as it is, with the statement
// still out, and is not used until its answer has come or the host reconnected it. A direct
// login waits at most database/connect_timeout seconds (default 10) and uses TCP keepalives
// and a TCP user timeout.
//
// Lost connections: a connection the station opened itself logs in again on its next use and
// restores the role and company it had (setRole/setCompany) after running afterConnect; if
// that fails, every use fails loudly until it works. A transaction open when the connection
// was lost is reported as lost (see below). A handle adopted from the host is the host's: the
// station never resets or closes it. While it is broken every use raises "A conexão com o
// banco de dados foi perdida" ("08006"); once the host has reconnected it (PQreset, or a new
// handle through DBSync) the connection works again, prepared statements being set up anew.
//
// Transactions: begin/commit/rollback nest (savepoints inside). When a commit fails, the
// scope stays open and rollback() closes it. When the whole transaction is gone (a failed
// commit, a failed savepoint rollback, a lost connection, a transaction ended behind the
// station's back), every statement, commit and begin of the still-open scopes raises
// "A transação foi desfeita" ("40000"/"08007") until the scopes are rolled back: nothing of
// it was committed, and nothing runs in autocommit by accident.

#include "db/db_error.h"
#include "db/result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace db {

class Query;

// Named parameter values in binding order. QVariant types bind as: QString -> text (type left
// to the server; empty text binds as null, text holding the character 0 raises an error),
// integers -> integer (bigint beyond 32 bits), double/float -> numeric, bool -> boolean,
// QDateTime/QDate -> timestamp, QByteArray -> bytea (the bytes as they are), invalid or null
// QVariant -> null.
using Params = QVector<std::pair<QString, QVariant>>;

// What a background connection needs to act like another: its connection options, the
// role in use and the company bound to the session.
struct SessionIdentity {
    QString conninfo;
    QString role;        // empty when the session user is the current user
    QVariant company;    // pkg_vorda.get_empresa() of the source session
    int statementTimeoutMs = 0;   // 0: the new connection's own setting
    int answerWaitMs = -1;        // < 0: the new connection's own setting
};

// How long a connection waits for a statement to end once it asked the server to cancel it.
constexpr int kCancelWaitMs = 2000;

class Connection {
public:
    explicit Connection(const QString &name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Registry of named connections (queries name the connection they run on).
    static Connection *find(const QString &name);
    static Connection &named(const QString &name);   // throws DbError when unknown

    QString name() const { return m_name; }

    // Parameters as "NAME=value" lines (the original's connection parameter list).
    QStringList params() const { return m_params; }
    void setParams(const QStringList &lines) { m_params = lines; }
    QString param(const QString &name) const;
    void setParam(const QString &name, const QString &value);

    // Called after a direct login and after logging in again when the connection was lost
    // (not after adopting a handle).
    std::function<void(Connection &)> afterConnect;

    // The session's role and company: the one place that sets them. Both are remembered and
    // restored when the connection logs in again after a loss.
    void setRole(const QString &role);
    void setCompany(double company);

    // Session state written by statements (per-session value lists): each statement run with
    // runSessionStatement() is remembered under its group and run again, in order, on every
    // new server session (a login after a loss, or an adopted handle the host reconnected).
    // forgetSessionStatements() drops a group (its rows were deleted on the server).
    Result runSessionStatement(const QString &group, const QString &sql, const Params &params = {});
    void forgetSessionStatements(const QString &group);
    // Counts the server sessions this connection has been on: it changes when the connection
    // finds itself on a new server session (and after restoring it there). Windows that keep
    // results of the old session compare it to reopen what they hold.
    quint64 sessionGeneration() const { return m_sessionGeneration.load(std::memory_order_relaxed); }
    // Looks whether the connection is on a new server session without a round trip (an
    // adopted handle the host reconnected); a connection of its own that was lost logs in
    // again here. Restores the session where it is new. Throws as a statement would.
    void checkSession();

    // Uses the host's handle; the connection never closes it.
    void adopt(PGconn *handle);
    // Forgets an adopted handle without closing it.
    void releaseHandle();
    // Logs in by itself (conninfo from settings and parameters) and runs afterConnect.
    void open();
    // Opens with an explicit conninfo (tests, background jobs); runs afterConnect.
    void openWith(const QString &conninfo);
    // Closes an owned handle; forgets an adopted one. Closes the open queries first.
    void close();
    bool isOpen() const { return m_conn != nullptr; }
    bool ownsHandle() const { return m_owned; }
    PGconn *handle() const { return m_conn; }
    // Opens by itself when not open yet (the original's implicit login).
    void ensureOpen();

    // Runs one statement written with :name parameters.
    Result exec(const QString &sql, const Params &params = {});
    // Same, through a server-side prepared statement reused for the same text.
    Result execPrepared(const QString &sql, const Params &params = {});

    // A statement with its :name parameters; its answer waited for at most `answerWaitMs`
    // (0: as long as any answer).
    struct Statement {
        QString sql;
        Params params;
        int answerWaitMs = 0;
    };
    // Runs `sql` like execPrepared() and sends the statements `then` right behind it, in the
    // same message (libpq's pipeline mode): one round trip for all of them, each in a
    // transaction of its own (a failing one leaves the others; each sees what the ones before
    // committed). Returns `sql`'s result (or throws its error) as soon as it has come, without
    // waiting for the others; their answers are read by takeThen(), or at the latest when the
    // connection is next used, and kept until the next execPreparedThen(). Inside a
    // transaction and on the host's handle the statements simply run one after another.
    Result execPreparedThen(const QString &sql, const Params &params, const QVector<Statement> &then);
    // Queues `then` to go behind the next statement run with execPrepared() outside a
    // transaction, as execPreparedThen() sends them: their answers wait for takeThen(), and
    // the statement they go behind answers as soon as its own answer has come. For reads that
    // must not delay the statement they ride with, nor cost a round trip of their own. An
    // exec() runs them one after another after its statement, and a takeThen() before either
    // runs them then. Replaces the queued statements not sent yet and the answers kept.
    void sendBehindNext(const QVector<Statement> &then);
    // The answer to the i-th statement of `then` of the last execPreparedThen() or
    // sendBehindNext(), once: its rows, or its error thrown (also when the connection was lost
    // before it came).
    Result takeThen(int i);

    // Explicit transactions (nested scopes become savepoints). A failed commit leaves the
    // scope open; rollback() closes it. See the top of this file for lost transactions.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }
    // True while open scopes belong to a transaction that is gone.
    bool transactionLost() const { return m_transactionLost; }

    // Longest wait for one statement, in milliseconds (0 = no limit).
    int statementTimeout() const { return m_statementTimeoutMs; }
    void setStatementTimeout(int ms) { m_statementTimeoutMs = ms; }
    // Longest wait for the server's answer before the connection finds out whether it still
    // answers at all (see the top of this file), in milliseconds (0 = only the statement
    // timeout).
    int answerWait() const { return m_answerWaitMs; }
    void setAnswerWait(int ms) { m_answerWaitMs = ms; }
    // Message exchanges with the server so far (statements, prepares, transaction control,
    // logins); for tests and benchmarks.
    quint64 roundTrips() const { return m_roundTrips.load(std::memory_order_relaxed); }

    // The identity a background job needs to open its own connection (its role and company
    // read once per server session, see sessionValue).
    SessionIdentity identity();

    // A value of the server session that changes only with it (the session user, role and
    // company, the user's rights): read by `read` the first time and kept until the server
    // session changes (a new backend, a lost connection, another handle), the role or company
    // is set, or a statement that may change them runs (set_empresa, set_config('role', ...),
    // SET ROLE, SET SESSION AUTHORIZATION, RESET ...).
    QVariant sessionValue(const QString &key, const std::function<QVariant()> &read);
    void forgetSessionValues();
    // Opens a new connection named `name` that acts as `identity` (its own handle); its login
    // waits at most about the identity's answer wait. `afterConnect` runs after the login,
    // before the role and company are set, and again after every later login.
    static std::unique_ptr<Connection> openLike(const QString &name, const SessionIdentity &identity,
                                                const std::function<void(Connection &)> &afterConnect = {});

    // Queries open on this connection (closed when the connection closes).
    void registerQuery(Query *q);
    void unregisterQuery(Query *q);
    void closeQueries();

    // The conninfo a direct login uses: settings database/host, port, name, user, password.
    static QString directConninfo();
    // Connect timeout and keepalive options put in front of a key=value conninfo (options
    // the conninfo names itself win).
    static QString withBoundedWaits(const QString &conninfo);

private:
    class UseCheck;
    struct AnswerWait;
    struct Ready;
    Result run(const QString &sql, const Params &params, bool prepared);
    Ready ready(const QString &sql, const Params &params);
    void traceStatement(const QString &sql);
    // The server-side statement of `s`, prepared first when it is not yet (a round trip).
    QString prepare(const Ready &s);
    void forgetPrepared(const QString &key);
    // The rows of a result (cleared), or its error thrown.
    Result result(void *pgresult);
    // One message exchange: sends with `send`, waits (bounded) for every result and returns
    // the first failed one, else the last one. Never null.
    void *exchange(const std::function<int()> &send);
    int answerBound() const;
    static void keepAnswer(PGresult *&kept, PGresult *r);
    void *endAnswer(AnswerWait &wait, PGresult *kept);
    // Gives the session up: the socket is shut (the server's backend ends), the next use logs in.
    void giveUpSocket();
    // In pipeline mode: one statement's answer up to its sync (as exchange() returns it).
    void *pipelineAnswer();
    // Reads the answers still out of the last execPreparedThen() and leaves pipeline mode.
    void settleThen();
    void leavePipeline();
    // The statements queued by sendBehindNext() when they may go now: outside a transaction,
    // never behind what restores a new session (none otherwise; they stay queued).
    QVector<Statement> takeBehindNext();
    // Runs `then` one after another, keeping their answers for takeThen().
    void runThen(const QVector<Statement> &then);
    // `sql`, then `then` one after another (also when `sql` fails; its error is thrown last).
    Result runOneThen(const QString &sql, const Params &params, bool prepared, const QVector<Statement> &then);
    void *control(const QString &sql);
    void commandOk(void *pgresult, const QString &fallback);
    [[noreturn]] void raise(const QString &fallback, void *pgresult);
    [[noreturn]] void raiseTransactionLost(const QString &cause, const QString &state = QStringLiteral("40000"));
    void markTransactionLost(const QString &cause);
    void checkUsable();
    [[noreturn]] void loseSilentSession(const QString &seconds);
    void settleAbandonedStatement();
    bool reconnect(int waitMs);
    void restoreSession();
    void dropPreparedStatements();
    void resetSessionState();

    QString m_name;
    QStringList m_params;
    PGconn *m_conn = nullptr;
    bool m_owned = false;
    int m_backendPid = 0;
    int m_transactionDepth = 0;
    bool m_transactionLost = false;
    QString m_lostCause;
    QString m_lostServerText;   // the server's own words about the loss (the error window's detail)
    bool m_sessionRestored = true;
    bool m_restoring = false;
    QString m_role;          // empty: never set
    QVariant m_company;      // invalid: never set
    int m_statementTimeoutMs = 30000;
    int m_answerWaitMs = 5000;
    // An adopted handle whose statement the server did not answer: still out on the handle.
    bool m_abandoned = false;
    // The server let a wait run out and has not answered since: later logins only take a
    // short step each.
    bool m_serverSilent = false;
    bool m_reconnecting = false;   // a login started with PQresetStart and not finished yet
    qint64 m_reconnectEndMs = 0;   // when that login is given up (QDeadlineTimer::deadline)
    int m_reconnectPoll = 0;       // its last PostgresPollingStatusType
    std::atomic<quint64> m_roundTrips{0};
    std::atomic<void *> m_user{nullptr};   // thread using the connection (debug check)
    QHash<QString, QString> m_prepared;   // converted SQL + types -> statement name
    QHash<QString, QVariant> m_sessionValues;
    quint64 m_sessionValuesGeneration = 0;   // counts forgetSessionValues()
    QString m_handleConninfo;   // identity()'s options of the handle in use (empty: not read yet)
    struct SessionStatement {
        QString group;
        QString sql;
        Params params;
    };
    QVector<SessionStatement> m_sessionStatements;
    std::atomic<quint64> m_sessionGeneration{0};
    void replaySessionStatements();
    void noticeLostServer();
    QVector<Query *> m_queries;
    struct ThenAnswer {
        Result result;
        std::optional<DbError> error;
        bool taken = false;
    };
    QVector<ThenAnswer> m_then;   // the answers of the last statements sent behind another
    // Those of them whose answers are still out on the connection (in pipeline mode while
    // any is): their index in m_then, prepared statement and answer wait.
    struct Pending {
        int index;
        QString key;
        int answerWaitMs;
    };
    QVector<Pending> m_thenPending;
    QVector<Statement> m_behindNext;   // queued by sendBehindNext(), not sent yet
};

// A value quoted for a libpq connection string (key='value').
QString quoteConninfoValue(const QString &value);

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection &c) : m_c(c) { m_c.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try { m_c.rollback(); } catch (...) {}
        }
    }
    void commit()
    {
        m_c.commit();
        m_done = true;
    }

private:
    Connection &m_c;
    bool m_done = false;
};

// Bounds the statements run on a connection while it lives (milliseconds, only ever shorter
// than the connection's own bound; restored when it ends): a refresh is cancelled instead of
// holding whoever runs it.
class ScopedStatementTimeout {
public:
    ScopedStatementTimeout(Connection &connection, int ms) : m_connection(connection), m_previous(connection.statementTimeout())
    {
        if (ms > 0 && (m_previous <= 0 || ms < m_previous))
            m_connection.setStatementTimeout(ms);
    }
    ~ScopedStatementTimeout() { m_connection.setStatementTimeout(m_previous); }
    ScopedStatementTimeout(const ScopedStatementTimeout &) = delete;
    ScopedStatementTimeout &operator=(const ScopedStatementTimeout &) = delete;

private:
    Connection &m_connection;
    int m_previous;
};

} // namespace db
