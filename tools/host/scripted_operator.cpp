#include "scripted_operator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <memory>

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
    m_watchdog.start(600000);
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
    if (preLabelWindow(window))
        return;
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
    if (reversalWindow(window))
        return;
    if (name == QLatin1String("F_ImpressaoEtiquetaQuantidade") && m_multiLabel) {
        quantityWindow(window);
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
    // A key as the keyboard sends it: Enter carries its character.
    auto key = [](QWidget *target, int k) {
        if (!target)
            return;
        const QString text = k == Qt::Key_Return ? QStringLiteral("\r") : QString();
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, text));
    };
    // The product field: a code typed and left with Enter.
    auto product = [key](QWidget *station, const QString &code) {
        auto *edit = station->findChild<QLineEdit *>(QStringLiteral("Edit2"));
        if (!edit || !edit->isEnabled()) {
            std::fprintf(stderr, "station-host: product entry is not open\n");
            return;
        }
        // Back at the station after a window of its own closed: it gets the keyboard first.
        if (!station->isActiveWindow()) {
            station->activateWindow();
            QCoreApplication::processEvents();
        }
        edit->setFocus();
        edit->setText(code);
        key(edit, Qt::Key_Return);
    };
    int delay = 300;
    // A line with processes, chosen in the station's own line list.
    QTimer::singleShot(delay, this, [this, st] { chooseStationLine(st, QStringLiteral("DESOSSA")); });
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
    QTimer::singleShot(delay, this, [this, st, key, product] {
        if (st)
            weighingTour(st, key, product);
    });
}

// Chooses a line in the station's own line list, as the operator does.
void ScriptedOperator::chooseStationLine(QPointer<QWidget> st, const QString &part)
{
    auto *lines = st ? st->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox2")) : nullptr;
    for (int i = 0; lines && i < lines->count(); ++i) {
        if (lines->itemText(i).contains(part)) {
            lines->setCurrentIndex(i);
            emit lines->activated(i);
            return;
        }
    }
    std::fprintf(stderr, "station-host: the line %s is not offered\n", qPrintable(part));
}

// Waits (polling) until `done` holds, then runs `then`; a step that does not happen in time is
// reported and the session goes on.
void ScriptedOperator::waitUntil(const char *what, int timeoutMs, std::function<bool()> done,
                                 std::function<void()> then)
{
    auto *poll = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    connect(poll, &QTimer::timeout, this, [this, poll, clock, what, timeoutMs, done, then] {
        const bool ok = done();
        if (!ok && clock->elapsed() < timeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        if (!ok) {
            std::fprintf(stderr, "station-host: %s did not happen in time\n", what);
            m_failed = true;
        }
        then();
    });
    poll->start(100);
}

bool ScriptedOperator::canConfirm(const QPointer<QWidget> &st)
{
    auto *ok = st ? st->findChild<QPushButton *>(QStringLiteral("BitBtn3")) : nullptr;
    return ok && ok->isEnabled();
}

QWidget *ScriptedOperator::keyTarget(const QPointer<QWidget> &st)
{
    QWidget *f = QApplication::focusWidget();
    return f && f->window() == st ? f : st.data();
}

// The printer port of the session (the login's printer list).
QString ScriptedOperator::printerPort() const
{
    auto *ports = m_login ? m_login->findChild<QComboBox *>(QStringLiteral("ComboBox1")) : nullptr;
    return ports ? ports->currentText().trimmed() : QString();
}

// True once the printer port holds a label that was not kept yet, unchanged since the last
// look (the job has finished writing it); the label is kept as out/labels/caixa-NN.prn.
bool ScriptedOperator::newLabelPrinted()
{
    QFile port(printerPort());
    if (printerPort().isEmpty() || !port.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = port.readAll();
    const bool steady = !bytes.isEmpty() && bytes != m_lastLabel && bytes == m_previousLook;
    m_previousLook = bytes;
    if (!steady)
        return false;
    m_lastLabel = bytes;
    const QString copy = QStringLiteral("out/labels/caixa-%1.prn").arg(++m_labels, 2, 10, QLatin1Char('0'));
    QFile out(copy);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size())
        std::printf("station-host: label printed -> %s\n", qPrintable(copy));
    return true;
}

// Weighs boxes on the running station: a stable weight confirmed with F5, one confirmed by
// automatic weighing after the scale returned to zero, a second product, and one weighing
// issued as three labels through the quantity window.
void ScriptedOperator::weighingTour(QPointer<QWidget> st, KeyFn key, ProductFn product)
{
    auto confirmable = [st] { return canConfirm(st); };
    auto zero = [st] {
        auto *gross = st ? st->findChild<QLabel *>(QStringLiteral("lblPesoBruto")) : nullptr;
        return gross && gross->text().trimmed().toDouble() == 0.0;
    };
    auto check = [st](const char *name, bool on) {
        if (auto *box = st ? st->findChild<QCheckBox *>(QString::fromLatin1(name)) : nullptr)
            if (box->isChecked() != on)
                box->click();
    };
    auto f5 = [st, key] {
        if (st)
            key(keyTarget(st), Qt::Key_F5);
    };
    m_previousLook.clear();
    {
        QFile port(printerPort());
        if (port.open(QIODevice::ReadOnly))
            m_lastLabel = m_previousLook = port.readAll();
    }
    const int stable = 30000, printed = 30000;
    // 1. The scale settles on the box: F5.
    waitUntil("a stable weight for F5", stable, confirmable, [=, this] {
        screenshot(st);
        std::printf("station-host: stable weight; F5\n");
        f5();
        waitUntil("the label of the F5 box", printed, [this] { return newLabelPrinted(); }, [=, this] {
            screenshot(st);
            // 2. Automatic weighing: the box comes off, the next one settles and prints itself.
            std::printf("station-host: automatic weighing on\n");
            check("CheckBox2", true);
            waitUntil("the scale's return to zero", stable, zero, [=, this] {
                waitUntil("the automatically weighed box's label", printed + stable, [this] { return newLabelPrinted(); }, [=, this] {
                    screenshot(st);
                    check("CheckBox2", false);
                    // 3. A second product, weighed and confirmed with F5.
                    product(st, QStringLiteral("1001"));
                    waitUntil("the scale's return to zero", stable, zero, [=, this] {
                        waitUntil("a stable weight of the second product", stable, confirmable, [=, this] {
                            screenshot(st);
                            f5();
                            waitUntil("the second product's label", printed, [this] { return newLabelPrinted(); }, [=, this] {
                                // 4. Several labels from one weighing: a product of fixed standard
                                // weight on the sausage line, three labels through the quantity window.
                                chooseStationLine(st, QStringLiteral("EMBUTIDOS"));
                                QTimer::singleShot(1500, this, [=, this] {
                                    key(keyTarget(st), Qt::Key_F1);
                                    QTimer::singleShot(1500, this, [=, this] {
                                        product(st, QStringLiteral("4001"));
                                        // The operator passes through the standard weight with Tab.
                                        QTimer::singleShot(1000, this, [st] {
                                            auto *standard = st ? st->findChild<QWidget *>(QStringLiteral("ndtPesoPadrao")) : nullptr;
                                            auto *entry = st ? st->findChild<QWidget *>(QStringLiteral("Edit2")) : nullptr;
                                            if (!standard || !entry)
                                                return;
                                            standard->setFocus();
                                            QTimer::singleShot(300, standard, [entry] { entry->setFocus(); });
                                        });
                                        waitUntil("the standard weight", 10000, confirmable, [=, this] {
                                            check("CheckBox1", true);
                                            screenshot(st);
                                            m_multiLabel = true;
                                            std::printf("station-host: several labels; F5\n");
                                            f5();
                                            waitUntil("the quantity window's labels", printed + stable,
                                                      [this] { return m_multiLabelDone; }, [=, this] {
                                                          m_multiLabel = false;
                                                          palletTour(st, key, [=, this] {
                                                              backToSausages(st, key, [=, this] {
                                                                  reversalTour(st, key, [=, this] {
                                                                      preLabelTour(st, key, product, [=, this] {
                                                                          frozenServerTour(st, key, [=, this] { finalTour(st); });
                                                                      });
                                                                  });
                                                              });
                                                          });
                                                      });
                                        });
                                    });
                                });
                            });
                        });
                    });
                });
            });
        });
    });
}

// The quantity window of the several-labels step: three labels, then "&Sair" once they printed.
void ScriptedOperator::quantityWindow(QWidget *window)
{
    m_multiLabel = false;
    QPointer<QWidget> w(window);
    auto *quantity = window->findChild<QLineEdit *>(QStringLiteral("nedQtdEtq"));
    QAbstractButton *print = nullptr, *leave = nullptr;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (b->text() == QLatin1String("&Imprimir"))
            print = b;
        if (b->objectName() == QLatin1String("B_Sair"))
            leave = b;
    }
    if (!quantity || !print || !leave) {
        std::fprintf(stderr, "station-host: the quantity window is not as expected\n");
        m_failed = true;
        m_multiLabelDone = true;
        if (auto *d = qobject_cast<QDialog *>(window))
            d->reject();
        return;
    }
    quantity->setFocus();
    quantity->setText(QStringLiteral("3"));
    QPointer<QAbstractButton> sair(leave);
    QTimer::singleShot(300, this, [this, w, print, sair] {
        if (!w)
            return;
        print->click();
        // Done once labels came and the port then stayed quiet for two seconds.
        auto labels = std::make_shared<int>(0);
        auto quiet = std::make_shared<int>(0);
        waitUntil("the three labels", 60000, [this, labels, quiet] {
            if (newLabelPrinted()) {
                ++*labels;
                *quiet = 0;
            } else {
                ++*quiet;
            }
            return *labels >= 1 && *quiet > 20;
        }, [this, w, sair] {
            if (w)
                screenshot(w);
            if (sair)
                sair->click();
            if (auto *d = qobject_cast<QDialog *>(w.data()); d && d->isVisible())
                d->reject();
            m_multiLabelDone = true;
        });
    });
}

// The station's small dialogs and the message window, then the station closes.
void ScriptedOperator::finalTour(QPointer<QWidget> st)
{
    int delay = 500;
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
