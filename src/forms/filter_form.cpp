/*
 * Builds the base dialog: a tool bar holding "&OK" and "&Cancela", a client widget below it, and a
 * key preview that passes key events to FormKeyDown and FormKeyPress. Both buttons, Esc and the
 * close box end the dialog only after clearActiveControl lets the focused control go. FormCreate
 * and FormDestroy run through the once-only flags of FormHooks.
 */
#include "forms/filter_form.h"

#include "forms/control_events.h"
#include "forms/guard.h"
#include "forms/key_preview.h"
#include "forms/modal_result.h"
#include "forms/single_form.h"
#include "forms/tool_bar_panel.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

TFilter5::TFilter5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Filter5"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ToolBar1 = addDialogToolBar(this, outer, Panel_ToolBar);

    SpeedButton2 = addToolButton(QStringLiteral("SpeedButton2"), QStringLiteral("&OK"));
    SpeedButton1 = addToolButton(QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"));
    connect(SpeedButton2, &QToolButton::clicked, this, guarded(this, [this] { SpeedButton2Click(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, guarded(this, [this] { SpeedButton1Click(); }));

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    outer->addWidget(m_client, 1);

    m_keyPreview = installFormKeyPreview(this, this, [this](QKeyEvent *e) { return FormKeyDown(e); },
                                         [this](QKeyEvent *e) { return FormKeyPress(e); });
}

TFilter5::~TFilter5()
{
    // Under Created the hook has already run and this does nothing. Otherwise the derived parts
    // are already gone here, so no derived FormDestroy override is reached.
    runFormDestroy();
}

void TFilter5::runHook(void (FormHooks::*handler)())
{
    // Runs the hook through guard(), so an error in it is reported and does not escape.
    guard(this, [this, handler] { (this->*handler)(); });
}

void TFilter5::showEvent(QShowEvent *event)
{
    // A window made with plain new gets FormCreate on its first show; an error in it is reported
    // and the dialog still appears.
    if (!formCreated())
        guard(this, [this] { runFormCreate(); });
    QDialog::showEvent(event);
}

QToolButton *TFilter5::addToolButton(const QString &name, const QString &caption, const QString &hint)
{
    return addToolBarButton(ToolBar1, name, caption, hint);
}

void TFilter5::SpeedButton2Click()
{
    // false means an exit check or exit handler kept the focus, so the dialog stays open.
    if (!clearActiveControl(this))
        return;
    done(mrOk);
}

void TFilter5::SpeedButton1Click()
{
    if (!clearActiveControl(this))
        return;
    done(mrCancel);
}

void TFilter5::reject()
{
    // Esc and the close box go through the same exit handling as "&Cancela", and the dialog stays
    // open when that handling refuses.
    guard(this, [this] { SpeedButton1Click(); });
}

bool TFilter5::FormKeyDown(QKeyEvent *)
{
    return false;
}

bool TFilter5::FormKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->window() != this)
        return false;   // no control has the focus: nothing happens
    // Enter in a data grid moves its column instead of the focus.
    if (QWidget *grid = dataGridOf(focused)) {
        moveGridColumn(grid);
        return true;
    }
    try {
        focusNextPrevChild(true);
    } catch (...) {
        // a failure to move the focus is ignored
    }
    return true;
}

} // namespace station
