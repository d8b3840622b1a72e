#pragma once
// TF_Single_Form5: the station's main kind of window. A sizable TF_Global_Form5 with black
// font, key preview, the tool-bar button "&Sair" (B_Sair) and the pop-up menu PopupMenu3
// whose item "&Sair" (Sair1) answers Esc.
//
// Derived windows put their controls into clientArea(), add tool-bar buttons with
// addToolButton(), and override the handlers they replace (FormKeyPress, B_SairClick,
// FormShow, FormDestroy). Keys: Enter moves to the next control in tab order (wrapping),
// except in a data grid (moves its column), a multi-line text and a component-pack grid.

#include "forms/form_hooks.h"
#include "forms/global_form.h"

class QAction;
class QKeyEvent;
class QMenu;
class QToolButton;

namespace station {

class KeyPreview;

class TF_Single_Form5 : public TF_Global_Form5, public FormHooks {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

    // Handlers (derived windows replace them by overriding). FormCreate and FormDestroy run
    // as form_hooks.h describes: make windows that override them with createForm<T>().
    void FormCreate() override;
    virtual void FormShow();
    void FormDestroy() override;
    virtual void B_SairClick();
    virtual void Sair1Click();
    // Key preview; returns true when the key was consumed.
    virtual bool FormKeyDown(QKeyEvent *event);
    virtual bool FormKeyPress(QKeyEvent *event);

protected:
    void showEvent(QShowEvent *event) override;
    void runHook(void (FormHooks::*handler)()) override;
    // Moves the focus to the next control in tab order (wraps at the end).
    void selectNextControl();

private:
    KeyPreview *m_keyPreview = nullptr;
};

// True for the Enter keys (Return and the keypad's Enter).
bool isEnterKey(const QKeyEvent *event);

} // namespace station
