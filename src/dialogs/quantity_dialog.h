#pragma once
// TF_ImpressaoEtiquetaQuantidade ("Informe a Quantidade de Etiquetas....."): several labels
// from one weighing. "Quantidade" (nedQtdEtq, whole numbers), the progress of the batch
// (Gauge1, BarEtiquetas, Label2) and the tool buttons "&Imprimir", "&Cancela" and "&Sair".
// The company's QUANTIDADE_MAX_ETIQ_MULTIPLA limits the quantity (0: no limit).
//
// The window reaches the label job only through the hooks below, which the station sets.

#include "forms/filter_form.h"

#include <functional>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace station {

class TNumEdit;

class TF_ImpressaoEtiquetaQuantidade : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaQuantidade(QWidget *parent = nullptr);

    TNumEdit *nedQtdEtq = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QStatusBar *BarEtiquetas = nullptr;
    QLabel *Label2 = nullptr;
    QToolButton *B_Sair = nullptr;

    int qtde_etiquetas = 0;
    // The limit read at show (0: none).
    int limite = 0;
    // The company whose limit applies (the station's line company; 0: the session's).
    int codigoEmpresa = 0;

    // Hooks into the station's label job.
    std::function<void(bool)> marcaMultiplasEtiquetas;   // the station's multiplas_etiquetas
    std::function<bool()> geradorExiste;                 // a label job exists
    std::function<bool()> geradorTerminou;               // ... and has ended
    std::function<void(int)> imprimeEtiquetas;           // print that many labels
    std::function<void(bool)> paraGerador;               // ask the job to stop (true: and wait)
    std::function<void()> limpaGerador;                  // forget the job

    void FormShow();
    void nedQtdEtqExit();
    void SpeedButton2Click() override;   // "&Imprimir"
    void SpeedButton1Click() override;   // "&Cancela"
    void B_SairClick();
    void FormClose();
    bool FormKeyDown(QKeyEvent *event) override;

    static QString mensagemLimite(int limite);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public slots:
    void reject() override;   // Esc: "&Cancela"
};

} // namespace station
