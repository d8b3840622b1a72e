#pragma once
// Results of the station's modal windows (the values exec() returns).

#include <QDialog>

namespace station {

enum ModalResult : int {
    mrNone = 0,     // closed without a choice (window closed, Esc on a window without cancel)
    mrOk = 1,       // = QDialog::Accepted
    mrCancel = 2,
    mrYes = 6,
    mrNo = 7,
};

static_assert(int(mrOk) == int(QDialog::Accepted));

} // namespace station
