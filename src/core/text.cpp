/*
 * String, number and date helpers that use 1-based positions, numeric masks made of '#', '0', '.',
 * ',' and quoted literals, and letter masks for dates. Number and date formatting read the
 * thread-local FormatSettings for the separators and the short date format, so each thread can set
 * its own. formatFloat splits a mask into positive, negative and zero sections, picks one by
 * rounding the value to the first section's decimal count, and formats through roundedDigits,
 * which rounds on a decimal string instead of in binary arithmetic. The parsers accept nothing but
 * spaces around a number; the try forms report failure, the plain forms throw ConvertError and the
 * Def forms return the default.
 */
#include "core/text.h"

#include <QStringList>
#include <cmath>

namespace txt {

FormatSettings &formatSettings()
{
    // thread_local: a change made on one thread is never seen by another, and each thread starts
    // from FormatSettings' own defaults.
    thread_local FormatSettings settings;
    return settings;
}

QString copy(const QString &s, int index, int count)
{
    // Positions are 1-based and an index below 1 counts as 1: copy("abcdef", 0, 2) gives "ab", and
    // copy("abc", 4, 1) gives "".
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QString();
    return s.mid(index - 1, count);
}

int pos(const QString &sub, const QString &s)
{
    return posEx(sub, s, 1);
}

int posEx(const QString &sub, const QString &s, int offset)
{
    // An empty sub, or an offset outside 1..size, gives 0 (not found) instead of a match.
    if (sub.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    // indexOf returns -1 on no match, so adding 1 turns that into 0, and a match at the first
    // character into 1.
    return int(s.indexOf(sub, offset - 1)) + 1;
}

QString trimLeft(const QString &s)
{
    qsizetype i = 0;
    // Every code unit up to ' ' counts as blank (tab, newline, other control characters), unlike
    // trimBlanks below, which trims spaces only.
    while (i < s.size() && s.at(i).unicode() <= ' ')
        ++i;
    return s.mid(i);
}

QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).unicode() <= ' ')
        --n;
    return s.left(n);
}

QString trim(const QString &s)
{
    return trimRight(trimLeft(s));
}

QString stringOfChar(QChar c, int count)
{
    return count > 0 ? QString(count, c) : QString();
}

QString replaceAll(const QString &s, const QString &from, const QString &to)
{
    // An empty `from` would match at every position, so the text is returned unchanged.
    if (from.isEmpty())
        return s;
    QString out;
    out.reserve(s.size());
    qsizetype start = 0;
    for (;;) {
        const qsizetype hit = s.indexOf(from, start);
        if (hit < 0)
            break;
        out += QStringView(s).mid(start, hit - start);
        out += to;
        // The search resumes after the matched text, so matches never overlap and the inserted
        // `to` is never searched: replaceAll("aaa", "aa", "b") gives "ba".
        start = hit + from.size();
    }
    out += QStringView(s).mid(start);
    return out;
}

QString digitsOnly(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

// ---------------------------------------------------------------------------------------
// numbers

namespace {

// Decimal digits of |value| rounded half away from zero to `decimals` places, without
// binary noise: the value is first written with 15 significant digits.
QString roundedDigits(double value, int decimals)
{
    // The sign is dropped here and left to the callers; a non-finite value or negative decimals
    // give an empty string.
    value = std::fabs(value);
    if (!std::isfinite(value) || decimals < 0)
        return QString();
    // 123.456 has intDigits 3 and so precision 12, fifteen significant digits in all; values below
    // 1 get 15 decimals.
    int intDigits = value >= 1.0 ? int(std::floor(std::log10(value))) + 1 : 0;
    int precision = std::max(0, 15 - intDigits);
    QString s = QString::number(value, 'f', precision);
    qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? s : s.left(dot);
    QString fp = dot < 0 ? QString() : s.mid(dot + 1);
    if (fp.size() <= decimals) {
        fp += QString(decimals - fp.size(), QLatin1Char('0'));
    } else {
        // Rounds half up on the first digit beyond the kept ones: 2.675 to 2 places is written
        // "2.67500000000000", the digit at index 2 is '5', and the result is "2.68" even though
        // the binary double lies just below 2.675.
        const bool up = fp.at(decimals) >= QLatin1Char('5');
        fp.truncate(decimals);
        if (up) {
            QString all = ip + fp;
            int i = int(all.size()) - 1;
            // The carry runs leftward through the integer and fraction digits together, turning
            // each 9 into 0 until a digit can be raised.
            while (i >= 0) {
                if (all[i] == QLatin1Char('9')) {
                    all[i] = QLatin1Char('0');
                    --i;
                } else {
                    all[i] = QChar(all[i].unicode() + 1);
                    break;
                }
            }
            // Every digit was 9: 9.96 to 1 place gives fp "9", all "99" becomes "00" and then
            // "100", so ip is "10", fp "0", and the result "10.0".
            if (i < 0)
                all.prepend(QLatin1Char('1'));
            ip = all.left(all.size() - decimals);
            fp = all.right(decimals);
        }
    }
    // Leading zeros are removed, but the last digit always stays, so 0.4 keeps "0".
    while (ip.size() > 1 && ip.startsWith(QLatin1Char('0')))
        ip.remove(0, 1);
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    // With 0 decimals no point is written.
    return decimals > 0 ? ip + QLatin1Char('.') + fp : ip;
}

// ';' splits only outside quotes, and the last piece is always appended: a mask without ';' gives
// one section, and "0;" gives two, the second empty.
QStringList splitSections(const QString &mask)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

bool isPlaceholder(QChar c)
{
    // '.' and ',' count too, so the number's stretch runs from the first to the last of these four
    // characters.
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Quote marks are dropped and their content kept verbatim; an unclosed quote runs to the end of
// the part.
QString literal(const QString &part)
{
    QString out;
    QChar quote;
    for (QChar c : part) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

QString formatSection(const QString &section, double value)
{
    // Find the placeholder stretch outside quotes.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // With no placeholder outside quotes, the section is printed as literal text and the value is
    // not shown.
    if (first < 0)
        return literal(section);
    const QString prefix = literal(section.left(first));
    const QString suffix = literal(section.mid(last + 1));
    const QString body = section.mid(first, last - first + 1);

    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString intMask = dot < 0 ? body : body.left(dot);
    const QString decMask = dot < 0 ? QString() : body.mid(dot + 1);
    // A ',' anywhere in the integer part turns on grouping by threes.
    const bool grouping = intMask.contains(QLatin1Char(','));
    int minInt = 0;
    const qsizetype firstZero = intMask.indexOf(QLatin1Char('0'));
    // minInt counts each '0' or '#' from the first '0' onward: "#,##0" gives 1, and "00#" gives 3.
    if (firstZero >= 0)
        for (qsizetype i = firstZero; i < intMask.size(); ++i)
            if (intMask.at(i) == QLatin1Char('0') || intMask.at(i) == QLatin1Char('#'))
                ++minInt;
    int minDec = 0, maxDec = 0;
    // Each '0' lifts minDec to the places counted so far: "0.0#" gives minDec 1 and maxDec 2, and
    // "0.#0" gives 2 and 2.
    for (int i = 0; i < decMask.size(); ++i) {
        const QChar c = decMask.at(i);
        if (c == QLatin1Char('0')) {
            ++maxDec;
            minDec = maxDec;
        } else if (c == QLatin1Char('#')) {
            ++maxDec;
        }
    }

    const QString digits = roundedDigits(value, maxDec);
    const qsizetype d = digits.indexOf(QLatin1Char('.'));
    QString ip = d < 0 ? digits : digits.left(d);
    QString fp = d < 0 ? QString() : digits.mid(d + 1);
    // Zeros beyond minDec are dropped: with "0.0#", 1.5 gives "1.50" and prints as 1.5, while 1
    // gives "1.00" and prints as 1.0.
    while (fp.size() > minDec && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // With no '0' in the integer mask a zero integer part disappears: 0.5 with "#.##" prints as
    // the decimal separator followed by 5.
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    // 1234567 with "#,##0" becomes 1,234,567 when the thousand separator is ','; numbers of three
    // digits or fewer are never grouped.
    if (grouping && ip.size() > 3) {
        QString g;
        int n = 0;
        for (qsizetype i = ip.size() - 1; i >= 0; --i) {
            g.prepend(ip.at(i));
            if (++n % 3 == 0 && i > 0)
                g.prepend(formatSettings().thousandSeparator);
        }
        ip = g;
    }
    QString out = prefix + ip;
    if (!fp.isEmpty())
        out += formatSettings().decimalSeparator + fp;
    return out + suffix;
}

// Counts every '0' and '#' after the section's first '.', quoted text included, without looking at
// quotes.
bool roundsToZero(const QString &section, double value)
{
    const qsizetype dot = section.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < section.size(); ++i)
            if (section.at(i) == QLatin1Char('0') || section.at(i) == QLatin1Char('#'))
                ++decimals;
    const QString digits = roundedDigits(value, decimals);
    for (QChar c : digits)
        if (c != QLatin1Char('0') && c != QLatin1Char('.'))
            return false;
    // True when the value rounded to that many places is all zeros, e.g. 0.004 with "0.00" gives
    // "0.00".
    return true;
}

} // namespace

QString formatFloat(const QString &mask, double value)
{
    // Not a number, or no number at all: nothing a mask can show (a weight, a box number).
    if (!std::isfinite(value))
        throw ConvertError(QStringLiteral("Não é possível formatar %1 com a máscara \"%2\".")
                               .arg(floatToStr(value), mask).toStdString());
    // An empty mask gives the same text as floatToStr.
    if (mask.isEmpty())
        return floatToStr(value);
    const QStringList sections = splitSections(mask);
    // The first section's decimals decide for every value: with "0.00;(0.00);zero", -0.001 rounds
    // to zero and prints "zero", not the negative form.
    const bool zero = roundsToZero(sections.at(0), value);
    if (zero) {
        if (sections.size() >= 3 && !sections.at(2).isEmpty())
            return formatSection(sections.at(2), 0.0);
        // Without a non-empty zero section, the first section formats 0, with no sign.
        return formatSection(sections.at(0), 0.0);
    }
    if (value < 0) {
        // roundedDigits drops the sign, so the negative section must supply any minus or brackets
        // itself: -5 with "0;(0)" gives "(5)".
        if (sections.size() >= 2 && !sections.at(1).isEmpty())
            return formatSection(sections.at(1), value);
        // Without a negative section, '-' goes in front of the whole result, the prefix text
        // included.
        return QLatin1Char('-') + formatSection(sections.at(0), value);
    }
    return formatSection(sections.at(0), value);
}

double roundTo(double value, int decimals)
{
    // Only finite values to 0..maxRoundDecimals places: anything else has no rounded value,
    // and a silent 0 would be recorded as a weight.
    if (!std::isfinite(value) || decimals < 0 || decimals > maxRoundDecimals)
        throw ConvertError(QStringLiteral("Não é possível arredondar %1 com %2 casas decimais.")
                               .arg(floatToStr(value)).arg(decimals).toStdString());
    // Rounding on the digit string makes roundTo(2.675, 2) give 2.68, and restoring the sign
    // afterwards makes -2.675 give -2.68, half away from zero.
    const QString digits = roundedDigits(value, decimals);
    const double r = digits.toDouble();
    return value < 0 ? -r : r;
}

namespace {
// Number conversions accept blanks around the number, nothing else (a control character is
// not a blank: the text does not convert).
QString trimBlanks(const QString &s)
{
    qsizetype first = 0, last = s.size();
    while (first < last && s.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && s.at(last - 1) == QLatin1Char(' '))
        --last;
    return s.mid(first, last - first);
}
} // namespace

bool tryStrToFloat(const QString &s, double &out)
{
    QString t = trimBlanks(s);
    if (t.isEmpty())
        return false;
    const QChar dec = formatSettings().decimalSeparator;
    // With a separator other than '.', any '.' refuses the text, so "1.5" fails when the separator
    // is ','.
    if (dec != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(dec, QLatin1Char('.'));
    }
    // Accept sign, digits, one decimal point and an exponent; nothing else.
    for (QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')
              || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

double strToFloat(const QString &s)
{
    double v = 0;
    if (!tryStrToFloat(s, v))
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s).toStdString());
    return v;
}

double strToFloatDef(const QString &s, double def)
{
    double v = 0;
    return tryStrToFloat(s, v) ? v : def;
}

bool tryStrToInt(const QString &s, qint64 &out)
{
    const QString t = trimBlanks(s);
    if (t.isEmpty())
        return false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A sign is allowed only in the first position: "+7" passes, "7-" does not; a number
        // beyond the qint64 range makes toLongLong fail and the conversion returns false.
        if (!(c.isDigit() || (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))))
            return false;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

qint64 strToInt(const QString &s)
{
    qint64 v = 0;
    if (!tryStrToInt(s, v))
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s).toStdString());
    return v;
}

qint64 strToIntDef(const QString &s, qint64 def)
{
    qint64 v = 0;
    // Gives def for anything that is not strictly an integer, e.g. "1.0" or "".
    return tryStrToInt(s, v) ? v : def;
}

QString segundos(double value)
{
    const double a = std::fabs(value);
    // Singular only for magnitudes strictly between 0 and 2, so 1.5 takes " segundo", while 0 and
    // 2 take " segundos".
    return floatToStr(value) + (a > 0 && a < 2 ? QStringLiteral(" segundo") : QStringLiteral(" segundos"));
}

QString floatToStr(double value)
{
    // Fifteen significant digits in the shortest form: 0.1 gives "0.1", and 1e20 gives "1e+20",
    // upper-cased below to "1E+20".
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        s = s.toUpper();
    }
    if (formatSettings().decimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    return s;
}

// ---------------------------------------------------------------------------------------
// dates

QString formatDateTime(const QString &mask, const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool lastWasHour = false;
    int i = 0;
    const int n = int(mask.size());
    // Counts how many copies of the letter c, in either case, follow from position i.
    auto run = [&](QChar c) {
        int k = i;
        while (k < n && mask.at(k).toLower() == c)
            ++k;
        return k - i;
    };
    while (i < n) {
        const QChar c = mask.at(i);
        const QChar lc = c.toLower();
        // Quoted text is copied without its quotes and leaves the hour flag untouched; an unclosed
        // quote copies to the end, and i then passes n, which ends the loop.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int k = i + 1;
            while (k < n && mask.at(k) != c)
                out += mask.at(k++);
            i = k + 1;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            const int len = run(lc);
            // One or two 'y' give the year modulo 100 in two digits; three or more give the full
            // year padded to four.
            out += len <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                            : QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            i += len;
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            const int len = run(lc);
            // Right after an hour run, one or two 'm' mean minutes, as in "hh:mm"; anywhere else,
            // and for three or more 'm', they mean the month.
            if (lastWasHour && len <= 2) {
                out += len == 2 ? QString::number(t.minute()).rightJustified(2, QLatin1Char('0'))
                                : QString::number(t.minute());
            } else if (len == 1) {
                out += QString::number(d.month());
            } else {
                out += QString::number(d.month()).rightJustified(2, QLatin1Char('0'));
            }
            i += len;
            lastWasHour = false;
        } else if (lc == QLatin1Char('d')) {
            const int len = run(lc);
            out += len == 1 ? QString::number(d.day()) : QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
            i += len;
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            const int len = run(lc);
            out += len == 1 ? QString::number(t.hour()) : QString::number(t.hour()).rightJustified(2, QLatin1Char('0'));
            i += len;
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            const int len = run(lc);
            out += len == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, QLatin1Char('0'));
            i += len;
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            const int len = run(lc);
            out += len == 1 ? QString::number(t.second()) : QString::number(t.second()).rightJustified(2, QLatin1Char('0'));
            i += len;
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            const int len = run(lc);
            // Three or more 'z' pad the milliseconds to three digits; one or two print them
            // unpadded.
            out += len >= 3 ? QString::number(t.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(t.msec());
            i += len;
            lastWasHour = false;
        } else {
            out += c;
            ++i;
            // A ':' keeps the hour flag, so "hh:mm" reads minutes; a space keeps it only when it
            // was already set, and any other literal clears it.
            if (c != QLatin1Char(':'))
                lastWasHour = lastWasHour && c == QLatin1Char(' ');
        }
    }
    return out;
}

QString dateToStr(const QDate &d)
{
    // The time is midnight, so any time letters in the short date format print zeros.
    return formatDateTime(formatSettings().shortDateFormat, QDateTime(d, QTime(0, 0)));
}

QString dateTimeToStr(const QDateTime &dt)
{
    QString s = dateToStr(dt.date());
    // The time is appended only when it is not exactly midnight, so a midnight timestamp prints as
    // the date alone.
    if (dt.time() != QTime(0, 0))
        s += QLatin1Char(' ') + formatDateTime(QStringLiteral("hh:nn:ss"), dt);
    return s;
}

QDateTime strToDateTime(const QString &s)
{
    const QString t = trim(s);
    // Qt's own format letters, tried in order with the day first; the first valid parse wins, and
    // no match gives an invalid QDateTime.
    for (const char *fmt : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy HH:mm:ss", "d/M/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

double toDayNumber(const QDateTime &dt)
{
    // Days since 30/12/1899 with the time as the fraction of a day.
    static const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(dt.date());
    // The time adds a fraction of a day, e.g. 06:00 adds 0.25; for a date before the epoch the
    // days are negative and the fraction is still added.
    return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace txt
