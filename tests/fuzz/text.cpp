// Fuzz target: the text module's parsers and formatters (float, integer and date parsing, the
// number masks, rounding, the date masks, 1-based copy and search). Properties: no crash, no
// undefined behaviour; what cannot be converted or rounded is refused with ConvertError (never
// a silent 0 or a read out of bounds); a parsed float is finite.

#include "core/text.h"
#include "fuzz_input.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t op = in.byte();
    const int a = in.small();
    const int b = in.small();
    const double value = in.real();
    const QString s = in.utf8Rest();
    txt::formatSettings().decimalSeparator = (op & 0x80) ? QLatin1Char(',') : QLatin1Char('.');
    txt::formatSettings().thousandSeparator = (op & 0x80) ? QLatin1Char('.') : QLatin1Char(',');
    try {
        switch (op % 8) {
        case 0: {
            double v = 0;
            if (txt::tryStrToFloat(s, v))
                fuzz::check(std::isfinite(v), "a parsed float is finite");
            txt::strToFloatDef(s, 0);
            break;
        }
        case 1: {
            qint64 v = 0;
            txt::tryStrToInt(s, v);
            txt::strToIntDef(s, 0);
            break;
        }
        case 2:
            txt::strToDateTime(s);
            break;
        case 3:
            // Masks come from the database: any text, any value. Only a value that is not
            // finite is refused.
            try {
                txt::formatFloat(s.left(256), value);
                fuzz::check(std::isfinite(value), "a mask formats only a finite value");
            } catch (const txt::ConvertError &) {
                fuzz::check(!std::isfinite(value), "a mask refuses only a value that is not finite");
            }
            break;
        case 4: {
            const int decimals = a * 1000 + b;
            try {
                const double r = txt::roundTo(value, decimals);
                fuzz::check(std::isfinite(value) && decimals >= 0 && decimals <= txt::maxRoundDecimals,
                            "roundTo rounds only what it can");
                fuzz::check(std::isfinite(r), "a rounded value is finite");
            } catch (const txt::ConvertError &) {
                fuzz::check(!std::isfinite(value) || decimals < 0 || decimals > txt::maxRoundDecimals,
                            "roundTo refuses only what it cannot round");
            }
            break;
        }
        case 5:
            txt::formatDateTime(s.left(256), QDateTime(QDate(1899, 12, 30).addDays(qint64(a) * 400 + b), QTime(a & 23, b & 59)));
            break;
        case 6:
            txt::copy(s, a, b);
            txt::pos(s.left(4), s);
            txt::posEx(s.left(2), s, a);
            txt::trim(s);
            txt::replaceAll(s, s.left(qMax(0, a % 4)), s.mid(2, 3));
            txt::digitsOnly(s);
            txt::stringOfChar(QLatin1Char('x'), a);
            break;
        default:
            txt::floatToStr(value);
            txt::segundos(value);
            break;
        }
    } catch (const txt::ConvertError &) {
    }
    return 0;
}
