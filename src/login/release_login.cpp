/*
 * Asks for a release login: Edit1 starts with the session's user but can be changed, and Edit2
 * takes the password. Enter runs OK and Esc runs Cancel. OK tries the independent login once. On
 * success it stores the typed name and looks up its USER_ID, using 0 when no row matches. It then
 * closes with mrOk or mrCancel. Cancel closes the login connection, ignoring any failure, and
 * closes with mrCancel.
 */
#include "login/release_login.h"

#include "db/connection.h"
#include "db/query.h"
#include "db/u_vorda.h"
#include "forms/guard.h"
#include "forms/modal_result.h"
#include "forms/single_form.h"
#include "rules/independent_login.h"
#include "rules/station_queries.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>

namespace station {

TF_LoginLiberacaoPesagemDesossa::TF_LoginLiberacaoPesagemDesossa(QWidget *parent) : TCF_Login(parent)
{
    setObjectName(QStringLiteral("F_LoginLiberacaoPesagemDesossa"));
    setWindowTitle(QStringLiteral("Login para Liberação"));
    QFont f = font();
    f.setPointSize(14);
    setFont(f);
    Edit1->setMinimumHeight(36);
    Edit2->setMinimumHeight(36);
    resize(460, 200);
}

void TF_LoginLiberacaoPesagemDesossa::showEvent(QShowEvent *event)
{
    TCF_Login::showEvent(event);
    if (!event->spontaneous())
        guard(this, [this] { FormActivate(); });
}

void TF_LoginLiberacaoPesagemDesossa::FormActivate()
{
    // The field is made editable so another user can be typed in.
    Edit1->setReadOnly(false);
    Edit1->setText(UsuarioAtual());
    Edit2->setFocus();
}

bool TF_LoginLiberacaoPesagemDesossa::FormKeyDown(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        guard(this, [this] { B_OkClick(); });
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        guard(this, [this] { B_CancelClick(); });
        return true;
    }
    return false;
}

void TF_LoginLiberacaoPesagemDesossa::B_OkClick()
{
    Conected = testIndependentLogin(db::Connection::named(kDataBase), Database_Login(), Edit1->text(), Edit2->text());
    if (Conected) {
        Username = Edit1->text();
        db::Query q;
        q.setSql(sql::CodigoUsuario);
        // Username keeps the name as typed, but the lookup uses the upper-cased name.
        q.setParam(QStringLiteral("username"), Username.toUpper());
        q.open();
        UserCode = q.isEmpty() ? 0 : q.field(QStringLiteral("USER_ID")).toLongLong();
    }
    // There is only one attempt: a wrong password closes the dialog too.
    done(Conected ? mrOk : mrCancel);
}

void TF_LoginLiberacaoPesagemDesossa::B_CancelClick()
{
    try {
        // Any error from closing is swallowed, so Cancel always closes the dialog.
        Database_Login().close();
    } catch (...) {
    }
    done(mrCancel);
}

} // namespace station
