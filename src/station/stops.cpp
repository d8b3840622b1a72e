// Production stops: the stop command (F12), the start of the stop control, the line it
// follows and the activity signal after each print.

#include "station/station_window.h"

#include "forms/guard.h"
#include "stops/idle_watch.h"
#include "stops/stop_control_window.h"

#include <QFrame>

namespace station {

void TF_ImpressaoEtiquetas::b_pararClick()
{
    if (!pnlParar->isVisible() || !F_ControleParadaProducao)
        return;
    F_ControleParadaProducao->setIdTabelaPCP(ordemAtual());
    F_ControleParadaProducao->ativaParadaProducao();
}

void TF_ImpressaoEtiquetas::IniciaControleParadas()
{
    if (!F_ControleParadaProducao)
        F_ControleParadaProducao = new TF_ControleParadaProducao(this);
    // After the station has shown: a stop left open on this terminal is shown over it.
    QMetaObject::invokeMethod(this, [this] {
        guard(this, [this] {
            if (F_ControleParadaProducao && isVisible())
                F_ControleParadaProducao->gerenciarParada(TPrograma::SaidaProducao,
                                                          linha(QStringLiteral("ID_LINHA_PRODUCAO")));
        });
    }, Qt::QueuedConnection);
}

void TF_ImpressaoEtiquetas::AtualizaLinhaParada()
{
    if (F_ControleParadaProducao)
        F_ControleParadaProducao->atualizaLinhaProducao(linha(QStringLiteral("ID_LINHA_PRODUCAO")));
}

void TF_ImpressaoEtiquetas::SinalizaAtividade()
{
    IdleWatch::signalActivity(this);
}

} // namespace station
