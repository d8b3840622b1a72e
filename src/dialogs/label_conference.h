#pragma once
// TF_ImpressaoEtiquetaConferencia ("Etiquetas Lidas"): the internal labels of the pieces that
// go into the next box, read one by one before weighing. The list (qEtq) lives in memory only:
// nothing is written to the database here; the label issue ties the labels to the box.
//
// Codes come from the field edtCodBarManual (typed, or a keyboard reader with its one-second
// timer and QR capture between "=" and "&") or from a serial scanner's packets. "&F5 - OK"
// (F5) confirms; "&ESC - Cancela" asks before dropping the labels read; Esc closes at once.

#include "forms/filter_form.h"
#include "scale/terminal_parameters.h"
#include "rules/internal_label_rules.h"

#include <QVector>
#include <functional>

class QLabel;
class QLineEdit;
class QTableWidget;
class QTimer;

namespace station {

class TComPort;
class TComDataPacket;

class TF_ImpressaoEtiquetaConferencia : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaConferencia(QWidget *parent = nullptr);
    ~TF_ImpressaoEtiquetaConferencia() override;

    QLineEdit *edtCodBarManual = nullptr;
    QTableWidget *grdEtq = nullptr;
    QLabel *lblLidas = nullptr;
    TComPort *ComPortLeitor = nullptr;
    TComDataPacket *DataPacketLeitor = nullptr;
    QTimer *TimerLeitorUSB = nullptr;

    // Set by the caller before showing.
    qint64 vIdItemTabelaPCP = 0;
    int codigoEmpresa = 0;
    QString nomeTerminal;
    // The station's piece count (set to 0 by a cancel that drops the labels) and the clearing
    // of the station's identifying internal label.
    std::function<void(int)> definePecasEstacao;
    std::function<void()> limpaEtiquetaEstacao;

    bool vConfirmado = false;
    TParametrizacaoPeriferico parametroPeriferico;
    // The working list, in reading order.
    QVector<TEtiquetaInterna> qEtq;

    // Appends a label already read (a second reading continues the first).
    void adicionaEtiqueta(const TEtiquetaInterna &etiqueta);
    // Reads the code in the field (its exit, a scanner packet, a prefilled code).
    void leCodigo();
    void DataPacketLeitorPacket(const QString &packet);
    void TimerLeitorUSBTimer();

    void FormShow();
    void SpeedButton2Click() override;   // "&F5 - OK"
    void SpeedButton1Click() override;   // "&ESC - Cancela"
    bool FormKeyDown(QKeyEvent *event) override;
    bool FormKeyPress(QKeyEvent *event) override;

public slots:
    void reject() override;              // Esc: closes at once

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mostraContagem();
    void fechaLeitor();
    CapturaQrCode m_qr;
    bool m_lendo = false;
};

} // namespace station
