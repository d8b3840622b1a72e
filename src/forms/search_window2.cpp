/*
 * Builds the second generic search window titled "Pesquisa " and records the first one built as
 * the instance until its destructor clears it.
 */
#include "forms/search_window2.h"

#include "core/prompts.h"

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
    // Checked only in debug builds; null before the first window exists and after it is destroyed.
    Q_ASSERT_X(isUiThread(), "TF_PesquisaGlobal2::instance", "the search windows are reached from the UI thread only");
    return theInstance;
}

} // namespace station
