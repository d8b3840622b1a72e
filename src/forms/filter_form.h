#pragma once
// TFilter5: the station's base dialog. Key preview, a white tool-bar panel (Panel_ToolBar,
// 37 pixels) with ToolBar1 holding the flat buttons "&OK" (SpeedButton2) and "&Cancela"
// (SpeedButton1) in bold navy, and the dialog's own controls in clientArea().
//
// "&OK" and "&Cancela" first clear the active control, so that its exit handling runs; when
// that handling keeps the focus (a check failed), the dialog stays open. Enter moves to the
// next control in tab order and wraps (a data grid moves its column instead); Esc cancels.
// exec() returns mrOk or mrCancel.

#include "forms/form_hooks.h"

#include <QDialog>

class QFrame;
class QKeyEvent;
class QToolBar;
class QToolButton;

namespace station {

class KeyPreview;

class TFilter5 : public QDialog, public FormHooks {
    Q_OBJECT
public:
    explicit TFilter5(QWidget *parent = nullptr);
    ~TFilter5() override;

    QWidget *clientArea() const { return m_client; }
    // Adds a tool-bar button in the style of the dialog's own ones, after them.
    QToolButton *addToolButton(const QString &name, const QString &caption,
                               const QString &hint = QString());

    QFrame *Panel_ToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;   // "&OK"
    QToolButton *SpeedButton1 = nullptr;   // "&Cancela"

    virtual void SpeedButton2Click();
    virtual void SpeedButton1Click();
    virtual bool FormKeyDown(QKeyEvent *event);
    virtual bool FormKeyPress(QKeyEvent *event);

public slots:
    void reject() override;   // Esc and the window's close box: "&Cancela"

protected:
    void showEvent(QShowEvent *event) override;
    void runHook(void (FormHooks::*handler)()) override;

private:
    QWidget *m_client = nullptr;
    KeyPreview *m_keyPreview = nullptr;
};

} // namespace station
