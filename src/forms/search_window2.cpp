#include "forms/search_window2.h"

namespace station {

namespace {
TF_PesquisaGlobal2 *theInstance = nullptr;
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    if (!theInstance)
        theInstance = this;
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2()
{
    if (theInstance == this)
        theInstance = nullptr;
}

TF_PesquisaGlobal2 *TF_PesquisaGlobal2::instance()
{
    return theInstance;
}

} // namespace station
