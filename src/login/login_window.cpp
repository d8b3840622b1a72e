#include "login/login_window.h"

namespace station {

TF_ImpressaoEtiquetasLogin::TF_ImpressaoEtiquetasLogin(QWidget *parent) : TCF_Login(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setDatabaseLoginName(QStringLiteral("Database_Login_Etiqueta"));
}

} // namespace station
