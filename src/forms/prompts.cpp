/*
 * Implements the prompt service with Qt windows. Each PromptStyle maps to a QMessageBox call, to
 * the standard message window, or to the station message, which uses a callback when one is set
 * and a QMessageBox with matching buttons otherwise. The message text first has its line breaks
 * normalised. Without a QApplication, nothing is shown: the text is logged and a default answer is
 * returned. A static initialiser registers this service and a QApplication beeper.
 */
#include "forms/prompts.h"

#include "core/text.h"
#include "platform/sound.h"
#include "forms/message_window.h"
#include "forms/modal_result.h"

#include <QApplication>
#include <QMessageBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>

namespace station {

namespace {

// The standard message window: created for one message and released when it closes.
PromptAnswer showStandardMessage(const Prompt &p)
{
    // A stack window, so each message builds a fresh dialog that is destroyed on return.
    TF_MensagemPadrao window;
    QFont font = window.lblMsg->font();
    // A size of 0 or less keeps the window's own 15-point font.
    if (p.fontSize > 0)
        font.setPointSize(p.fontSize);
    window.lblMsg->setFont(font);
    window.lblMsg->setText(p.text);
    window.DisparaSomErro = p.sound;
    // Only Ok is shown, so exec() gives mrOk, or mrNone on Esc; both map to Ok.
    window.btnSim->setVisible(false);
    window.btnNao->setVisible(false);
    window.btnOk->setVisible(true);
    const int result = window.exec();
    return result == mrYes ? PromptAnswer::Yes : result == mrNo ? PromptAnswer::No : PromptAnswer::Ok;
}

// Empty until setStationMessageWindow supplies a window.
std::function<PromptAnswer(const Prompt &)> stationMessageWindow;

// The station message window has its own class in the station; until a window is given for
// it, a plain box with the same buttons stands in.
PromptAnswer showStationMessage(const Prompt &p, const QString &caption)
{
    if (stationMessageWindow)
        return stationMessageWindow(p);
    QMessageBox box(QMessageBox::Warning, caption, p.text);
    QStringList buttons = p.buttons;
    if (buttons.isEmpty())
        buttons << QStringLiteral("&OK");
    QHash<QAbstractButton *, PromptAnswer> answers;
    for (const QString &b : buttons) {
        // Buttons are matched without "&" and in upper case, e.g. "&Não" becomes "NÃO" and answers
        // No; any other label answers Ok.
        const QString plain = QString(b).remove(QLatin1Char('&')).toUpper();
        PromptAnswer a = PromptAnswer::Ok;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (plain == QStringLiteral("SIM")) {
            a = PromptAnswer::Yes;
            role = QMessageBox::YesRole;
        } else if (plain == QStringLiteral("NÃO") || plain == QStringLiteral("NAO")) {
            a = PromptAnswer::No;
            role = QMessageBox::NoRole;
        }
        answers.insert(box.addButton(b, role), a);
    }
    box.exec();
    // When the clicked button is none of those added, e.g. a null button, the answer is No.
    return answers.value(box.clickedButton(), PromptAnswer::No);
}

// The system's texts break lines with "\r" (sometimes "\r\n"); the windows want "\n".
Prompt withLineBreaks(const Prompt &p)
{
    Prompt shown = p;
    // "\r\n" is replaced first so that it becomes one break and not two.
    shown.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

class WindowPrompts : public PromptService {
public:
    PromptAnswer ask(const Prompt &original) override
    {
        Q_ASSERT_X(isUiThread(), "WindowPrompts::ask", "windows are shown from the UI thread only (askPrompt)");
        const Prompt p = withLineBreaks(original);
        // Without a QApplication, YesNo answers No, OkCancel answers Cancel and every other style
        // answers Ok.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
            qWarning("%s", qPrintable(p.text));
            return p.style == PromptStyle::YesNo ? PromptAnswer::No
                : p.style == PromptStyle::OkCancel ? PromptAnswer::Cancel : PromptAnswer::Ok;
        }
        // An empty caption falls back to the application name.
        const QString caption = p.caption.isEmpty() ? QApplication::applicationName() : p.caption;
        switch (p.style) {
        case PromptStyle::Warning:
            QMessageBox::warning(nullptr, caption, p.text);
            return PromptAnswer::Ok;
        case PromptStyle::Error:
            QMessageBox::critical(nullptr, caption, p.text);
            return PromptAnswer::Ok;
        case PromptStyle::Information:
            QMessageBox::information(nullptr, caption, p.text);
            return PromptAnswer::Ok;
        case PromptStyle::YesNo:
            return QMessageBox::question(nullptr, caption, p.text, QMessageBox::Yes | QMessageBox::No)
                    == QMessageBox::Yes ? PromptAnswer::Yes : PromptAnswer::No;
        case PromptStyle::OkCancel:
            return QMessageBox::question(nullptr, caption, p.text, QMessageBox::Ok | QMessageBox::Cancel)
                    == QMessageBox::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
        case PromptStyle::StandardMessage:
            return showStandardMessage(p);
        case PromptStyle::StationMessage:
            return showStationMessage(p, caption);
        }
        // Reached only for a value outside the listed styles.
        return PromptAnswer::Ok;
    }
};

} // namespace

PromptService &windowPrompts()
{
    // A function-local static: one instance, built on the first call.
    static WindowPrompts real;
    return real;
}

void setStationMessageWindow(std::function<PromptAnswer(const Prompt &)> show)
{
    // An empty function brings back the QMessageBox fallback.
    stationMessageWindow = std::move(show);
}

namespace {

// Linking the windows library gives the station its windows and its beep.
[[maybe_unused]] const bool registered = [] {
    // Runs once during static initialisation; QApplication::beep is only called later, when the
    // beeper is used.
    PromptService::setWindowService(&windowPrompts());
    setSystemBeeper([] { QApplication::beep(); });
    return true;
}();

} // namespace

} // namespace station
