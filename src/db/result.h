#pragma once
// A fully fetched result: columns with their kinds and values as QVariant (invalid = null).

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

namespace db {

enum class ColumnKind { Number, DateTime, Text, Other };

struct Column {
    QString name;        // reported name: upper case for unquoted identifiers, else as written
    QString serverName;  // the server's own spelling (quote this one when building SQL)
    ColumnKind kind = ColumnKind::Other;
    unsigned typeOid = 0;
};

class Result {
public:
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QVector<Column> &columns() const { return m_columns; }
    // Index of a column by reported or server name (case-insensitive); -1 when absent.
    int columnIndex(const QString &name) const;
    QVariant value(int row, int column) const;
    // Throws DbError when the column does not exist.
    QVariant value(int row, const QString &column) const;
    const QVector<QVariant> &row(int r) const { return m_rows.at(r); }
    // Rows changed by an INSERT/UPDATE/DELETE.
    qint64 rowsAffected() const { return m_affected; }

    // Local edits of a fetched result (the summaries insert rows they never write back).
    void insertRow(int at, const QVector<QVariant> &values);
    void removeRow(int at);
    void setValue(int row, int column, const QVariant &v);

    // Used by the connection to build results.
    void setColumns(QVector<Column> columns);
    void appendRow(QVector<QVariant> values) { m_rows.append(std::move(values)); }
    void setRowsAffected(qint64 n) { m_affected = n; }

    // Reported form of a server column name.
    static QString reportedName(const QString &serverName);

private:
    QVector<Column> m_columns;
    // Columns by name, when every name is ASCII (empty otherwise): the names in upper case, a
    // reported name before a server name of the same spelling, the first of equal names kept.
    QHash<QString, int> m_byName;
    QVector<QVector<QVariant>> m_rows;
    qint64 m_affected = 0;
};

} // namespace db
