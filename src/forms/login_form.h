#pragma once
// TCF_Login: the base login dialog (a TFilter5). An icon, the labels "Digite o nome e a Senha
// do Usuário", "Usuário" and "Senha", Edit1 (user name), Edit2 (password: shown as "*",
// every letter lower case) and Database_Login, a second database connection used only to
// test a user name and password. Derived dialogs name that connection
// (setDatabaseLoginName) and decide how it logs in.

#include "forms/filter_form.h"

#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace db {
class Connection;
}

namespace station {

class TCF_Login : public TFilter5 {
    Q_OBJECT
public:
    explicit TCF_Login(QWidget *parent = nullptr);
    ~TCF_Login() override;

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;   // "Digite o nome e a Senha do Usuário"
    QLabel *Label2 = nullptr;   // "Usuário"
    QLabel *Label3 = nullptr;   // "Senha"
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;

    // The password-test connection (database name "Database_Login" unless renamed).
    db::Connection &Database_Login();
    void setDatabaseLoginName(const QString &name);
    QString databaseLoginName() const { return m_databaseLoginName; }

protected:
    // The grid the derived dialogs extend below the user and password rows.
    QGridLayout *loginLayout() const { return m_layout; }

private:
    QString m_databaseLoginName = QStringLiteral("Database_Login");
    std::unique_ptr<db::Connection> m_databaseLogin;
    QGridLayout *m_layout = nullptr;
};

} // namespace station
