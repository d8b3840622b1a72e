/*
 * Keeps the number as the edit's own text and reads it back with parseValue, so Value() is always
 * derived from what is shown. On entry, focusInEvent rewrites the text in plain fixed form and
 * selects it. keyPressEvent then turns each key into one character and lets only edits that keep a
 * well-formed number go through. Without the focus, paintEvent draws displayText, which uses the
 * Decimals and ShowSeparator mask. m_entered separates a real entry from the focus coming back
 * after a pop-up or a window switch. checkRange is hooked up as the exit check that decides
 * whether the focus may leave.
 */
#include "forms/num_edit.h"

#include "core/text.h"
#include "forms/control_events.h"
#include "platform/sound.h"

#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace station {

namespace {

QChar decimalSeparator()
{
    return txt::formatSettings().decimalSeparator;
}

QString decimalsMask(int decimals, bool thousands)
{
    // E.g. 3 decimals with thousands gives "#,##0.000"; 0 decimals without thousands gives "0".
    QString mask = thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return mask;
}

// Backspace and the clipboard keys are mapped to these codes so that keyPressEvent decides on a
// single character for every key.
constexpr QChar kBackspace(0x08);
constexpr QChar kCopy(0x03);
constexpr QChar kPaste(0x16);
constexpr QChar kCut(0x18);

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(fixedText(0, m_decimals));
    addExitCheck(this, [this] { return checkRange(); });
}

double TNumEdit::parseValue(const QString &text)
{
    const QChar ds = decimalSeparator();
    // The leading "0" turns a text that starts with the separator into a number: with separator
    // ",", "-1.234,5" keeps "01234,5" and gives -1234.5, since the "." is dropped.
    QString kept = QStringLiteral("0");
    bool separator = false;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            kept += c;
        } else if (c == ds && !separator) {
            kept += c;
            separator = true;
        }
    }
    QString number = kept;
    // A trailing separator gets a "0": "12," is read as "012,0".
    if (number.endsWith(ds))
        number += QLatin1Char('0');
    double value = txt::strToFloatDef(number, 0);
    // A "-" counts only when something was kept, so "-" alone reads as 0.
    if (kept != QStringLiteral("0") && text.startsWith(QLatin1Char('-')))
        value = -value;
    // Turns a negative zero, e.g. from "-0,00", into plain 0.
    return value == 0 ? 0.0 : value;
}

QString TNumEdit::fixedText(double value, int decimals)
{
    return txt::formatFloat(decimalsMask(decimals, false), value);
}

double TNumEdit::Value() const
{
    // When the text equals a non-empty object name, the value is 0 rather than the parsed text.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return parseValue(text());
}

void TNumEdit::setValue(double value)
{
    setText(fixedText(value, m_decimals));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    // The value is read before the count changes and set again, so the text is rewritten with the
    // new number of decimals.
    const double v = Value();
    m_decimals = qBound(0, decimals, 255);
    setValue(v);
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part is taken, and the edit is always centred vertically; an unchanged
    // alignment returns early without selecting the text.
    const Qt::Alignment wanted = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    if (wanted == QLineEdit::alignment())
        return;
    QLineEdit::setAlignment(wanted);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setCtl3D(bool ctl3d)
{
    m_ctl3d = ctl3d;
    update();
}

QString TNumEdit::displayText() const
{
    return txt::formatFloat(decimalsMask(m_decimals, m_showSeparator), Value());
}

bool TNumEdit::allSelected() const
{
    // True for an empty text too, since both lengths are 0.
    return selectedText().length() == text().length();
}

bool TNumEdit::checkRange()
{
    const double v = Value();
    // Both bounds at 0 means no range at all; otherwise the bounds are inclusive, e.g. min 0 and
    // max 10 reject 12 and -1.
    if ((m_minValue == 0 && m_maxValue == 0) || (m_minValue <= v && v <= m_maxValue)) {
        update();
        return true;
    }
    // The signal is always emitted; the callback, when set, replaces the beep.
    emit outOfRange();
    if (OnOutOfRange)
        OnOutOfRange(this);
    else
        systemBeep();
    selectAll();
    return false;
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // A pop-up closing, or the window becoming active again with the edit still entered,
    // gives the focus back without entering the edit. The window's first activation (the
    // edit is its first control) enters it like any other focus move.
    if (reason == Qt::PopupFocusReason || (reason == Qt::ActiveWindowFocusReason && m_entered))
        return;
    // A real entry reformats the text and selects it all. A mouse entry also arms m_selectOnClick,
    // because the press that gave the focus would otherwise leave only a caret.
    m_entered = true;
    setText(fixedText(Value(), m_decimals));
    selectAll();
    m_selectOnClick = reason == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Losing the focus to a pop-up or another window keeps m_entered, so coming back does not
    // count as a new entry.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        m_entered = false;
    QLineEdit::focusOutEvent(event);
}

void TNumEdit::hideEvent(QHideEvent *event)
{
    // A window shown again (a dialog run once more) enters its first control anew.
    if (!event->spontaneous())
        m_entered = false;
    QLineEdit::hideEvent(event);
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    // Only the first press after a mouse entry selects everything; later clicks place the caret as
    // usual.
    const bool select = m_selectOnClick;
    m_selectOnClick = false;
    QLineEdit::mousePressEvent(event);
    if (select)
        selectAll();
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    // Keys that type no character (arrows, Delete, Home, End) and the window's keys (Enter,
    // Esc, Tab) keep their usual meaning.
    const int key = event->key();
    // A read-only edit changes nothing: the key filter below writes the text itself, which
    // QLineEdit would not stop.
    if (isReadOnly() || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape
        || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar ch;
    if (key == Qt::Key_Backspace)
        ch = kBackspace;
    else if (event->matches(QKeySequence::Copy))
        ch = kCopy;
    else if (event->matches(QKeySequence::Paste))
        ch = kPaste;
    else if (event->matches(QKeySequence::Cut))
        ch = kCut;
    else if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        ch = QChar(key - Qt::Key_A + 1);
    else if (!event->text().isEmpty() && event->text().at(0).isPrint())
        ch = event->text().at(0);
    // Keys with no character, such as the arrows, Delete, Home and End, go to QLineEdit unchanged.
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();

    const QChar ds = decimalSeparator();
    // Both "," and "." type the configured separator.
    if (ch == QLatin1Char(',') || ch == QLatin1Char('.'))
        ch = ds;

    const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    const bool minus = ch == QLatin1Char('-');
    if (!(digit || minus || ch == ds || ch == kBackspace || ch == kCopy || ch == kPaste || ch == kCut)) {
        systemBeep();
        return;
    }
    // Nothing may be typed before the minus sign.
    if (Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && !minus)
        return;
    if (ch == ds && m_decimals == 0) {
        systemBeep();
        return;
    }

    if (minus) {
        // With everything selected, "-" replaces the text. Otherwise it toggles the sign and keeps
        // the caret on the same digit: "12" with the caret at 1 becomes "-12" with the caret at 2.
        // A value of 0 is left unchanged.
        if (allSelected()) {
            insert(QStringLiteral("-"));
            return;
        }
        const double v = Value();
        const int caret = cursorPosition();
        if (v > 0) {
            setText(QLatin1Char('-') + text());
            setCursorPosition(caret + 1);
        } else if (v < 0) {
            setText(text().mid(1));
            setCursorPosition(qMax(0, caret - 1));
        }
        return;
    }

    if (ch == ds) {
        const int separatorAt = int(text().indexOf(ds));
        const bool all = allSelected();
        // With a separator already present, typing it only moves the caret past it.
        if (separatorAt >= 0 && !all) {
            setCursorPosition(separatorAt + 1);
            return;
        }
        const int caret = cursorPosition();
        // Digits after the caret beyond Decimals are cut off: "12345" with the caret at 2 and 2
        // decimals becomes "1234", then "12,34".
        if (!all && text().length() - caret > m_decimals) {
            setText(text().left(caret + m_decimals));
            setCursorPosition(caret);
        }
        insert(QString(ds));
        return;
    }

    // Decimals already complete with the caret after the separator.
    const int separatorAt = int(text().indexOf(ds));
    const int caret = cursorPosition();
    // With the decimals full and the caret among them, a digit drops the last character so that it
    // overwrites: "1,25" with the caret after "," and typing 7 gives "1,72". At the end of the
    // text, only Backspace is allowed.
    if (separatorAt >= 0 && caret > separatorAt && !hasSelectedText()
        && text().length() - separatorAt - 1 >= m_decimals) {
        if (caret < text().length()) {
            if (digit) {
                setText(text().left(text().length() - 1));
                setCursorPosition(caret);
            }
        } else if (ch != kBackspace) {
            systemBeep();
            return;
        }
    }

    if (digit)
        insert(QString(ch));
    else
        QLineEdit::keyPressEvent(event);   // Backspace and the clipboard keys
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    // With the focus, QLineEdit draws the raw text being edited.
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // Flat frame: base fill and a one-pixel rectangle drawn by hand.
    if (hasFrame() && !m_ctl3d) {
        painter.fillRect(rect(), palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                 QPalette::Base));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    }
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins());
    // The edit's own horizontal margin (as when typing), plus the border's.
    const int margin = 2 + (hasFrame() ? (m_ctl3d ? 1 : 2) : 0) - (hasFrame() ? 1 : 0);
    area.adjust(margin, 0, -margin, 0);

    const QString shown = displayText();
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   isEnabled() ? QPalette::Text : QPalette::WindowText));
    if (!isEnabled())
        painter.setPen(Qt::gray);
    Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    // Right-aligned text is pulled in one more pixel from the right edge.
    if (h & Qt::AlignRight)
        area.adjust(0, 0, -1, 0);
    painter.drawText(area, int(h | Qt::AlignVCenter), shown);
}

} // namespace station
