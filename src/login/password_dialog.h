#pragma once
// TF_VerificaSenha ("Login"): a user, possibly a supervisor other than the operator,
// identifies himself before a command checks that user's rights. `Usuario` (upper case,
// filled with the session's user at show) and `Senha` (lower case, shown as "*"). Enter in
// the user field moves to the password; Enter and Esc in the password field attempt the
// login; only "&Cancela" closes without one. `Conectou` tells the caller the result.

#include "forms/filter_form.h"

#include <memory>

class QLabel;
class QLineEdit;

namespace db {
class Connection;
}

namespace station {

class TF_VerificaSenha : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_VerificaSenha(QWidget *parent = nullptr);
    ~TF_VerificaSenha() override;

    QLabel *Label1 = nullptr;
    QLineEdit *Usuario = nullptr;
    QLineEdit *Senha = nullptr;
    bool Conectou = false;
    bool encerra_item = false;

    db::Connection &Database_Login();

    void FormCreate() override;
    void FormShow();
    void SpeedButton2Click() override;   // "&OK"
    void UsuarioExit();
    bool UsuarioKeyDown(QKeyEvent *event);
    bool SenhaKeyDown(QKeyEvent *event);
    // The base dialog's key preview is off: the fields handle their keys.
    bool FormKeyDown(QKeyEvent *) override { return false; }
    bool FormKeyPress(QKeyEvent *) override { return false; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<db::Connection> m_databaseLogin;
};

} // namespace station
