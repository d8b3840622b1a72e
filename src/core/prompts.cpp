/*
 * Routes every prompt to one service object and, when called from another thread, carries the
 * prompt over to the UI thread and brings the answer back. instance() prefers the service given to
 * install(), then the one given to setWindowService(), then a local headless service that logs the
 * text and returns each style's default answer. askPrompt() calls that service directly on the UI
 * thread, or when no application object exists; otherwise it queues a blocking call on the
 * application object and rethrows any exception in the calling thread. The show and ask helpers,
 * like MostraMensagemPadrao, only fill a Prompt and pass it to askPrompt().
 */
#include "core/prompts.h"

#include "core/text.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>
#include <atomic>
#include <exception>

namespace station {

namespace {

// Without windows: the text goes to the log and each prompt gets its default answer.
class HeadlessPrompts : public PromptService {
public:
    // The default answers are No for YesNo, Cancel for OkCancel and Ok for every other style, so
    // askYesNo and askOkCancel both return false here.
    PromptAnswer ask(const Prompt &p) override
    {
        qWarning("%s", qPrintable(p.text));
        return p.style == PromptStyle::YesNo ? PromptAnswer::No
            : p.style == PromptStyle::OkCancel ? PromptAnswer::Cancel : PromptAnswer::Ok;
    }
};

// Atomic because install() or setWindowService() may run while another thread reads instance();
// neither pointer is owned or deleted here.
std::atomic<PromptService *> installed{nullptr};
std::atomic<PromptService *> windowService{nullptr};

PromptAnswer askStyle(PromptStyle style, const QString &text, const QString &caption)
{
    Prompt p;
    p.style = style;
    p.text = text;
    p.caption = caption;
    return askPrompt(p);
}

} // namespace

PromptService &PromptService::instance()
{
    // A service given to install() takes precedence over the window service; installing nullptr
    // falls back to the window service.
    if (PromptService *s = installed.load())
        return *s;
    if (PromptService *s = windowService.load())
        return *s;
    // Function-local static, built on first use, and only when neither pointer is set.
    static HeadlessPrompts headless;
    return headless;
}

void PromptService::install(PromptService *service)
{
    installed = service;
}

void PromptService::setWindowService(PromptService *service)
{
    windowService = service;
}

bool isUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // With no application object there is no UI thread to hand over to, so every thread counts as
    // the UI thread.
    return !app || QThread::currentThread() == app->thread();
}

PromptAnswer askPrompt(const Prompt &prompt)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return PromptService::instance().ask(prompt);
    // Another thread: the service runs on the UI thread, and this thread waits for it.
    // An error of the service travels back to the caller (never into the UI thread's loop).
    PromptAnswer answer = PromptAnswer::Ok;
    std::exception_ptr failure;
    // answer and failure are captured by reference, which holds only because
    // BlockingQueuedConnection keeps this thread waiting until the lambda has finished.
    QMetaObject::invokeMethod(app, [&] {
        try {
            answer = PromptService::instance().ask(prompt);
        } catch (...) {
            // The exception is caught on the UI thread and stored, so it never leaves the lambda
            // into that thread's event loop.
            failure = std::current_exception();
        }
    }, Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    return answer;
}

void showWarning(const QString &text, const QString &caption) { askStyle(PromptStyle::Warning, text, caption); }
void showError(const QString &text, const QString &caption) { askStyle(PromptStyle::Error, text, caption); }
void showInformation(const QString &text, const QString &caption) { askStyle(PromptStyle::Information, text, caption); }
bool askYesNo(const QString &text, const QString &caption)
{
    // Only an explicit Yes gives true; No, Cancel or Ok all give false.
    return askStyle(PromptStyle::YesNo, text, caption) == PromptAnswer::Yes;
}
bool askOkCancel(const QString &text, const QString &caption)
{
    return askStyle(PromptStyle::OkCancel, text, caption) == PromptAnswer::Ok;
}

void MostraMensagemPadrao(const QString &texto, int tamanhoFonte, bool tocaSom)
{
    Prompt p;
    p.style = PromptStyle::StandardMessage;
    p.caption = QStringLiteral("Mensagem");
    // txt::trim strips every code unit up to ' ', control characters included, from both ends.
    p.text = txt::trim(texto);
    p.fontSize = tamanhoFonte;
    p.sound = tocaSom;
    askPrompt(p);
}

} // namespace station
