#pragma once
// TF_ImpressaoEtiquetasAlteraLote ("Informe o Lote"): choosing the production lot. "Lote" in
// Edit1 (F3 or SpeedButton3 search it), the lot's description in Label16 and "Alterar
// Definitivo" (CheckBox1) that the caller reads. `botaoSaida`: 1 closed with OK or any other
// way, 2 closed with Cancel. Leaving Edit1 validates the lot; the window closes only on a
// valid lot, except after Cancel.
//
// A valid lot is written into the station's working state (parametro_lote, valida_qtde_peca,
// validaPesoMinimoMaximo); `mostraLote` shows its number and description in the station.

#include "forms/filter_form.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace station {

struct EstadoEstacao;

class TF_ImpressaoEtiquetasAlteraLote : public TFilter5 {
    Q_OBJECT
public:
    TF_ImpressaoEtiquetasAlteraLote(EstadoEstacao &estado, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QLabel *Label16 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    int botaoSaida = 1;

    std::function<void(const QString &numero, const QString &descricao)> mostraLote;

    void FormShow();
    void SpeedButton2Click() override;   // "&OK"
    void SpeedButton1Click() override;   // "&Cancela"
    void SpeedButton3Click();            // search
    void Edit1Exit();
    // Validates the typed lot; false after the refusal message.
    bool validaLote();
    bool FormKeyDown(QKeyEvent *event) override;

    static inline const QString kLoteInvalido = QStringLiteral("Lote inválido ou não permitido para o usuário!");

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    EstadoEstacao &m_estado;
};

} // namespace station
