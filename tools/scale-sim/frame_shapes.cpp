/*
 * Turns one reading (weight, stability, tare, overload) into the bytes a chosen indicator model
 * sends. buildFrame picks a body by FrameFormat::model and relies on three fixed-width writers.
 * digits writes implied decimals, pointed writes a zero-padded number with its point and sign, and
 * blanked writes a blank-padded magnitude. Every model but Toledo gets the format's start and end
 * codes wrapped around its body. Toledo builds its whole frame and ignores those codes.
 */
#include "frame_shapes.h"

#include <cmath>

namespace scalesim {

namespace {

// The weight as a fixed number of digits with implied decimals (no sign).
QByteArray digits(double weight, int decimals, int width)
{
    // Example: 12.345 with 3 decimals and width 6 gives 12345, written "012345". 1234.5 gives
    // 1234500, which is clamped to 999999. -1.2 loses its sign.
    qint64 n = qRound64(std::fabs(weight) * std::pow(10.0, decimals));
    const qint64 max = qint64(std::pow(10.0, width)) - 1;
    n = qBound<qint64>(0, n, max);
    return QByteArray::number(n).rightJustified(width, '0');
}

// The weight with its decimal point (and a leading '-' when negative), zero-padded to
// `width` characters.
QByteArray pointed(double weight, int decimals, int width)
{
    // When the number is wider than width, right() cuts its front: 1234.5 with 3 decimals and
    // width 6 prints "1234.500" and keeps "34.500".
    return QString::asprintf("%0*.*f", width, decimals, weight).toLatin1().right(width);
}

// The weight with its point, right-justified in blanks.
QByteArray blanked(double weight, int decimals, int width)
{
    return QString::asprintf("%*.*f", width, decimals, std::fabs(weight)).toLatin1().right(width);
}

QByteArray toledo(const FrameFormat &f, double weight, bool stable, double tare, bool overload)
{
    // SWA: bit 5 set, increment 1 (bit 3), bits 0-2 the decimal point: 2 none, 3 one decimal,
    // 4 two, 5 three ... ("-" with three decimals, "," with two).
    const int d = qBound(0, f.decimals, 5);
    const char swa = char(0x20 | 0x08 | (d + 2));
    // SWB: bit 5 set, bit 4 kg, bit 0 net, bit 1 negative, bit 2 out of range, bit 3 motion.
    char swb = 0x30;
    // Example: 12.345 kg, stable, tare 0.5 sets only the net bit, giving SWB 0x31, the character
    // '1'.
    if (tare > 0)
        swb |= 0x01;
    if (weight < 0)
        swb |= 0x02;
    if (overload)
        swb |= 0x04;
    if (!stable)
        swb |= 0x08;
    QByteArray frame;
    frame += '\x02';
    frame += swa;
    frame += swb;
    frame += ' ';
    // Overload sends six zeros for the weight; the tare uses the same decimals as the weight.
    frame += overload ? QByteArray(6, '0') : digits(weight, d, 6);
    frame += digits(tare, d, 6);
    frame += '\r';
    // The checksum covers everything from STX through CR.
    if (f.checksum)
        frame += toledoChecksum(frame);
    return frame;
}

} // namespace

char toledoChecksum(const QByteArray &bytes)
{
    int sum = 0;
    for (char c : bytes)
        sum += uchar(c);
    // Adding the returned byte makes the 7-bit sum of the whole frame 0: bytes summing to 200 give
    // (-200) & 0x7F = 56, and 200 + 56 = 256.
    return char((-sum) & 0x7F);
}

bool modelFromName(const QString &name, Model &model)
{
    const QString n = name.trimmed().toLower();
    // On an unknown name false is returned and model keeps its earlier value.
    if (n == QLatin1String("generic") || n == QLatin1String("generica"))
        model = Model::Generic;
    else if (n == QLatin1String("toledo"))
        model = Model::Toledo;
    else if (n == QLatin1String("prix"))
        model = Model::Prix;
    else if (n == QLatin1String("lider"))
        model = Model::Lider;
    else if (n == QLatin1String("libratek") || n == QLatin1String("wt1000"))
        model = Model::LibraTek;
    else if (n == QLatin1String("wt3000"))
        model = Model::Wt3000;
    else if (n == QLatin1String("digitron"))
        model = Model::Digitron;
    else
        return false;
    return true;
}

int defaultStartCode(Model model)
{
    switch (model) {
    case Model::Lider: return 1;
    case Model::LibraTek:
    case Model::Wt3000:
    case Model::Digitron: return 0;
    default: return 2;
    }
}

int defaultEndCode(Model model)
{
    switch (model) {
    case Model::Prix: return 3;
    case Model::Lider: return 2;
    case Model::LibraTek:
    case Model::Wt3000: return 10;
    default: return 13;
    }
}

QByteArray buildFrame(const FrameFormat &f, double weight, bool stable, double tare, bool overload)
{
    const char status = stable ? f.stableChar : f.unstableChar;
    QByteArray body;
    switch (f.model) {
    case Model::Toledo:
        return toledo(f, weight, stable, tare, overload);
    case Model::Prix: {
        QByteArray answer;
        // The checks run in order, so an overloaded negative reading still answers SSSSS.
        if (overload)
            answer = "SSSSS";
        else if (weight < 0)
            answer = "NNNNN";
        else if (!stable)
            answer = "IIIII";
        else
            answer = digits(weight, f.decimals, 5);
        body = answer;
        break;
    }
    case Model::Generic:
        body = QByteArray(1, status) + digits(weight, f.decimals, 6);
        break;
    case Model::Lider: {
        // The weight with its point, 6 characters ("00012." with no decimals).
        QByteArray w = f.decimals > 0 ? pointed(weight, f.decimals, 6)
                                      : QString::asprintf("%05.0f.", weight).toLatin1().right(6);
        body = w + ' ' + (stable ? 'E' : 'I');
        break;
    }
    case Model::LibraTek: {
        const int d = qBound(0, f.decimals, 5);
        // The body ends in CR; the default end code 10 then adds the LF.
        const double gross = weight + tare;
        body = QByteArray(stable ? "0" : "1") + ',' + pointed(gross, d, 7) + ',' + pointed(tare, d, 7) + ','
               + pointed(weight, d, 7) + '\r';
        break;
    }
    case Model::Wt3000: {
        const int d = qBound(0, f.decimals, 5);
        const QByteArray st = overload ? "OL" : (stable ? "ST" : "US");
        // blanked drops the sign, so the sign is written once here, before the blank-padded
        // magnitude.
        body = st + ',' + (tare > 0 ? "NT" : "GS") + ',' + (weight < 0 ? '-' : '+') + blanked(weight, d, 8) + "  kg"
               + '\r';
        break;
    }
    case Model::Digitron:
        // Decimals are forced to 1..4, so the weight always carries its point.
        body = QByteArray(1, status) + pointed(weight, qBound(1, f.decimals, 4), 6);
        break;
    }
    QByteArray frame;
    // A code of 0 means no start or end byte; this is how the zero defaults leave them out.
    if (f.startCode > 0)
        frame += char(f.startCode);
    frame += body;
    if (f.endCode > 0)
        frame += char(f.endCode);
    return frame;
}

} // namespace scalesim
