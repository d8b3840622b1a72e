#include "scripted_operator.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <cstdio>

ScriptedOperator::ScriptedOperator(const QString &screenshotDir, QObject *parent)
    : QObject(parent), m_dir(screenshotDir)
{
    m_dir.mkpath(QStringLiteral("."));
    qApp->installEventFilter(this);
    // A session that hangs is a failed demo.
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        std::fprintf(stderr, "station-host: the scripted session did not finish in time\n");
        m_failed = true;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
    });
    m_watchdog.start(120000);
}

ScriptedOperator::~ScriptedOperator()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ScriptedOperator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow() && !m_seen.contains(w)) {
            m_seen.insert(w);
            QPointer<QWidget> guard(w);
            connect(w, &QObject::destroyed, this, [this, w] { m_seen.remove(w); });
            QTimer::singleShot(400, this, [this, guard] {
                if (guard && guard->isVisible())
                    handle(guard);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScriptedOperator::screenshot(QWidget *window)
{
    QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                  : window->objectName();
    name.replace(QLatin1String("::"), QLatin1String("_"));
    const QString file = m_dir.filePath(QStringLiteral("%1-%2.png").arg(++m_count, 2, 10, QLatin1Char('0')).arg(name));
    if (!window->grab().save(file))
        std::fprintf(stderr, "station-host: could not save %s\n", qPrintable(file));
    else
        std::printf("station-host: screenshot %s\n", qPrintable(file));
}

void ScriptedOperator::handle(QWidget *window)
{
    screenshot(window);
    // The session so far: look at the window, then leave it the way the operator would.
    if (auto *d = qobject_cast<QDialog *>(window))
        d->reject();
    else
        window->close();
}
