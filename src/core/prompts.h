#pragma once
// The prompt service: every message box, question and message window of the station goes
// through it. The widget-free code asks through this interface; the windows library
// registers the service that shows windows (forms/prompts.h); tests install a scripted one
// (tests/support) that records each prompt and answers it from a script. Without either,
// a headless stand-in writes the text to the log and gives each prompt its default answer.
//
// Threads: a service runs on the UI thread (the application object's). askPrompt() and the
// conveniences below may be called from any thread: from another thread they hand the prompt
// to the UI thread with a blocking queued call and wait for the answer. The UI thread must
// then be serving events (a UI-thread wait for a job runs a local event loop, never a bare
// join), or the two wait for each other.

#include <QString>
#include <QStringList>

namespace station {

enum class PromptStyle {
    Warning,         // message box, one OK button
    Error,           // message box, one OK button
    Information,     // message box, one OK button
    YesNo,           // question, "Yes"/"No"
    OkCancel,        // question, "OK"/"Cancel"
    StandardMessage, // TF_MensagemPadrao: large red text, optional error sound
    StationMessage   // TF_ImpressaoEtiquetasMensagem: "&Sim", "&Não", "&OK", error sound
};

enum class PromptAnswer { Ok, Cancel, Yes, No };

struct Prompt {
    PromptStyle style = PromptStyle::Warning;
    QString caption;         // window title (empty: the application's)
    QString text;
    int fontSize = 0;        // message windows only
    bool sound = false;      // message windows only: play the error sound
    QStringList buttons;     // station message window: which of "&Sim", "&Não", "&OK" show
    bool informative = false;   // station message window: blue text (a command done), not red
};

class PromptService {
public:
    virtual ~PromptService() = default;
    virtual PromptAnswer ask(const Prompt &prompt) = 0;

    // The installed service (the window service unless a test installed another). Call
    // ask() on it from the UI thread only; other threads use askPrompt().
    static PromptService &instance();
    // Installs `service` (not owned); nullptr restores the window service.
    static void install(PromptService *service);
    // The service that shows windows; the windows library registers it (not owned).
    static void setWindowService(PromptService *service);
};

// True on the UI thread (the application object's thread), and when no application
// object exists.
bool isUiThread();

// Asks the installed service on the UI thread, from whatever thread calls.
PromptAnswer askPrompt(const Prompt &prompt);

// Title used by the scale and port warnings.
inline QString advertenciaCaption() { return QStringLiteral(".:: Advertência ::."); }

// Conveniences over the installed service.
void showWarning(const QString &text, const QString &caption = QString());
void showError(const QString &text, const QString &caption = QString());
void showInformation(const QString &text, const QString &caption = QString());
bool askYesNo(const QString &text, const QString &caption = QString());
bool askOkCancel(const QString &text, const QString &caption = QString());

// The standard message window: trimmed `texto` in large red letters of `tamanhoFonte`,
// with the error sound when `tocaSom`, one "Ok" button.
void MostraMensagemPadrao(const QString &texto, int tamanhoFonte, bool tocaSom);

} // namespace station
