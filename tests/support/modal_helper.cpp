#include "support/modal_helper.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QTest>

namespace testsupport {

ModalHelper::ModalHelper(int timeoutMs) : m_timeoutMs(timeoutMs)
{

}

ModalHelper::~ModalHelper()
{
    m_polling = false;
}

// Polls through a fresh single-shot timer each time: a repeating timer would not fire again
// inside the nested event loop of a window opened by an action.
void ModalHelper::schedule()
{
    m_polling = true;
    QTimer::singleShot(10, this, [this] { poll(); });
}

ModalHelper &ModalHelper::next(std::function<void(QWidget *)> action)
{
    return nextOf(nullptr, std::move(action));
}

ModalHelper &ModalHelper::nextOf(const char *className, std::function<void(QWidget *)> action)
{
    Step step;
    step.className = className ? QByteArray(className) : QByteArray();
    step.action = std::move(action);
    m_steps.enqueue(step);
    if (m_steps.size() == 1)
        arm(m_steps.head());
    if (!m_polling)
        schedule();
    return *this;
}

void ModalHelper::arm(Step &step)
{
    step.armed = true;
    step.armedOn = QApplication::activeModalWidget();
    step.deadline = QDateTime::currentMSecsSinceEpoch() + m_timeoutMs;
}

QString ModalHelper::report() const
{
    QStringList parts;
    if (!m_steps.isEmpty())
        parts << QStringLiteral("%1 modal step(s) did not run").arg(m_steps.size());
    parts << m_failures;
    if (!m_seen.isEmpty())
        parts << QStringLiteral("windows acted on: ") + m_seen.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}

void ModalHelper::poll()
{
    m_polling = false;
    if (m_steps.isEmpty()) {
        // The last window acted on must close in time, or the test would wait forever.
        if (m_lastActed && m_lastActed->isVisible() && QApplication::activeModalWidget() == m_lastActed) {
            if (QDateTime::currentMSecsSinceEpoch() > m_idleDeadline) {
                m_failures << QStringLiteral("%1 stayed open after the last step").arg(m_seen.last());
                closeModalWindows();
                return;
            }
            schedule();
        }
        return;
    }
    Step &step = m_steps.head();
    if (!step.armed)
        arm(step);
    QWidget *modal = QApplication::activeModalWidget();
    const bool matches = modal && modal->isVisible()
        && (step.armedOn.isNull() || modal != step.armedOn.data())
        && (step.className.isEmpty() || modal->inherits(step.className.constData()));
    // Act once the window is active (its focus is set), unless the platform never activates it.
    const bool active = modal && (modal->isActiveWindow()
                                  || QDateTime::currentMSecsSinceEpoch() > step.deadline - m_timeoutMs / 2);
    if (!matches || !active) {
        if (!matches && QDateTime::currentMSecsSinceEpoch() > step.deadline) {
            m_failures << QStringLiteral("no modal window%1 appeared")
                              .arg(step.className.isEmpty() ? QString()
                                                            : QStringLiteral(" of class ") + QString::fromLatin1(step.className));
            m_steps.clear();
            closeModalWindows();
            return;
        }
        schedule();
        return;
    }
    Step current = m_steps.dequeue();
    m_seen << QString::fromLatin1(modal->metaObject()->className());
    // The following step waits for a window other than this one; it may run inside this
    // action (a window opened by the action).
    if (!m_steps.isEmpty()) {
        Step &following = m_steps.head();
        following.armed = true;
        following.armedOn = modal;
        following.deadline = QDateTime::currentMSecsSinceEpoch() + m_timeoutMs;
    }
    const QPointer<QWidget> actedOn = modal;
    schedule();   // keeps polling inside the action's own modal windows
    current.action(modal);
    if (QTest::currentTestFailed()) {
        // A check inside the action failed: unblock the test rather than wait forever.
        m_failures << QStringLiteral("a check failed while acting on %1").arg(m_seen.last());
        m_steps.clear();
        closeModalWindows();
        return;
    }
    if (m_steps.isEmpty()) {
        m_lastActed = actedOn;
        m_idleDeadline = QDateTime::currentMSecsSinceEpoch() + m_timeoutMs;
        if (!m_polling)
            schedule();
    }
}

void ModalHelper::closeModalWindows()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            break;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->done(QDialog::Rejected);
        else
            w->close();
    }
}

void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    QString base = qEnvironmentVariable("STATION_TEST_OUTPUT");
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/station-test-output");
    const QString dir = base + QStringLiteral("/screenshots");
    if (!QDir().mkpath(dir))
        return QString();
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    const QPixmap picture = widget->grab();
    return picture.save(path, "PNG") ? path : QString();
}

} // namespace testsupport
