#pragma once
// TF_ImpressaoEtiquetasMensagem: the station message window. Borderless and centred: the main
// text in Panel1 (21-point by default), a second line in Label1 (24-point) and the buttons
// "&Sim" (SpeedButton2), "&Não" (SpeedButton3) and "&OK" (SpeedButton1) in 19-point type.
// Showing it plays the error sound (the system beep when the file is missing). Esc answers
// "&Não". `resultado` is 6 after "&Sim", 7 after "&Não", 1 after "&OK".
//
// install() plugs a window into the prompt service's station message slot, so that every
// PromptStyle::StationMessage prompt shows it.

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;

namespace station {

struct Prompt;
enum class PromptAnswer;

class TF_ImpressaoEtiquetasMensagem : public QDialog {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasMensagem(QWidget *parent = nullptr);
    ~TF_ImpressaoEtiquetasMensagem() override;

    QLabel *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;   // "&Sim"
    QPushButton *SpeedButton3 = nullptr;   // "&Não"
    QPushButton *SpeedButton1 = nullptr;   // "&OK"
    QAction *Nao1 = nullptr;               // hidden "&Não", Esc
    int resultado = 0;

    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton1Click();
    void FormShow();

    // Shows a prompt: its text (in red), its font size (21 when not given) and the buttons it
    // names ("&OK" alone when none), then returns the answer.
    PromptAnswer mostra(const Prompt &prompt);

    // Installs `window` (not owned) as the station message window; nullptr removes it.
    static void install(TF_ImpressaoEtiquetasMensagem *window);
    static bool installed();

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    void reject() override;   // Esc: "&Não"
};

} // namespace station
