// The scripted operator's reversal and reprint steps: the last box reversed with Alt+F11, the
// product's latest box reversed with F11 and a typed reason, a second copy (F10) and the last
// label (F8), both authorised by the supervisor in the password dialog.

#include "scripted_operator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

namespace {

// The demo supervisor, who holds the reprint rights.
QString supervisorPassword()
{
    const QByteArray fromEnvironment = qgetenv("STATION_DEMO_SUPERVISOR_PASSWORD");
    return fromEnvironment.isEmpty() ? QStringLiteral("supervisor123") : QString::fromUtf8(fromEnvironment);
}

void sendKey(QWidget *target, int key, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    if (!target)
        return;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, mod));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, mod));
}

template <class T>
T *child(QWidget *w, const char *name)
{
    return w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

void ScriptedOperator::reversalTour(QPointer<QWidget> st, KeyFn, std::function<void()> then)
{
    auto stationKey = [st](int key, Qt::KeyboardModifiers mod) {
        if (!st)
            return;
        QWidget *focus = QApplication::focusWidget();
        sendKey(focus && focus->window() == st ? focus : st.data(), key, mod);
    };
    int delay = 1500;
    // 1. The last box, reversed with Alt+F11 (the question is answered in reversalWindow).
    QTimer::singleShot(delay, this, [this, stationKey] {
        std::printf("station-host: reversal of the last box (Alt+F11)\n");
        m_reversalStep = 1;
        stationKey(Qt::Key_F11, Qt::AltModifier);
    });
    delay += 3000;
    // 2. Another box, reversed with F11: the product's latest box, a reason typed.
    QTimer::singleShot(delay, this, [this, st, stationKey] {
        if (st)
            screenshot(st);
        std::printf("station-host: reversal of a box (F11)\n");
        m_reversalStep = 2;
        stationKey(Qt::Key_F11, Qt::NoModifier);
    });
    delay += 5000;
    // 3. A second copy (F10) authorised by the supervisor.
    QTimer::singleShot(delay, this, [this, stationKey] {
        std::printf("station-host: second copy (F10)\n");
        m_reversalStep = 3;
        stationKey(Qt::Key_F10, Qt::NoModifier);
    });
    delay += 6000;
    QTimer::singleShot(delay, this, [this] { newLabelPrinted(); });
    // 4. The last label (F8).
    delay += 500;
    QTimer::singleShot(delay, this, [this, stationKey] {
        std::printf("station-host: last label (F8)\n");
        m_reversalStep = 4;
        stationKey(Qt::Key_F8, Qt::NoModifier);
    });
    delay += 5000;
    QTimer::singleShot(delay, this, [this, st, then] {
        newLabelPrinted();
        m_reversalStep = 0;
        // A refusal still open (no last label for the current order) is read and closed.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("F_ImpressaoEtiquetasMensagem") && w->isVisible()) {
                screenshot(w);
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->accept();
            }
        }
        if (st)
            screenshot(st);
        then();
    });
}

// Plays the windows of the reversal steps; false for any other window.
bool ScriptedOperator::reversalWindow(QWidget *window)
{
    if (m_reversalStep == 0)
        return false;
    const QString name = window->objectName();
    // The question of the last box's reversal.
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        if (box->text().contains(QStringLiteral("Deseja estornar"))) {
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            return true;
        }
        return false;
    }
    // The password dialog of the second copy and the last label: the supervisor.
    if (name == QLatin1String("F_VerificaSenha") && (m_reversalStep == 3 || m_reversalStep == 4)) {
        auto *user = child<QLineEdit>(window, "Usuario");
        auto *password = child<QLineEdit>(window, "Senha");
        auto *ok = child<QToolButton>(window, "SpeedButton2");
        if (!user || !password || !ok)
            return false;
        user->setText(QStringLiteral("SUPERVISOR"));
        password->setText(supervisorPassword());
        QPointer<QToolButton> okButton(ok);
        QTimer::singleShot(200, this, [okButton] {
            if (okButton)
                okButton->click();
        });
        return true;
    }
    // The label detail dialog: the product's latest box, a reason, OK.
    if (name == QLatin1String("F_ImpressaoEtiquetasDetalhe") && (m_reversalStep == 2 || m_reversalStep == 3)) {
        QPointer<QWidget> d(window);
        const bool reversal = m_reversalStep == 2;
        if (auto *manual = child<QRadioButton>(window, "AdrockRadioButton2"); manual && manual->isEnabled())
            manual->click();
        if (auto *produto = child<QCheckBox>(window, "CheckBox2"))
            produto->click();
        if (auto *codigo = child<QLineEdit>(window, "Edit2")) {
            codigo->setFocus();
            codigo->setText(QStringLiteral("4001"));
        }
        if (auto *lookup = child<QToolButton>(window, "SpeedButton4"))
            lookup->click();
        QTimer::singleShot(600, this, [this, d, reversal] {
            if (!d)
                return;
            if (auto *motivo = child<QLineEdit>(d, reversal ? "edtMotivoEstorno" : "Edit3")) {
                motivo->setFocus();
                motivo->setText(reversal ? QStringLiteral("2") : QStringLiteral("1"));
            }
            if (auto *edit1 = child<QLineEdit>(d, "Edit1"))
                edit1->setFocus();   // leaving the reason shows its description
            QTimer::singleShot(400, this, [this, d] {
                if (!d)
                    return;
                screenshot(d);
                if (auto *ok = child<QToolButton>(d, "SpeedButton2"); ok && ok->isEnabled()) {
                    ok->click();
                } else {
                    std::fprintf(stderr, "station-host: the detail dialog did not load the box\n");
                    m_failed = true;
                    if (auto *dialog = qobject_cast<QDialog *>(d.data()))
                        dialog->reject();
                }
            });
        });
        return true;
    }
    return false;
}
