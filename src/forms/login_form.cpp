/*
 * Builds the base login dialog's controls inside the TFilter5 client area and owns a second
 * database connection that is created only on first use. The connection's name can be changed
 * before that use; a change to a different name drops any connection already made, so the next
 * call to Database_Login() opens one under the new name.
 */
#include "forms/login_form.h"

#include "db/connection.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace station {

TCF_Login::TCF_Login(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("CF_Login"));

    // The grid lives in the client area and is the one derived dialogs extend through
    // loginLayout().
    m_layout = new QGridLayout(clientArea());
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setHorizontalSpacing(8);
    m_layout->setVerticalSpacing(6);

    Image1 = new QLabel(clientArea());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    Label1 = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), clientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Usuário"), clientArea());
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("Senha"), clientArea());
    Label3->setObjectName(QStringLiteral("Label3"));

    Edit1 = new QLineEdit(clientArea());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(clientArea());
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhLowercaseOnly);
    // Every letter typed becomes lower case.
    connect(Edit2, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString lower = text.toLower();
        if (lower != text) {
            // setText moves the caret to the end; the caret is saved and restored, e.g. typing "A"
            // after "ab" in "abc" gives "abac" with the caret still at 3.
            const int cursor = Edit2->cursorPosition();
            Edit2->setText(lower);
            Edit2->setCursorPosition(cursor);
        }
    });
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit2);

    // The icon spans rows 0 to 2 in column 0, and Label1 spans columns 1 and 2 above the two label
    // and edit rows.
    m_layout->addWidget(Image1, 0, 0, 3, 1);
    m_layout->addWidget(Label1, 0, 1, 1, 2);
    m_layout->addWidget(Label2, 1, 1);
    m_layout->addWidget(Edit1, 1, 2);
    m_layout->addWidget(Label3, 2, 1);
    m_layout->addWidget(Edit2, 2, 2);
    // Only column 2 stretches, so the edits take any extra width.
    m_layout->setColumnStretch(2, 1);
    setTabOrder(Edit1, Edit2);
}

TCF_Login::~TCF_Login() = default;

db::Connection &TCF_Login::Database_Login()
{
    // Created on the first call with the current name and kept until the name changes or the
    // dialog is destroyed.
    if (!m_databaseLogin)
        m_databaseLogin = std::make_unique<db::Connection>(m_databaseLoginName);
    return *m_databaseLogin;
}

void TCF_Login::setDatabaseLoginName(const QString &name)
{
    // Setting the same name keeps the open connection.
    if (name == m_databaseLoginName)
        return;
    // Destroying the connection means a reference from Database_Login() must not be kept across a
    // rename.
    m_databaseLogin.reset();
    m_databaseLoginName = name;
}

} // namespace station
