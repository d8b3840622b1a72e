/*
 * Builds the root tool-bar dialog. At the top, a panel stacks a 5-pixel strip, the 30-pixel
 * ToolBar1 and a 2-pixel sunken line, 37 pixels in all. Below it, a client widget takes the rest
 * of the height. Derived windows add buttons through addToolButton and put their controls in
 * clientArea().
 */
#include "forms/global_form.h"

#include "forms/tool_bar_panel.h"

#include <QFrame>
#include <QToolBar>
#include <QVBoxLayout>

namespace station {

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);

    // White font on button face.
    QPalette pal = palette();
    // White window text is set on the dialog and is inherited by child widgets that do not set
    // their own palette.
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel_ToolBar = newToolBarPanel(this);
    QPalette black = Panel_ToolBar->palette();
    // The panel resets its text colours to black, so the dialog's white text does not reach the
    // white tool bar.
    black.setColor(QPalette::WindowText, Qt::black);
    black.setColor(QPalette::ButtonText, Qt::black);
    Panel_ToolBar->setPalette(black);
    auto *bar = new QVBoxLayout(Panel_ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);

    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    bar->addWidget(Panel_TopToolBar);

    ToolBar1 = newToolBar(Panel_ToolBar, QStringLiteral("QToolBar { border: none; background: white; spacing: 2px; }"));
    ToolBar1->setFixedHeight(30);
    ToolBar1->setContentsMargins(2, 0, 2, 0);
    bar->addWidget(ToolBar1);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(2);
    bar->addWidget(Bevel_Panel);

    outer->addWidget(Panel_ToolBar);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    // Stretch 1 gives all extra height to the client area, while the panel keeps its fixed
    // heights.
    outer->addWidget(m_client, 1);
}

QToolButton *TF_Global_Form5::addToolButton(const QString &name, const QString &caption,
                                            const QString &hint)
{
    // New buttons go before m_toolBarEnd when a derived window has set it.
    return addToolBarButton(ToolBar1, name, caption, hint, m_toolBarEnd);
}

} // namespace station
