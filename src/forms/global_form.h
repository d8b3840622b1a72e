#pragma once
// TF_Global_Form5: the root of the station's tool-bar windows. A white tool-bar panel at the
// top (Panel_ToolBar, 37 pixels: Panel_TopToolBar, ToolBar1 and the line Bevel_Panel) and
// the window's own controls below it, in clientArea().

#include <QDialog>

class QFrame;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace station {

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    // The area below the tool bar; derived windows give it their layout and controls.
    QWidget *clientArea() const { return m_client; }

    // Adds a tool-bar button (26 pixels high, never focused) named `name` with `caption`
    // ("&Imprime") and `hint`. Added before the window's closing button when there is one.
    QToolButton *addToolButton(const QString &name, const QString &caption,
                               const QString &hint = QString());

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;

protected:
    // The button that new tool-bar buttons go before (the closing button), or nullptr.
    QAction *m_toolBarEnd = nullptr;

private:
    QWidget *m_client = nullptr;
};

} // namespace station
