#pragma once
// TF_LoginLiberacaoPesagemDesossa ("Login para Liberação"): the release login a lot change
// needs. Edit1 (the user, editable) and Edit2 (the password). "&OK" tries the independent
// login once and closes, successful or not; the caller reads Conected, Username and UserCode.

#include "forms/login_form.h"

namespace station {

class TF_LoginLiberacaoPesagemDesossa : public TCF_Login {
    Q_OBJECT
public:
    explicit TF_LoginLiberacaoPesagemDesossa(QWidget *parent = nullptr);

    bool Conected = false;
    QString Username;
    qint64 UserCode = 0;

    void FormActivate();
    void B_OkClick();
    void B_CancelClick();
    bool FormKeyDown(QKeyEvent *event) override;
    void SpeedButton2Click() override { B_OkClick(); }
    void SpeedButton1Click() override { B_CancelClick(); }

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace station
