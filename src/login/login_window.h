#pragma once
// The station login window (caption "Login"). Opened by Ex_F_ImpressaoEtiquetasLogin.

#include <QDialog>

namespace station {

class TF_ImpressaoEtiquetasLogin : public QDialog {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasLogin(QWidget *parent = nullptr);
};

} // namespace station
