#pragma once
// The station login window (caption "Login"). Opened by Ex_F_ImpressaoEtiquetasLogin.

#include "forms/login_form.h"

namespace station {

class TF_ImpressaoEtiquetasLogin : public TCF_Login {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasLogin(QWidget *parent = nullptr);
};

} // namespace station
