#pragma once
// Text and number helpers with the station's own semantics: 1-based positions, trimming of
// control characters and blanks, number masks ("###0.000", "#,##0.000", "00000000") and
// number parsing with the current separators. Every window and core unit uses these instead
// of scattered index arithmetic.

#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace txt {

// Number and date settings. The station runs with "." as decimal separator and "dd/mm/yyyy"
// dates while it is open.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");   // original notation
};
// The calling thread's settings: every thread owns its own copy, starting with the values
// above, so formatting and parsing are safe from several threads at once and a change made
// on one thread (the user-interface thread) never reaches another one mid-way. A background
// job that must follow the user-interface thread's settings copies them when it is created
// and assigns them on its own thread. Every function below uses the calling thread's copy.
FormatSettings &formatSettings();

// Raised by the converting functions on bad input ("'abc' is not a valid floating point value").
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- positions and pieces (1-based) ---
// Up to `count` characters starting at 1-based `index`; index < 1 counts from 1; past the end gives "".
QString copy(const QString &s, int index, int count);
// 1-based position of the first `sub` in `s`, 0 when absent (also for an empty `sub`).
int pos(const QString &sub, const QString &s);
// Same, starting the search at 1-based `offset`.
int posEx(const QString &sub, const QString &s, int offset);
// Removes every character <= ' ' (blanks and control characters) from both ends / one end.
QString trim(const QString &s);
QString trimLeft(const QString &s);
QString trimRight(const QString &s);
// `count` copies of `c`.
QString stringOfChar(QChar c, int count);
// Every occurrence of `from` replaced by `to`, case-sensitive, left to right, not rescanned.
QString replaceAll(const QString &s, const QString &from, const QString &to);
// Only the characters '0'..'9' of `s`.
QString digitsOnly(const QString &s);

// --- numbers ---
// Formats `value` with a mask of '#', '0', ',', '.' (and literal text), sections
// "positive;negative;zero" like the original. Rounds half away from zero. Throws ConvertError
// for a value that is not finite (NaN, infinity): no mask can show it.
QString formatFloat(const QString &mask, double value);
// Rounds to `decimals` places, halves away from zero. Throws ConvertError for a value that is
// not finite and for `decimals` outside 0..maxRoundDecimals.
constexpr int maxRoundDecimals = 15;
double roundTo(double value, int decimals);
// Parses a number with the current decimal separator (surrounding blanks allowed; any other
// character, a control character included, makes it fail).
bool tryStrToFloat(const QString &s, double &out);
double strToFloat(const QString &s);                 // throws ConvertError
double strToFloatDef(const QString &s, double def);
bool tryStrToInt(const QString &s, qint64 &out);     // decimal, optional sign, surrounding blanks allowed
qint64 strToInt(const QString &s);                   // throws ConvertError
qint64 strToIntDef(const QString &s, qint64 def);
// A number of seconds in words: "1 segundo", "0,5 segundo", "2 segundos", "0 segundos" (singular
// from above 0 to below 2), the number with the current decimal separator.
QString segundos(double value);
// Shortest text of a float with the current decimal separator (like the original FloatToStr).
QString floatToStr(double value);

// --- dates ---
// Converts an original date mask ("dd/mm/yyyy hh:nn:ss", "yyyymmdd", "hh:nn") to text.
QString formatDateTime(const QString &mask, const QDateTime &value);
// Date and date-time texts in the library's short date format ("dd/mm/yyyy" [+ " hh:nn:ss"
// when the time is not midnight]).
QString dateToStr(const QDate &d);
QString dateTimeToStr(const QDateTime &dt);
// Parses "dd/mm/yyyy" optionally followed by " hh:nn[:ss]"; invalid QDateTime when it does not parse.
QDateTime strToDateTime(const QString &s);
// Day count with the time as fraction of a day, as the original date-time numbers.
double toDayNumber(const QDateTime &dt);

} // namespace txt
