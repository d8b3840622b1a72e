#pragma once
// The station window's on/off lamps (scale state, print confirmation), shared by the window's
// panels and its working state.

#include <QColor>
#include <QLabel>
#include <QString>
#include <QVariant>

namespace station {

// A round lamp that paints itself: switching it only repaints it when its state changes
// (no style sheet is parsed and applied per toggle). Its state is also the property
// "ligado", which the tests and the scripted operator read.
class Lamp : public QLabel {
public:
    explicit Lamp(QWidget *parent = nullptr);
    bool on() const { return m_on; }
    void setOn(bool on, const QColor &onColour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
    QColor m_onColour{0, 200, 0};
};

// Switches a lamp; a plain label (not a Lamp) is coloured by a style sheet.
inline void setLamp(QLabel *lamp, bool on, const QColor &onColour)
{
    if (auto *l = dynamic_cast<Lamp *>(lamp)) {
        l->setOn(on, onColour);
        return;
    }
    lamp->setProperty("ligado", on);
    lamp->setStyleSheet(QStringLiteral("border-radius: 9px; border: 1px solid #555; background: %1;")
                            .arg(on ? onColour.name() : QStringLiteral("#5a5a5a")));
}

} // namespace station
