#pragma once
// The station window's on/off lamps (scale state, print confirmation), shared by the window's
// panels and its working state.

#include <QColor>
#include <QLabel>
#include <QString>
#include <QVariant>

namespace station {

// The on/off lamps (scale state, print confirmation).
inline void setLamp(QLabel *lamp, bool on, const QColor &onColour)
{
    lamp->setProperty("ligado", on);
    lamp->setStyleSheet(QStringLiteral("border-radius: 9px; border: 1px solid #555; background: %1;")
                            .arg(on ? onColour.name() : QStringLiteral("#5a5a5a")));
}

} // namespace station
