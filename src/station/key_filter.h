#pragma once
// Key-down and key-press handlers of one control (OnKeyDown / OnKeyPress). Each handler runs
// through the handler guard and returns true when it consumed the key.

#include "forms/guard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <functional>

namespace station {

class KeyFilter : public QObject {
public:
    KeyFilter(QObject *control, std::function<bool(QKeyEvent *)> keyDown,
              std::function<bool(QKeyEvent *)> keyPress = {})
        : QObject(control), m_keyDown(std::move(keyDown)), m_keyPress(std::move(keyPress))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        bool consumed = false;
        if (m_keyDown)
            guard(parent(), [&] { consumed = m_keyDown(key); });
        if (!consumed && m_keyPress && (!key->text().isEmpty() || key->key() == Qt::Key_Return
                                        || key->key() == Qt::Key_Enter))
            guard(parent(), [&] { consumed = m_keyPress(key); });
        return consumed;
    }

private:
    std::function<bool(QKeyEvent *)> m_keyDown;
    std::function<bool(QKeyEvent *)> m_keyPress;
};

} // namespace station
