// Operation, production order and process: the production command, the order list and the line and process choice.

#include "station/station_window.h"

#include "login/login_window.h"

namespace station {

void TF_ImpressaoEtiquetas::B_ProducaoClick()
{
}

void TF_ImpressaoEtiquetas::AbreOrdemProducao()
{
}

} // namespace station

namespace station {

// The station's line list is the login's: choosing a line there moves the login's Q_Linha.
void TF_ImpressaoEtiquetas::DBLookupComboBox2Change(int row)
{
    if (login())
        login()->selecionaLinha(row);
}

void TF_ImpressaoEtiquetas::cmbProcessoDetalheChange(int row)
{
    if (login())
        login()->selecionaProcesso(row);
}

} // namespace station
