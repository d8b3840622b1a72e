#pragma once
// TF_PesquisaGlobal2: the second generic search window. The library creates it at start and frees it at
// release; no command of the station opens it.

#include <QDialog>

namespace station {

class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // The library's instance (the first one created, until it is destroyed).
    static TF_PesquisaGlobal2 *instance();
};

} // namespace station
