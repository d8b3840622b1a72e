// The base windows: Enter moves through the controls and wraps, data grids move their
// column, Esc closes through "&Sair", "&OK"/"&Cancela" run the active control's exit handling
// first, and the enter/exit events of the controls.

#include "core/abort.h"
#include "core/error.h"
#include "errors/error_window.h"
#include "forms/control_events.h"
#include "forms/filter_form.h"
#include "forms/form_hooks.h"
#include "forms/global_form.h"
#include "forms/login_form.h"
#include "forms/modal_result.h"
#include "forms/search_form.h"
#include "forms/search_report_window.h"
#include "forms/search_window.h"
#include "forms/search_window2.h"
#include "forms/single_form.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace station;
using testsupport::showActive;

namespace {

// A dialog with three edits, a multi-line text and a grid of three columns.
template <class Base>
struct Controls {
    // Every widget is created with the window's client area as parent, so the window owns and
    // deletes them. The Controls object only keeps pointers and may be a temporary, as in
    // gridEnterMovesColumnAndWraps. The creation order e1, e2, memo, grid, e3 is also the default
    // tab order that the Enter tests walk.
    explicit Controls(Base &w)
    {
        auto *layout = new QVBoxLayout(w.clientArea());
        e1 = new QLineEdit(w.clientArea());
        e1->setObjectName(QStringLiteral("e1"));
        e2 = new QLineEdit(w.clientArea());
        e2->setObjectName(QStringLiteral("e2"));
        memo = new QPlainTextEdit(w.clientArea());
        memo->setObjectName(QStringLiteral("memo"));
        grid = new QTableView(w.clientArea());
        grid->setObjectName(QStringLiteral("grid"));
        // The model has two rows and three columns, and its parent is the grid, so it is deleted
        // along with the grid. The grid tests start at row 1, column 1, so one Enter reaches the
        // last column and a second one wraps.
        model = new QStandardItemModel(2, 3, grid);
        grid->setModel(model);
        e3 = new QLineEdit(w.clientArea());
        e3->setObjectName(QStringLiteral("e3"));
        for (QWidget *c : {static_cast<QWidget *>(e1), static_cast<QWidget *>(e2),
                           static_cast<QWidget *>(memo), static_cast<QWidget *>(grid),
                           static_cast<QWidget *>(e3)})
            layout->addWidget(c);
    }
    QLineEdit *e1, *e2, *e3;
    QPlainTextEdit *memo;
    QTableView *grid;
    QStandardItemModel *model;
};

// Sends Return to whichever widget holds the focus at that moment. The window's own key handling
// then decides where the focus goes, instead of the test choosing a target.
void pressEnter()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// Counts calls to the "&Sair" handler and still runs the base handler, so the window closes as
// usual. The test can then see that Esc went through this handler exactly once.
class SairCounting : public TF_Single_Form5 {
public:
    int sair = 0;
    void B_SairClick() override
    {
        ++sair;
        TF_Single_Form5::B_SairClick();
    }
};

// A window that overrides the creation and destruction hooks and records them.
template <class Base>
class Hooked : public Base {
public:
    // log is kept by reference and written to until the destructor runs, so it must outlive the
    // window. failCreate and failDestroy make the matching hook throw an Error after it has
    // logged.
    Hooked(QStringList &log, bool failCreate = false, bool failDestroy = false)
        : m_log(log), m_failCreate(failCreate), m_failDestroy(failDestroy)
    {
        m_log << QStringLiteral("constructed");
    }
    // This entry is logged last. The tests expect the "FormDestroy derived" entry before it, so
    // destroying the window must run FormDestroy before this body.
    ~Hooked() override { m_log << QStringLiteral("destructed"); }

    void FormCreate() override
    {
        // The whole window exists: its own members are reachable.
        m_log << QStringLiteral("FormCreate ") + m_name;
        if (m_failCreate)
            throw Error(QStringLiteral("Falha ao criar a tela"));
    }
    void FormDestroy() override
    {
        m_log << QStringLiteral("FormDestroy ") + m_name;
        if (m_failDestroy)
            throw Error(QStringLiteral("Falha ao liberar a tela"));
    }

private:
    QStringList &m_log;
    bool m_failCreate;
    bool m_failDestroy;
    // m_name is set by its member initializer. A "FormCreate derived" entry therefore shows that
    // the hook ran after this constructor finished, because a virtual call made from the base
    // constructor would not reach this override.
    QString m_name = QStringLiteral("derived");
};

} // namespace

class BaseFormsTest : public QObject {
    Q_OBJECT
private slots:
    void filterEnterMovesAndWraps();
    void filterEnterMovesOutOfMultiLineText();
    void singleEnterKeepsMultiLineText();
    void gridEnterMovesColumnAndWraps_data();
    void gridEnterMovesColumnAndWraps();
    void singleEscClosesThroughSair();
    void filterOkRunsExitHandlingFirst();
    void filterOkStaysWhenExitHandlingStops();
    void filterCancelAndEsc();
    void exitHandlerThatStopsKeepsTheFocus();
    void enterDoesNotFireWhenTheWindowComesBack();
    void loginPasswordIsLowerCase();
    void derivedCreationAndDestructionHooksRun_data();
    void derivedCreationAndDestructionHooksRun();
    void failedFormCreateFailsTheCreation_data();
    void failedFormCreateFailsTheCreation();
    void failedFormDestroyGoesToTheErrorWindow();
    void filterOkRunsExitHandlingOfAnInactiveDialog_data();
    void filterOkRunsExitHandlingOfAnInactiveDialog();
    void keyPreviewFollowsControlsAddedLater();
    void screenshots();
};

// In TFilter5, Enter moves to the next control in tab order, here from e2 to memo. From the last
// control, e3, it wraps to e1.
void BaseFormsTest::filterEnterMovesAndWraps()
{
    TFilter5 w;
    Controls<TFilter5> c(w);
    showActive(w);
    c.e2->setFocus();
    pressEnter();
    QCOMPARE(QApplication::focusWidget(), c.memo);
    c.e3->setFocus();
    pressEnter();   // last control: back to the first
    QCOMPARE(QApplication::focusWidget(), c.e1);
}

// In TFilter5, Enter in the multi-line text moves to the grid instead of inserting a line break,
// so the text stays empty.
void BaseFormsTest::filterEnterMovesOutOfMultiLineText()
{
    TFilter5 w;
    Controls<TFilter5> c(w);
    showActive(w);
    c.memo->setFocus();
    pressEnter();
    QCOMPARE(QApplication::focusWidget(), c.grid);
    QCOMPARE(c.memo->toPlainText(), QString());
}

// TF_Single_Form5 moves on Enter from an edit, but in the multi-line text Enter stays with the
// text. Typing "a", Enter, "b" gives "a\nb", and the focus stays in the memo.
void BaseFormsTest::singleEnterKeepsMultiLineText()
{
    TF_Single_Form5 w;
    Controls<TF_Single_Form5> c(w);
    showActive(w);
    c.e1->setFocus();
    pressEnter();
    QCOMPARE(QApplication::focusWidget(), c.e2);
    c.memo->setFocus();
    QTest::keyClicks(c.memo, QStringLiteral("a"));
    pressEnter();
    QTest::keyClicks(c.memo, QStringLiteral("b"));
    QCOMPARE(QApplication::focusWidget(), c.memo);
    QCOMPARE(c.memo->toPlainText(), QStringLiteral("a\nb"));
}

void BaseFormsTest::gridEnterMovesColumnAndWraps_data()
{
    QTest::addColumn<bool>("filter");
    QTest::newRow("TF_Single_Form5") << false;
    QTest::newRow("TFilter5") << true;
}

void BaseFormsTest::gridEnterMovesColumnAndWraps()
{
    QFETCH(bool, filter);
    std::unique_ptr<QDialog> owner;
    QTableView *grid = nullptr;
    if (filter) {
        auto *w = new TFilter5;
        owner.reset(w);
        // The temporary Controls is gone after this line. The grid it created belongs to the
        // window, so the pointer stays valid until owner deletes the window at the end of the
        // test.
        grid = Controls<TFilter5>(*w).grid;
    } else {
        auto *w = new TF_Single_Form5;
        owner.reset(w);
        grid = Controls<TF_Single_Form5>(*w).grid;
    }
    showActive(*owner);
    grid->setFocus();
    // From (1,1), one Enter goes to column 2, the last of three. The next Enter wraps to column 0
    // of the same row instead of leaving the grid or changing row.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    pressEnter();
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(grid->currentIndex().column(), 2);
    pressEnter();   // last column: the first column of the same row
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(grid->currentIndex().column(), 0);
    QCOMPARE(QApplication::focusWidget(), grid);
}

// Esc reaches the "&Sair" handler through the Sair1 action's Escape shortcut. The exit handler on
// e1 is not run, unlike in TFilter5, where Esc cancels only after the exit handling has run.
void BaseFormsTest::singleEscClosesThroughSair()
{
    SairCounting w;
    Controls<TF_Single_Form5> c(w);
    int exits = 0;
    onExit(c.e1, [&] { ++exits; });
    QCOMPARE(w.B_Sair->text(), QStringLiteral("&Sair"));
    QCOMPARE(w.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    QCOMPARE(w.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    showActive(w);
    c.e1->setFocus();
    QTest::keyClick(c.e1, Qt::Key_Escape);
    QCOMPARE(w.sair, 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(exits, 0);   // closing the window is no exit from its control
}

void BaseFormsTest::filterOkRunsExitHandlingFirst()
{
    TFilter5 w;
    Controls<TFilter5> c(w);
    QStringList events;
    onExit(c.e2, [&] { events << QStringLiteral("exit e2:") + c.e2->text(); });
    // The step queued here acts on the TFilter5 dialog while exec() below runs. allDone()
    // afterwards confirms that the step was used.
    testsupport::ModalHelper modal;
    modal.next<TFilter5>([&](TFilter5 *d) {
        c.e2->setFocus();
        QTest::keyClicks(c.e2, QStringLiteral("123"));
        // SpeedButton2 is the OK button and ends the dialog with mrOk. Before the dialog closes,
        // e2's exit handler has already seen the typed "123".
        d->SpeedButton2->click();
    });
    const int result = w.exec();
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QCOMPARE(result, int(mrOk));
    QCOMPARE(events, QStringList{QStringLiteral("exit e2:123")});
}

void BaseFormsTest::filterOkStaysWhenExitHandlingStops()
{
    TFilter5 w;
    Controls<TFilter5> c(w);
    int exits = 0;
    // Abort() in an exit handler stops the OK button. The first click, with e2 empty, counts 1 and
    // leaves the dialog open. After "x" is typed, the second click passes, so exits ends at 2, one
    // per click.
    onExit(c.e2, [&] {
        ++exits;
        if (c.e2->text().isEmpty())
            Abort();
    });
    testsupport::ModalHelper modal;
    modal.next<TFilter5>([&](TFilter5 *d) {
        c.e2->setFocus();
        d->SpeedButton2->click();   // the check stops: the dialog stays, the focus too
        QVERIFY(d->isVisible());
        QCOMPARE(QApplication::focusWidget(), c.e2);
        QTest::keyClicks(c.e2, QStringLiteral("x"));
        d->SpeedButton2->click();
    });
    const int result = w.exec();
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QCOMPARE(result, int(mrOk));
    QCOMPARE(exits, 2);
}

void BaseFormsTest::filterCancelAndEsc()
{
    TFilter5 w;
    Controls<TFilter5> c(w);
    int exits = 0;
    onExit(c.e1, [&] { ++exits; });
    testsupport::ModalHelper modal;
    modal.next<TFilter5>([&](TFilter5 *d) {
        c.e1->setFocus();
        // SpeedButton1 ends the dialog with mrCancel. Even cancelling runs the active control's
        // exit handling, so exits becomes 1.
        d->SpeedButton1->click();
    });
    QCOMPARE(w.exec(), int(mrCancel));
    QCOMPARE(exits, 1);
    // The same dialog is opened a second time. Esc also ends it with mrCancel and runs e1's exit
    // handler, which brings exits to 2.
    modal.next<TFilter5>([&](TFilter5 *) {
        c.e1->setFocus();
        QTest::keyClick(c.e1, Qt::Key_Escape);
    });
    QCOMPARE(w.exec(), int(mrCancel));
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QCOMPARE(exits, 2);
}

void BaseFormsTest::exitHandlerThatStopsKeepsTheFocus()
{
    // Catches the message from MostraMensagemPadrao, so the test records it instead of showing a
    // window.
    testsupport::ScriptedPrompts prompts;
    TF_Single_Form5 w;
    Controls<TF_Single_Form5> c(w);
    QStringList events;
    onEnter(c.e1, [&] { events << QStringLiteral("enter e1"); });
    onEnter(c.e2, [&] { events << QStringLiteral("enter e2"); });
    onExit(c.e2, [&] { events << QStringLiteral("exit e2"); });
    onExit(c.e1, [&] {
        events << QStringLiteral("exit e1");
        if (c.e1->text() != QStringLiteral("ok")) {
            MostraMensagemPadrao(QStringLiteral("Código inválido"), 15, false);
            Abort();
        }
    });
    showActive(w);
    c.e1->setFocus();
    // Tab asks to leave e1. Its handler logs, shows the message and aborts, so the focus stays on
    // e1 and e2's enter handler never runs.
    QTest::keyClick(c.e1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), c.e1);
    QCOMPARE(events, (QStringList{QStringLiteral("enter e1"), QStringLiteral("exit e1")}));
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Código inválido")});

    // Clicking into another control is refused the same way.
    events.clear();
    // The focus never left e1, so no second "enter e1" is logged, only the refused exit.
    QTest::mouseClick(c.e2, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), c.e1);
    QCOMPARE(events, QStringList{QStringLiteral("exit e1")});

    events.clear();
    // With "ok" in e1 the check passes. The events then come in the order: exit of the old
    // control, then enter of the new one.
    c.e1->setText(QStringLiteral("ok"));
    QTest::keyClick(c.e1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), c.e2);
    QCOMPARE(events, (QStringList{QStringLiteral("exit e1"), QStringLiteral("enter e2")}));
}

void BaseFormsTest::enterDoesNotFireWhenTheWindowComesBack()
{
    TF_Single_Form5 w;
    Controls<TF_Single_Form5> c(w);
    int enters = 0, exits = 0;
    onEnter(c.e1, [&] { ++enters; });
    onExit(c.e1, [&] { ++exits; });
    showActive(w);
    c.e1->setFocus();
    QCOMPARE(enters, 1);
    // Another window takes the focus and gives it back.
    QWidget other;
    auto *edit = new QLineEdit(&other);
    showActive(other);
    edit->setFocus();
    // Coming back to the window restores e1 without a new enter or any exit. Changes of the active
    // window do not count as entering or leaving a control.
    showActive(w);
    QCOMPARE(QApplication::focusWidget(), c.e1);
    QCOMPARE(enters, 1);
    QCOMPARE(exits, 0);
}

void BaseFormsTest::loginPasswordIsLowerCase()
{
    TCF_Login w;
    showActive(w);
    QCOMPARE(w.Label1->text(), QStringLiteral("Digite o nome e a Senha do Usuário"));
    QCOMPARE(w.Edit2->echoMode(), QLineEdit::Password);
    w.Edit2->setFocus();
    // Upper-case letters are stored lower-case, so "SeNhA1" reads back as "senha1".
    QTest::keyClicks(w.Edit2, QStringLiteral("SeNhA1"));
    QCOMPARE(w.Edit2->text(), QStringLiteral("senha1"));
    QCOMPARE(w.databaseLoginName(), QStringLiteral("Database_Login"));
    // Enter in the password (the last control) goes back to the user name.
    pressEnter();
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
}

void BaseFormsTest::derivedCreationAndDestructionHooksRun_data()
{
    QTest::addColumn<bool>("filter");
    QTest::addColumn<bool>("local");
    QTest::newRow("TF_Single_Form5, createForm") << false << false;
    QTest::newRow("TF_Single_Form5, Created") << false << true;
    QTest::newRow("TFilter5, createForm") << true << false;
    QTest::newRow("TFilter5, Created") << true << true;
}

// The four rows cross the two window types with the two ways of creating one: Created<> on the
// stack and createForm on the heap. In every row, FormCreate runs once during creation, and
// showing the window does not repeat it.
void BaseFormsTest::derivedCreationAndDestructionHooksRun()
{
    QFETCH(bool, filter);
    QFETCH(bool, local);
    QStringList log;
    const QStringList created{QStringLiteral("constructed"), QStringLiteral("FormCreate derived")};
    if (local) {
        if (filter) {
            Created<Hooked<TFilter5>> w(log);
            QCOMPARE(log, created);
        } else {
            Created<Hooked<TF_Single_Form5>> w(log);
            QCOMPARE(log, created);
            showActive(w);   // showing does not run FormCreate again
            QCOMPARE(log, created);
        }
    } else {
        std::unique_ptr<QDialog> w(filter ? static_cast<QDialog *>(createForm<Hooked<TFilter5>>(log))
                                          : static_cast<QDialog *>(createForm<Hooked<TF_Single_Form5>>(log)));
        QCOMPARE(log, created);
        showActive(*w);
        QCOMPARE(log, created);
    }
    // This check runs after the inner blocks have ended, so the window is already destroyed. The
    // stack object went at the end of its block, and the heap one was deleted by unique_ptr.
    const QStringList whole = created + QStringList{QStringLiteral("FormDestroy derived"), QStringLiteral("destructed")};
    QCOMPARE(log, whole);
}

void BaseFormsTest::failedFormCreateFailsTheCreation_data()
{
    QTest::addColumn<bool>("filter");
    QTest::newRow("TF_Single_Form5") << false;
    QTest::newRow("TFilter5") << true;
}

void BaseFormsTest::failedFormCreateFailsTheCreation()
{
    QFETCH(bool, filter);
    testsupport::ScriptedPrompts prompts;
    QStringList log;
    QString failure;
    try {
        // The Error thrown by FormCreate leaves createForm, so delete is never reached. QFAIL runs
        // only if no error came out.
        if (filter)
            delete createForm<Hooked<TFilter5>>(log, true);
        else
            delete createForm<Hooked<TF_Single_Form5>>(log, true);
        QFAIL("the creation did not fail");
    } catch (const Error &e) {
        failure = e.message();
    }
    // The creator has the error; nothing was shown; the window is gone without FormDestroy.
    QCOMPARE(failure, QStringLiteral("Falha ao criar a tela"));
    QVERIFY(prompts.isEmpty());
    QCOMPARE(log, (QStringList{QStringLiteral("constructed"), QStringLiteral("FormCreate derived"),
                               QStringLiteral("destructed")}));
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!w->inherits("station::TF_Single_Form5") && !w->inherits("station::TFilter5"));
}

void BaseFormsTest::failedFormDestroyGoesToTheErrorWindow()
{
    // The error window exists before the destruction, so the FormDestroy failure is shown in it.
    // The queued step checks the text and closes the window with SpeedButton1.
    TF_Erro erro(nullptr, QStringLiteral("Sem_Conexao"));
    QStringList log;
    testsupport::ModalHelper modal;
    modal.next<TF_Erro>([&](TF_Erro *e) {
        QCOMPARE(e->Memo1->toPlainText(), QStringLiteral("Falha ao liberar a tela"));
        e->SpeedButton1->click();
    });
    auto *w = createForm<Hooked<TF_Single_Form5>>(log, false, true);
    delete w;   // the error does not escape the destruction
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    // mid(2) skips "constructed" and "FormCreate derived", leaving only the destruction entries in
    // their order.
    QCOMPARE(log.mid(2), (QStringList{QStringLiteral("FormDestroy derived"), QStringLiteral("destructed")}));
}

void BaseFormsTest::filterOkRunsExitHandlingOfAnInactiveDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("exit handling passes: the dialog closes") << true;
    QTest::newRow("exit handling stops: the dialog stays") << false;
}

// The dialog is not the active window (another window took the focus) when "&OK" is clicked:
// its active control still runs its exit handling first.
void BaseFormsTest::filterOkRunsExitHandlingOfAnInactiveDialog()
{
    QFETCH(bool, accept);
    testsupport::ScriptedPrompts prompts;
    TFilter5 w;
    Controls<TFilter5> c(w);
    QStringList events;
    onExit(c.e2, [&] {
        events << QStringLiteral("exit e2:") + c.e2->text();
        if (!accept)
            Abort();
    });
    showActive(w);
    c.e2->setFocus();
    QTest::keyClicks(c.e2, QStringLiteral("123"));
    QWidget other;
    auto *edit = new QLineEdit(&other);
    showActive(other);
    edit->setFocus();
    // The other window is now active, and w only keeps e2 as its own focus widget.
    QVERIFY(!w.isActiveWindow());

    // -1 is no modal result. If the dialog stays open, the result still reads -1 and can be told
    // apart from mrOk.
    w.setResult(-1);
    w.SpeedButton2->click();
    QCOMPARE(events, QStringList{QStringLiteral("exit e2:123")});
    QCOMPARE(w.isVisible(), !accept);
    QCOMPARE(w.result(), accept ? int(mrOk) : -1);
    if (!accept) {
        // The control is still the dialog's focus, and leaves once its check passes.
        QCOMPARE(w.focusWidget(), c.e2);
        QCOMPARE(activeControl(&w), c.e2);
        // Making the dialog active again gives the focus straight back to e2.
        showActive(w);
        QCOMPARE(QApplication::focusWidget(), c.e2);
    }
}

// Enter navigation must also cover widgets added after the window was shown, including ones inside
// a panel reparented into it. It must stop for a widget that is moved out again.
void BaseFormsTest::keyPreviewFollowsControlsAddedLater()
{
    TF_Single_Form5 w;
    Controls<TF_Single_Form5> c(w);
    showActive(w);
    // A control added to the open window, and a panel of controls moved in from elsewhere.
    auto *added = new QLineEdit(w.clientArea());
    w.clientArea()->layout()->addWidget(added);
    QWidget elsewhere;
    auto *panel = new QWidget(&elsewhere);
    auto *inner = new QLineEdit(panel);
    new QVBoxLayout(panel);
    panel->layout()->addWidget(inner);
    panel->setParent(w.clientArea());
    w.clientArea()->layout()->addWidget(panel);
    panel->show();
    added->show();
    // The explicit tab order e3, added, inner makes inner the last control. Enter from added
    // therefore reaches inner, and Enter from inner wraps to e1.
    QWidget::setTabOrder(c.e3, added);
    QWidget::setTabOrder(added, inner);
    added->setFocus();
    pressEnter();
    QCOMPARE(QApplication::focusWidget(), inner);
    pressEnter();   // the last control: back to the first
    QCOMPARE(QApplication::focusWidget(), c.e1);
    // A control taken out of the window is no longer previewed by it.
    inner->setParent(&elsewhere);
    elsewhere.show();
    inner->show();
    showActive(elsewhere);
    inner->setFocus();
    QTest::keyClicks(inner, QStringLiteral("a"));
    QTest::keyClick(inner, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), inner);
}

void BaseFormsTest::screenshots()
{
    TF_Single_Form5 single;
    single.setWindowTitle(QStringLiteral("TF_Single_Form5"));
    single.addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Novo registro"));
    Controls<TF_Single_Form5> c1(single);
    single.resize(500, 360);
    showActive(single);
    // Each screenshot check relies on saveScreenshot returning a non-empty string when it
    // succeeds.
    QVERIFY(!testsupport::saveScreenshot(&single, QStringLiteral("tf_single_form5")).isEmpty());
    // The toolbar height is checked with one added tool button, in a window resized to 500 by 360.
    QCOMPARE(single.Panel_ToolBar->height(), 37);

    TFilter5 filter;
    filter.setWindowTitle(QStringLiteral("TFilter5"));
    Controls<TFilter5> c2(filter);
    showActive(filter);
    QVERIFY(!testsupport::saveScreenshot(&filter, QStringLiteral("tfilter5")).isEmpty());

    TCF_Login login;
    login.setWindowTitle(QStringLiteral("TCF_Login"));
    showActive(login);
    QVERIFY(!testsupport::saveScreenshot(&login, QStringLiteral("tcf_login")).isEmpty());

    TF_Pesquisa5 search;
    search.setWindowTitle(QStringLiteral("TF_Pesquisa5"));
    search.resize(400, 300);
    showActive(search);
    QCOMPARE(search.Localizar1->shortcut(), QKeySequence(Qt::Key_F9));
    QVERIFY(!testsupport::saveScreenshot(&search, QStringLiteral("tf_pesquisa5")).isEmpty());

    // The three other search windows only exist between the library's start and release.
    {
        TF_PesquisaGlobal first;
        TF_PesquisaGlobal2 second;
        TF_PesquisaGlobal5Report report;
        // Each of these windows makes instance() return the object just built. Once the block ends
        // and the windows are destroyed, the check after the block finds
        // TF_PesquisaGlobal::instance() null again.
        QCOMPARE(TF_PesquisaGlobal::instance(), &first);
        QCOMPARE(TF_PesquisaGlobal2::instance(), &second);
        QCOMPARE(TF_PesquisaGlobal5Report::instance(), &report);
        report.resize(300, 200);
        showActive(report);
        QVERIFY(!testsupport::saveScreenshot(&report, QStringLiteral("tf_pesquisaglobal5report")).isEmpty());
    }
    QCOMPARE(TF_PesquisaGlobal::instance(), nullptr);

    TF_Global_Form5 global;
    // A TF_Global_Form5 starts with this placeholder title until one is set.
    QCOMPARE(global.windowTitle(), QStringLiteral("<Inserir um Título>"));
    showActive(global);
    QVERIFY(!testsupport::saveScreenshot(&global, QStringLiteral("tf_global_form5")).isEmpty());
}

QTEST_MAIN(BaseFormsTest)
#include "base_forms_test.moc"
