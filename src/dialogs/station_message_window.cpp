/*
 * Shows a borderless, modal, centred message box for station prompts and turns the button pressed
 * into a PromptAnswer. The buttons and Esc store a code in `resultado` and close the dialog;
 * mostra() sets the text, font, colour and visible buttons, runs exec(), and maps that code to the
 * answer. install() records one window in file-level state and registers a callback with the
 * prompt service. The callback holds a guarded pointer, so a destroyed window is never called.
 * Showing the window through show() or exec() centres it and plays the error sound.
 */
#include "dialogs/station_message_window.h"

#include "core/prompts.h"
#include "forms/guard.h"
#include "forms/modal_result.h"
#include "forms/prompts.h"
#include "platform/sound.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace station {

namespace {

// The window last given to install(); it reads null once that window is destroyed, which
// installed() relies on.
QPointer<TF_ImpressaoEtiquetasMensagem> g_installed;
// Needed beside the QPointer because a null QPointer alone cannot tell "nothing installed" from
// "installed window since destroyed".
bool g_hasInstalled = false;

// Copies the widget's font, changes its size and weight, and sets it back. mostra() calls it again
// for each prompt's own size.
void setPoints(QWidget *w, int points, bool bold = true)
{
    QFont f = w->font();
    f.setPointSize(points);
    f.setBold(bold);
    w->setFont(f);
}

} // namespace

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
    // Frameless, so only the 2px border from the style sheet below frames the window.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setStyleSheet(QStringLiteral("TF_ImpressaoEtiquetasMensagem { border: 2px solid #404040; }"));

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setWordWrap(true);
    Panel1->setMinimumSize(600, 160);
    setPoints(Panel1, 21);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    setPoints(Label1, 24);

    // Gives the three buttons the same minimum size and 19-point bold type; each keeps its own
    // object name.
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(150, 56);
        setPoints(b, 19);
        return b;
    };
    SpeedButton2 = button("SpeedButton2", QStringLiteral("&Sim"));
    SpeedButton3 = button("SpeedButton3", QStringLiteral("&Não"));
    SpeedButton1 = button("SpeedButton1", QStringLiteral("&OK"));
    connect(SpeedButton2, &QPushButton::clicked, this, guarded(this, [this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, guarded(this, [this] { SpeedButton3Click(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, guarded(this, [this] { SpeedButton1Click(); }));
    Nao1 = new QAction(QStringLiteral("&Não"), this);
    Nao1->setObjectName(QStringLiteral("Nao1"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {SpeedButton2, SpeedButton3, SpeedButton1})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 16);
    l->addWidget(Panel1, 1);
    l->addWidget(Label1);
    l->addLayout(buttons);
}

TF_ImpressaoEtiquetasMensagem::~TF_ImpressaoEtiquetasMensagem()
{
    // Clears the prompt slot only when a window was installed and the guarded pointer to it
    // already reads null.
    if (g_hasInstalled && g_installed.isNull())
        install(nullptr);
}

void TF_ImpressaoEtiquetasMensagem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events, which come from the window system (for example on restore), skip
    // centring and the sound.
    if (!event->spontaneous()) {
        // Centres on the available area. Example: available centre (960,520) and a 600×200 dialog,
        // whose rect().center() is (299,99), move to (661,421).
        if (QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        guard(this, [this] { FormShow(); });
    }
}

void TF_ImpressaoEtiquetasMensagem::FormShow()
{
    // The error sound when its file exists, otherwise the beep; failures are ignored.
    try {
        TocaSomErro();
    } catch (...) {
    }
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton2Click()
{
    if (QWidget *f = focusWidget())
        f->clearFocus();
    // mostra() reads `resultado`, not the code that exec() returns, so this value decides the
    // answer.
    resultado = 6;
    done(mrOk);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton3Click()
{
    if (QWidget *f = focusWidget())
        f->clearFocus();
    resultado = 7;
    done(mrCancel);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton1Click()
{
    resultado = 1;
    done(mrOk);
}

void TF_ImpressaoEtiquetasMensagem::reject()
{
    // Esc and closing the window go through "&Não", so `resultado` becomes 7 and mostra() answers
    // No or Cancel.
    guard(this, [this] { SpeedButton3Click(); });
}

PromptAnswer TF_ImpressaoEtiquetasMensagem::mostra(const Prompt &prompt)
{
    Panel1->setText(prompt.text);
    // A size of zero or below falls back to 21 points; for example, fontSize 18 gives 18-point
    // text.
    setPoints(Panel1, prompt.fontSize > 0 ? prompt.fontSize : 21);
    // Red for a refusal, blue for the news that a command was done.
    Panel1->setStyleSheet(prompt.informative ? QStringLiteral("color: #0000c0;") : QStringLiteral("color: #c00000;"));
    Label1->clear();
    // An empty button list shows "&OK" alone.
    const QStringList buttons = prompt.buttons.isEmpty() ? QStringList{QStringLiteral("&OK")} : prompt.buttons;
    SpeedButton2->setVisible(buttons.contains(QStringLiteral("&Sim")));
    SpeedButton3->setVisible(buttons.contains(QStringLiteral("&Não")));
    SpeedButton1->setVisible(buttons.contains(QStringLiteral("&OK")));
    // Resizes after the button visibility changes, so the dialog fits the buttons that are
    // actually shown.
    adjustSize();
    // Reset before exec(), so a close that sets no code lands in the default case and answers Ok.
    resultado = 0;
    exec();
    switch (resultado) {
    case 6:
        return PromptAnswer::Yes;
    case 7:
        // "&Não" means No only when "&Sim" was offered. With {"&OK","&Não"}, pressing Esc answers
        // Cancel.
        return buttons.contains(QStringLiteral("&Sim")) ? PromptAnswer::No : PromptAnswer::Cancel;
    default:
        return PromptAnswer::Ok;
    }
}

void TF_ImpressaoEtiquetasMensagem::install(TF_ImpressaoEtiquetasMensagem *window)
{
    g_installed = window;
    g_hasInstalled = window != nullptr;
    if (!window) {
        setStationMessageWindow({});
        return;
    }
    // The callback captures its own guarded pointer, so a prompt that arrives after the window is
    // destroyed answers Ok instead of calling it.
    QPointer<TF_ImpressaoEtiquetasMensagem> guardPtr(window);
    setStationMessageWindow([guardPtr](const Prompt &prompt) {
        if (!guardPtr)
            return PromptAnswer::Ok;
        return guardPtr->mostra(prompt);
    });
}

bool TF_ImpressaoEtiquetasMensagem::installed()
{
    // True only while a window is installed and still alive.
    return g_hasInstalled && !g_installed.isNull();
}

} // namespace station
