#include "forms/prompts.h"

#include <QApplication>
#include <QMessageBox>

namespace station {

namespace {

class WindowPrompts : public PromptService {
public:
    PromptAnswer ask(const Prompt &p) override
    {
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
        case PromptStyle::StationMessage:
            QMessageBox::warning(nullptr, caption, p.text);
            return PromptAnswer::Ok;
        }
        return PromptAnswer::Ok;
    }
};

PromptService *installed = nullptr;

} // namespace

PromptService &PromptService::instance()
{
    static WindowPrompts real;
    return installed ? *installed : real;
}

void PromptService::install(PromptService *service)
{
    installed = service;
}

static PromptAnswer askStyle(PromptStyle style, const QString &text, const QString &caption)
{
    Prompt p;
    p.style = style;
    p.text = text;
    p.caption = caption;
    return PromptService::instance().ask(p);
}

void showWarning(const QString &text, const QString &caption) { askStyle(PromptStyle::Warning, text, caption); }
void showError(const QString &text, const QString &caption) { askStyle(PromptStyle::Error, text, caption); }
void showInformation(const QString &text, const QString &caption) { askStyle(PromptStyle::Information, text, caption); }
bool askYesNo(const QString &text, const QString &caption)
{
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
    p.text = texto.trimmed();
    p.fontSize = tamanhoFonte;
    p.sound = tocaSom;
    PromptService::instance().ask(p);
}

} // namespace station
