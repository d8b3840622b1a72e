// Look-ups held between boxes, checked by fingerprint once per box.

#include "db/held_lookups.h"

#include <QRegularExpression>

#include <algorithm>

namespace db {

namespace {

// A :name in an expression (not a "::" cast).
const QRegularExpression &parameterName()
{
    static const QRegularExpression name(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
    return name;
}

// The expression with its :names prefixed (so that several can share one statement).
QString renamed(const QString &expression, const QString &prefix)
{
    // The same expressions come back box after box: kept per thread (a bounded number).
    static thread_local QHash<QString, QString> done;
    const QString key = prefix + QChar(1) + expression;
    const auto kept = done.constFind(key);
    if (kept != done.constEnd())
        return kept.value();
    const QRegularExpression &name = parameterName();
    QString out = expression;
    out.replace(name, QStringLiteral(":") + prefix + QStringLiteral("\\1"));
    if (done.size() >= 512)
        done.clear();
    done.insert(key, out);
    return out;
}

// The :names an expression refers to, in order (kept per thread like renamed()).
const QStringList &referenced(const QString &expression)
{
    static thread_local QHash<QString, QStringList> done;
    const auto kept = done.constFind(expression);
    if (kept != done.constEnd())
        return kept.value();
    const QRegularExpression &name = parameterName();
    QStringList names;
    for (auto m = name.globalMatch(expression); m.hasNext();) {
        const QString n = m.next().captured(1).toLower();
        if (!names.contains(n))
            names.append(n);
    }
    if (done.size() >= 512)
        done.clear();
    return done.insert(expression, names).value();
}

// The values of the :names a fingerprint refers to, as text (empty text being null as when
// bound): two look-ups with the same fingerprint and the same values read the same rows.
QStringList referencedValues(const QString &fingerprint, const Params &params)
{
    QStringList values;
    for (const QString &n : referenced(fingerprint)) {
        const QVariant v = param(params, n);
        const QString text = !v.isValid() || v.isNull() ? QString() : v.toString();
        values.append(text.isEmpty() ? QString() : QStringLiteral("=") + text);
    }
    return values;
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
    // Appended in place (a look-up asks for its key several times a box).
    QString k;
    k.reserve(sql.size() + 48 * params.size());
    k += sql;
    for (const auto &p : params) {
        k += QChar(1);
        k += p.first;
        k += QChar(2);
        k += QLatin1String(p.second.typeName());
        k += QChar(3);
        if (p.second.isNull())
            k += QLatin1String("<null>");
        else
            k += p.second.toString();
    }
    return k;
}

QString HeldLookups::statement(const Shape &shape)
{
    QString inner = QStringLiteral("SELECT LOCALTIMESTAMP(0) AS agora");
    QString outer = QStringLiteral("SELECT /*PRG# 4902*/ held__.agora");
    for (int n = 0; n < shape.fingerprints.size(); ++n) {
        const QString column = QStringLiteral("f") + QString::number(n);
        inner += QStringLiteral(", (") + renamed(shape.fingerprints.at(n), QStringLiteral("h%1_").arg(n))
                 + QStringLiteral(") AS ") + column;
        outer += QStringLiteral(", held__.") + column;
    }
    QString unchanged;
    if (shape.draws)
        for (int i = 0; i < shape.columnOf.size(); ++i)
            unchanged += QStringLiteral("CAST(held__.f%1 AS text) IS NOT DISTINCT FROM CAST(:held_value_f%2__ AS text) AND ")
                             .arg(shape.columnOf.at(i))
                             .arg(i);
    if (shape.acts) {
        inner += QStringLiteral(", (") + renamed(shape.action, QStringLiteral("action_")) + QStringLiteral(") AS action__");
        outer += QStringLiteral(", held__.action__");
        unchanged += QStringLiteral("COALESCE(CAST(held__.action__ AS numeric), 0) = 0 AND ");
    }
    if (shape.draws)
        outer += QStringLiteral(", CASE WHEN ") + unchanged + QStringLiteral("(") + renamed(shape.condition, QStringLiteral("draw_"))
                 + QStringLiteral(") THEN (") + renamed(shape.value, QStringLiteral("draw_")) + QStringLiteral(") END AS drawn__");
    return outer + QStringLiteral(" FROM (") + inner + QStringLiteral(" OFFSET 0) AS held__");
}

QDateTime HeldLookups::check()
{
    return check(nullptr, nullptr, nullptr, nullptr);
}

QDateTime HeldLookups::check(const Draw &draw, QVariant *drawn)
{
    return check(&draw, drawn, nullptr, nullptr);
}

QDateTime HeldLookups::check(const Draw *draw, QVariant *drawn, const Action *action, QVariant *result)
{
    if (drawn)
        *drawn = QVariant();
    if (result)
        *result = QVariant();
    ++m_generation;
    // Only what the box before used is checked (a product or order left behind is read
    // again when it comes back): the statement stays as small as one box's look-ups.
    for (auto it = m_held.begin(); it != m_held.end();)
        it = it->used + 1 < m_generation ? m_held.erase(it) : std::next(it);
    // The fingerprints are evaluated once, in a subquery; the draw compares them there with
    // the values held.
    // In the order of their statements, so that the check's text (prepared once on the server)
    // is the same for every product and order whose boxes make the same look-ups.
    QVector<std::pair<QString, const Held *>> keys;
    keys.reserve(m_held.size());
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it)
        keys.append({it.key(), &it.value()});
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        const Held &x = *a.second;
        const Held &y = *b.second;
        if (x.sql != y.sql)
            return x.sql < y.sql;
        if (x.fingerprint != y.fingerprint)
            return x.fingerprint < y.fingerprint;
        return a.first < b.first;
    });
    // Look-ups with the same fingerprint over the same values (look-ups of the same rows) share
    // one column: evaluated once, compared with what each holds.
    Shape shape;
    shape.columnOf.resize(keys.size());
    QVector<QStringList> columnValues;
    Params params;
    for (int i = 0; i < keys.size(); ++i) {
        const Held *it = keys.at(i).second;
        const QStringList &values = it->rows;
        int n = 0;
        while (n < shape.fingerprints.size() && !(shape.fingerprints.at(n) == it->fingerprint && columnValues.at(n) == values))
            ++n;
        if (n == shape.fingerprints.size()) {
            shape.fingerprints.append(it->fingerprint);
            columnValues.append(values);
            params += prefixed(it->params, QStringLiteral("h%1_").arg(n));
        }
        shape.columnOf[i] = n;
        if (draw)
            params.append({QStringLiteral("held_value_f%1__").arg(i), it->value});
    }
    if (action) {
        shape.acts = true;
        shape.action = action->value;
        params += prefixed(action->params, QStringLiteral("action_"));
    }
    if (draw) {
        shape.draws = true;
        shape.condition = draw->condition;
        shape.value = draw->value;
        params += prefixed(draw->params, QStringLiteral("draw_"));
    }
    // The text follows from the shape alone: the box before's is used again while it is the
    // same (as it is box after box), and written anew otherwise.
    if (!(shape == m_shape) || m_sql.isEmpty()) {
        m_sql = statement(shape);
        m_shape = shape;
    }
    const QVector<int> &columnOf = shape.columnOf;
    const int fingerprints = int(shape.fingerprints.size());
    m_inBox = false;
    const Result r = Connection::named(m_connection).execPrepared(m_sql, params);
    m_inBox = true;
    int column = fingerprints + 1;
    const QVariant acted = action ? r.value(0, column++) : QVariant();
    if (result)
        *result = acted;
    if (!acted.isNull() && acted.toDouble() != 0) {
        // The routine wrote rows this statement read before it: nothing held is confirmed.
        m_held.clear();
    } else {
        for (int k = 0; k < keys.size(); ++k) {
            auto it = m_held.find(keys.at(k).first);
            if (same(r.value(0, columnOf[k] + 1), it->value))
                it->confirmed = m_generation;
            else
                m_held.erase(it);
        }
    }
    if (draw && drawn)
        *drawn = r.value(0, column);
    return r.value(0, 0).toDateTime();
}

bool HeldLookups::holds(const QString &sql, const Params &params) const
{
    const auto it = m_held.constFind(key(sql, params));
    return it != m_held.constEnd() && it->used == m_generation;
}

void HeldLookups::open(Query &q, const QString &fingerprint)
{
    if (!m_inBox) {
        q.open();
        return;
    }
    q.openWith(lookup(q.sqlText(), fingerprint, q.params()));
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
    h.rows = referencedValues(fingerprint, params);
    h.value = r.rowCount() > 0 ? r.value(0, 0) : QVariant();
    h.result = result;
    h.confirmed = m_generation;
    h.used = m_generation;
    m_held.insert(k, h);
    return result;
}

} // namespace db
