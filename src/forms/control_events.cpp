#include "forms/control_events.h"

#include "forms/guard.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QVector>

namespace station {

namespace {

// Focus events of other controls are ignored while an exit handler runs or the focus is put
// back (a message shown by the handler moves the focus around the windows).
int suppressed = 0;

// The direct child of `parent` of type T (T has no meta-object of its own).
template <class T>
T *childOf(QObject *parent)
{
    for (QObject *child : parent->children())
        if (auto *t = dynamic_cast<T *>(child))
            return t;
    return nullptr;
}

struct Suppress {
    Suppress() { ++suppressed; }
    ~Suppress() { --suppressed; }
};

// The window's active control, kept on the window.
class ActiveControlRecord : public QObject {
public:
    explicit ActiveControlRecord(QWidget *window) : QObject(window) {}
    QPointer<QWidget> control;

    static ActiveControlRecord *of(QWidget *window, bool create)
    {
        if (!window)
            return nullptr;
        auto *r = childOf<ActiveControlRecord>(window);
        if (!r && create)
            r = new ActiveControlRecord(window);
        return r;
    }
};

bool isWindowSwitch(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

class ControlEvents : public QObject {
public:
    explicit ControlEvents(QWidget *control) : QObject(control), m_control(control)
    {
        control->installEventFilter(this);
    }

    static ControlEvents *of(QWidget *control)
    {
        auto *e = childOf<ControlEvents>(control);
        return e ? e : new ControlEvents(control);
    }

    QVector<std::function<void()>> enter;
    QVector<std::function<void()>> exit;
    QVector<std::function<bool()>> checks;

    // Runs the exit handling of the window's active control: the checks, then the exit
    // handlers. Returns true when the control was left (or was not the active one).
    bool leave()
    {
        ActiveControlRecord *record = ActiveControlRecord::of(m_control->window(), true);
        if (record->control != m_control)
            return true;   // never entered (a focus move that was taken back)
        const QPointer<QWidget> self = m_control;
        bool left = true;
        {
            Suppress s;
            for (const auto &check : QVector<std::function<bool()>>(checks)) {
                bool ok = false;
                guard(m_control, [&] { ok = check(); });
                if (!self)
                    return true;
                if (!ok) {
                    left = false;
                    break;
                }
            }
            if (left) {
                for (const auto &handler : QVector<std::function<void()>>(exit)) {
                    if (!guard(m_control, handler)) {
                        left = false;
                        break;
                    }
                    if (!self)
                        return true;
                }
            }
        }
        if (!self)
            return true;
        if (left)
            record->control = nullptr;
        return left;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_control || suppressed > 0)
            return false;
        if (event->type() == QEvent::FocusIn)
            focusIn(static_cast<QFocusEvent *>(event)->reason());
        else if (event->type() == QEvent::FocusOut)
            return focusOut(static_cast<QFocusEvent *>(event)->reason());
        return false;
    }

private:
    void focusIn(Qt::FocusReason reason)
    {
        if (reason == Qt::PopupFocusReason)
            return;
        ActiveControlRecord *record = ActiveControlRecord::of(m_control->window(), true);
        if (record->control == m_control)
            return;   // the window came back; the control never left
        record->control = m_control;
        const QPointer<QWidget> self = m_control;
        for (const auto &handler : QVector<std::function<void()>>(enter)) {
            guard(m_control, handler);
            if (!self)
                return;
        }
    }

    // Returns true when the focus was kept (the focus-out is then not passed on).
    bool focusOut(Qt::FocusReason reason)
    {
        if (isWindowSwitch(reason))
            return false;
        const QPointer<QWidget> self = m_control;
        if (leave() || !self)
            return false;
        // Keep the focus: put it back before the move completes.
        Suppress s;
        ActiveControlRecord::of(m_control->window(), true)->control = m_control;
        m_control->setFocus(Qt::OtherFocusReason);
        return true;
    }

    QWidget *m_control;
};

} // namespace

void onEnter(QWidget *control, std::function<void()> handler)
{
    ControlEvents::of(control)->enter.append(std::move(handler));
}

void onExit(QWidget *control, std::function<void()> handler)
{
    ControlEvents::of(control)->exit.append(std::move(handler));
}

void addExitCheck(QWidget *control, std::function<bool()> check)
{
    ControlEvents::of(control)->checks.append(std::move(check));
}

QWidget *activeControl(QWidget *window)
{
    ActiveControlRecord *r = ActiveControlRecord::of(window, false);
    return r ? r->control.data() : nullptr;
}

bool clearActiveControl(QWidget *window)
{
    if (!window)
        return true;
    QWidget *focused = window->focusWidget();
    if (!focused)
        return true;
    if (!focused->hasFocus()) {
        // The window is not the active one: no focus event will come, so the exit handling
        // runs here. When it keeps the control, the control stays the window's focus.
        if (auto *events = childOf<ControlEvents>(focused); events && !events->leave())
            return false;
        ActiveControlRecord *record = ActiveControlRecord::of(window, false);
        if (record && record->control == focused)
            record->control = nullptr;
        Suppress s;
        focused->clearFocus();
        return true;
    }
    focused->clearFocus();
    return window->focusWidget() == nullptr || !window->focusWidget()->hasFocus();
}

bool focusControl(QWidget *control)
{
    if (!control)
        return false;
    QWidget *window = control->window();
    QWidget *before = window->focusWidget();
    control->setFocus(Qt::OtherFocusReason);
    return window->focusWidget() == control || before == control;
}

} // namespace station
