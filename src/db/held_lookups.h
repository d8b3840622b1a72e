#pragma once
// Look-ups held between boxes. The print confirmation of every box reads the same rows
// (the order list, the product details and tare, the production parameters, the box number
// format, the lot, the product's print flag, the line's processes, the order item's
// layouts); the server may change any of them between two boxes.
// Instead of reading them again, the station holds each look-up's result with a fingerprint
// of the rows it depends on, and checks every fingerprint with the server's clock in one
// statement per box (check()). A look-up whose rows changed is read again as before: the
// operator sees the same messages and the box records the same values.
//
// A fingerprint is an SQL expression over the look-up's own parameters whose value changes
// whenever one of those rows is updated, inserted or deleted: the rows' xmin (the
// transaction that wrote them), aggregated over the rows a key selects with their count, e.g.
//   (SELECT count(*) || ':' || string_agg(CAST(xmin AS text), ',' ORDER BY id) FROM t WHERE key = :key)
// It needs no trigger on the plant's tables. A table that is written for other reasons
// (a layout's last use) is fingerprinted by the columns the look-up reads instead. Write
// CAST(...) rather than "::" in it.
//
// Only the look-ups a box makes after check() are served from what is held, and only those
// confirmed by that check (or read since); a look-up the box before did not use is forgotten
// (the check statement stays as small as one box's look-ups). One object per connection and
// thread.
//
// A fingerprint may also hold what a look-up evaluates against the server's clock (an
// order's shift or programming date): evaluated in the check statement, it changes when the
// clock makes the look-up's rows change.
//
// The check statement can also draw a value the box will need (the next box number): drawn
// only when every held look-up it checks is unchanged and the caller's condition holds, so
// that what the box decides from the held rows is what it would decide from the server's.

#include "db/connection.h"
#include "db/query.h"
#include "db/result.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace db {

class HeldLookups {
public:
    explicit HeldLookups(const QString &connection) : m_connection(connection) {}

    // Starts a box: the server's clock, checking every held look-up in the same statement
    // (the ones whose rows changed are forgotten).
    QDateTime check();
    // The same, drawing `draw.value` (an SQL expression, e.g. a sequence's nextval) in that
    // statement when `draw.condition` holds and every held look-up checked is unchanged;
    // `*drawn` is null when it was not drawn.
    struct Draw {
        QString condition;   // SQL condition ("true" when the caller decided alone)
        QString value;       // SQL expression
        Params params;       // the :names of both
    };
    QDateTime check(const Draw &draw, QVariant *drawn);
    // A routine the box runs first (a call that may write rows), evaluated in the same
    // statement: its writes are not seen by that statement's reads, so a result other than 0
    // (it wrote) forgets everything held and draws nothing; `*result` is its value.
    struct Action {
        QString value;       // SQL expression
        Params params;
    };
    QDateTime check(const Draw *draw, QVariant *drawn, const Action *action, QVariant *result);
    // Whether a box is running (between check() and endBox()).
    bool inBox() const { return m_inBox; }
    // Whether the look-up is held and will be checked by the next check().
    bool holds(const QString &sql, const Params &params) const;
    // Ends the box: until the next check() every look-up reads the server again.
    void endBox() { m_inBox = false; }
    // The look-up's rows: within a box, the held ones when its check() confirmed them;
    // otherwise read now together with their fingerprint (one statement) and held.
    Result lookup(const QString &sql, const QString &fingerprint, const Params &params);
    // Opens a query of a window the way lookup() reads (its text and parameters): within a
    // box, on the held rows or read with its fingerprint and held; outside a box, q.open().
    void open(Query &q, const QString &fingerprint);
    // Forgets everything held (another connection, another session).
    void clear() { m_held.clear(); }
    int heldCount() const { return int(m_held.size()); }

private:
    struct Held {
        QString sql;
        QString fingerprint;
        Params params;
        QStringList rows;    // the values of the :names the fingerprint refers to (its rows)
        QVariant value;      // the fingerprint when read
        Result result;
        quint64 confirmed = 0;   // the check() generation that last confirmed it
        quint64 used = 0;        // the generation that last used it
    };
    static QString key(const QString &sql, const Params &params);
    // What the check statement's text follows from: the fingerprints it evaluates (in column
    // order), the column of each look-up, and the action and draw expressions.
    struct Shape {
        QStringList fingerprints;
        QVector<int> columnOf;
        bool acts = false;
        QString action;
        bool draws = false;
        QString condition;
        QString value;
        bool operator==(const Shape &o) const
        {
            return acts == o.acts && draws == o.draws && columnOf == o.columnOf && fingerprints == o.fingerprints && action == o.action
                   && condition == o.condition && value == o.value;
        }
    };
    static QString statement(const Shape &shape);

    QString m_connection;
    QHash<QString, Held> m_held;
    quint64 m_generation = 0;
    bool m_inBox = false;
    Shape m_shape;       // the last check statement's, and its text
    QString m_sql;
};

} // namespace db
