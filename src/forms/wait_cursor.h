#pragma once
// The wait cursor for the duration of a scope; restored however the scope ends.

#include <QApplication>
#include <QCursor>

namespace station {

class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_set = true;
        }
    }
    ~WaitCursor() { restore(); }
    // Restores the cursor before the scope ends (before a message, say).
    void restore()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
        m_set = false;
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_set = false;
};

} // namespace station
