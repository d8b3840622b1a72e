// Production stops: the stop command and the stop control of the line.

#include "station/station_window.h"

namespace station {

void TF_ImpressaoEtiquetas::b_pararClick()
{
}

void TF_ImpressaoEtiquetas::IniciaControleParadas()
{
}

} // namespace station
