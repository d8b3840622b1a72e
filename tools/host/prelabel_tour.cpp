// The scripted operator's pre-label, internal-label and stop steps: on the boxing line it reads
// a pre-label (F9) and weighs the box, reads the internal labels of three pieces (F3) and
// weighs that box, then stops the terminal (F12) and closes the stop with a category and a
// reason. The pre-label and the internal labels to read are the demo's unused ones, named by
// the demo script (STATION_DEMO_PRE_ETIQUETA, STATION_DEMO_ETIQUETAS_INTERNAS).

#include "scripted_operator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <cstdio>

namespace {

// A key as the keyboard sends it: Enter carries its character, as a real key press does.
void postKey(QWidget *target, int k)
{
    if (!target)
        return;
    const QString text = k == Qt::Key_Return ? QStringLiteral("\r") : QString();
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, text));
}

QWidget *visibleWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

QStringList internalLabels()
{
    return QString::fromLocal8Bit(qgetenv("STATION_DEMO_ETIQUETAS_INTERNAS")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// The windows of these steps; true when the window was one of them.
bool ScriptedOperator::preLabelWindow(QWidget *window)
{
    const QString name = window->objectName();
    QPointer<QWidget> w(window);
    if (name == QLatin1String("F_LeituraPreEtiqueta")) {
        auto *field = window->findChild<QLineEdit *>(QStringLiteral("edtEtiqueta"));
        const QString code = QString::fromLocal8Bit(qgetenv("STATION_DEMO_PRE_ETIQUETA"));
        if (!field || code.isEmpty() || m_preLabelRead) {
            if (auto *d = qobject_cast<QDialog *>(window))
                d->reject();
            return true;
        }
        m_preLabelRead = true;
        std::printf("station-host: pre-label %s read\n", qPrintable(code));
        // The reader types the code into the field and ends it with Enter, once the window is up.
        QTimer::singleShot(500, this, [this, w, field, code] {
            if (!w)
                return;
            w->activateWindow();
            field->setFocus();
            for (const QChar c : code) {
                QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c)));
                QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c)));
            }
            QTimer::singleShot(300, this, [this, w, field] {
                if (!w)
                    return;
                screenshot(w);
                postKey(field, Qt::Key_Return);
                QTimer::singleShot(1500, this, [w, field] {
                    if (w && w->isVisible())
                        std::fprintf(stderr, "station-host: the pre-label window stays open (field \"%s\", focus %s)\n",
                                     qPrintable(field->text()),
                                     QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none");
                });
            });
        });
        return true;
    }
    if (name == QLatin1String("F_ImpressaoEtiquetaConferencia")) {
        auto *field = window->findChild<QLineEdit *>(QStringLiteral("edtCodBarManual"));
        const QStringList codes = internalLabels();
        if (!field || codes.isEmpty() || m_internalLabelsRead) {
            if (auto *d = qobject_cast<QDialog *>(window))
                d->reject();
            return true;
        }
        m_internalLabelsRead = true;
        int delay = 200;
        for (const QString &code : codes) {
            QTimer::singleShot(delay, this, [w, field, code] {
                if (!w)
                    return;
                field->setFocus();
                field->setText(code);
                postKey(field, Qt::Key_Return);
            });
            delay += 500;
        }
        QTimer::singleShot(delay + 300, this, [this, w, field] {
            if (!w)
                return;
            std::printf("station-host: internal labels read; F5\n");
            screenshot(w);
            field->setFocus();
            postKey(field, Qt::Key_F5);
        });
        return true;
    }
    if (name == QLatin1String("F_ControleParadaProducao")) {
        // A category, one of its reasons, then "&Voltar" (the stop is closed with them).
        QTimer::singleShot(600, this, [this, w] {
            if (!w)
                return;
            QPushButton *categoria = nullptr;
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->objectName().startsWith(QLatin1String("tileCategoria_")) && !categoria)
                    categoria = b;
            if (categoria)
                categoria->click();
            QTimer::singleShot(600, this, [this, w] {
                if (!w)
                    return;
                for (QPushButton *b : w->findChildren<QPushButton *>())
                    if (b->objectName().startsWith(QLatin1String("tileMotivo_"))) {
                        b->click();
                        break;
                    }
                QTimer::singleShot(1500, this, [this, w] {
                    if (!w)
                        return;
                    screenshot(w);
                    std::printf("station-host: stop closed with a category and a reason\n");
                    if (auto *voltar = w->findChild<QToolButton *>(QStringLiteral("B_Voltar")))
                        voltar->click();
                    if (w->isVisible()) {
                        std::fprintf(stderr, "station-host: the stop window did not close\n");
                        m_failed = true;
                        w->hide();
                    }
                });
            });
        });
        return true;
    }
    return false;
}

void ScriptedOperator::preLabelTour(QPointer<QWidget> st, KeyFn key, ProductFn product, std::function<void()> then)
{
    auto focusOr = [st] { return keyTarget(st); };
    auto confirmable = [st] { return canConfirm(st); };
    auto entry = [st] {
        auto *edit = st ? st->findChild<QLineEdit *>(QStringLiteral("Edit2")) : nullptr;
        return edit ? edit->text() : QString();
    };
    if (qEnvironmentVariableIsEmpty("STATION_DEMO_PRE_ETIQUETA")) {
        std::printf("station-host: no unused pre-label in the demo plant; the pre-label steps are skipped\n");
        then();
        return;
    }
    // These steps get their own time on the session's watchdog.
    if (m_watchdog.isActive())
        m_watchdog.start(m_watchdog.remainingTime() + 150000);
    const int stable = 30000, printed = 30000;
    // 1. The boxing line, production, and the pre-label (F9).
    openProduct(st, key, QStringLiteral("PRE-ETIQUETAS"), QString(), [=, this] {
        QTimer::singleShot(0, this, [=, this] {
            std::printf("station-host: F9 reads a pre-label\n");
            key(focusOr(), Qt::Key_F9);
            waitUntil("the pre-label's product", 15000, [=] {
                return entry() == QLatin1String("6001") && !visibleWindow("F_LeituraPreEtiqueta");
            }, [=, this] {
                std::printf("station-host: product after the pre-label: \"%s\"\n", qPrintable(entry()));
                // 2. The box of the pre-label is weighed and confirmed.
                waitUntil("a stable weight for the pre-label's box", stable, confirmable, [=, this] {
                    screenshot(st);
                    key(focusOr(), Qt::Key_F5);
                    waitUntil("the pre-label box's label", printed, [this] { return newLabelPrinted(); }, [=, this] {
                        // 3. The rib: its pieces' internal labels (F3), then the box.
                        product(st, QStringLiteral("6002"));
                        QTimer::singleShot(1500, this, [=, this] {
                            std::printf("station-host: F3 reads internal labels\n");
                            key(focusOr(), Qt::Key_F3);
                            waitUntil("the internal labels", 20000, [st] {
                                auto *pieces = st ? st->findChild<QSpinBox *>(QStringLiteral("AdrockSpinEdit1")) : nullptr;
                                return pieces && pieces->value() == 3 && !visibleWindow("F_ImpressaoEtiquetaConferencia");
                            }, [=, this] {
                                waitUntil("a stable weight for the rib's box", stable, confirmable, [=, this] {
                                    screenshot(st);
                                    key(focusOr(), Qt::Key_F5);
                                    waitUntil("the rib box's label", printed, [this] { return newLabelPrinted(); }, [=, this] {
                                        // 4. A stop (F12), closed with a category and a reason.
                                        std::printf("station-host: F12 stops the terminal\n");
                                        key(focusOr(), Qt::Key_F12);
                                        QTimer::singleShot(1000, this, [=, this] {
                                            waitUntil("the end of the stop", 20000,
                                                      [] { return !visibleWindow("F_ControleParadaProducao"); }, then);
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
