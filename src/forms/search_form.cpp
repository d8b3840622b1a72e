/*
 * Sets up a tool window with only a title bar that stays on top, with a pop-up menu holding
 * "&Sair" on Esc and "&Localizar" on F9; no handler is connected to either action here.
 */
#include "forms/search_form.h"

#include <QAction>
#include <QMenu>

namespace station {

TF_Pesquisa5::TF_Pesquisa5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Pesquisa5"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                   | Qt::WindowTitleHint);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action is added to the window as well as the menu, so with WindowShortcut Esc and F9
    // work while the menu is closed.
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    Localizar1 = new QAction(QStringLiteral("&Localizar"), this);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_F9));
    Localizar1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu1->addAction(Sair1);
    PopupMenu1->addAction(Localizar1);
    addAction(Sair1);
    addAction(Localizar1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
}

} // namespace station
