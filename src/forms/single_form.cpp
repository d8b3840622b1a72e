/*
 * Provides the Enter-key test shared by the forms and TF_Single_Form5, a form base whose Sair
 * button and Esc menu entry both end in close(). It runs its create hook once before the first
 * show and its show hook on each show requested by code. Keys reach FormKeyDown and FormKeyPress
 * through the preview installed by installFormKeyPreview, and Enter moves between controls.
 */
#include "forms/single_form.h"

#include "forms/guard.h"
#include "forms/key_preview.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace station {

// Return and keypad Enter both count; Shift is allowed, Ctrl or Alt is not.
bool isEnterKey(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setSizeGripEnabled(true);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a tela"));
    m_toolBarEnd = ToolBar1->actions().constLast();
    connect(B_Sair, &QToolButton::clicked, this, guarded(this, [this] { B_SairClick(); }));

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, guarded(this, [this] { Sair1Click(); }));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu3->popup(mapToGlobal(at)); });

    m_keyPreview = installFormKeyPreview(this, this, [this](QKeyEvent *e) { return FormKeyDown(e); },
                                         [this](QKeyEvent *e) { return FormKeyPress(e); });
}

TF_Single_Form5::~TF_Single_Form5()
{
    runFormDestroy();
}

void TF_Single_Form5::runHook(void (FormHooks::*handler)())
{
    guard(this, [this, handler] { (this->*handler)(); });
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    // formCreated() limits runFormCreate to the first show; FormShow runs only for non-spontaneous
    // shows, not for those the window system sends on its own.
    if (!formCreated())
        guard(this, [this] { runFormCreate(); });
    TF_Global_Form5::showEvent(event);
    if (!event->spontaneous())
        guard(this, [this] { FormShow(); });
}

void TF_Single_Form5::FormCreate()
{
    // The default create hook only lets pending events run.
    QApplication::processEvents();
}

void TF_Single_Form5::FormShow()
{
}

void TF_Single_Form5::FormDestroy()
{
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    // Esc goes through B_Sair's click, so both paths run B_SairClick.
    B_Sair->click();
}

bool TF_Single_Form5::FormKeyDown(QKeyEvent *)
{
    return false;
}

bool TF_Single_Form5::FormKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    QWidget *focused = QApplication::focusWidget();
    // Keys for a widget in another window are left alone.
    if (!focused || focused->window() != this)
        return false;
    // Enter in a data grid moves its column instead of the focus; multi-line text and component
    // grid cells keep Enter for themselves; anything else moves on as Tab would.
    if (QWidget *grid = dataGridOf(focused)) {
        moveGridColumn(grid);
        return true;
    }
    if (isMultiLineText(focused) || isComponentGridCell(focused))
        return false;
    selectNextControl();
    return true;
}

void TF_Single_Form5::selectNextControl()
{
    // focusNextPrevChild(true) walks the tab order forward.
    focusNextPrevChild(true);
}

} // namespace station
