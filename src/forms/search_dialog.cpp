/*
 * Runs a caller's SELECT inside a modal dialog, lets the operator filter it by one word against a
 * chosen column or re-sort it by a column title, and returns one column of the chosen row. Open
 * wraps the statement in an outer SELECT whose lines hold a WHERE marker and an ORDER BY marker.
 * B_LocalizaClick rewrites the lines between the markers and DBGrid1TitleClick rewrites those
 * after the ORDER BY marker. Both then call reopen, which reruns Q_Pesquisa and hands its result
 * to the grid's model. B_OKClick and B_CancelaClick set m_result and end exec(), after which Open
 * closes the query and empties the model.
 */
#include "forms/search_dialog.h"

#include "core/prompts.h"
#include "core/text.h"
#include "db/result_model.h"
#include "forms/guard.h"
#include "forms/key_preview.h"
#include "forms/modal_result.h"
#include "forms/single_form.h"
#include "forms/tool_bar_panel.h"
#include "forms/wait_cursor.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

// Set by the first dialog constructed and cleared only by that dialog's destructor, so later
// dialogs never replace it; read through instance().
TF_PesquisaGlobal5 *theInstance = nullptr;

// Name of the one bound parameter; the statement refers to it as ":search_word" and setParam fills
// it with the word.
const QString kWordParam = QStringLiteral("search_word");

// Wraps an identifier in double quotes and doubles any quote inside it, e.g. a"b becomes "a""b",
// so column names with spaces, accents or quotes work as SQL identifiers.
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

// Compares without case, so "rowid" and "RowId" also count; such columns are hidden from the grid
// and left out of ComboBox1.
bool isRowId(const QString &name)
{
    return name.compare(QStringLiteral("ROWID"), Qt::CaseInsensitive) == 0;
}

// Server type numbers of the date and time columns.
constexpr unsigned kDateOid = 1082;
constexpr unsigned kTimeOid = 1083;
constexpr unsigned kTimestampOid = 1114;
constexpr unsigned kTimestampTzOid = 1184;

// A word compared as typed with a number, date or time column: the value the server reads
// and its type, or an empty value with the operator's message when the word cannot be one.
struct TypedWord {
    QString value;    // in the server's own notation (numbers with ".", ISO dates)
    QString type;     // the cast applied to the bound text
    QString refusal;  // why the word was refused
};

// Number columns take a decimal written with "." or ",", columns of the time type take HH:mm:ss or
// HH:mm, and every other column falls to the date formats. Exactly one of value and refusal ends
// up filled; type names the cast B_LocalizaClick applies to the bound parameter.
TypedWord typedWord(const db::Column &column, const QString &word)
{
    TypedWord t;
    const QString name = column.name;
    if (column.kind == db::ColumnKind::Number) {
        // An optional sign, then digits with an optional fraction or a bare fraction: "12",
        // "-3,5", "7." and ".5" match, while "1.2.3" and an empty word do not.
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
        if (number.match(word).hasMatch()) {
            // The comma becomes a dot, e.g. "-3,5" gives "-3.5", which the numeric cast reads.
            t.value = QString(word).replace(QLatin1Char(','), QLatin1Char('.'));
            t.type = QStringLiteral("numeric");
        } else {
            t.refusal = QStringLiteral("Valor inválido para a pesquisa: informe um número para a coluna \"%1\".").arg(name);
        }
        return t;
    }
    if (column.typeOid == kTimeOid) {
        // The format with seconds is tried first; "14:30" fails it, matches "HH:mm" and is stored
        // as "14:30:00".
        for (const QString &format : {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
            const QTime time = QTime::fromString(word, format);
            if (time.isValid()) {
                t.value = time.toString(QStringLiteral("HH:mm:ss"));
                t.type = QStringLiteral("time");
                return t;
            }
        }
        t.refusal = QStringLiteral("Valor inválido para a pesquisa: informe uma hora (hh:mm) para a coluna \"%1\".").arg(name);
        return t;
    }
    // Dates and date-times: the station's date format (or the ISO one), with an optional time.
    for (const QString &format : {QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("dd/MM/yyyy HH:mm"),
                                  QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                  QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime at = QDateTime::fromString(word, format);
        if (at.isValid()) {
            // A date column keeps the date cast only when no time, or midnight, was typed:
            // "05/03/2024" on a date column yields "2024-03-05" as date, while "05/03/2024 10:00"
            // on it, or any date on a timestamp column, yields a timestamp such as "2024-03-05
            // 10:00:00".
            const bool dateOnly = column.typeOid == kDateOid && at.time() == QTime(0, 0);
            t.value = at.toString(dateOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            t.type = dateOnly ? QStringLiteral("date") : QStringLiteral("timestamp");
            return t;
        }
    }
    t.refusal = QStringLiteral("Valor inválido para a pesquisa: informe uma data (dd/mm/aaaa) para a coluna \"%1\".").arg(name);
    return t;
}

} // namespace

// The order matters: B_LocalizaClick treats every entry from "=" on as an ordering comparison and
// the first three as LIKE patterns, and Open picks one by the 1-based DefaultOperator.
const QStringList &TF_PesquisaGlobal5::comparisons()
{
    static const QStringList list = {
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
        QStringLiteral(">="), QStringLiteral("<>")};
    return list;
}

// Q_ASSERT_X checks only in debug builds; the pointer is null before the first dialog is built and
// after it is destroyed.
TF_PesquisaGlobal5 *TF_PesquisaGlobal5::instance()
{
    Q_ASSERT_X(isUiThread(), "TF_PesquisaGlobal5::instance", "the search windows are reached from the UI thread only");
    return theInstance;
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent, const QString &connectionName)
    : QDialog(parent), Q_Pesquisa(connectionName)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(640, 440);
    // A second dialog built while the first still lives is not reachable through instance().
    if (!theInstance)
        theInstance = this;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ToolBar1 = addDialogToolBar(this, outer, Panel_ToolBar);

    auto makeButton = [this](const QString &name, const QString &caption, const QString &hint) {
        QAction *placed = nullptr;
        QToolButton *b = addToolBarButton(ToolBar1, name, caption, hint, nullptr, &placed);
        // The action is kept per button because a button placed on a QToolBar is hidden through
        // its action, as Open does for B_Localiza.
        m_toolActions.insert(b, placed);
        return b;
    };
    B_OK = makeButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
    B_Cancela = makeButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString());
    B_Localiza = makeButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            QStringLiteral("Localiza um registro"));
    // Stays disabled until Word_SearchChange sees text in the word field.
    B_Localiza->setEnabled(false);

    // Word search panel.
    Panel_Search = new QFrame(this);
    Panel_Search->setObjectName(QStringLiteral("Panel_Search"));
    auto *search = new QGridLayout(Panel_Search);
    search->setContentsMargins(8, 6, 8, 6);
    Word_Search = new QLineEdit(Panel_Search);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    ComboBox1 = new QComboBox(Panel_Search);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel_Search);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(comparisons());
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel_Search);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel_Search);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel_Search);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    search->addWidget(Word_Search, 0, 0, 1, 3);
    search->addWidget(ComboBox1, 1, 0);
    search->addWidget(ComboBox2, 1, 1);
    auto *radios = new QHBoxLayout;
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    radios->addStretch(1);
    search->addLayout(radios, 1, 2);
    search->setColumnStretch(2, 1);
    outer->addWidget(Panel_Search);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid is read-only and selects single whole rows, so the current row in B_OKClick names
    // the chosen record.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_model = new db::ResultModel(this);
    DBGrid1->setModel(m_model);
    outer->addWidget(DBGrid1, 1);

    setTabOrder(Word_Search, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Localizar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_F3));
    // The WindowShortcut context, together with addAction on the dialog below, lets F3 and Esc
    // work anywhere in the dialog without the menu being open.
    Localizar1->setShortcutContext(Qt::WindowShortcut);
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    Cancela1->setShortcutContext(Qt::WindowShortcut);
    addAction(Localizar1);
    addAction(Cancela1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar2 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar2->setObjectName(QStringLiteral("Localizar2"));

    // Buttons, menu entries, Enter and the grid's double click share the same handlers, each
    // wrapped by guarded().
    connect(B_OK, &QToolButton::clicked, this, guarded(this, [this] { B_OKClick(); }));
    connect(OK1, &QAction::triggered, this, guarded(this, [this] { B_OKClick(); }));
    connect(B_Cancela, &QToolButton::clicked, this, guarded(this, [this] { B_CancelaClick(); }));
    connect(Cancela1, &QAction::triggered, this, guarded(this, [this] { B_CancelaClick(); }));
    connect(B_Localiza, &QToolButton::clicked, this, guarded(this, [this] { B_LocalizaClick(); }));
    connect(Localizar1, &QAction::triggered, this, guarded(this, [this] { B_LocalizaClick(); }));
    // Localizar2 has no shortcut; previewKey triggers it for Enter in the word field.
    connect(Localizar2, &QAction::triggered, this, guarded(this, [this] { B_LocalizaClick(); }));
    connect(Word_Search, &QLineEdit::textChanged, this, guarded(this, [this] { Word_SearchChange(); }));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, guarded(this, [this] { B_OKClick(); }));
    // The header signal passes the clicked section, so guard() is called inside the lambda instead
    // of wrapping with guarded().
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { guard(this, [&] { DBGrid1TitleClick(section); }); });

    // Enter: in the word field it searches, elsewhere it chooses.
    m_keyPreview = new KeyPreview(this, [this](QKeyEvent *e) { return previewKey(e); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    if (theInstance == this)
        theInstance = nullptr;
}

// Only Enter or Return without Ctrl or Alt is handled; any other key returns false. Enter in the
// word field runs the search, anywhere else it chooses the current row, and true is returned once
// the action has run.
bool TF_PesquisaGlobal5::previewKey(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    if (QApplication::focusWidget() == Word_Search)
        Localizar2->trigger();
    else
        OK1->trigger();
    return true;
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    // A word of spaces still enables the button, though B_LocalizaClick trims it.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    // Closing and clearing the parameters first drops any query and bound word left from an
    // earlier call.
    Q_Pesquisa.close();
    Q_Pesquisa.clearParams();
    QStringList lines;
    // For SQL "SELECT a FROM t" and OrderField "a" the lines are "SELECT * FROM (", the SQL, ")
    // PESQUISA", the WHERE marker, the ORDER BY marker and ORDER BY "a".
    lines << QStringLiteral("SELECT * FROM (") << SQL << QStringLiteral(") PESQUISA")
          << kWhereMarker << kOrderMarker;
    const QString order = txt::trim(OrderField);
    if (!order.isEmpty())
        lines << QStringLiteral("ORDER BY ") + quoted(order);
    // sql() gives the statement's lines by reference, so this assignment replaces them.
    Q_Pesquisa.sql() = lines;
    m_resultField = ResultField;
    m_result = QVariant();
    // The statement runs before the combo boxes are filled because ComboBox1 takes its items from
    // the result's columns.
    reopen();

    const bool words = Style == pgWordSearch;
    m_toolActions.value(B_Localiza)->setVisible(words);   // a tool-bar button hides through its action
    Panel_Search->setVisible(words);
    Localizar1->setEnabled(words);
    if (words) {
        ComboBox1->clear();
        // Each item shows the column's name and carries its serverName, which B_LocalizaClick
        // reads back through currentData().
        for (const db::Column &c : Q_Pesquisa.result().columns())
            ComboBox1->addItem(c.name, c.serverName);
        // DefaultField is 1-based, so 2 selects the second column; DefaultOperator below is
        // 1-based too.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        // Walking backwards keeps the items still to be checked at their indexes when one is
        // removed.
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (isRowId(ComboBox1->itemText(i)))
                ComboBox1->removeItem(i);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        // Read by showEvent: focus goes to the word field in word-search style and to the grid
        // otherwise.
        m_focusWord = true;
    } else {
        m_focusWord = false;
    }
    // Open does not clear the word field, so a word from an earlier call may remain; this brings
    // B_Localiza in line with it.
    Word_SearchChange();

    // Blocks until B_OKClick or B_CancelaClick calls done(); any answer other than mrOk returns
    // null.
    const int answer = exec();
    QVariant result = answer == mrOk ? m_result : QVariant();
    Q_Pesquisa.close();
    m_model->setResult(db::Result());
    return result;
}

// Focus is set after the base show; the isVisible() test sends focus to the grid when Panel_Search
// is hidden.
void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_focusWord && Word_Search->isVisible()) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal5::reopen()
{
    Q_Pesquisa.close();
    // Emptying the model before open means that if open fails the grid shows no rows rather than
    // the old result.
    m_model->setResult(db::Result());
    Q_Pesquisa.open();
    m_model->setResult(Q_Pesquisa.result());
    // Hiding is redone on each run because each run hands the model a new result.
    hideRowIdColumn();
    // The first row is made current in its first visible column, so OK or Enter without a click
    // picks row 0; with no rows none is made current and B_OKClick returns null.
    if (m_model->rowCount() > 0) {
        int column = 0;
        while (column < m_model->columnCount() && DBGrid1->isColumnHidden(column))
            ++column;
        DBGrid1->setCurrentIndex(m_model->index(0, column));
    }
}

void TF_PesquisaGlobal5::hideRowIdColumn()
{
    const QVector<db::Column> &columns = Q_Pesquisa.result().columns();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // sourceColumn maps a grid column to a result column; a negative value means none, and
        // that grid column stays shown.
        const int source = m_model->sourceColumn(c);
        DBGrid1->setColumnHidden(c, source >= 0 && isRowId(columns.at(source).name));
    }
}

void TF_PesquisaGlobal5::B_OKClick()
{
    // m_resultField is 1-based and counts result columns, a hidden ROWID included, so ResultField
    // 1 reads column 0. With no current row or an index out of range the answer is null, but the
    // dialog still ends with mrOk.
    const QModelIndex current = DBGrid1->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    const int column = m_resultField - 1;
    if (row >= 0 && row < Q_Pesquisa.result().rowCount() && column >= 0
        && column < Q_Pesquisa.result().columnCount())
        m_result = Q_Pesquisa.result().value(row, column);
    else
        m_result = QVariant();
    done(mrOk);
}

void TF_PesquisaGlobal5::B_CancelaClick()
{
    // Open already returns null for any answer other than mrOk; clearing here keeps m_result in
    // line with it.
    m_result = QVariant();
    done(mrCancel);
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    WaitCursor wait;
    // The column: always by its name in double quotes.
    const QString serverName = ComboBox1->currentData().toString();
    // The column is looked up by the serverName stored with the ComboBox1 item; a negative index
    // leaves columnInfo empty and the column counts as not text.
    const int index = Q_Pesquisa.result().columnIndex(serverName);
    const db::Column columnInfo = index >= 0 ? Q_Pesquisa.result().columns().at(index) : db::Column();
    const bool isText = index >= 0 && columnInfo.kind == db::ColumnKind::Text;
    const QString column = quoted(serverName);
    // Non-text columns are cast for Upper, Lower and the LIKE patterns, e.g. CAST("Código" AS
    // text).
    const QString asText = isText ? column : QStringLiteral("CAST(%1 AS text)").arg(column);

    QString word = txt::trim(Word_Search->text());
    const QString comparison = ComboBox2->currentText();
    // True for "=" and every comparison after it in comparisons(), false for the three LIKE
    // patterns.
    const bool ordering = comparisons().indexOf(comparison) >= comparisons().indexOf(QStringLiteral("="));
    // Compared as typed with a number or date column, the word must be a number or a date:
    // the operator is told so, and the list stays as it was.
    TypedWord typed;
    // The typed path is taken only for Idêntico with an ordering comparison on a known Number or
    // DateTime column. A refused word leaves the statement and grid as they were.
    if (RadioIdentico->isChecked() && ordering && !isText && index >= 0
        && (columnInfo.kind == db::ColumnKind::Number || columnInfo.kind == db::ColumnKind::DateTime)) {
        typed = typedWord(columnInfo, word);
        if (!typed.refusal.isEmpty()) {
            // The cursor is restored before the warning is shown.
            wait.restore();
            showWarning(typed.refusal);
            return;
        }
    }

    QString expression;
    bool textual = true;
    // In Maiúsculas and Minúsculas both sides are folded, e.g. "abc" with Maiúsculas compares
    // Upper(column) with "ABC".
    if (RadioMaiuscula->isChecked()) {
        expression = QStringLiteral("Upper(%1)").arg(asText);
        word = word.toUpper();
    } else if (RadioMinuscula->isChecked()) {
        expression = QStringLiteral("Lower(%1)").arg(asText);
        word = word.toLower();
    } else {
        // Other kinds of column (neither text, number nor date) compare as text.
        expression = isText || !typed.type.isEmpty() || index < 0 ? column : asText;
        // When textual is false, the LIKE branches use asText, so the pattern is matched against
        // the column as text.
        textual = isText;
    }

    QString condition;
    QString value = word;
    const QString param = QLatin1Char(':') + kWordParam;
    // Example: Maiúsculas, "Contendo" and "abc" on the text column "Descrição" give
    // Upper("Descrição") LIKE :search_word bound to "%ABC%"; "Iniciado" and "Finalizado" put the %
    // only after or only before the word.
    if (comparison == QStringLiteral("Contendo")) {
        condition = (textual ? expression : asText) + QStringLiteral(" LIKE ") + param;
        value = QLatin1Char('%') + word + QLatin1Char('%');
    } else if (comparison == QStringLiteral("Iniciado")) {
        condition = (textual ? expression : asText) + QStringLiteral(" LIKE ") + param;
        value = word + QLatin1Char('%');
    } else if (comparison == QStringLiteral("Finalizado")) {
        condition = (textual ? expression : asText) + QStringLiteral(" LIKE ") + param;
        value = QLatin1Char('%') + word;
    } else if (ordering && !typed.type.isEmpty()) {
        condition = expression + QLatin1Char(' ') + comparison
            + QStringLiteral(" CAST(%1 AS %2)").arg(param, typed.type);
        value = typed.value;
    } else if (ordering) {
        condition = expression + QLatin1Char(' ') + comparison + QLatin1Char(' ') + param;
    } else {
        // A comparison outside the list leaves the statement and the grid untouched.
        return;
    }

    QStringList &sql = Q_Pesquisa.sql();
    const int where = int(sql.indexOf(kWhereMarker));
    const int order = int(sql.indexOf(kOrderMarker));
    // Without both markers, WHERE before ORDER BY, the statement is not changed.
    if (where < 0 || order < where)
        return;
    // Removes order - where lines at position where, i.e. the WHERE marker and any old condition,
    // then puts the marker back with the new condition, so each search replaces the last one
    // instead of adding to it.
    for (int i = where; i < order; ++i)
        sql.removeAt(where);
    sql.insert(where, kWhereMarker);
    sql.insert(where + 1, QStringLiteral("WHERE ") + condition);
    // The word reaches the server only as this bound value, never inside the statement text.
    Q_Pesquisa.setParam(kWordParam, value);
    reopen();

    // A search that leaves a single row chooses it at once: reopen made it current, so B_OKClick
    // returns it and ends the dialog.
    if (m_model->rowCount() == 1)
        B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int modelColumn)
{
    // modelColumn is a grid section; the serverName of its result column becomes the sort key.
    const int source = m_model->sourceColumn(modelColumn);
    if (source < 0)
        return;
    const QString serverName = Q_Pesquisa.result().columns().at(source).serverName;
    WaitCursor wait;
    QStringList &sql = Q_Pesquisa.sql();
    const int order = int(sql.indexOf(kOrderMarker));
    if (order < 0)
        return;
    // Drops the ORDER BY marker and all lines after it, then adds the marker back with one ORDER
    // BY, so a click replaces the OrderField sort from Open and any earlier click while the WHERE
    // lines stay; clicking "Descrição" ends the statement with ORDER BY "Descrição".
    while (sql.size() > order)
        sql.removeLast();
    sql << kOrderMarker << QStringLiteral("ORDER BY ") + quoted(serverName);
    reopen();
}

} // namespace station
