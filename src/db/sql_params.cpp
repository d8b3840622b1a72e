/*
 * Rewrites :name parameters into numbered $n placeholders in one left-to-right scan. Quoted text,
 * comments, dollar-quoted bodies and :: casts are each measured and copied whole, so a colon
 * inside them is never taken for a parameter. Each new name is upper-cased and appended to the
 * name list, and its position there gives its $n.
 */
#include "db/sql_params.h"

namespace db {

namespace {
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// End (one past the closing quote, or the end of the text) of the literal or quoted
// identifier opening at `start`; a doubled quote stands for itself, and with `escapes` a
// backslash escapes the next character.
qsizetype quotedEnd(const QString &sql, qsizetype start, bool escapes)
{
    const QChar quote = sql.at(start);
    const qsizetype n = sql.size();
    qsizetype k = start + 1;
    while (k < n) {
        if (escapes && sql.at(k) == QLatin1Char('\\')) {
            // Skips the escaped character too, so an escaped quote does not close the literal.
            k += 2;
            continue;
        }
        if (sql.at(k) == quote) {
            // A doubled quote, as in 'it''s', is part of the text, and scanning goes on.
            if (k + 1 < n && sql.at(k + 1) == quote) {
                k += 2;
                continue;
            }
            return k + 1;
        }
        ++k;
    }
    return n;
}
} // namespace

ParsedSql parseNamedParams(const QString &sql)
{
    ParsedSql out;
    QString &t = out.text;
    t.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        t += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'')) {
            // String literal; E'..' literals also honour backslash escapes.
            const bool escapes = i > 0 && (sql.at(i - 1) == QLatin1Char('E') || sql.at(i - 1) == QLatin1Char('e'))
                                 && (i < 2 || !isNameChar(sql.at(i - 2)));
            copyUntil(quotedEnd(sql, i, escapes));
        } else if (c == QLatin1Char('"')) {
            copyUntil(quotedEnd(sql, i, false));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            qsizetype k = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(k < 0 ? n : k);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int depth = 0;
            qsizetype k = i;
            while (k < n) {
                if (sql.at(k) == QLatin1Char('/') && k + 1 < n && sql.at(k + 1) == QLatin1Char('*')) {
                    ++depth;
                    k += 2;
                } else if (sql.at(k) == QLatin1Char('*') && k + 1 < n && sql.at(k + 1) == QLatin1Char('/')) {
                    --depth;
                    k += 2;
                    if (depth == 0)
                        break;
                } else {
                    ++k;
                }
            }
            copyUntil(std::min(k, n));
        } else if (c == QLatin1Char('$') && (i == 0 || !isNameChar(sql.at(i - 1)))) {
            // Dollar quote $tag$ ... $tag$ (a $n placeholder is left as it is).
            qsizetype k = i + 1;
            // The tag is letters and '_', with digits allowed after its first character, so $1
            // stops at once and falls to the one-character copy below.
            while (k < n && (sql.at(k).isLetter() || sql.at(k) == QLatin1Char('_')
                             || (k > i + 1 && sql.at(k).isDigit())))
                ++k;
            if (k < n && sql.at(k) == QLatin1Char('$')) {
                const QString tag = sql.mid(i, k - i + 1);
                // A tag with no closing twin makes the rest of the text a quoted body.
                const qsizetype end = sql.indexOf(tag, k + 1);
                copyUntil(end < 0 ? n : end + tag.size());
            } else {
                copyUntil(i + 1);
            }
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            // The cast is copied as a pair, so its second colon cannot start a parameter name.
            copyUntil(i + 2);
        } else if (c == QLatin1Char(':') && isNameChar(next)) {
            qsizetype k = i + 1;
            while (k < n && isNameChar(sql.at(k)))
                ++k;
            const QString name = sql.mid(i + 1, k - i - 1).toUpper();
            // Repeated names reuse the earlier index: "a = :x or b = :X" becomes "a = $1 or b =
            // $1".
            qsizetype index = out.names.indexOf(name);
            if (index < 0) {
                out.names << name;
                index = out.names.size() - 1;
            }
            t += QLatin1Char('$') + QString::number(index + 1);
            i = k;
        } else {
            t += c;
            ++i;
        }
    }
    return out;
}

} // namespace db
