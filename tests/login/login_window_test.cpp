// The station login against a real plant: rights, lines, processes, the password test by an
// independent login, the printer port, the running-order and production-site checks.

#include "core/prompts.h"
#include "forms/modal_result.h"
#include "login/login_window.h"
#include "station/plant_fixture.h"
#include "station/station_window.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace station;

namespace {

// The Plant fixture is built with this role and password, so they are what the login must accept;
// the tests compare against kRole.toUpper() because the window shows and stores the user name in
// capitals.
const QString kRole = QStringLiteral("login_operador");
const QString kPassword = QStringLiteral("senha7");

// Collects every entry text of a combo box in index order, so a whole list can be checked with one
// QCOMPARE; an empty box gives an empty list.
QStringList items(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

// Each test gets a fresh plant and prompt recorder from init(), makes any table changes it needs,
// and only then builds the window through open(); cleanup() tears everything down again.
class LoginWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Plant> m_plant;
    // Records the prompts the window raised; tests read count(), last() and texts() to check which
    // message appeared, in which style, and how many.
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts;
    // Created only in open(), so a test's table changes are in place before the window is built
    // and reads them.
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> m_login;

    // Shows the window and waits until it is active, because the focus checks and the simulated
    // key presses only behave as in use on the active window.
    void open()
    {
        m_login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        m_login->show();
        QApplication::setActiveWindow(m_login.get());
        QVERIFY(QTest::qWaitForWindowActive(m_login.get()));
    }
    // findText matches the whole text exactly and gives -1 when the line is absent; the failure
    // message prints the name. Setting the index goes through the same change path as a user's
    // choice, which is what shows or hides the process list.
    void chooseLine(const QString &name)
    {
        const int row = m_login->DBLookupComboBox2->findText(name);
        QVERIFY2(row >= 0, qPrintable(name));
        m_login->DBLookupComboBox2->setCurrentIndex(row);
    }
    // Focus first, then keyClicks, which sends one key event per character, so any per-key
    // handling of the field applies as it would when typing; passwordInCapitalsOpensTheStation
    // relies on this for the lower-casing.
    void typePassword(const QString &text)
    {
        m_login->Edit2->setFocus();
        QTest::keyClicks(m_login->Edit2, text);
    }
    // Runs the SQL on the plant's shared connection and returns the first column of the first row.
    // It is used to read back what the window wrote and to see which role the shared connection is
    // still logged in as.
    QVariant scalar(const QString &sql)
    {
        return m_plant->connection->exec(sql).value(0, 0);
    }

private slots:
    // A new plant for every test, so one test's UPDATE or DELETE cannot change what the next test
    // sees.
    void init()
    {
        m_plant = std::make_unique<testsupport::Plant>(kRole, kPassword);
        m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    }
    // The window goes first, then the prompt recorder, then the plant, so nothing the window holds
    // outlives the database it used.
    void cleanup()
    {
        m_login.reset();
        m_prompts.reset();
        m_plant.reset();
    }

    // After open(), the user name is filled in, upper-cased and read-only; focus is in the
    // password field; only the lines the rights allow are listed; the printer port and terminal
    // come from the terminal's parameters; and the password is masked.
    void showsUserLinesRightsAndTerminal()
    {
        open();
        QCOMPARE(m_login->Edit1->text(), kRole.toUpper());
        QVERIFY(m_login->Edit1->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), m_login->Edit2);
        // A right holding 2 grants nothing: no offal line, no "M" in the value list.
        QCOMPARE(items(m_login->DBLookupComboBox2), (QStringList{"DESOSSA", "TENDAL"}));
        QCOMPARE(scalar("select string_agg(caracter, '' order by caracter) from vorda.clausula_in where chave = 0").toString(),
                 QStringLiteral("DIT"));
        // LPT2 is the port already stored in the terminal's parameters; printerPortAtLogin shows
        // that a refused port leaves this value unchanged.
        QCOMPARE(m_login->ComboBox1->currentText(), QStringLiteral("LPT2"));
        QVERIFY(m_login->lblTerminal->text().contains(QStringLiteral("TERMINAL_TESTE")));
        QCOMPARE(m_login->Edit2->echoMode(), QLineEdit::Password);
    }

    // DESOSSA has processes, so the process list is shown in sequence order with the first one
    // selected; processo() then gives the selected process's id, 1. Switching to TENDAL, which has
    // none, hides both the list and its label.
    void lineWithProcessesListsManualOnesInSequence()
    {
        open();
        chooseLine(QStringLiteral("DESOSSA"));
        QVERIFY(m_login->cmbProcessos->isVisible());
        QCOMPARE(items(m_login->cmbProcessos), (QStringList{"CORTE", "EMBALAGEM", "REFILE"}));
        QCOMPARE(m_login->cmbProcessos->currentText(), QStringLiteral("CORTE"));
        QCOMPARE(m_login->processo("ID_PROCESSO").toInt(), 1);
        chooseLine(QStringLiteral("TENDAL"));
        QVERIFY(m_login->cmbProcessos->isHidden());
        QVERIFY(m_login->lblProcessos->isHidden());
    }

    void inactivePreselectedLineKeepsFirstByDescription()
    {
        m_plant->db.exec(QStringLiteral(
            "UPDATE vorda_pcp.linha_producao SET ativa = 0 WHERE id_linha_producao = 2;"
            "INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa) "
            "VALUES (4, 1, 'ABATE', 'D', 1);"
            "DELETE FROM vorda_pcp.usuario_linha_producao WHERE id_linha_producao IN (1, 3);"
            "INSERT INTO vorda_pcp.usuario_linha_producao VALUES (4, upper('%1'));").arg(kRole));
        open();
        QCOMPARE(items(m_login->DBLookupComboBox2), QStringList{"ABATE"});
        QCOMPARE(m_login->DBLookupComboBox2->currentText(), QStringLiteral("ABATE"));
        QCOMPARE(m_login->v_origem, QStringLiteral("D"));
    }

    // The typed port is validated and stored before the password is checked, so a failed login
    // still saves it. The failure raises exactly one Error prompt, leaves the window open with
    // focus back in the password field, and sets no user.
    void wrongPasswordStoresThePortAndKeepsTheFocus()
    {
        open();
        // The port box is editable; COM2 is one of the listed ports, so it is accepted and written
        // to porta_impressora_1.
        m_login->ComboBox1->setEditText(QStringLiteral("COM2"));
        typePassword(QStringLiteral("errada"));
        QTest::keyClick(m_login->Edit2, Qt::Key_Return);
        QCOMPARE(m_prompts->count(), 1);
        QCOMPARE(int(m_prompts->last().style), int(PromptStyle::Error));
        QCOMPARE(m_prompts->last().text, QStringLiteral("Senha e usuário não combinam !"));
        QVERIFY(m_login->isVisible());
        QCOMPARE(QApplication::focusWidget(), m_login->Edit2);
        QVERIFY(!m_login->conectou);
        QVERIFY(m_login->current_user.isEmpty());
        QCOMPARE(scalar("select porta_impressora_1 from vorda_pcp.parametro_balanca where id_parametro_balanca = 1").toString(),
                 QStringLiteral("COM2"));
        // The password check never touched the shared connection.
        QCOMPARE(scalar("select upper(session_user)").toString(), kRole.toUpper());
        // The separate login used to test the password is closed again after the failed attempt.
        QVERIFY(!m_login->Database_Login().isOpen());
    }

    // The label port: a name of the list (in any letter case, stored in the list's spelling)
    // or a port the terminal's parameters configure; a file or device path nobody configured
    // is refused with a message, and nothing is stored.
    void printerPortAtLogin_data()
    {
        // Each row types a port, then submits a wrong password; the expected value is what
        // porta_impressora_1 should hold afterwards.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");   // empty: refused
        QTest::newRow("a port of the list") << "LPT3" << "LPT3";
        // The leading space and the lower case are both accepted: the input is matched after
        // trimming and ignoring case, and it is stored as the list spells it.
        QTest::newRow("the list in lower case") << " generic" << "GENERIC";
        QTest::newRow("the terminal's first port") << "LPT2" << "LPT2";
        // Accepted only because the test body writes this path into the terminal's
        // porta_impressora_2 before the window opens.
        QTest::newRow("a file the terminal configures") << "/tmp/etiquetas-terminal.prn" << "/tmp/etiquetas-terminal.prn";
        QTest::newRow("a file nobody configured") << "/tmp/etiquetas.prn" << "";
        QTest::newRow("a relative path") << "etiquetas.prn" << "";
        QTest::newRow("a device nobody configured") << "/dev/ttyS9" << "";
        // An empty entry gets a message of its own ("not selected") rather than the invalid-port
        // message.
        QTest::newRow("no port") << "" << "";
    }
    void printerPortAtLogin()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Makes a file path a port that this terminal configures, so the row for
        // /tmp/etiquetas-terminal.prn is accepted and the row for /tmp/etiquetas.prn is not.
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametro_balanca SET porta_impressora_2 = '/tmp/etiquetas-terminal.prn' "
                                        "WHERE id_parametro_balanca = 1"));
        open();
        m_login->ComboBox1->setEditText(typed);
        // A wrong password keeps the window open, and the single prompt shows how far the check
        // went: a refused port stops at the port message, while an accepted one goes on to the
        // password message.
        typePassword(QStringLiteral("errada"));
        QTest::keyClick(m_login->Edit2, Qt::Key_Return);
        QCOMPARE(m_prompts->count(), 1);
        QCOMPARE(int(m_prompts->last().style), int(PromptStyle::Error));
        const QString port = scalar("select porta_impressora_1 from vorda_pcp.parametro_balanca where id_parametro_balanca = 1").toString();
        if (stored.isEmpty()) {
            // Only an empty or blank entry gets the "not selected" text. Any other refused entry
            // is quoted exactly as typed, untrimmed; for "etiquetas.prn" the message starts with:
            // Porta de impressão inválida: "etiquetas.prn".
            QCOMPARE(m_prompts->last().text, typed.trimmed().isEmpty()
                                                 ? QStringLiteral("A porta de impressão não foi selecionada!")
                                                 : QStringLiteral("Porta de impressão inválida: \"") + typed
                                                       + QStringLiteral("\". Escolha uma das portas da lista (TSPRN, GENERIC, PRN, "
                                                                        "LPT1, LPT2, LPT3, COM1, COM2, COM3) ou uma porta "
                                                                        "parametrizada para este terminal."));
            QCOMPARE(port, QStringLiteral("LPT2"));   // unchanged
        } else {
            QCOMPARE(m_prompts->last().text, QStringLiteral("Senha e usuário não combinam !"));
            QCOMPARE(port, stored);
            // The box also shows the stored spelling; for example, " generic" is shown as GENERIC.
            QCOMPARE(m_login->ComboBox1->currentText(), stored);
        }
        QVERIFY(m_login->isVisible());
        QVERIFY(!m_login->conectou);
    }

    // The password is typed in capitals, the field holds it in lower case, and the login succeeds.
    // The station window opens, is inspected and closed, and then the login itself closes with
    // mrOk.
    void passwordInCapitalsOpensTheStation()
    {
        open();
        chooseLine(QStringLiteral("DESOSSA"));
        typePassword(kPassword.toUpper());
        // Edit2 lower-cases each typed key, so the capitals turn back into the stored password.
        QCOMPARE(m_login->Edit2->text(), kPassword);
        testsupport::ModalHelper modal;
        QString origem;
        QStringList processes;
        modal.next<TF_ImpressaoEtiquetas>([&](TF_ImpressaoEtiquetas *w) {
            // Label15 shows the origin of the chosen line, and cmbProcessoDetalhe repeats the
            // line's processes in the same order as the login's list.
            origem = w->Label15->text();
            processes = items(w->cmbProcessoDetalhe);
            QCOMPARE(TF_ImpressaoEtiquetas::instance(), w);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QTest::keyClick(m_login->Edit2, Qt::Key_Return);
        QVERIFY2(modal.allDone(), qPrintable(modal.report()));
        QCOMPARE(origem, QStringLiteral("Desossa"));
        QCOMPARE(processes, (QStringList{"CORTE", "EMBALAGEM", "REFILE"}));
        QVERIFY(m_login->conectou);
        QCOMPARE(m_login->current_user, kRole.toUpper());
        // codigo_user is the role's oid in pg_roles.
        QCOMPARE(m_login->codigo_user, scalar("select oid::bigint from pg_roles where rolname = '" + kRole + "'").toLongLong());
        QVERIFY(!m_login->Database_Login().isOpen());
        // The station was destroyed and the login closed.
        QVERIFY(!TF_ImpressaoEtiquetas::instance());
        QVERIFY(!m_login->isVisible());
        QCOMPARE(m_login->result(), int(mrOk));
        QVERIFY2(m_prompts->isEmpty(), qPrintable(m_prompts->texts().join('|')));
    }

    // With no staff rows the user gets no lines at all. Submitting the correct password then gives
    // a Warning about permission, and the window stays open.
    void userWithoutStaffRowHasNoLines()
    {
        m_plant->db.exec(QStringLiteral("DELETE FROM vorda_rh.funcionario"));
        open();
        QCOMPARE(m_login->DBLookupComboBox2->count(), 0);
        typePassword(kPassword);
        QTest::keyClick(m_login->Edit2, Qt::Key_Return);
        QCOMPARE(m_prompts->count(), 1);
        QCOMPARE(int(m_prompts->last().style), int(PromptStyle::Warning));
        QCOMPARE(m_prompts->last().text, QStringLiteral("O Usuário sem permissão para esta operação ! "));
        QVERIFY(m_login->isVisible());
    }

    // TENDAL has no active production order, so the login refuses to start weighing. It raises one
    // StandardMessage in font size 27 with sound, naming the line as "2 - TENDAL", and the station
    // is never created.
    void lineWithoutRunningOrderIsRefused()
    {
        open();
        chooseLine(QStringLiteral("TENDAL"));
        typePassword(kPassword);
        QTest::keyClick(m_login->Edit2, Qt::Key_Return);
        QCOMPARE(m_prompts->count(), 1);
        const Prompt p = m_prompts->last();
        QCOMPARE(int(p.style), int(PromptStyle::StandardMessage));
        QCOMPARE(p.text, QStringLiteral("Não é possível iniciar a pesagem! \nNão existe Ordem de Produção ativa  para a linha 2 - TENDAL !"));
        QCOMPARE(p.fontSize, 27);
        QVERIFY(p.sound);
        QVERIFY(m_login->isVisible());
        QVERIFY(!TF_ImpressaoEtiquetas::instance());
    }

    // Turning on producao_por_local requires a production site for the user, and the plant has
    // none. The login raises one Error prompt and closes itself, no station is created, and
    // ID_Local_Producao stays -1.
    void productionBySiteWithoutSiteClosesTheLogin()
    {
        m_plant->db.exec(QStringLiteral("UPDATE vorda_pcp.parametros SET producao_por_local = 1"));
        open();
        chooseLine(QStringLiteral("DESOSSA"));
        typePassword(kPassword);
        QTest::keyClick(m_login->Edit2, Qt::Key_Return);
        QVERIFY2(m_prompts->count() == 1, qPrintable(m_prompts->texts().join("|")));
        QCOMPARE(int(m_prompts->last().style), int(PromptStyle::Error));
        QCOMPARE(m_prompts->last().text,
                 QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário %1.\n Informe o Local de "
                                "Produção nos Parâmetros para continuar !").arg(kRole.toUpper()));
        QVERIFY(!m_login->isVisible());
        QVERIFY(!TF_ImpressaoEtiquetas::instance());
        QCOMPARE(m_login->ID_Local_Producao, -1);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(LoginWindowTest)
#include "login_window_test.moc"
