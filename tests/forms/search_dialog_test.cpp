// The search dialog against a real database: the statement it builds, the word search with
// its case options and comparisons, one hit chosen at once, sorting that keeps the search,
// the hidden ROWID column, errors and cancelling.

#include "db/connection.h"
#include "db/result_model.h"
#include "forms/modal_result.h"
#include "forms/search_dialog.h"
#include "support/modal_helper.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using namespace station;

namespace {

// The base statement whose column aliases become the grid titles and the column choices. The
// dialog wraps it in a subselect.
const QString kProducts = QStringLiteral(
    "SELECT codigo \"Código\", descricao \"Descrição\" FROM produto_pesquisa");

// Reads column 0 of every grid row in display order, so the tests check both which rows are listed
// and their order.
QList<int> codesShown(TF_PesquisaGlobal5 *d)
{
    QList<int> codes;
    for (int r = 0; r < d->DBGrid1->model()->rowCount(); ++r)
        codes << d->DBGrid1->model()->index(r, 0).data(Qt::EditRole).toInt();
    return codes;
}

// Any option other than the two named ones checks the identical-case radio button.
void setCase(TF_PesquisaGlobal5 *d, const QString &option)
{
    if (option == QStringLiteral("Maiúsculas"))
        d->RadioMaiuscula->setChecked(true);
    else if (option == QStringLiteral("Minúsculas"))
        d->RadioMinuscula->setChecked(true);
    else
        d->RadioIdentico->setChecked(true);
}

} // namespace

class SearchDialogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<TF_PesquisaGlobal5> m_dialog;

private slots:
    // Five rows mixing upper, lower and mixed case, one of them with an apostrophe, which is
    // doubled inside the SQL literal. The database and the connection named "Data_Base" are opened
    // once for the whole test case.
    void initTestCase()
    {
        m_db = std::make_unique<testsupport::TestDatabase>();
        m_db->exec(QStringLiteral(
            "CREATE TABLE produto_pesquisa (codigo integer, descricao varchar(60));"
            "INSERT INTO produto_pesquisa VALUES (10, 'PICANHA'), (2, 'Picanha Maturada'),"
            " (4, 'picadinho'), (1, 'COSTELA'), (3, 'LINGUIÇA D''AGUA');"));
        m_connection = std::make_unique<db::Connection>(QStringLiteral("Data_Base"));
        m_connection->openWith(m_db->conninfo());
    }
    // A fresh dialog for each test function, destroyed again in cleanup().
    void init() { m_dialog = std::make_unique<TF_PesquisaGlobal5>(); }
    void cleanup() { m_dialog.reset(); }
    void cleanupTestCase()
    {
        m_connection.reset();
        m_db.reset();
    }

    void openBuildsTheStatementAndCancelReturnsNull();
    void search_data();
    void search();
    void wordIsNeverPartOfTheStatement();
    void sortingKeepsTheSearch();
    void rowIdIsNeitherListedNorShown();
    void refusedSearchEmptiesTheListAndReports();
    void identicalComparisonWithNumbersAndDates_data();
    void identicalComparisonWithNumbersAndDates();
    void keysSearchAndChoose();
    void singleStyleListsOnly();
};

// The wrapped statement has five lines: the opening subselect, the base statement, the closing
// parenthesis, and the WHERE and ORDER BY placeholders. The locate button stays disabled until a
// word is typed. Cancel makes Open return a null QVariant and leaves the query closed.
void SearchDialogTest::openBuildsTheStatementAndCancelReturnsNull()
{
    QCOMPARE(TF_PesquisaGlobal5::instance(), m_dialog.get());
    testsupport::ModalHelper modal;
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Pesquisa "));
        const QStringList lines = d->Q_Pesquisa.sql();
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("SELECT * FROM ("));
        QCOMPARE(lines.at(1), kProducts);
        QVERIFY(lines.at(2).startsWith(QLatin1Char(')')));
        QCOMPARE(lines.at(3), QStringLiteral("/* Clausula WHERE */"));
        QCOMPARE(lines.at(4), QStringLiteral("/* Clausula ORDER BY */"));
        QCOMPARE(codesShown(d).size(), 5);
        QCOMPARE(d->ComboBox1->count(), 2);
        QCOMPARE(d->ComboBox1->itemText(0), QStringLiteral("Código"));
        QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Descrição"));
        QStringList comparisons;
        for (int i = 0; i < d->ComboBox2->count(); ++i)
            comparisons << d->ComboBox2->itemText(i);
        QCOMPARE(comparisons, (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
        QCOMPARE(d->ComboBox2->currentText(), QStringLiteral("Contendo"));
        QVERIFY(d->RadioMaiuscula->isChecked());
        QVERIFY(d->Word_Search->hasFocus());
        QVERIFY(!d->B_Localiza->isEnabled());
        QTest::keyClicks(d->Word_Search, QStringLiteral("x"));
        QVERIFY(d->B_Localiza->isEnabled());
        QCOMPARE(d->B_Localiza->toolTip(), QStringLiteral("Localiza um registro"));
        testsupport::saveScreenshot(d, QStringLiteral("tf_pesquisaglobal5"));
        d->B_Cancela->click();
    });
    const QVariant result = m_dialog->Open(kProducts, 1, 2, 3, pgWordSearch, QString());
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QVERIFY(result.isNull());
    QVERIFY(!m_dialog->Q_Pesquisa.isActive());

    // With an initial sort column, line 6 orders by it.
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QCOMPARE(d->Q_Pesquisa.sql().size(), 6);
        QCOMPARE(d->Q_Pesquisa.sql().at(5), QStringLiteral("ORDER BY \"Código\""));
        QCOMPARE(codesShown(d), (QList<int>{1, 2, 3, 4, 10}));
        QTest::keyClick(d->Word_Search, Qt::Key_Escape);
    });
    // The sort column is given with surrounding spaces, " Código ", and still adds a sixth line
    // ordering by "Código", so the rows come in code order.
    QVERIFY(m_dialog->Open(kProducts, 1, 2, 3, pgWordSearch, QStringLiteral(" Código ")).isNull());
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
}

// With Maiúsculas or Minúsculas, case is ignored, so "pic" and "PIC" both match the three Picanha
// and picadinho rows in table order. Idêntico is case-sensitive, so "Pic" matches only code 2, and
// a single hit closes the dialog and returns that code.
void SearchDialogTest::search_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("rows");     // rows listed when the dialog stays open
    QTest::addColumn<QVariant>("chosen");     // result when exactly one row was found

    const QVariant none;
    QTest::newRow("Iniciado, Maiúsculas, pic") << "Descrição" << "Maiúsculas" << "Iniciado" << "pic"
                                                << QList<int>{10, 2, 4} << none;
    QTest::newRow("Iniciado, Minúsculas, PIC") << "Descrição" << "Minúsculas" << "Iniciado" << "PIC"
                                                << QList<int>{10, 2, 4} << none;
    QTest::newRow("Iniciado, Idêntico, Pic: one hit") << "Descrição" << "Idêntico" << "Iniciado" << "Pic"
                                                      << QList<int>{} << QVariant(2);
    QTest::newRow("Finalizado, Maiúsculas") << "Descrição" << "Maiúsculas" << "Finalizado" << "maturada"
                                            << QList<int>{} << QVariant(2);
    // The apostrophe in "d'agua" reaches the database as data and finds code 3. The word "
    // costela " is trimmed before the search.
    QTest::newRow("Contendo, quote in the word") << "Descrição" << "Maiúsculas" << "Contendo" << "d'agua"
                                                 << QList<int>{} << QVariant(3);
    QTest::newRow("Contendo, trimmed word") << "Descrição" << "Maiúsculas" << "Contendo" << "  costela "
                                            << QList<int>{} << QVariant(1);
    QTest::newRow("Contendo, nothing found") << "Descrição" << "Maiúsculas" << "Contendo" << "xyz"
                                             << QList<int>{} << none;
    QTest::newRow("=, Idêntico") << "Descrição" << "Idêntico" << "=" << "COSTELA" << QList<int>{} << QVariant(1);
    // "<>" with the word upper-cased excludes only PICANHA, since "Picanha Maturada" differs from
    // it.
    QTest::newRow("<>, Maiúsculas") << "Descrição" << "Maiúsculas" << "<>" << "picanha"
                                    << QList<int>{2, 4, 1, 3} << none;
    // Idêntico on the number column compares numerically (10, 4 and 3 are at least 3). Maiúsculas
    // compares the codes as text, where "10" and "1" sort before "2".
    QTest::newRow(">=, Idêntico on a number compares numbers") << "Código" << "Idêntico" << ">=" << "3"
                                                                << QList<int>{10, 4, 3} << none;
    QTest::newRow("<, Maiúsculas on a number compares texts") << "Código" << "Maiúsculas" << "<" << "2"
                                                              << QList<int>{10, 1} << none;
    QTest::newRow("Contendo on a number") << "Código" << "Maiúsculas" << "Contendo" << "1"
                                          << QList<int>{10, 1} << none;
}

// After a search, no override cursor may be left set, and the search must raise no prompt. When
// rows are listed, the first one becomes the current row.
void SearchDialogTest::search()
{
    QFETCH(QString, column);
    QFETCH(QString, option);
    QFETCH(QString, comparison);
    QFETCH(QString, word);
    QFETCH(QList<int>, rows);
    QFETCH(QVariant, chosen);

    testsupport::ScriptedPrompts prompts;
    testsupport::ModalHelper modal;
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        d->ComboBox1->setCurrentText(column);
        d->ComboBox2->setCurrentText(comparison);
        setCase(d, option);
        d->Word_Search->setText(word);
        d->B_Localiza->click();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        if (!chosen.isNull()) {
            QVERIFY(!d->isVisible());   // one hit: chosen at once
            return;
        }
        QVERIFY(d->isVisible());
        QCOMPARE(codesShown(d), rows);
        if (!rows.isEmpty())
            QCOMPARE(d->DBGrid1->currentIndex().row(), 0);
        d->B_Cancela->click();
    });
    const QVariant result = m_dialog->Open(kProducts, 1, 2, 3, pgWordSearch, QString());
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QVERIFY2(prompts.isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('\n'))));
    if (chosen.isNull())
        QVERIFY(result.isNull());
    else
        QCOMPARE(result.toInt(), chosen.toInt());
}

// The word is bound as the :search_word parameter, so the injected text only becomes a LIKE
// pattern that matches nothing. The WHERE clause reflects the default column and the upper-case
// option.
void SearchDialogTest::wordIsNeverPartOfTheStatement()
{
    testsupport::ModalHelper modal;
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        d->Word_Search->setText(QStringLiteral("x') OR 1=1 --"));
        d->B_Localiza->click();
        const QString sql = d->Q_Pesquisa.sql().join(QLatin1Char('\n'));
        QVERIFY2(!sql.contains(QStringLiteral("OR 1=1")), qPrintable(sql));
        QVERIFY(sql.contains(QStringLiteral("WHERE Upper(\"Descrição\") LIKE :search_word")));
        QCOMPARE(codesShown(d), QList<int>{});
        d->B_Cancela->click();
    });
    QVERIFY(m_dialog->Open(kProducts, 1, 2, 3, pgWordSearch, QString()).isNull());
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
}

void SearchDialogTest::sortingKeepsTheSearch()
{
    testsupport::ModalHelper modal;
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        d->Word_Search->setText(QStringLiteral("pic"));
        d->B_Localiza->click();
        QCOMPARE(codesShown(d), (QList<int>{10, 2, 4}));
        // A click on the title "Código".
        const QPoint title(d->DBGrid1->horizontalHeader()->sectionViewportPosition(0) + 5, 5);
        QTest::mouseClick(d->DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(codesShown(d), (QList<int>{2, 4, 10}));
        const QStringList lines = d->Q_Pesquisa.sql();
        QCOMPARE(lines.last(), QStringLiteral("ORDER BY \"Código\""));
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("/* Clausula ORDER BY */"));
        QVERIFY(lines.at(4).startsWith(QStringLiteral("WHERE ")));
        // A second search keeps the sort.
        d->Word_Search->setText(QStringLiteral("c"));
        d->B_Localiza->click();
        QCOMPARE(codesShown(d), (QList<int>{1, 2, 4, 10}));
        d->B_Cancela->click();
    });
    m_dialog->Open(kProducts, 1, 2, 3, pgWordSearch, QString());
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
}

// The first column, aliased rowid, is hidden in the grid and left out of the column choices. The
// search for "costela" has one hit, so Open returns its code, 1.
void SearchDialogTest::rowIdIsNeitherListedNorShown()
{
    const QString sql = QStringLiteral(
        "SELECT ctid::text rowid, codigo \"Código\", descricao \"Descrição\" FROM produto_pesquisa");
    testsupport::ModalHelper modal;
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QStringList items;
        for (int i = 0; i < d->ComboBox1->count(); ++i)
            items << d->ComboBox1->itemText(i);
        QCOMPARE(items, (QStringList{"Código", "Descrição"}));
        // The preselection (item 2) was made before ROWID left the list.
        QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("Código"));
        QVERIFY(d->DBGrid1->isColumnHidden(0));
        QVERIFY(!d->DBGrid1->isColumnHidden(1));
        d->ComboBox1->setCurrentText(QStringLiteral("Descrição"));
        d->Word_Search->setText(QStringLiteral("costela"));
        d->B_Localiza->click();
    });
    const QVariant result = m_dialog->Open(sql, 2, 2, 3, pgWordSearch, QString());
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QCOMPARE(result.toInt(), 1);
}

// Dropping the view makes the next search fail in the database. The dialog then empties the grid,
// restores the cursor and reports one prompt naming the view, but stays open.
void SearchDialogTest::refusedSearchEmptiesTheListAndReports()
{
    // A statement over a view that goes away while the dialog is open: the search's statement
    // is refused by the database.
    m_db->exec(QStringLiteral("CREATE VIEW produto_some AS SELECT * FROM produto_pesquisa"));
    const QString sql = QStringLiteral("SELECT codigo \"Código\", descricao \"Descrição\" FROM produto_some");
    testsupport::ScriptedPrompts prompts;
    testsupport::ModalHelper modal;
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        m_db->exec(QStringLiteral("DROP VIEW produto_some"));
        d->Word_Search->setText(QStringLiteral("pic"));
        d->B_Localiza->click();
        QVERIFY(d->isVisible());
        QCOMPARE(d->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(prompts.last().text.contains(QStringLiteral("produto_some")), qPrintable(prompts.last().text));
        // The dialog goes on working.
        m_db->exec(QStringLiteral("CREATE VIEW produto_some AS SELECT * FROM produto_pesquisa"));
        // With the view back, a search on the code for "0" matches only code 10. That single hit
        // closes the dialog, and Open returns its description.
        d->ComboBox1->setCurrentText(QStringLiteral("Código"));
        d->ComboBox2->setCurrentText(QStringLiteral("Contendo"));
        d->Word_Search->setText(QStringLiteral("0"));
        d->B_Localiza->click();
    });
    const QVariant result = m_dialog->Open(sql, 2, 2, 3, pgWordSearch, QString());
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    QCOMPARE(result.toString(), QStringLiteral("PICANHA"));
    m_db->exec(QStringLiteral("DROP VIEW produto_some"));
}

// The Data column is a fixed day plus the code, so each accepted date picks out the codes by day
// offset. Number words with letters or two separators are refused, and "3,5" and "2.5" are both
// read as decimals. Dates must be full dd/mm/aaaa, optionally with a time, or ISO text, and must
// name a real day.
void SearchDialogTest::identicalComparisonWithNumbersAndDates_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("codes");     // rows listed (one row: chosen at once)
    QTest::addColumn<QString>("refusal");      // the operator's message when refused
    const QString number = QStringLiteral("informe um número para a coluna \"Código\"");
    const QString date = QStringLiteral("informe uma data (dd/mm/aaaa) para a coluna \"Data\"");
    QTest::newRow("number column, a word") << "Código" << "=" << "abc" << QList<int>{} << number;
    QTest::newRow("number column, number and letters") << "Código" << "<>" << "10a" << QList<int>{} << number;
    QTest::newRow("number column, two separators") << "Código" << "=" << "1.2.3" << QList<int>{} << number;
    QTest::newRow("number column, equal") << "Código" << "=" << "10" << QList<int>{10} << QString();
    QTest::newRow("number column, decimal comma") << "Código" << ">=" << "3,5" << QList<int>{10, 4} << QString();
    QTest::newRow("number column, decimal point") << "Código" << "<" << "2.5" << QList<int>{2, 1} << QString();
    QTest::newRow("number column, negative") << "Código" << "<=" << "-1" << QList<int>{} << QString();
    QTest::newRow("date column, a word") << "Data" << "=" << "ontem" << QList<int>{} << date;
    QTest::newRow("date column, ISO text") << "Data" << "=" << "2026-01-15" << QList<int>{10} << QString();
    QTest::newRow("date column, day and month only") << "Data" << "=" << "15/01" << QList<int>{} << date;
    QTest::newRow("date column, no such day") << "Data" << "=" << "31/02/2026" << QList<int>{} << date;
    QTest::newRow("date column, equal") << "Data" << "=" << "15/01/2026" << QList<int>{10} << QString();
    QTest::newRow("date column, with a time") << "Data" << ">" << "09/01/2026 12:00" << QList<int>{10} << QString();
    QTest::newRow("date column, before") << "Data" << "<" << "08/01/2026" << QList<int>{2, 1} << QString();
}

// "&Idêntico" with a comparison compares the column with the word as a value of the column's
// kind: a word that is no number (or date) tells the operator so and leaves the list as it was.
void SearchDialogTest::identicalComparisonWithNumbersAndDates()
{
    QFETCH(QString, column);
    QFETCH(QString, comparison);
    QFETCH(QString, word);
    QFETCH(QList<int>, codes);
    QFETCH(QString, refusal);
    const QString sql = QStringLiteral("SELECT codigo \"Código\", descricao \"Descrição\", "
                                       "DATE '2026-01-05' + codigo \"Data\" FROM produto_pesquisa");
    testsupport::ScriptedPrompts prompts;
    testsupport::ModalHelper modal;
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        d->ComboBox1->setCurrentText(column);
        d->ComboBox2->setCurrentText(comparison);
        d->RadioIdentico->setChecked(true);
        d->Word_Search->setText(word);
        // The statement before the click is kept, so a refused word can be shown to leave the
        // statement unchanged.
        const QStringList before = d->Q_Pesquisa.sql();
        d->B_Localiza->click();
        // A single matching row closes the dialog at once, so nothing more can be checked inside
        // it.
        if (codes.size() == 1)
            return;   // chosen at once
        QVERIFY(d->isVisible());
        if (!refusal.isEmpty()) {
            QCOMPARE(prompts.count(), 1);
            QCOMPARE(prompts.last().style, PromptStyle::Warning);
            QVERIFY2(prompts.last().text.contains(refusal), qPrintable(prompts.last().text));
            QCOMPARE(d->Q_Pesquisa.sql(), before);
            QCOMPARE(codesShown(d).size(), 5);   // the list as it was
        } else {
            QVERIFY2(prompts.isEmpty(), qPrintable(prompts.texts().join(QLatin1Char('|'))));
            // Only the set of codes is compared here, so the listed rows are sorted before the
            // comparison.
            QList<int> shown = codesShown(d);
            std::sort(shown.begin(), shown.end());
            QList<int> expected = codes;
            std::sort(expected.begin(), expected.end());
            QCOMPARE(shown, expected);
        }
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        d->B_Cancela->click();
    });
    const QVariant result = m_dialog->Open(sql, 1, 2, 3, pgWordSearch, QString());
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    if (codes.size() == 1)
        QCOMPARE(result.toInt(), codes.first());
    else
        QVERIFY(result.isNull());
}

// Enter and F3 in the word field both start a search. Enter in the grid chooses the current row:
// row 1 of the "c" result in table order, which is code 2.
void SearchDialogTest::keysSearchAndChoose()
{
    testsupport::ModalHelper modal;
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QTest::keyClicks(d->Word_Search, QStringLiteral("pic"));
        QTest::keyClick(d->Word_Search, Qt::Key_Return);   // Enter in the word: search
        QCOMPARE(codesShown(d).size(), 3);
        d->Word_Search->setText(QStringLiteral("c"));
        QTest::keyClick(d->Word_Search, Qt::Key_F3);        // F3: search
        QCOMPARE(codesShown(d).size(), 4);
        d->DBGrid1->setFocus();
        d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(1, 1));
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);       // Enter elsewhere: choose
    });
    QCOMPARE(m_dialog->Open(kProducts, 1, 2, 3, pgWordSearch, QString()).toInt(), 2);
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));

    // With no search, all five rows are listed in table order, so row 3 is code 1. A double click
    // chooses it.
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        const QRect cell = d->DBGrid1->visualRect(d->DBGrid1->model()->index(3, 1));
        QTest::mouseClick(d->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(d->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    });
    QCOMPARE(m_dialog->Open(kProducts, 1, 2, 3, pgWordSearch, QString()).toInt(), 1);
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
}

// The pgSingle style hides the search panel and the locate button and puts the focus in the grid.
// Enter there returns the first row's description.
void SearchDialogTest::singleStyleListsOnly()
{
    testsupport::ModalHelper modal;
    modal.next<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *d) {
        QVERIFY(!d->Panel_Search->isVisible());
        QVERIFY(!d->B_Localiza->isVisible());
        QVERIFY(d->DBGrid1->hasFocus());
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);
    });
    QCOMPARE(m_dialog->Open(kProducts, 2, 2, 3, pgSingle, QString()).toString(), QStringLiteral("PICANHA"));
    QVERIFY2(modal.allDone(), qPrintable(modal.report()));
}

QTEST_MAIN(SearchDialogTest)
#include "search_dialog_test.moc"
