#pragma once
// Other running instances of a program, for an orderly logoff: the processes of the same user
// (effective user id) whose executable is the very same file as a given one (same path, same
// device and inode), this process excluded. Never a match by name alone, never another
// user's process. Linux (/proc); elsewhere nothing is found.

#include <QList>
#include <QString>

namespace station {

// The executable of this process.
QString executavelProprio();

// The ids of the other processes of this user running `executable`.
QList<qint64> outrasInstancias(const QString &executable);

// Asks each of them to end (SIGTERM, so each can end in order); the identity is checked
// again through a process handle right before the request, so a reused process id is never
// signalled. Returns how many were asked.
int solicitaTerminoOutrasInstancias(const QString &executable);

} // namespace station
