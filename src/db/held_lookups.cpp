// Look-ups held between boxes, checked by fingerprint once per box.

#include "db/held_lookups.h"

#include <QRegularExpression>

namespace db {

namespace {

// The expression with its :names prefixed (so that several can share one statement).
QString renamed(const QString &expression, const QString &prefix)
{
    static const QRegularExpression name(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
    QString out = expression;
    out.replace(name, QStringLiteral(":") + prefix + QStringLiteral("\\1"));
    return out;
}

Params prefixed(const Params &params, const QString &prefix)
{
    Params out;
    out.reserve(params.size());
    for (const auto &p : params)
        out.append({prefix + p.first, p.second});
    return out;
}

bool same(const QVariant &a, const QVariant &b)
{
    const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
    if (na || nb)
        return na == nb;
    return a.toString() == b.toString();
}

} // namespace

QString HeldLookups::key(const QString &sql, const Params &params)
{
    QString k = sql;
    for (const auto &p : params)
        k += QChar(1) + p.first + QChar(2) + QString::fromLatin1(p.second.typeName()) + QChar(3)
             + (p.second.isNull() ? QStringLiteral("<null>") : p.second.toString());
    return k;
}

QDateTime HeldLookups::check()
{
    ++m_generation;
    // Only what the box before used is checked (a product or order left behind is read
    // again when it comes back): the statement stays as small as one box's look-ups.
    for (auto it = m_held.begin(); it != m_held.end();)
        it = it->used + 1 < m_generation ? m_held.erase(it) : std::next(it);
    QString sql = QStringLiteral("SELECT /*PRG# 4902*/ LOCALTIMESTAMP(0) AS agora");
    Params params;
    QVector<QString> keys;
    int i = 0;
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it, ++i) {
        const QString prefix = QStringLiteral("h%1_").arg(i);
        sql += QStringLiteral(", (") + renamed(it->fingerprint, prefix) + QStringLiteral(") AS f") + QString::number(i);
        params += prefixed(it->params, prefix);
        keys.append(it.key());
    }
    m_inBox = false;
    const Result r = Connection::named(m_connection).execPrepared(sql, params);
    m_inBox = true;
    for (int k = 0; k < keys.size(); ++k) {
        auto it = m_held.find(keys.at(k));
        if (same(r.value(0, k + 1), it->value))
            it->confirmed = m_generation;
        else
            m_held.erase(it);
    }
    return r.value(0, 0).toDateTime();
}

Result HeldLookups::lookup(const QString &sql, const QString &fingerprint, const Params &params)
{
    const QString k = key(sql, params);
    const auto held = m_held.constFind(k);
    if (m_inBox && held != m_held.constEnd() && held->confirmed == m_generation) {
        m_held[k].used = m_generation;
        return held->result;
    }
    // The look-up and its fingerprint from one snapshot: a row changed right after this read
    // shows at the next check.
    const Result r = Connection::named(m_connection).execPrepared(
        QStringLiteral("SELECT (") + fingerprint
            + QStringLiteral(") AS held_fingerprint__, x.* FROM (SELECT 1) AS one__ LEFT JOIN ("
                             "SELECT 1 AS held_row__, row_number() OVER () AS held_order__, y.* FROM (")
            + sql + QStringLiteral(") y) x ON true ORDER BY x.held_order__"),
        params);
    constexpr int own = 3;   // fingerprint, row mark, order
    Result result;
    result.setColumns(r.columns().mid(own));
    for (int row = 0; row < r.rowCount(); ++row)
        if (!r.value(row, 1).isNull())
            result.appendRow(r.row(row).mid(own));
    Held h;
    h.sql = sql;
    h.fingerprint = fingerprint;
    h.params = params;
    h.value = r.rowCount() > 0 ? r.value(0, 0) : QVariant();
    h.result = result;
    h.confirmed = m_generation;
    h.used = m_generation;
    m_held.insert(k, h);
    return result;
}

} // namespace db
