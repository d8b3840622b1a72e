#pragma once
// TF_PortaImpressao: the port that graphics packages are sent to, kept in "PORT.INI" in the
// current folder (independent of the label port of the login).

#include "forms/single_form.h"

class QComboBox;
class QGroupBox;

namespace station {

class TF_PortaImpressao : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_PortaImpressao(QWidget *parent = nullptr);

    QToolButton *b_OK = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QComboBox *ComboBox1 = nullptr;

    void FormShow() override;
    virtual void b_OKClick();
};

} // namespace station
