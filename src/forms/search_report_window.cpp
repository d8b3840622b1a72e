#include "forms/search_report_window.h"

namespace station {

namespace {
TF_PesquisaGlobal5Report *theInstance = nullptr;
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    if (!theInstance)
        theInstance = this;
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    if (theInstance == this)
        theInstance = nullptr;
}

TF_PesquisaGlobal5Report *TF_PesquisaGlobal5Report::instance()
{
    return theInstance;
}

} // namespace station
