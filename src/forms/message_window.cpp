/*
 * Builds the fixed-size message dialog with a red message label and three buttons, each of which
 * ends exec() with its modal result through done(). A key preview sends only the keys that type a
 * character to FormKeyPress, inside the handler guard. A program-driven show puts the focus on Ok
 * and runs FormShow through the guard. FormShow plays the error sound when DisparaSomErro is set,
 * then handles pending events.
 */
#include "forms/message_window.h"

#include "forms/guard.h"
#include "forms/key_preview.h"
#include "forms/modal_result.h"
#include "platform/sound.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace station {

TF_MensagemPadrao::TF_MensagemPadrao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_MensagemPadrao"));
    setWindowTitle(QStringLiteral("Mensagem"));
    // A custom hint with only the title hint leaves the title bar without close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowStaysOnTopHint);
    setFixedSize(710, 295);
    // Read again by TocaSomErro at show time, so a caller may change the file after construction
    // and before showing.
    PlayerErroFileName = errorSoundFile();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(8);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *panelLayout = new QVBoxLayout(panel);
    lblMsg = new QLabel(panel);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    // Plain text, so a message is never read as rich text.
    lblMsg->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    font.setPointSize(15);
    lblMsg->setFont(font);
    QPalette red = lblMsg->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(red);
    lblMsg->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    panelLayout->addWidget(lblMsg);
    outer->addWidget(panel, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSim = new QPushButton(QStringLiteral("&Sim"), this);
    btnSim->setObjectName(QStringLiteral("btnSim"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnNao = new QPushButton(QStringLiteral("&Não"), this);
    btnNao->setObjectName(QStringLiteral("btnNao"));
    for (QPushButton *b : {btnSim, btnOk, btnNao}) {
        b->setMinimumSize(100, 36);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    outer->addLayout(buttons);

    // exec() returns these values, e.g. clicking "&Sim" makes exec() return 6.
    connect(btnSim, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnNao, &QPushButton::clicked, this, [this] { done(mrNo); });

    // keyDown is empty, so only keys that type a character reach FormKeyPress; the base version
    // returns false and lets every key through.
    m_keyPreview = installFormKeyPreview(this, this, {}, [this](QKeyEvent *e) { return FormKeyPress(e); });
}

void TF_MensagemPadrao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the system, such as a restore; only a show made by the program,
    // such as exec(), focuses Ok and runs FormShow.
    if (!event->spontaneous()) {
        btnOk->setFocus(Qt::OtherFocusReason);
        guard(this, [this] { FormShow(); });
    }
}

void TF_MensagemPadrao::FormShow()
{
    if (DisparaSomErro) {
        // An exception from the sound layer is swallowed so that the message is still shown.
        try {
            TocaSomErro();
        } catch (...) {
            // any failure of the sound is ignored
        }
    }
    QApplication::processEvents();
}

bool TF_MensagemPadrao::FormKeyPress(QKeyEvent *)
{
    return false;
}

void TF_MensagemPadrao::TocaSomErro()
{
    // An empty or missing file falls back to the system beep.
    if (!PlayerErroFileName.isEmpty() && QFileInfo::exists(PlayerErroFileName))
        playSound(PlayerErroFileName);
    else
        systemBeep();
}

} // namespace station
