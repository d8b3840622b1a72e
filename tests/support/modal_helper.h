#pragma once
// Acts on modal windows as they appear. A window's code creates its modal child and runs
// exec(), which blocks the test; queue beforehand what to do with each modal window:
//
//   testsupport::ModalHelper modal;
//   modal.next<station::TF_MensagemPadrao>([](station::TF_MensagemPadrao *w) {
//       QCOMPARE(w->lblMsg->text(), QStringLiteral("Produto não encontrado"));
//       w->btnOk->click();
//   });
//   window.B_ConfirmaClick();          // shows the message modally
//   QVERIFY2(modal.allDone(), qPrintable(modal.report()));
//
// Steps run in order. A step waits (polling the event loop every few milliseconds, also
// inside nested modal loops) for an active modal window of its class (any class when none is
// given) that is not the one that was active when the step was armed. A step that finds no
// window within the time limit is recorded as a failure and every open modal window is
// rejected, so a test never hangs.

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testsupport {

class ModalHelper : public QObject {
public:
    explicit ModalHelper(int timeoutMs = 15000);
    ~ModalHelper() override;

    // The next modal window, whatever its class.
    ModalHelper &next(std::function<void(QWidget *)> action);
    // The next modal window of class T (or derived from it).
    template <class T>
    ModalHelper &next(std::function<void(T *)> action)
    {
        return nextOf(T::staticMetaObject.className(),
                      [action](QWidget *w) { action(qobject_cast<T *>(w)); });
    }
    ModalHelper &nextOf(const char *className, std::function<void(QWidget *)> action);

    // True when every queued step has run.
    bool allDone() const { return m_steps.isEmpty() && m_failures.isEmpty(); }
    int pending() const { return int(m_steps.size()); }
    QStringList failures() const { return m_failures; }
    // Text for assertion messages.
    QString report() const;
    // Class names of the windows acted on, in order.
    QStringList seen() const { return m_seen; }

private:
    struct Step {
        QByteArray className;
        std::function<void(QWidget *)> action;
        QPointer<QWidget> armedOn;
        bool armed = false;
        qint64 deadline = 0;
    };
    void poll();
    void arm(Step &step);
    static void closeModalWindows();

    QQueue<Step> m_steps;
    QStringList m_failures;
    QStringList m_seen;
    void schedule();
    bool m_polling = false;
    QPointer<QWidget> m_lastActed;
    qint64 m_idleDeadline = 0;
    int m_timeoutMs;
};

// Shows `window` and waits until it is the active window (a failed wait fails the test).
void showActive(QWidget &window);

// Saves a picture of `widget` as $STATION_TEST_OUTPUT/screenshots/<name>.png and returns the
// file's path (empty when it could not be written).
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace testsupport
