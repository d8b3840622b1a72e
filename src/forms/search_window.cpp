/*
 * Builds the generic search window titled "Pesquisa " and records the first one constructed as the
 * instance until its destructor clears it.
 */
#include "forms/search_window.h"

#include "core/prompts.h"

namespace station {

namespace {
TF_PesquisaGlobal *theInstance = nullptr;
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    if (!theInstance)
        theInstance = this;
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    if (theInstance == this)
        theInstance = nullptr;
}

TF_PesquisaGlobal *TF_PesquisaGlobal::instance()
{
    // Checked only in debug builds; null before the first window exists and after it is destroyed.
    Q_ASSERT_X(isUiThread(), "TF_PesquisaGlobal::instance", "the search windows are reached from the UI thread only");
    return theInstance;
}

} // namespace station
