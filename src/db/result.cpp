#include "db/result.h"

#include "db/db_error.h"

#include <QRegularExpression>

namespace db {

QString Result::reportedName(const QString &serverName)
{
    static const QRegularExpression unquoted(QStringLiteral("^[a-z_][a-z0-9_$]*$"));
    return unquoted.match(serverName).hasMatch() ? serverName.toUpper() : serverName;
}

int Result::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].serverName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Result::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return QVariant();
    return m_rows[row][column];
}

QVariant Result::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (c < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado").arg(column));
    return value(row, c);
}

void Result::insertRow(int at, const QVector<QVariant> &values)
{
    QVector<QVariant> row = values;
    row.resize(m_columns.size());
    m_rows.insert(std::clamp(at, 0, int(m_rows.size())), row);
}

void Result::removeRow(int at)
{
    if (at >= 0 && at < m_rows.size())
        m_rows.remove(at);
}

void Result::setValue(int row, int column, const QVariant &v)
{
    if (row >= 0 && row < m_rows.size() && column >= 0 && column < m_columns.size())
        m_rows[row][column] = v;
}

} // namespace db
