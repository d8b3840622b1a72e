/*
 * Builds the report-style search window titled "Pesquisa " and keeps the first one constructed as
 * the instance until its destructor clears it.
 */
#include "forms/search_report_window.h"

#include "core/prompts.h"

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
    // Checked only in debug builds; null before the first window exists and after it is destroyed.
    Q_ASSERT_X(isUiThread(), "TF_PesquisaGlobal5Report::instance", "the search windows are reached from the UI thread only");
    return theInstance;
}

} // namespace station
