#pragma once
// The enter and exit events of a window's controls (OnEnter / OnExit):
//
// - enter fires when a control becomes the active control of its window (by Tab, Enter,
//   a click or a program), not when its window merely becomes active again;
// - exit fires when the focus moves from the active control to another control of the same
//   window, or when the active control is cleared (clearActiveControl); not when another
//   window or a pop-up takes the focus.
//
// Handlers run through guard(). When an exit check refuses or an exit handler stops (silent
// abort or error), the focus stays in the control and the focus move does not happen, the
// way a check in a leave handler keeps the operator in the field.
//
//   onExit(Edit2, [this] { Edit2Exit(); });

#include <QWidget>
#include <functional>

namespace station {

void onEnter(QWidget *control, std::function<void()> handler);
void onExit(QWidget *control, std::function<void()> handler);
// Adds a check that runs before the exit handlers; false keeps the focus in the control
// (the check reports by itself why). Checks run in the order added and stop at the first
// that refuses; a control's own checks (a numeric edit's range) stay.
void addExitCheck(QWidget *control, std::function<bool()> check);

// The control last entered in `window` and not yet left; nullptr when none.
QWidget *activeControl(QWidget *window);
// Clears the window's active control: the focused control loses the focus and runs its exit
// handling, also when the window is not the active one. Returns false when the exit handling
// kept the focus.
bool clearActiveControl(QWidget *window);
// Moves the focus to `control` for a program step (SetFocus), running exit and enter
// handling. Returns false when the previous control kept the focus.
bool focusControl(QWidget *control);

} // namespace station
