#pragma once
// The handler guard. Exceptions never cross Qt's event loop: every entry point of a window
// (button click, menu item, key, timer, serial packet, socket event) runs its handler through
// guard(). A silent abort (station::Abort) stops the command and shows nothing; any other
// error goes to the error window's Translate (TF_Erro::instance()), or to a plain error box
// when no error window exists. A report made on another thread is shown on the UI thread
// (blocking queued call: the reporting thread waits until it was seen).
//
//   connect(B_Estorno, &QToolButton::clicked, this, [this] { guard(this, [this] { B_EstornoClick(); }); });
//   connect(Timer1, &QTimer::timeout, this, guarded(this, [this] { Timer1Timer(); }));

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

namespace station {

// The text of an error as the error window receives it. Database errors carry the server's
// message and, on further lines, "DETAIL: ..." and "SQLSTATE: ...".
QString errorText(const std::exception &e);

// Runs `handler`; returns true when it ran to its end, false when it stopped (silent abort or
// error, the error already reported).
bool guard(QObject *sender, const std::function<void()> &handler);

// Reports an error caught elsewhere as guard() does (a silent abort is ignored).
void reportError(QObject *sender, const std::exception &e);
void reportError(QObject *sender, const QString &text);

// A slot that runs `handler` through guard(), for connect().
template <class F>
auto guarded(QObject *sender, F handler)
{
    return [sender, handler]() mutable { guard(sender, [&] { handler(); }); };
}

} // namespace station
