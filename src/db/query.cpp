/*
 * Runs SQL held as lines on a connection looked up by name and keeps the result under a row
 * cursor. open() and execSql() both go through run(). run() closes first and executes the joined
 * text, prepared or direct, with the stored parameters. It then hands the rows to openWith() or
 * keeps only the affected-row count. openWith() registers the query with its connection, and
 * close() undoes that.
 */
#include "db/query.h"

namespace db {

Query::Query(const QString &connectionName) : m_connectionName(connectionName)
{
}

Query::~Query()
{
    close();
}

Connection &Query::connection() const
{
    return Connection::named(m_connectionName);
}

void Query::setSql(const QString &text)
{
    close();
    m_sql = text.split(QLatin1Char('\n'));
}

void setParam(Params &params, const QString &name, const QVariant &value)
{
    for (auto &p : params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    params.append({name, value});
}

void Query::setParam(const QString &name, const QVariant &value)
{
    db::setParam(m_params, name, value);
}

QVariant param(const Params &params, const QString &name)
{
    for (const auto &p : params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return QVariant();
}

QVariant Query::param(const QString &name) const
{
    return db::param(m_params, name);
}

void Query::run(bool keepRows)
{
    close();
    Connection &c = connection();
    Result r = m_preparedMode ? c.execPrepared(sqlText(), m_params) : c.exec(sqlText(), m_params);
    if (keepRows) {
        openWith(std::move(r));
    } else {
        // An empty result, so eof() and isEmpty() hold at once and m_active stays false, as left
        // by close().
        m_result = Result();
        m_result.setRowsAffected(r.rowsAffected());
    }
}

void Query::open()
{
    run(true);
}

void Query::openWith(Result rows)
{
    close();
    Connection &c = connection();
    m_result = std::move(rows);
    m_row = 0;
    m_active = true;
    c.registerQuery(this);
    m_registeredOn = &c;
}

void Query::execSql()
{
    run(false);
}

void Query::close()
{
    if (m_registeredOn) {
        // Unregisters only when the connection now found under this name is the very one
        // registered on; otherwise the pointer is simply dropped.
        if (Connection::find(m_connectionName) == m_registeredOn)
            m_registeredOn->unregisterQuery(this);
        m_registeredOn = nullptr;
    }
    m_active = false;
    m_result = Result();
    m_row = 0;
}

QVariant Query::field(const QString &name) const
{
    const int c = m_result.columnIndex(name);
    if (c < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return m_result.value(m_row, c);
}

} // namespace db
