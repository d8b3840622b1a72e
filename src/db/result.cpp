#include "db/result.h"

#include <algorithm>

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

namespace {

bool isAscii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// An ASCII name in upper case (as it is when it already is).
QString asciiUpper(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            return s.toUpper();
    return s;
}

} // namespace

void Result::setColumns(QVector<Column> columns)
{
    m_columns = std::move(columns);
    m_byName.clear();
    if (!std::all_of(m_columns.cbegin(), m_columns.cend(),
                     [](const Column &c) { return isAscii(c.name) && isAscii(c.serverName); }))
        return;
    // As columnIndex() looks: the first reported name, else the first server name.
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString key = asciiUpper(m_columns[i].name);
        if (!m_byName.contains(key))
            m_byName.insert(key, i);
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        // Mostly the reported name itself (an unquoted identifier): already there.
        if (m_columns[i].serverName.compare(m_columns[i].name, Qt::CaseInsensitive) == 0)
            continue;
        const QString key = asciiUpper(m_columns[i].serverName);
        if (!m_byName.contains(key))
            m_byName.insert(key, i);
    }
}

int Result::columnIndex(const QString &name) const
{
    // ASCII names compare without case as their upper case does: with every column's name
    // ASCII (a table there is), the table answers.
    if (!m_byName.isEmpty() && isAscii(name)) {
        const auto at = m_byName.constFind(asciiUpper(name));
        return at != m_byName.constEnd() ? at.value() : -1;
    }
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
