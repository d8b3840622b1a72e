#pragma once
// TF_PesquisaGlobal5Report: the report-style search window. The library creates it at start and frees it at
// release; no command of the station opens it.

#include <QDialog>

namespace station {

class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    // The library's instance (the first one created, until it is destroyed).
    static TF_PesquisaGlobal5Report *instance();
};

} // namespace station
