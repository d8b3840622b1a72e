#pragma once
// The weights a simulated scale shows, one step per frame: "0, 12.340 unstable,
// 12.345 stable x5, 0". A step is a weight in kilograms ("." as decimal point, "-" for a
// negative scale), optionally "stable"/"s" (the default) or "unstable"/"u"/"motion",
// "overload" (out of range: the frame carries no usable weight), "tare=T" (the indicator
// holds a tare of T kg and shows the weight as net), and "xN" to repeat it N times. Steps are
// separated by commas, semicolons or line breaks.

#include <QString>
#include <QVector>

namespace scalesim {

struct Reading {
    double weight = 0;
    bool stable = true;
    double tare = 0;        // the indicator's tare; above 0 the indicator shows net
    bool overload = false;
    bool operator==(const Reading &o) const
    {
        return weight == o.weight && stable == o.stable && tare == o.tare && overload == o.overload;
    }
};

// Parses a script into one reading per frame; false with `error` set on a bad step.
bool parseScript(const QString &text, QVector<Reading> &out, QString &error);

} // namespace scalesim
