#include "frame_shapes.h"

#include <cmath>

namespace scalesim {

namespace {

// The weight as a fixed number of digits with implied decimals.
QByteArray digits(double weight, int decimals, int width)
{
    qint64 n = qRound64(weight * std::pow(10.0, decimals));
    const qint64 max = qint64(std::pow(10.0, width)) - 1;
    n = qBound<qint64>(0, n, max);
    return QByteArray::number(n).rightJustified(width, '0');
}

// The weight with its decimal point, zero-padded to `width` characters.
QByteArray pointed(double weight, int decimals, int width)
{
    return QString::asprintf("%0*.*f", width, decimals, weight).toLatin1().right(width);
}

} // namespace

bool modelFromName(const QString &name, Model &model)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("generic") || n == QLatin1String("generica"))
        model = Model::Generic;
    else if (n == QLatin1String("toledo"))
        model = Model::Toledo;
    else if (n == QLatin1String("lider"))
        model = Model::Lider;
    else if (n == QLatin1String("libratek"))
        model = Model::LibraTek;
    else if (n == QLatin1String("digitron"))
        model = Model::Digitron;
    else
        return false;
    return true;
}

int defaultEndCode(Model model)
{
    return model == Model::Lider ? 3 : 13;
}

QByteArray buildFrame(const FrameFormat &f, double weight, bool stable)
{
    const char status = stable ? f.stableChar : f.unstableChar;
    QByteArray body;
    switch (f.model) {
    case Model::Generic:
        body = QByteArray(1, status) + digits(weight, f.decimals, 6);
        break;
    case Model::Toledo:
        body = QByteArray("0") + status + ' ' + digits(weight, f.decimals, 6);
        break;
    case Model::Lider:
        body = pointed(weight, f.decimals, f.decimals > 0 ? 4 + f.decimals : 3) + status;
        break;
    case Model::LibraTek:
        body = (QByteArray(1, status) + " 0001").leftJustified(18, ' ') + pointed(weight, qMin(f.decimals, 5), 7);
        break;
    case Model::Digitron:
        body = QByteArray(1, status) + ' ' + digits(weight, f.decimals, 6);
        break;
    }
    QByteArray frame;
    if (f.startCode > 0)
        frame += char(f.startCode);
    frame += body;
    if (f.endCode > 0)
        frame += char(f.endCode);
    return frame;
}

} // namespace scalesim
