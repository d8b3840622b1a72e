#include "support/modal_helper.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QPixmap>

namespace testsupport {

ModalHelper::ModalHelper(int timeoutMs) : m_timeoutMs(timeoutMs)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

ModalHelper::~ModalHelper()
{
    m_timer.stop();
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
    m_timer.start();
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
    if (m_running || m_steps.isEmpty()) {
        if (m_steps.isEmpty())
            m_timer.stop();
        return;
    }
    Step &step = m_steps.head();
    if (!step.armed)
        arm(step);
    QWidget *modal = QApplication::activeModalWidget();
    const bool matches = modal && modal->isVisible()
        && (step.armedOn.isNull() || modal != step.armedOn.data())
        && (step.className.isEmpty() || modal->inherits(step.className.constData()));
    if (!matches) {
        if (QDateTime::currentMSecsSinceEpoch() > step.deadline) {
            m_failures << QStringLiteral("no modal window%1 appeared")
                              .arg(step.className.isEmpty() ? QString()
                                                            : QStringLiteral(" of class ") + QString::fromLatin1(step.className));
            m_steps.clear();
            m_timer.stop();
            // Unblock the test: reject every open modal window.
            for (int guard = 0; guard < 10; ++guard) {
                QWidget *w = QApplication::activeModalWidget();
                if (!w)
                    break;
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->done(QDialog::Rejected);
                else
                    w->close();
            }
        }
        return;
    }
    Step current = m_steps.dequeue();
    m_seen << QString::fromLatin1(modal->metaObject()->className());
    if (!m_steps.isEmpty())
        m_steps.head().armed = false;   // armed after this action, against the window now active
    m_running = true;
    current.action(modal);
    m_running = false;
    if (!m_steps.isEmpty()) {
        Step &following = m_steps.head();
        if (!following.armed) {
            following.armed = true;
            following.armedOn = modal;
            following.deadline = QDateTime::currentMSecsSinceEpoch() + m_timeoutMs;
        }
    } else {
        m_timer.stop();
    }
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
