#pragma once
// TF_ImpressaoEtiquetasTara ("Informe a Tara..."): holds the outer packaging tare in NumEdit2
// (three decimals). Enter presses "&OK", Esc "&Cancela".

#include "forms/filter_form.h"

namespace station {

class TNumEdit;

class TF_ImpressaoEtiquetasTara : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasTara(QWidget *parent = nullptr);

    TNumEdit *NumEdit2 = nullptr;

    bool FormKeyDown(QKeyEvent *event) override;
};

} // namespace station
