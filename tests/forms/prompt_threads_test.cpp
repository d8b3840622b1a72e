// The prompt service and the error report from a background thread: the prompt runs on the
// UI thread (a blocking queued call) while the UI thread waits for the job in a local event
// loop, and the answer, or the service's error, comes back to the job's thread.

#include "core/error.h"
#include "core/prompts.h"
#include "forms/guard.h"
#include "forms/message_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

using namespace station;

namespace {

// Records the thread each prompt ran on.
class ThreadRecordingPrompts : public testsupport::ScriptedPrompts {
public:
    // Each ask() appends the thread it ran on, so a test can compare that list with the UI thread.
    QVector<QThread *> threads;
    // When set, ask() throws an Error before consulting the script, standing for a service that
    // fails.
    bool fail = false;
    PromptAnswer ask(const Prompt &prompt) override
    {
        threads << QThread::currentThread();
        if (fail)
            throw Error(QStringLiteral("serviço indisponível"));
        return ScriptedPrompts::ask(prompt);
    }
};

// Runs `job` on a thread of its own while the UI thread waits in a local event loop (as a
// UI-thread wait for a label job does). False when the job did not end in time.
bool runJob(const std::function<void()> &job)
{
    // The job gets its own QThread, and the UI thread waits in a local event loop, which is what
    // lets the job's queued, blocking prompt calls be served on the UI thread.
    std::unique_ptr<QThread> thread(QThread::create(job));
    QEventLoop loop;
    // The loop quits either when the thread finishes or when the 30-second single-shot limit
    // fires, whichever comes first.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    thread->start();
    limit.start(30000);
    // Skips the loop when the job has already ended.
    if (!thread->isFinished())
        loop.exec();
    // After the loop the job gets one more second. A thread still running is terminated and waited
    // for, because destroying a running QThread aborts the program.
    const bool finished = thread->wait(1000);
    if (!finished) {
        thread->terminate();
        thread->wait();
    }
    return finished;
}

} // namespace

class PromptThreadsTest : public QObject {
    Q_OBJECT
private slots:
    void promptsOfAJobRunOnTheUiThread_data();
    void promptsOfAJobRunOnTheUiThread();
    void messageWindowShownForAJob();
    void serviceErrorReachesTheJob();
    void errorOfAJobReachesTheErrorHandler();
};

// kind selects the call the job makes: 0 askYesNo, 1 showWarning, 2 MostraMensagemPadrao. Only the
// question takes its result from the scripted answer; the other two set it to true themselves.
void PromptThreadsTest::promptsOfAJobRunOnTheUiThread_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("expected");
    QTest::newRow("question answered no") << 0 << int(PromptAnswer::No) << false;
    QTest::newRow("question answered yes") << 0 << int(PromptAnswer::Yes) << true;
    QTest::newRow("warning") << 1 << int(PromptAnswer::Ok) << true;
    QTest::newRow("standard message") << 2 << int(PromptAnswer::Ok) << true;
}

void PromptThreadsTest::promptsOfAJobRunOnTheUiThread()
{
    QFETCH(int, kind);
    QFETCH(int, answer);
    QFETCH(bool, expected);
    ThreadRecordingPrompts prompts;
    prompts.answer(PromptAnswer(answer));
    bool result = false;
    QThread *jobThread = nullptr;
    // result and jobThread are written on the job thread and read only after runJob returns.
    QVERIFY(runJob([&] {
        jobThread = QThread::currentThread();
        if (kind == 0) {
            result = askYesNo(QStringLiteral("Imprimir a etiqueta?"));
        } else if (kind == 1) {
            showWarning(QStringLiteral("Balança desconectada"), advertenciaCaption());
            result = true;
        } else {
            MostraMensagemPadrao(QStringLiteral("  Etiqueta impressa  "), 24, true);
            result = true;
        }
    }));
    QCOMPARE(result, expected);
    // Exactly one prompt, run on the UI thread, while the job ran on a different thread.
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.threads, QVector<QThread *>{QThread::currentThread()});
    QVERIFY(jobThread && jobThread != QThread::currentThread());
    if (kind == 2) {
        // The message text arrives trimmed of its surrounding spaces, while the font size 24 and
        // the sound flag pass through unchanged.
        QCOMPARE(prompts.last().text, QStringLiteral("Etiqueta impressa"));
        QCOMPARE(prompts.last().fontSize, 24);
        QVERIFY(prompts.last().sound);
    }
}

void PromptThreadsTest::messageWindowShownForAJob()
{
    // No ScriptedPrompts object is created here, so the message window itself appears. The modal
    // callback checks it lives on the UI thread, reads its label and presses Ok, which lets the
    // job's call return.
    QString shown;
    testsupport::ModalHelper modal;
    modal.next<TF_MensagemPadrao>([&](TF_MensagemPadrao *w) {
        QCOMPARE(w->thread(), QThread::currentThread());
        shown = w->lblMsg->text();
        w->btnOk->click();
    });
    QVERIFY(runJob([] { MostraMensagemPadrao(QStringLiteral("Falha na impressão"), 20, false); }));
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QCOMPARE(shown, QStringLiteral("Falha na impressão"));
}

// The Error thrown by the service on the UI thread is caught in the job's thread with the same
// message, and the service was asked on the UI thread.
void PromptThreadsTest::serviceErrorReachesTheJob()
{
    ThreadRecordingPrompts prompts;
    prompts.fail = true;
    QString caught;
    QVERIFY(runJob([&] {
        try {
            showError(QStringLiteral("x"));
        } catch (const Error &e) {
            caught = e.message();
        }
    }));
    QCOMPARE(caught, QStringLiteral("serviço indisponível"));
    QCOMPARE(prompts.threads, QVector<QThread *>{QThread::currentThread()});
}

// guard(nullptr, ...) returns false when the callable throws. The Error's message is reported once
// as an Error-style prompt, and that prompt runs on the UI thread.
void PromptThreadsTest::errorOfAJobReachesTheErrorHandler()
{
    ThreadRecordingPrompts prompts;
    bool completed = true;
    QVERIFY(runJob([&] {
        completed = guard(nullptr, [] { throw Error(QStringLiteral("Impressora não encontrada")); });
    }));
    QVERIFY(!completed);
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().style, PromptStyle::Error);
    QCOMPARE(prompts.last().text, QStringLiteral("Impressora não encontrada"));
    QCOMPARE(prompts.threads, QVector<QThread *>{QThread::currentThread()});
}

QTEST_MAIN(PromptThreadsTest)
#include "prompt_threads_test.moc"
