#pragma once
// A query on a named connection, in the manner of the windows' queries: SQL kept as lines,
// :name parameters, open (rows with a cursor) or execSql (no rows), closed when its owner
// frees it or its connection closes.

#include "db/connection.h"

#include <QStringList>

namespace db {

// Sets the named parameter in `params` (names compare without case), appending it when absent.
void setParam(Params &params, const QString &name, const QVariant &value);
// The value of the first parameter of that name in `params` (without case); invalid when absent.
QVariant param(const Params &params, const QString &name);

class Query {
public:
    explicit Query(const QString &connectionName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // The SQL text as lines (edited by SubstituiNoSQL, AtivaBlocosSQL and the search dialog).
    QStringList &sql() { return m_sql; }
    const QStringList &sql() const { return m_sql; }
    void setSql(const QString &text);
    // The lines joined (kept while the lines are the same: a box reads it several times).
    QString sqlText() const
    {
        // The same lines set again (setSql of the same text) are compared once, then shared.
        if (m_joinedLines.constData() != m_sql.constData()) {
            if (!(m_joinedLines == m_sql))
                m_joined = m_sql.join(QLatin1Char('\n'));
            m_joinedLines = m_sql;
        }
        return m_joined;
    }

    // Parameters by name (case-insensitive); unset parameters bind null.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    const Params &params() const { return m_params; }
    void clearParams() { m_params.clear(); }

    // Reuse one server-side prepared statement for every run of the same text.
    void setPrepared(bool prepared) { m_preparedMode = prepared; }

    void open();       // runs the statement and keeps its rows; the cursor is on the first row
    // Opens on rows already read for this statement (a look-up held between boxes, see
    // db/held_lookups.h); the cursor is on the first row, as after open().
    void openWith(Result rows);
    void execSql();    // runs the statement without keeping rows
    void close();
    bool isActive() const { return m_active; }

    // Cursor over the rows of an open query.
    bool eof() const { return m_row >= m_result.rowCount(); }
    bool isEmpty() const { return m_result.rowCount() == 0; }
    void first() { m_row = 0; }
    void next() { if (m_row < m_result.rowCount()) ++m_row; }
    int recNo() const { return m_row; }
    void setRecNo(int row) { m_row = row; }
    int recordCount() const { return m_result.rowCount(); }
    // Value of a column in the current row; null past the end. Throws when the column is unknown.
    QVariant field(const QString &name) const;
    bool hasField(const QString &name) const { return m_result.columnIndex(name) >= 0; }

    const Result &result() const { return m_result; }
    Result &result() { return m_result; }
    qint64 rowsAffected() const { return m_result.rowsAffected(); }

    QString connectionName() const { return m_connectionName; }
    Connection &connection() const;

private:
    Params boundParams(const QStringList &names) const;
    void run(bool keepRows);

    QString m_connectionName;
    QStringList m_sql;
    mutable QStringList m_joinedLines;   // the lines m_joined was joined from
    mutable QString m_joined;
    QVector<std::pair<QString, QVariant>> m_params;
    bool m_preparedMode = false;
    bool m_active = false;
    Result m_result;
    int m_row = 0;
    Connection *m_registeredOn = nullptr;
};

} // namespace db
