// The password check and the release login: each an independent login to the plant's
// database with a typed user and password.

#include "core/prompts.h"
#include "forms/modal_result.h"
#include "login/password_dialog.h"
#include "login/release_login.h"
#include "station/plant_fixture.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>

using namespace station;
using testsupport::showActive;

namespace {
// The plant logs in with this role; initTestCase adds senha_supervisor / chefe1 as a second role
// for the rows that type another user.
const QString kRole = QStringLiteral("senha_operador");
const QString kPassword = QStringLiteral("segredo9");
}

// One plant serves the whole case, set up in initTestCase and torn down in cleanupTestCase, while
// each test gets a fresh prompt recorder.
class PasswordDialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;

private slots:
    void initTestCase()
    {
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        // Creates a second login role with its own password, so the dialogs can be checked against
        // a user other than the session user.
        m_plant->db.ensureLoginRole(QStringLiteral("senha_supervisor"), QStringLiteral("chefe1"));
    }
    void init() { m_prompts = std::make_unique<testsupport::ScriptedPrompts>(); }
    void cleanup() { m_prompts.reset(); }
    void cleanupTestCase() { m_plant.reset(); }

    // Three rows: the session user's password in capitals, submitted with Enter; the same password
    // submitted with Escape, which in this dialog attempts the login rather than cancelling; and
    // another user typed in lower case with the password in capitals.
    void checkTypedInCapitalsAndLowerCaseUser_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::newRow("session user, capitals, Enter") << QString() << kPassword.toUpper() << int(Qt::Key_Return);
        QTest::newRow("session user, Esc attempts the login") << QString() << kPassword << int(Qt::Key_Escape);
        QTest::newRow("another user typed in lower case") << QStringLiteral("senha_supervisor") << QStringLiteral("CHEFE1")
                                                          << int(Qt::Key_Return);
    }
    void checkTypedInCapitalsAndLowerCaseUser()
    {
        QFETCH(QString, user);
        QFETCH(QString, typed);
        QFETCH(int, key);
        Created<TF_VerificaSenha> d;
        showActive(d);
        QCOMPARE(d.Usuario->text(), kRole.toUpper());
        QCOMPARE(QApplication::focusWidget(), d.Senha);
        // Replacing the user: the field upper-cases what is typed, and Return moves focus to the
        // password field.
        if (!user.isEmpty()) {
            d.Usuario->clear();
            d.Usuario->setFocus();
            QTest::keyClicks(d.Usuario, user);
            QCOMPARE(d.Usuario->text(), user.toUpper());
            QTest::keyClick(d.Usuario, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), d.Senha);
        }
        QTest::keyClicks(d.Senha, typed);
        // Senha lower-cases each key, so "CHEFE1" becomes "chefe1", which is the supervisor role's
        // password.
        QCOMPARE(d.Senha->text(), typed.toLower());
        QTest::keyClick(d.Senha, Qt::Key(key));
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
        QVERIFY(d.Conectou);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(mrOk));
        // The independent login is closed again after a successful check as well.
        QVERIFY(!d.Database_Login().isOpen());
    }

    // A wrong password submitted with Escape raises one Error prompt and leaves the dialog open
    // with focus on the password. SpeedButton1 then closes it with mrCancel and no login.
    void wrongPasswordKeepsTheCheckOpen()
    {
        Created<TF_VerificaSenha> d;
        showActive(d);
        QTest::keyClicks(d.Senha, QStringLiteral("nada"));
        QTest::keyClick(d.Senha, Qt::Key_Escape);
        QCOMPARE(m_prompts->count(), 1);
        QCOMPARE(int(m_prompts->last().style), int(PromptStyle::Error));
        QCOMPARE(m_prompts->last().text, QStringLiteral("Senha e usuário não combinam !"));
        QVERIFY(d.isVisible());
        QVERIFY(!d.Conectou);
        QCOMPARE(QApplication::focusWidget(), d.Senha);
        // Only "&Cancela" closes without a login.
        d.SpeedButton1->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(mrCancel));
        QVERIFY(!d.Conectou);
    }

    // Empty and wrong passwords fail; the session user's password in capitals succeeds; and a
    // different user name typed into Edit1 succeeds with that user's own password.
    void releaseLogin_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("connected");
        QTest::newRow("empty password") << QString() << QString() << false;
        QTest::newRow("wrong password") << QString() << QStringLiteral("errada") << false;
        QTest::newRow("capitals") << QString() << kPassword.toUpper() << true;
        QTest::newRow("another user") << QStringLiteral("SENHA_SUPERVISOR") << QStringLiteral("chefe1") << true;
    }
    void releaseLogin()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, connected);
        TF_LoginLiberacaoPesagemDesossa d;
        showActive(d);
        // Unlike the station login, the user field is prefilled but editable, so another user can
        // release the weighing.
        QCOMPARE(d.Edit1->text(), kRole.toUpper());
        QVERIFY(!d.Edit1->isReadOnly());
        if (!user.isEmpty())
            d.Edit1->setText(user);
        d.Edit2->setFocus();
        QTest::keyClicks(d.Edit2, password);
        QTest::keyClick(d.Edit2, Qt::Key_Return);
        // The dialog closes after one attempt, whether it succeeded or failed, and raises no
        // prompt either way; the caller reads Conected.
        QVERIFY(!d.isVisible());   // closes after the first attempt
        QCOMPARE(d.Conected, connected);
        QVERIFY(m_prompts->isEmpty());
        if (connected) {
            const QString name = user.isEmpty() ? kRole.toUpper() : user;
            QCOMPARE(d.Username, name);
            // On success, Username is the name used and UserCode is that user's user_id read
            // through the shared connection.
            QCOMPARE(d.UserCode, m_plant->connection
                                     ->exec(QStringLiteral("select user_id from all_users where username = '%1'").arg(name))
                                     .value(0, 0).toLongLong());
        }
    }
};

QTEST_MAIN(PasswordDialogsTest)
#include "password_dialogs_test.moc"
