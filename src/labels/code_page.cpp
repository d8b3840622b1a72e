/*
 * Converts between QString and the single-byte bytes of print files. Code points below 0x80 and
 * from 0xA0 to 0xFF map to the same byte. The 0x80..0x9F range goes through the 32-entry kHigh
 * table in both directions.
 */
#include "labels/code_page.h"

namespace labels {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned codes (read as the C1 control).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QByteArray toCodePage(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char code = '?';
        // A code point in 0x80..0x9F whose table entry is zero is written as its own byte, and
        // fromCodePage reads it back as itself.
        if (u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] == 0)
            code = char(u);   // an unassigned code read back as itself
        // A linear search finds the byte of a mapped character; a character not found stays '?'.
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] != 0 && kHigh[i] == u) {
                code = char(0x80 + i);
                break;
            }
        out.append(code);
    }
    return out;
}

QString fromCodePage(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        if (b >= 0x80 && b < 0xA0)
            out.append(QChar(kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(b)));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

} // namespace labels
