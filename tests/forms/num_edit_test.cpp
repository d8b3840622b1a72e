// TNumEdit: reading the text, the key filter, focus in and out with the range check, and the
// painting of the unfocused value.

#include "core/text.h"
#include "forms/control_events.h"
#include "forms/filter_form.h"
#include "forms/num_edit.h"
#include "forms/single_form.h"
#include "platform/sound.h"
#include "support/modal_helper.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace station;

namespace {

// Sets the separators for one test and restores the station's.
struct Separators {
    // Writes the decimal and thousands separators into the shared format settings that TNumEdit
    // reads; the destructor puts back '.' and ',' as fixed values rather than whatever was set
    // before.
    Separators(QChar decimal, QChar thousands)
    {
        txt::formatSettings().decimalSeparator = decimal;
        txt::formatSettings().thousandSeparator = thousands;
    }
    ~Separators()
    {
        txt::formatSettings().decimalSeparator = QLatin1Char('.');
        txt::formatSettings().thousandSeparator = QLatin1Char(',');
    }
};

// A shown, active window holding a plain line edit on each side of the TNumEdit, so that Tab and
// mouse clicks have a control to move the focus to and from.
struct Window {
    Window()
    {
        auto *layout = new QVBoxLayout(&widget);
        before = new QLineEdit(&widget);
        edit = new TNumEdit(&widget);
        // The name is reused in settingValueAndDecimals as a text with no digits.
        edit->setObjectName(QStringLiteral("ndtPesoPadrao"));
        after = new QLineEdit(&widget);
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(after);
        widget.show();
        widget.activateWindow();
        // hasFocus() only reports true for widgets of the active window, so the focus checks in
        // the tests depend on this wait.
        QTest::qWaitForWindowActive(&widget);
    }
    QWidget widget;
    QLineEdit *before;
    TNumEdit *edit;
    QLineEdit *after;
};

// Sends the keys one by one, so each passes through the edit's key filter; '\b' becomes a
// Backspace press, and any other character is sent as its Latin-1 key.
void typeKeys(QWidget *w, const QString &keys)
{
    for (QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(w, Qt::Key_Backspace);
        else
            QTest::keyClick(w, c.toLatin1());
    }
}

} // namespace

// Each private slot is a Qt Test function, and each _data slot supplies the rows for the slot of
// the same name.
class NumEditTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so each beepCount() check counts only that test's beeps.
    void init() { resetBeepCount(); }

    void parsing_data();
    void parsing();
    void keys_data();
    void keys();
    void focusInShowsPlainNumberSelected();
    void clickWhileUnfocusedSelectsAll();
    void readOnlyTakesNoKeys();
    void rangeCheckOnLeaving_data();
    void rangeCheckOnLeaving();
    void outOfRangeWithoutHandlerBeeps();
    void addedExitCheckKeepsTheRangeCheck_data();
    void addedExitCheckKeepsTheRangeCheck();
    void firstControlOfAnOpeningWindowIsEntered_data();
    void firstControlOfAnOpeningWindowIsEntered();
    void settingValueAndDecimals();
    void unfocusedPainting();
};

// The separator column is the decimal separator, and the thousands separator is the other of '.'
// and ','. With ',' as the decimal, "1.23,4" drops the '.' and gives 123.4. With '.', "1.2.3"
// keeps only the first point and gives 1.23.
void NumEditTest::parsing_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("thousands dropped") << "," << "1.23,4" << 123.4;
    QTest::newRow("negative") << "," << "-12,5" << -12.5;
    QTest::newRow("inner minus dropped") << "," << "12-3" << 123.0;
    QTest::newRow("letters") << "," << "abc" << 0.0;
    QTest::newRow("second separator dropped") << "." << "1.2.3" << 1.23;
    QTest::newRow("minus alone") << "." << "-" << 0.0;
    QTest::newRow("minus zero") << "." << "-0" << 0.0;
    QTest::newRow("separator at the end") << "." << "12." << 12.0;
    QTest::newRow("grouped") << "." << "1,500,000.25" << 1500000.25;
}

void NumEditTest::parsing()
{
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(double, value);
    // The thousands separator is chosen as the opposite of the decimal one, so the two never
    // coincide.
    Separators s(separator.at(0), separator == QStringLiteral(",") ? QLatin1Char('.') : QLatin1Char(','));
    QCOMPARE(TNumEdit::parseValue(text), value);
    // QCOMPARE treats -0.0 as equal to 0.0, so this check is what makes "-" and "-0" parse to a
    // positive zero; a set sign bit passes only for rows whose expected value is negative.
    QVERIFY(!std::signbit(TNumEdit::parseValue(text)) || value < 0);
}

void NumEditTest::keys_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");      // -1: at the end
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");   // -1: not checked
    QTest::addColumn<int>("beeps");

    // With all three decimals typed, a digit at the end beeps and is refused. A digit with the
    // caret before the last decimal (position 4) overwrites it, giving "1,235" with the caret at
    // 5.
    QTest::newRow("decimals complete, caret at the end: refused")
        << "," << 3 << "1,234" << -1 << false << "5" << "1,234" << 5 << 1;
    QTest::newRow("decimals complete, caret before the last: replaces it")
        << "," << 3 << "1,234" << 4 << false << "5" << "1,235" << 5 << 0;
    QTest::newRow("decimals complete, backspace at the end")
        << "," << 3 << "1,234" << -1 << false << "\b" << "1,23" << 4 << 0;
    // Backspace at position 4 removes the '3' in front of the caret, giving "1,24" with the caret
    // at 3.
    QTest::newRow("decimals complete, backspace inside deletes one")
        << "," << 3 << "1,234" << 4 << false << "\b" << "1,24" << 3 << 0;
    // With zero decimals, both separator keys are refused with a beep. Otherwise either '.' or ','
    // inserts the active decimal separator.
    QTest::newRow("no decimals: comma refused") << "," << 0 << "12" << -1 << false << "," << "12" << 2 << 1;
    QTest::newRow("no decimals: point refused") << "," << 0 << "12" << -1 << false << "." << "12" << 2 << 1;
    QTest::newRow("point becomes the separator") << "," << 2 << "12" << -1 << false << "." << "12," << 3 << 0;
    QTest::newRow("comma becomes the separator") << "." << 2 << "12" << -1 << false << "," << "12." << 3 << 0;
    // Minus toggles the sign wherever the caret is. The caret shifts by the one character added or
    // removed (2 to 3, and back to 2 on the second press).
    QTest::newRow("minus makes negative") << "," << 2 << "12,00" << 2 << false << "-" << "-12,00" << 3 << 0;
    QTest::newRow("minus twice restores") << "," << 2 << "12,00" << 2 << false << "--" << "12,00" << 2 << 0;
    // A zero value is not given a sign. A full selection, however, is replaced by a lone "-".
    QTest::newRow("minus on zero changes nothing") << "," << 2 << "0,00" << 1 << false << "-" << "0,00" << 1 << 0;
    QTest::newRow("minus replaces a full selection") << "," << 2 << "12,00" << -1 << true << "-" << "-" << 1 << 0;
    // At position 0 the caret stands before the minus, and a digit there is refused without a
    // beep.
    QTest::newRow("nothing before the minus") << "," << 2 << "-12,00" << 0 << false << "5" << "-12,00" << 0 << 0;
    QTest::newRow("minus at the start of a negative") << "," << 2 << "-12,00" << 0 << false << "-" << "12,00" << 0 << 0;
    QTest::newRow("letter refused with a beep") << "." << 2 << "12" << -1 << false << "a" << "12" << 2 << 1;
    QTest::newRow("blank refused with a beep") << "." << 2 << "12" << -1 << false << " " << "12" << 2 << 1;
    // A separator typed when one exists moves the caret just past the existing one (position 3),
    // and the '5' then overwrites the first decimal, giving "12,50" with the caret at 4.
    QTest::newRow("second separator jumps after the first")
        << "," << 2 << "12,00" << 1 << false << ",5" << "12,50" << 4 << 0;
    // A separator inserted after the '1' of "12345" turns "2345" into decimals and keeps only two
    // of them, giving "1,23".
    QTest::newRow("separator cuts what cannot be decimals")
        << "," << 2 << "12345" << 1 << false << "," << "1,23" << 2 << 0;
    QTest::newRow("separator over a full selection")
        << "." << 2 << "12.34" << -1 << true << ".5" << ".5" << 2 << 0;
    // With three decimals, "12.3456" stops at "12.345": the '6' is refused, which is the row's one
    // beep.
    QTest::newRow("typing a weight") << "." << 3 << "" << -1 << false << "12.3456" << "12.345" << 6 << 1;
    // The integer part has no length limit, so "45" is inserted before the point even though the
    // decimals are full.
    QTest::newRow("digits before the separator are free")
        << "." << 2 << "1.23" << 1 << false << "45" << "145.23" << 3 << 0;
}

void NumEditTest::keys()
{
    QFETCH(QString, separator);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(bool, selectAll);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);
    QFETCH(int, beeps);
    Separators s(separator.at(0), separator == QStringLiteral(",") ? QLatin1Char('.') : QLatin1Char(','));

    Window w;
    w.edit->setDecimals(decimals);
    // Focus is given before setText because entering the edit rewrites and selects its text (see
    // focusInShowsPlainNumberSelected); this order keeps the row's text and caret as given.
    w.edit->setFocus();
    QVERIFY(w.edit->hasFocus());
    w.edit->setText(text);
    if (selectAll)
        w.edit->selectAll();
    else
        w.edit->setCursorPosition(cursor < 0 ? int(text.length()) : cursor);
    // Reset after the setup, so only beeps caused by the typed keys are counted.
    resetBeepCount();
    typeKeys(w.edit, keys);
    QCOMPARE(w.edit->text(), expected);
    if (expectedCursor >= 0)
        QCOMPARE(w.edit->cursorPosition(), expectedCursor);
    QCOMPARE(beepCount(), beeps);
}

// Tabbing in rewrites the grouped text "1,234.5" as a plain number with the edit's two decimals,
// "1234.50", and selects all of it.
void NumEditTest::focusInShowsPlainNumberSelected()
{
    Window w;
    w.edit->setDecimals(2);
    w.edit->setText(QStringLiteral("1,234.5"));
    w.before->setFocus();
    QTest::keyClick(w.before, Qt::Key_Tab);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->text(), QStringLiteral("1234.50"));
    QCOMPARE(w.edit->selectedText(), QStringLiteral("1234.50"));
}

// A click on an unfocused edit selects the whole text instead of placing the caret. The expected
// "42.00" also shows that an edit whose decimals were not set formats with two.
void NumEditTest::clickWhileUnfocusedSelectsAll()
{
    Window w;
    w.edit->setValue(42);
    w.before->setFocus();
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(5, w.edit->height() / 2));
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->selectedText(), QStringLiteral("42.00"));
    // A second click, now focused, places the caret as usual.
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(w.edit->width() - 4, w.edit->height() / 2));
    QVERIFY(!w.edit->hasSelectedText());
}

// setReadOnly(true) blocks digits, minus, separator and Backspace alike, so both Value() and the
// "12.500" text stay as they were.
void NumEditTest::readOnlyTakesNoKeys()
{
    Window w;
    w.edit->setDecimals(3);
    w.edit->setValue(12.5);
    w.edit->setReadOnly(true);
    w.edit->setFocus();
    w.edit->setCursorPosition(w.edit->text().size());
    typeKeys(w.edit, QStringLiteral("7-.9\b"));
    QCOMPARE(w.edit->Value(), 12.5);
    QCOMPARE(w.edit->text(), QStringLiteral("12.500"));
}

// The limits are inclusive. A minimum and maximum of 0 and 0 turn the check off, so any value
// leaves, and a range below zero is checked like any other.
void NumEditTest::rangeCheckOnLeaving_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("above") << 1.0 << 10.0 << 11.0 << false;
    QTest::newRow("below") << 1.0 << 10.0 << 0.5 << false;
    QTest::newRow("lower limit") << 1.0 << 10.0 << 1.0 << true;
    QTest::newRow("upper limit") << 1.0 << 10.0 << 10.0 << true;
    QTest::newRow("no range") << 0.0 << 0.0 << 123456.0 << true;
    QTest::newRow("negative range") << -5.0 << 0.0 << -6.0 << false;
}

// exits counts the onExit handler and outOfRange the OnOutOfRange handler, which receives the edit
// itself. A refused Tab keeps the focus, selects the whole text and skips onExit. With a handler
// installed, no beep is expected in any row.
void NumEditTest::rangeCheckOnLeaving()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);
    QFETCH(bool, leaves);
    Window w;
    w.edit->setMinValue(minimum);
    w.edit->setMaxValue(maximum);
    int exits = 0, outOfRange = 0;
    onExit(w.edit, [&] { ++exits; });
    w.edit->OnOutOfRange = [&](TNumEdit *sender) {
        QCOMPARE(sender, w.edit);
        ++outOfRange;
    };
    w.edit->setFocus();
    w.edit->setValue(value);
    QTest::keyClick(w.edit, Qt::Key_Tab);
    if (leaves) {
        QVERIFY(w.after->hasFocus());
        QCOMPARE(exits, 1);
        QCOMPARE(outOfRange, 0);
    } else {
        QVERIFY(w.edit->hasFocus());
        QCOMPARE(exits, 0);
        QCOMPARE(outOfRange, 1);
        QCOMPARE(w.edit->selectedText(), w.edit->text());
        // Corrected, it leaves.
        w.edit->setValue((minimum + maximum) / 2);
        QTest::keyClick(w.edit, Qt::Key_Tab);
        QVERIFY(w.after->hasFocus());
        QCOMPARE(exits, 1);
    }
    QCOMPARE(beepCount(), 0);
}

// Without an OnOutOfRange handler, the refusal beeps once. Here the exit is tried by clicking the
// other control, and that is refused as well.
void NumEditTest::outOfRangeWithoutHandlerBeeps()
{
    Window w;
    w.edit->setMinValue(1);
    w.edit->setMaxValue(10);
    w.edit->setFocus();
    w.edit->setValue(11);
    resetBeepCount();
    QTest::mouseClick(w.after, Qt::LeftButton);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(beepCount(), 1);
}

// The range check runs before the check added with addExitCheck. When the range check refuses, the
// added check is not called (windowChecks 0). In range, the added check runs once and its answer
// decides whether the focus leaves.
void NumEditTest::addedExitCheckKeepsTheRangeCheck_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("windowAccepts");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<int>("windowChecks");   // how often the window's own check ran
    QTest::newRow("out of range: the range check refuses first") << 11.0 << true << false << 0;
    QTest::newRow("in range, the window accepts") << 5.0 << true << true << 1;
    QTest::newRow("in range, the window refuses") << 5.0 << false << false << 1;
}

void NumEditTest::addedExitCheckKeepsTheRangeCheck()
{
    QFETCH(double, value);
    QFETCH(bool, windowAccepts);
    QFETCH(bool, leaves);
    QFETCH(int, windowChecks);
    Window w;
    w.edit->setMinValue(1);
    w.edit->setMaxValue(10);
    int checks = 0, outOfRange = 0, exits = 0;
    addExitCheck(w.edit, [&] {
        ++checks;
        return windowAccepts;
    });
    onExit(w.edit, [&] { ++exits; });
    w.edit->OnOutOfRange = [&](TNumEdit *) { ++outOfRange; };
    w.edit->setFocus();
    w.edit->setValue(value);
    QTest::keyClick(w.edit, Qt::Key_Tab);
    QCOMPARE(w.edit->hasFocus(), !leaves);
    QCOMPARE(w.after->hasFocus(), leaves);
    QCOMPARE(checks, windowChecks);
    QCOMPARE(outOfRange, value > 10 ? 1 : 0);
    QCOMPARE(exits, leaves ? 1 : 0);
}

// The same test runs on both dialog kinds; the row names are the class names.
void NumEditTest::firstControlOfAnOpeningWindowIsEntered_data()
{
    QTest::addColumn<bool>("filter");
    QTest::newRow("TFilter5") << true;
    QTest::newRow("TF_Single_Form5") << false;
}

// A window whose first control is a numeric edit: opening it puts the focus there, which
// enters the edit (its text rewritten with its decimals and selected), every time it opens.
void NumEditTest::firstControlOfAnOpeningWindowIsEntered()
{
    QFETCH(bool, filter);
    // A single QDialog owner holds either kind. clientArea() is reached by casting back to the
    // concrete type, because the two classes are called separately here.
    std::unique_ptr<QDialog> window(filter ? static_cast<QDialog *>(new TFilter5)
                                           : static_cast<QDialog *>(new TF_Single_Form5));
    QWidget *area = filter ? static_cast<TFilter5 *>(window.get())->clientArea()
                           : static_cast<TF_Single_Form5 *>(window.get())->clientArea();
    auto *layout = new QVBoxLayout(area);
    auto *edit = new TNumEdit(area);
    edit->setObjectName(QStringLiteral("edtQuantidade"));
    edit->setDecimals(3);
    auto *other = new QLineEdit(area);
    layout->addWidget(edit);
    layout->addWidget(other);
    // The window is opened twice. The first opening shows the edit's value 0 as "0.000", and "1.5"
    // is typed over the selection. setValue(1.5) then sets the value, so the second opening shows
    // "1.500", which "27" replaces.
    for (const QString typed : {QStringLiteral("1.5"), QStringLiteral("27")}) {
        testsupport::ModalHelper modal;
        // The callback runs once the dialog is shown modally, and closing the window ends exec(),
        // so the loop goes on to the next opening.
        modal.next([&](QWidget *) {
            QVERIFY(edit->hasFocus());
            QCOMPARE(edit->text(), typed == QStringLiteral("1.5") ? QStringLiteral("0.000")
                                                                  : QStringLiteral("1.500"));
            QCOMPARE(edit->selectedText(), edit->text());
            resetBeepCount();
            typeKeys(edit, typed);
            QCOMPARE(edit->text(), typed);
            QCOMPARE(beepCount(), 0);
            if (typed == QStringLiteral("1.5"))
                edit->setValue(1.5);
            window->close();
        });
        window->exec();
        QVERIFY2(modal.allDone(), qPrintable(modal.report()));
    }
}

// 2.5 shown with zero decimals becomes "3" and -1234.5 becomes "-1235", both rounded away from
// zero, and Value() follows the rounded text. A text with no digits, the object name, gives 0.
void NumEditTest::settingValueAndDecimals()
{
    Window w;
    w.edit->setDecimals(3);
    w.edit->setValue(2.5);
    QCOMPARE(w.edit->text(), QStringLiteral("2.500"));
    w.edit->setDecimals(0);
    QCOMPARE(w.edit->text(), QStringLiteral("3"));   // rounded half away from zero
    QCOMPARE(w.edit->Value(), 3.0);
    w.edit->setValue(-1234.5);
    QCOMPARE(w.edit->text(), QStringLiteral("-1235"));
    w.edit->setText(w.edit->objectName());
    QCOMPARE(w.edit->Value(), 0.0);
}

// Unfocused, text() keeps the plain number while displayText() groups thousands.
// setShowSeparator(false) removes the grouping from the display only.
void NumEditTest::unfocusedPainting()
{
    Window w;
    w.edit->setDecimals(2);
    w.edit->setValue(1500000);
    w.before->setFocus();
    QCOMPARE(w.edit->text(), QStringLiteral("1500000.00"));
    QCOMPARE(w.edit->displayText(), QStringLiteral("1,500,000.00"));
    w.edit->setShowSeparator(false);
    QCOMPARE(w.edit->displayText(), QStringLiteral("1500000.00"));
    w.edit->setShowSeparator(true);

    // The painted picture differs from the plain edit's (it shows the grouped value), and
    // follows the alignment.
    w.widget.resize(260, w.widget.height());
    QCoreApplication::processEvents();
    const QImage right = w.edit->grab().toImage();
    w.edit->setAlignment(Qt::AlignLeft);
    const QImage left = w.edit->grab().toImage();
    QVERIFY(right != left);
    w.edit->setAlignment(Qt::AlignRight);
    w.edit->setEnabled(false);
    // A disabled edit must paint differently from the enabled, right-aligned picture grabbed
    // earlier.
    const QImage disabled = w.edit->grab().toImage();
    QVERIFY(disabled != right);
    w.edit->setEnabled(true);
    // The screenshot helper must give a non-empty result for the window holding the edit.
    QVERIFY(!testsupport::saveScreenshot(&w.widget, QStringLiteral("tnumedit")).isEmpty());
}

QTEST_MAIN(NumEditTest)
#include "num_edit_test.moc"
