#pragma once
// HabilitaControles (unit U_VORDA): switches the editing controls of a container on or off.

class QWidget;

namespace station {

// For every child of `container`, in order: a child container is handled first; then a plain
// text edit becomes read-only (enable false) or writable (enable true); any other edit, a
// button, check box, radio group, date edit, combo box or grid is enabled or disabled; other
// controls stay as they are.
void HabilitaControles(QWidget *container, bool enable);

} // namespace station
