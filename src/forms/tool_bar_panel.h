#pragma once
// The white tool-bar panel (37 pixels high, "Panel_ToolBar" holding "ToolBar1") at the top of
// the base windows and dialogs.

#include <QString>

class QAction;
class QBoxLayout;
class QFrame;
class QToolBar;
class QToolButton;
class QWidget;

namespace station {

// The white panel, without layout.
QFrame *newToolBarPanel(QWidget *owner);
// "ToolBar1": fixed, text-only buttons, styled by `styleSheet`.
QToolBar *newToolBar(QWidget *panel, const QString &styleSheet);

// The dialogs' panel: bold navy flat buttons; added to `outer`. Returns the tool bar and sets `panel`.
QToolBar *addDialogToolBar(QWidget *owner, QBoxLayout *outer, QFrame *&panel);

// A tool-bar button (text only, 26 pixels high, never focused) named `name` with `caption`
// ("&Imprime") and `hint`, placed before `before` (at the end when nullptr). `placed`
// receives the tool bar's action of the button (hide the button through it).
QToolButton *addToolBarButton(QToolBar *bar, const QString &name, const QString &caption,
                              const QString &hint, QAction *before = nullptr,
                              QAction **placed = nullptr);

} // namespace station
