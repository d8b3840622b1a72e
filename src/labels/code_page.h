#pragma once
// The single-byte code page of label print files (Windows-1252, the code page of the plants'
// terminals): print files are written and read in it, byte for byte.

#include <QByteArray>
#include <QString>

namespace labels {

// Characters without a code in the page become '?'.
QByteArray toCodePage(const QString &text);
QString fromCodePage(const QByteArray &bytes);

} // namespace labels
