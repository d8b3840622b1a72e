#pragma once
// TF_MensagemPadrao: the standard message window ("Mensagem"). Large red Verdana text
// (lblMsg) and the buttons "&Sim" (mrYes), "Ok" (default, mrOk) and "&Não" (mrNo); stays on
// top, centred, 710 x 295, without border icons. When DisparaSomErro is set, showing it
// plays the error sound (PlayerErro; a missing file beeps).
//
// Windows show it through MostraMensagemPadrao (core/prompts.h), never directly.

#include <QDialog>

class QLabel;
class QPushButton;
class QKeyEvent;

namespace station {

class KeyPreview;

class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget *parent = nullptr);

    QLabel *lblMsg = nullptr;
    QPushButton *btnSim = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnNao = nullptr;

    bool DisparaSomErro = false;
    // The file of the hidden error-sound player (default: the error sound of the settings).
    QString PlayerErroFileName;

    virtual void FormShow();
    virtual bool FormKeyPress(QKeyEvent *event);
    // Plays the error sound: the player's file when it exists, the system beep otherwise.
    void TocaSomErro();

protected:
    void showEvent(QShowEvent *event) override;

private:
    KeyPreview *m_keyPreview = nullptr;
};

} // namespace station
