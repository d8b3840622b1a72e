#pragma once
// TF_ImpressaoEtiquetaInternaGRF_Enviar: the graphics files of the chosen packages; "&Enviar"
// sends the checked ones to the port, file by file, with a log line and a status each.

#include "forms/single_form.h"
#include "labels/graphics_packages.h"

class QPlainTextEdit;
class QTableWidget;

namespace station {

class TF_ImpressaoEtiquetaInternaGRF_Enviar : public TF_Single_Form5 {
    Q_OBJECT
public:
    // Works on the package dialog's file list.
    TF_ImpressaoEtiquetaInternaGRF_Enviar(QVector<labels::GrfFile> &files, QWidget *parent = nullptr);

    QToolButton *btnConfirmar = nullptr;
    QTableWidget *GridArquivos = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QString sPorta;

    virtual void btnConfirmarClick();

private:
    void showFiles();
    void showFile(int row);

    QVector<labels::GrfFile> &m_files;
};

} // namespace station
