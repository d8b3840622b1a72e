#include "db/result.h"

#include "db/db_error.h"


namespace db {

QString Result::reportedName(const QString &serverName)
{
    // Lower-case unquoted identifier: [a-z_][a-z0-9_$]*
    bool unquoted = !serverName.isEmpty();
    for (qsizetype i = 0; unquoted && i < serverName.size(); ++i) {
        const char16_t c = serverName.at(i).unicode();
        unquoted = (c >= u'a' && c <= u'z') || c == u'_' || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'$'));
    }
    return unquoted ? serverName.toUpper() : serverName;
}

int Result::columnIndex(const QString &name) const
{
    // Names of another length never match (case is compared letter by letter): skipped
    // without comparing, as most are in a wide row.
    const qsizetype n = name.size();
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.size() == n && m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].serverName.size() == n && m_columns[i].serverName.compare(name, Qt::CaseInsensitive) == 0)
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
