#pragma once
// TF_LeituraPreEtiqueta ("Leitura de Pré-Etiqueta"): reads the pre-label of a box that comes
// from an automated or pre-weighing line, checks it (registered, sample collected, the
// station's order, not used by a live box), takes its product up in the station and its
// piece count, and confirms. Enter moves to the next field; Esc cancels (which also ends the
// station's automatic reading loop). Every refusal is a standard message in 15-point type
// without sound, and the window stays open for a new reading.

#include "forms/filter_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace station {

class TF_ImpressaoEtiquetas;

class TF_LeituraPreEtiqueta : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_LeituraPreEtiqueta(TF_ImpressaoEtiquetas *station);

    QLineEdit *edtEtiqueta = nullptr;
    QLineEdit *edtQtdePecas = nullptr;
    QPushButton *btnConfirmar = nullptr;
    QPushButton *btnCancelar = nullptr;

    QString FProduto, FNumeroCaixa, FQtdePecas;
    qint64 vID_PreEtiqueta = 0;

    void FormShow();
    void edtEtiquetaExit();
    void edtQtdePecasExit();
    void AtualizaBotaoConfirmar();
    void btnConfirmarClick();
    void btnCancelarClick();
    // The pieces field read-only and grey (pre-weighed product) or writable and white.
    void pecasSomenteLeitura(bool somenteLeitura);

    void SpeedButton2Click() override;
    void SpeedButton1Click() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TF_ImpressaoEtiquetas *m_station;
};

} // namespace station
