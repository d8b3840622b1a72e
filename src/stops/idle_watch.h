#pragma once
// The idle watch of the production stop control. It counts idle time application-wide: an
// event filter on the application sees key presses, left and right mouse presses and the
// station's activity event (posted after each print) and stops the count; the next moment the
// event loop has nothing to do starts it again from zero (enabling a running count does not
// restart it). Elapsed time comes from a monotonic clock that tests replace, so the watch
// does not depend on the terminal's wall clock.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <functional>

namespace station {

class IdleWatch : public QObject {
    Q_OBJECT
public:
    explicit IdleWatch(QObject *parent = nullptr);
    ~IdleWatch() override;

    // The event type of the station's activity signal (post it to any object).
    static QEvent::Type activityEvent();
    // Posts the activity signal to `target`.
    static void signalActivity(QObject *target);

    void setInterval(int ms);
    int interval() const { return m_interval; }
    // The monotonic clock in milliseconds (default: a steady clock); tests replace it.
    void setClock(std::function<qint64()> clock);
    qint64 now() const { return m_clock(); }

    // Hooks the application's events and idle moments (once); unhook() undoes it.
    void hook();
    void unhook();
    bool hooked() const { return m_hooked; }

    // The application became idle: start counting unless already counting.
    void idle();
    // Activity: stop counting; the next idle moment starts from zero.
    void activity();
    bool counting() const { return m_counting; }
    // The idle timer's check: when the idle time reached the interval, counting stops and
    // idleReached() carries the idle milliseconds; otherwise the timer waits for the rest.
    void check();

signals:
    void idleReached(qint64 idleMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<qint64()> m_clock;
    QTimer m_timer;
    int m_interval = 30000;
    qint64 m_since = 0;
    bool m_counting = false;
    bool m_hooked = false;
    QMetaObject::Connection m_idleConnection;
};

} // namespace station
