/*
 * Shows a login dialog that checks a user name and password with an independent login, run against
 * the shared connection and a second connection of its own. Each time the program shows it, the
 * dialog centres itself, fills in the session's user, clears Conectou and puts focus on the
 * password. An event filter on both fields sends their keys to UsuarioKeyDown or SenhaKeyDown. A
 * success sets Conectou and closes the dialog with mrOk. A failure shows a message and leaves the
 * dialog open for another try.
 */
#include "login/password_dialog.h"

#include "core/prompts.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/u_vorda.h"
#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/modal_result.h"
#include "forms/single_form.h"
#include "login/login_window.h"
#include "rules/independent_login.h"
#include "rules/station_queries.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>

namespace station {

namespace {

// Every letter typed becomes upper (or lower) case.
void forceCase(QLineEdit *edit, bool upper)
{
    // textEdited fires only for user edits, not for setText, so the setText below does not call
    // this again. The cursor is saved and restored because setText moves it to the end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString &text) {
        const QString changed = upper ? text.toUpper() : text.toLower();
        if (changed != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(changed);
            edit->setCursorPosition(cursor);
        }
    });
}

} // namespace

TF_VerificaSenha::TF_VerificaSenha(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_VerificaSenha"));
    setWindowTitle(QStringLiteral("Login"));
    QFont f = font();
    f.setPointSize(14);
    setFont(f);
    auto *g = new QGridLayout(clientArea());
    g->setContentsMargins(12, 12, 12, 12);
    Label1 = new QLabel(QStringLiteral("Digite o nome do usuário e a senha"), clientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    auto *l2 = new QLabel(QStringLiteral("Usuário"), clientArea());
    auto *l3 = new QLabel(QStringLiteral("Senha"), clientArea());
    Usuario = new QLineEdit(clientArea());
    Usuario->setObjectName(QStringLiteral("Usuario"));
    Senha = new QLineEdit(clientArea());
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setEchoMode(QLineEdit::Password);
    // These hints ask on-screen keyboards to hide the text and offer lower case, matching the
    // lower-casing done by forceCase.
    Senha->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhLowercaseOnly);
    for (QLineEdit *e : {Usuario, Senha})
        e->setMinimumHeight(36);
    forceCase(Usuario, true);
    forceCase(Senha, false);
    l2->setBuddy(Usuario);
    l3->setBuddy(Senha);
    g->addWidget(Label1, 0, 0, 1, 2);
    g->addWidget(l2, 1, 0);
    g->addWidget(Usuario, 1, 1);
    g->addWidget(l3, 2, 0);
    g->addWidget(Senha, 2, 1);
    resize(460, 200);

    // The fields take Enter and Esc themselves; the dialog's own Enter rule is off.
    Usuario->installEventFilter(this);
    Senha->installEventFilter(this);
    onExit(Usuario, [this] { UsuarioExit(); });
}

TF_VerificaSenha::~TF_VerificaSenha() = default;

// The connection named "Database_Senha" is created on first use. It is then reused by every later
// attempt until the dialog is destroyed.
db::Connection &TF_VerificaSenha::Database_Login()
{
    if (!m_databaseLogin)
        m_databaseLogin = std::make_unique<db::Connection>(QStringLiteral("Database_Senha"));
    return *m_databaseLogin;
}

void TF_VerificaSenha::FormCreate()
{
    encerra_item = false;
}

void TF_VerificaSenha::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    // Only shows the program itself requests do this. A window-system re-show, such as after a
    // restore, does not refill the user or reset Conectou.
    if (!event->spontaneous()) {
        if (QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        guard(this, [this] { FormShow(); });
    }
}

void TF_VerificaSenha::FormShow()
{
    // Each show starts with the session's user and Conectou false, so a result from an earlier
    // show is not reused.
    Usuario->setText(UsuarioAtual());
    Conectou = false;
    if (Senha->isEnabled())
        Senha->setFocus();
}

bool TF_VerificaSenha::eventFilter(QObject *watched, QEvent *event)
{
    // Accepting the override keeps Esc from being matched as a shortcut, so it arrives as a key
    // press in the field.
    if (event->type() == QEvent::ShortcutOverride) {
        // Esc belongs to the fields, not to the dialog's cancel.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        bool consumed = false;
        // Keys the field handler does not consume go on to the base dialog's filter.
        guard(this, [&] { consumed = watched == Usuario ? UsuarioKeyDown(key) : SenhaKeyDown(key); });
        if (consumed)
            return true;
    }
    return TFilter5::eventFilter(watched, event);
}

void TF_VerificaSenha::UsuarioExit()
{
    // Text put in by code skips the textEdited hook, so the name is upper-cased again here before
    // it is used.
    Usuario->setText(Usuario->text().toUpper());
}

bool TF_VerificaSenha::UsuarioKeyDown(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        focusControl(Senha);
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        // Esc in the user field attempts the login; it does not cancel.
        SpeedButton2Click();
        return true;
    }
    return false;
}

bool TF_VerificaSenha::SenhaKeyDown(QKeyEvent *event)
{
    if (isEnterKey(event) || event->key() == Qt::Key_Escape) {
        SpeedButton2Click();
        return true;
    }
    return false;
}

void TF_VerificaSenha::SpeedButton2Click()
{
    // 1. The shared connection is open.
    {
        db::Query Query1;
        Query1.setSql(sql::Dual);
        Query1.open();
    }
    // 2.-4.
    UsuarioExit();
    // The typed user and password are checked against both connections. The result is kept in
    // Conectou for the caller to read.
    Conectou = testIndependentLogin(db::Connection::named(kDataBase), Database_Login(), Usuario->text(), Senha->text());
    if (Conectou) {
        done(mrOk);
        return;
    }
    // The password is left as typed and gets focus back, so the user can correct it and press
    // Enter again.
    showError(TF_ImpressaoEtiquetasLogin::kSenhaNaoConfere);
    Senha->setFocus();
}

} // namespace station
