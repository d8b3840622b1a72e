#pragma once
// The prompt service: every message box, question and message window of the station goes
// through it. The real service shows windows; tests install a scripted one
// (tests/support) that records each prompt and answers it from a script.

#include <QString>
#include <QStringList>
#include <functional>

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
};

class PromptService {
public:
    virtual ~PromptService() = default;
    virtual PromptAnswer ask(const Prompt &prompt) = 0;

    // The installed service (the real one unless a test installed another).
    static PromptService &instance();
    // Installs `service` (not owned); nullptr restores the real one.
    static void install(PromptService *service);
};

// The window that shows PromptStyle::StationMessage prompts for the real service (the station
// installs its message window here); until one is installed, a plain box with the same
// buttons stands in. An empty function removes it.
void setStationMessageWindow(std::function<PromptAnswer(const Prompt &)> show);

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
