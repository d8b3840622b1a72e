#include "scripted_operator.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

namespace {

// The demo operator's password: the demo plant's documented default unless the demo was
// built with another one.
QString demoPassword()
{
    const QByteArray fromEnvironment = qgetenv("STATION_DEMO_OPERADOR_PASSWORD");
    return fromEnvironment.isEmpty() ? QStringLiteral("operador123") : QString::fromUtf8(fromEnvironment);
}

bool chooseLine(QWidget *window, const QString &part)
{
    auto *lines = window->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox2"));
    if (!lines)
        return false;
    for (int i = 0; i < lines->count(); ++i) {
        if (lines->itemText(i).contains(part)) {
            lines->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

} // namespace

void ScriptedOperator::handle(QWidget *window)
{
    screenshot(window);
    const QString name = window->objectName();
    if (name == QLatin1String("F_ImpressaoEtiquetasLogin") && !m_loggedIn) {
        // Log in on a line without processes.
        m_loggedIn = true;
        m_login = window;
        if (!chooseLine(window, QStringLiteral("TENDAL")))
            std::fprintf(stderr, "station-host: the demo line is not offered\n");
        if (auto *password = window->findChild<QLineEdit *>(QStringLiteral("Edit2"))) {
            password->setText(demoPassword());
            password->setFocus();
            QCoreApplication::postEvent(password, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        }
        return;
    }
    if (name == QLatin1String("F_ImpressaoEtiquetas")) {
        m_stationSeen = true;
        stationTour(window);
        return;
    }
    // Any other window: look at it, then leave it the way the operator would.
    if (auto *d = qobject_cast<QDialog *>(window)) {
        d->reject();
        if (d->isVisible())
            d->hide();
    } else {
        window->close();
    }
    // A message while logging in (wrong password, no line, no running order): the session
    // ends at the login.
    if (m_login && m_login->isVisible() && !m_stationSeen && window != m_login) {
        QPointer<QWidget> login = m_login;
        QTimer::singleShot(0, this, [login] {
            if (auto *d = qobject_cast<QDialog *>(login.data()); d && d->isVisible())
                d->reject();
        });
    }
}

void ScriptedOperator::stationTour(QWidget *station)
{
    QPointer<QWidget> st(station);
    auto key = [](QWidget *target, int k) {
        if (!target)
            return;
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier));
    };
    // The product field: a code typed and left with Enter.
    auto product = [key](QWidget *station, const QString &code) {
        auto *edit = station->findChild<QLineEdit *>(QStringLiteral("Edit2"));
        if (!edit || !edit->isEnabled()) {
            std::fprintf(stderr, "station-host: product entry is not open\n");
            return;
        }
        edit->setFocus();
        edit->setText(code);
        key(edit, Qt::Key_Return);
    };
    int delay = 300;
    // A line with processes, chosen in the station's own line list.
    QTimer::singleShot(delay, this, [st] {
        auto *lines = st ? st->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox2")) : nullptr;
        if (!lines)
            return;
        for (int i = 0; i < lines->count(); ++i) {
            if (lines->itemText(i).contains(QStringLiteral("DESOSSA"))) {
                lines->setCurrentIndex(i);
                emit lines->activated(i);
                return;
            }
        }
        std::fprintf(stderr, "station-host: the deboning line is not offered\n");
    });
    delay += 700;
    QTimer::singleShot(delay, this, [this, st] {
        if (st)
            screenshot(st);
    });
    // F1 starts production; then a product by its code and one by its EAN-13.
    delay += 500;
    QTimer::singleShot(delay, this, [st, key] {
        if (st)
            key(QApplication::focusWidget() ? QApplication::focusWidget() : st.data(), Qt::Key_F1);
    });
    delay += 800;
    QTimer::singleShot(delay, this, [st, product] {
        if (st)
            product(st, QStringLiteral("1001"));
    });
    delay += 1200;
    QTimer::singleShot(delay, this, [this, st] {
        if (st)
            screenshot(st);
    });
    delay += 500;
    QTimer::singleShot(delay, this, [st, product] {
        if (st)
            product(st, QStringLiteral("7891000002001"));
    });
    delay += 1200;
    QTimer::singleShot(delay, this, [this, st] {
        if (st)
            screenshot(st);
    });
    delay += 500;
    // The small dialogs the station owns, and the station message window.
    for (const char *dialog : {"F_ImpressaoEtiquetasTara", "F_ImpressaoEtiquetaQuantidade"}) {
        QTimer::singleShot(delay, this, [st, dialog] {
            if (!st)
                return;
            if (auto *d = st->findChild<QDialog *>(QString::fromLatin1(dialog)))
                d->show();
        });
        delay += 1200;
    }
    QTimer::singleShot(delay, this, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("F_ImpressaoEtiquetasMensagem")) {
                if (auto *text = w->findChild<QLabel *>(QStringLiteral("Panel1")))
                    text->setText(QStringLiteral("Lote inválido ou não permitido para o usuário!"));
                w->show();
            }
        }
    });
    delay += 1500;
    QTimer::singleShot(delay, this, [st] {
        if (st)
            st->close();
    });
}
