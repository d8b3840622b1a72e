/*
 * Measures how long the application goes without user activity, and emits idleReached once that
 * stretch reaches the interval. hook() installs an application-wide event filter and ties the
 * event dispatcher's aboutToBlock to idle(), which starts one count per idle stretch from the
 * replaceable clock. Key presses, left or right mouse presses and the posted activity event call
 * activity(), which ends the count. The single-shot timer calls check(), which re-arms itself for
 * the remaining time when it fires early. The destructor calls unhook(), so the filter and the
 * dispatcher connection do not outlive the watch.
 */
#include "stops/idle_watch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMouseEvent>
#include <chrono>

namespace station {

IdleWatch::IdleWatch(QObject *parent) : QObject(parent)
{
    // The default clock is steady_clock in milliseconds, so changes to the wall clock do not alter
    // elapsed times; setClock replaces it.
    m_clock = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
    // Single-shot, because check() restarts it itself with the time still missing.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdleWatch::check);
}

IdleWatch::~IdleWatch()
{
    unhook();
}

QEvent::Type IdleWatch::activityEvent()
{
    // The type is registered only on the first call and kept in a function-local static, so the
    // poster and the filter always compare the same value.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void IdleWatch::signalActivity(QObject *target)
{
    if (target)
        QCoreApplication::postEvent(target, new QEvent(activityEvent()));
}

void IdleWatch::setInterval(int ms)
{
    // Clamped to at least 1 ms: 0 or a negative value becomes 1.
    m_interval = qMax(1, ms);
}

void IdleWatch::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

void IdleWatch::hook()
{
    // A second call does nothing, so the filter is never installed twice. Without an application
    // instance m_hooked stays false, so a later call can try again.
    if (m_hooked || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    // aboutToBlock fires each time the dispatcher of this object's thread runs out of work and is
    // about to wait.
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(thread()))
        m_idleConnection = connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &IdleWatch::idle);
    m_hooked = true;
}

void IdleWatch::unhook()
{
    if (!m_hooked)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    // Stopping the timer and clearing m_counting means a later hook() begins with a fresh count.
    disconnect(m_idleConnection);
    m_timer.stop();
    m_counting = false;
    m_hooked = false;
}

void IdleWatch::idle()
{
    // aboutToBlock fires many times during one idle stretch; ignoring it while counting keeps
    // m_since at the stretch's start.
    if (m_counting)
        return;
    m_counting = true;
    m_since = m_clock();
    m_timer.start(m_interval);
}

void IdleWatch::activity()
{
    m_counting = false;
    m_timer.stop();
}

void IdleWatch::check()
{
    if (!m_counting)
        return;
    // Example: interval 30000, count began at 1000, check at 25000 → elapsed 24000, so the timer
    // restarts for 6000.
    const qint64 elapsed = m_clock() - m_since;
    if (elapsed < m_interval) {
        m_timer.start(int(m_interval - elapsed));
        return;
    }
    // Counting stops before the signal, so a new count begins only at the next idle moment.
    m_counting = false;
    m_timer.stop();
    emit idleReached(elapsed);
}

bool IdleWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        activity();
        break;
    case QEvent::MouseButtonPress: {
        const auto *m = static_cast<QMouseEvent *>(event);
        // Other mouse buttons do not count as activity.
        if (m->button() == Qt::LeftButton || m->button() == Qt::RightButton)
            activity();
        break;
    }
    default:
        if (event->type() == activityEvent())
            activity();
        break;
    }
    // The filter only observes: it returns the base result, so events still reach their targets.
    return QObject::eventFilter(watched, event);
}

} // namespace station
