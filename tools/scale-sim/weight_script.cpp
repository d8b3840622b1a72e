/*
 * Expands a scale script into one Reading per frame: the text is cut into steps, each step into
 * words, the first word sets the weight and later words adjust that step's Reading before it is
 * appended, repeated if asked.
 */
#include "weight_script.h"

#include <QRegularExpression>
#include <QStringList>

namespace scalesim {

// Appends to out without clearing it, so on failure the readings from steps before the bad one are
// already there.
bool parseScript(const QString &text, QVector<Reading> &out, QString &error)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\n\\r]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression repeat(QStringLiteral("^[xX\\*](\\d+)$"));
    for (const QString &rawStep : text.split(separators, Qt::SkipEmptyParts)) {
        const QStringList words = rawStep.trimmed().split(blanks, Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool ok = false;
        // Starts from the defaults, so a bare "0" gives one stable, untared, in-range frame.
        Reading r;
        r.weight = words.at(0).toDouble(&ok);
        if (!ok || r.weight < -999999 || r.weight > 999999) {
            error = QStringLiteral("bad weight \"%1\" (kilograms, \".\" as decimal point)").arg(words.at(0));
            return false;
        }
        int times = 1;
        for (int i = 1; i < words.size(); ++i) {
            // Lowercased, so "Stable" or "X5" match; conflicting words such as "s u" leave the
            // last one in force.
            const QString w = words.at(i).toLower();
            const auto m = repeat.match(w);
            if (w == QLatin1String("stable") || w == QLatin1String("s"))
                r.stable = true;
            else if (w == QLatin1String("unstable") || w == QLatin1String("u") || w == QLatin1String("motion"))
                r.stable = false;
            else if (w == QLatin1String("overload") || w == QLatin1String("ol"))
                r.overload = true;
            else if (w.startsWith(QLatin1String("tare=")) && (r.tare = w.mid(5).toDouble(&ok), ok) && r.tare >= 0
                     && r.tare <= 999999)
                ;
            else if (m.hasMatch() && (times = m.captured(1).toInt()) >= 1 && times <= 100000)
                ;
            else {
                error = QStringLiteral("bad word \"%1\" in step \"%2\"").arg(words.at(i), rawStep.trimmed());
                return false;
            }
        }
        // For "12.345 stable x5", times is 5 and five identical readings are appended.
        for (int i = 0; i < times; ++i)
            out.append(r);
    }
    return true;
}

} // namespace scalesim
