#pragma once
// TF_PesquisaGlobal: the first generic search window. The library creates it at start and frees it at
// release; no command of the station opens it.

#include <QDialog>

namespace station {

class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // The library's instance (the first one created, until it is destroyed).
    static TF_PesquisaGlobal *instance();
};

} // namespace station
