// Label issue: the print confirmation, several labels from one weighing and the graphics packages.

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::BitBtn3Click()
{
}

void TF_ImpressaoEtiquetas::btnCarregarGRFClick()
{
}

void TF_ImpressaoEtiquetas::ImprimeEtiqueta(int)
{
}

void TF_ImpressaoEtiquetas::PararProcessoEtiqueta(bool)
{
}

} // namespace station

namespace station {

bool TF_ImpressaoEtiquetas::processoEtiquetaTerminado() const
{
    return true;   // no label job runs yet
}

} // namespace station
