#pragma once
// TNumEdit: single-line numeric input for weights, tares and quantities.
//
// Focused, it shows the plain number and filters the keys so that only a well-formed number
// can be typed; unfocused, it paints the number with `Decimals` decimals and, when
// `ShowSeparator`, thousands separators. When both MinValue and MaxValue are not 0, leaving
// it with a value outside the range calls OnOutOfRange (or beeps), selects everything and
// keeps the focus; the exit event (station::onExit) then does not fire.
//
// The decimal separator is the one of txt::formatSettings().

#include <QLineEdit>
#include <functional>

namespace station {

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    double Value() const;
    void setValue(double value);

    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals);   // 0..255

    double MinValue() const { return m_minValue; }
    void setMinValue(double v) { m_minValue = v; }
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double v) { m_maxValue = v; }

    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignment(Qt::Alignment alignment);

    // Flat border: a one-pixel frame in the window-frame colour instead of the 3D frame.
    bool Ctl3D() const { return m_ctl3d; }
    void setCtl3D(bool ctl3d);

    // Called when the focus leaves with a value outside [MinValue, MaxValue].
    std::function<void(TNumEdit *)> OnOutOfRange;

    // The number of a text as the control reads it (digits and the first decimal separator
    // kept, a leading "-" negates).
    static double parseValue(const QString &text);
    // The value as text with `decimals` decimals, without thousands separators.
    static QString fixedText(double value, int decimals);
    // The value as painted without the focus.
    QString displayText() const;

signals:
    void outOfRange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool checkRange();
    bool allSelected() const;

    int m_decimals = 2;
    double m_minValue = 0;
    double m_maxValue = 0;
    bool m_showSeparator = true;
    bool m_ctl3d = true;
    bool m_selectOnClick = false;
    bool m_entered = false;   // focused by a focus move and not left since
};

} // namespace station
