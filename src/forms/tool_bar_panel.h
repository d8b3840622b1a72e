#pragma once
// The white tool-bar panel (37 pixels high, "Panel_ToolBar" holding "ToolBar1") at the top of
// the base windows and dialogs.

#include <QString>

class QBoxLayout;
class QFrame;
class QToolBar;
class QWidget;

namespace station {

// The white panel, without layout.
QFrame *newToolBarPanel(QWidget *owner);
// "ToolBar1": fixed, text-only buttons, styled by `styleSheet`.
QToolBar *newToolBar(QWidget *panel, const QString &styleSheet);

// The dialogs' panel: bold navy flat buttons; added to `outer`. Returns the tool bar and sets `panel`.
QToolBar *addDialogToolBar(QWidget *owner, QBoxLayout *outer, QFrame *&panel);

} // namespace station
