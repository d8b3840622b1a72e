#pragma once
// Named database connections. The station's shared connection is named "Data_Base"; it either
// adopts a PGconn handed over by the host (and then never closes it) or logs in by itself
// from its stored parameters and the installation settings.
//
// A connection is used by one thread at a time. Statements commit by themselves unless a
// caller opens a transaction. Errors raise db::DbError and leave the connection usable.

#include "db/db_error.h"
#include "db/result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

typedef struct pg_conn PGconn;

namespace db {

class Query;

// Named parameter values in binding order. QVariant types bind as: QString -> text (type left
// to the server), integers -> integer (bigint beyond 32 bits), double/float -> numeric, bool -> boolean, QDateTime/QDate
// -> timestamp, QByteArray -> bytea, invalid QVariant -> null.
using Params = QVector<std::pair<QString, QVariant>>;

// What a background connection needs to act like another: its connection options, the
// role in use and the company bound to the session.
struct SessionIdentity {
    QString conninfo;
    QString role;        // empty when the session user is the current user
    QVariant company;    // pkg_vorda.get_empresa() of the source session
};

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

    // Called after a direct login (not after adopting a handle).
    std::function<void(Connection &)> afterConnect;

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

    // Explicit transactions.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }

    // The identity a background job needs to open its own connection.
    SessionIdentity identity();
    // Opens a new connection named `name` that acts as `identity` (its own handle).
    static std::unique_ptr<Connection> openLike(const QString &name, const SessionIdentity &identity);

    // Queries open on this connection (closed when the connection closes).
    void registerQuery(Query *q);
    void unregisterQuery(Query *q);
    void closeQueries();

    // The conninfo a direct login uses: settings database/host, port, name, user, password.
    static QString directConninfo();

private:
    Result run(const QString &sql, const Params &params, bool prepared);
    [[noreturn]] void raise(const QString &fallback, void *pgresult);
    void checkUsable();

    QString m_name;
    QStringList m_params;
    PGconn *m_conn = nullptr;
    bool m_owned = false;
    int m_transactionDepth = 0;
    QHash<QString, QString> m_prepared;   // converted SQL + types -> statement name
    QVector<Query *> m_queries;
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

} // namespace db
