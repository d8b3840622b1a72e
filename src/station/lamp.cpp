// The station window's self-painting lamp.

#include "station/lamp.h"

#include <QPainter>

namespace station {

Lamp::Lamp(QWidget *parent) : QLabel(parent)
{
    setProperty("ligado", false);
}

void Lamp::setOn(bool on, const QColor &onColour)
{
    // Nothing is done when both the state and the on-colour are unchanged, so repeated switches
    // cost no repaint.
    if (on == m_on && onColour == m_onColour && property("ligado").isValid())
        return;
    m_on = on;
    m_onColour = onColour;
    setProperty("ligado", on);
    update();
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(m_on ? m_onColour : QColor(0x5a, 0x5a, 0x5a));
    // The diameter is the shorter side minus one, so the 1-pixel pen stays inside the widget. For
    // example, a 20x18 lamp gets a 17-pixel circle at x 1.5, y 0.5.
    const qreal side = qMin(width(), height()) - 1.0;
    p.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}

} // namespace station
