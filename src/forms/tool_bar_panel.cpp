/*
 * Builds the white tool-bar panel and its tool bar for the base windows and dialogs.
 * newToolBarPanel makes the fixed-height panel and newToolBar the fixed bar inside it.
 * addDialogToolBar lays both out and appends the panel to the caller's layout, and
 * addToolBarButton fills a bar.
 */
#include "forms/tool_bar_panel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QToolBar>
#include <QToolButton>

namespace station {

QFrame *newToolBarPanel(QWidget *owner)
{
    auto *panel = new QFrame(owner);
    panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    panel->setAutoFillBackground(true);
    // Window and Button are both set white, so the auto-filled background and button-coloured
    // areas paint white.
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    panel->setPalette(white);
    panel->setFixedHeight(37);
    return panel;
}

QToolBar *newToolBar(QWidget *panel, const QString &styleSheet)
{
    auto *bar = new QToolBar(panel);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setStyleSheet(styleSheet);
    return bar;
}

QToolBar *addDialogToolBar(QWidget *owner, QBoxLayout *outer, QFrame *&panel)
{
    panel = newToolBarPanel(owner);
    auto *layout = new QVBoxLayout(panel);
    // The 4-pixel top and 3-pixel bottom margins around the 26-pixel buttons keep the bar within
    // the panel's fixed 37 pixels.
    layout->setContentsMargins(2, 4, 2, 3);
    layout->setSpacing(0);
    QToolBar *bar = newToolBar(panel, QStringLiteral("QToolBar { border: none; background: white; spacing: 4px; }"
                                                     "QToolButton { color: navy; font-weight: bold; }"));
    layout->addWidget(bar);
    outer->addWidget(panel);
    return bar;
}

QToolButton *addToolBarButton(QToolBar *bar, const QString &name, const QString &caption,
                              const QString &hint, QAction *before, QAction **placed)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    // A click never moves the focus away from the control being edited.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setFixedHeight(26);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *action = before ? bar->insertWidget(before, button) : bar->addWidget(button);
    if (placed)
        *placed = action;
    return button;
}

} // namespace station
