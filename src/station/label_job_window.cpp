// The station's window objects a label job refreshes.

#include "station/label_job_window.h"

#include "dialogs/quantity_dialog.h"
#include "station/station_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace station {

// The constructor takes a snapshot at request time of the station's internal label IDs and its two
// refresh statements. Progress is shown only when a quantity window was given, so a single-label
// request with a null `quantidade` reports no progress.
StationLabelJobWindow::StationLabelJobWindow(TF_ImpressaoEtiquetas *station, TF_ImpressaoEtiquetaQuantidade *quantidade)
    : m_station(station), m_quantidade(quantidade), m_mostraProgresso(quantidade != nullptr)
{
    if (station)
        for (const TEtiquetaInterna &e : station->etiquetaInterna)
            m_internas.append(e.ID);
    // The labels count as open only when the station had at least one internal label read. An
    // empty list leaves them closed.
    m_internasAbertas = !m_internas.isEmpty();
    if (station) {
        m_resumo = station->refrescoResumo();
        m_saldo = station->refrescoSaldoProducao();
    }
}

void StationLabelJobWindow::IniciaStatus(const QString &texto)
{
    if (m_quantidade)
        m_quantidade->BarEtiquetas->showMessage(texto);
}

// Sets the bar's range to the label count and restarts it at 0, so each AvancaBarraProgresso call
// moves it by one label. For example, 5 labels fill the bar after 5 calls.
void StationLabelJobWindow::IniciaBarraProgresso(int qtdEtiquetas)
{
    if (!m_quantidade)
        return;
    m_quantidade->Gauge1->setMaximum(qtdEtiquetas);
    m_quantidade->Gauge1->setValue(0);
}

void StationLabelJobWindow::AvancaBarraProgresso()
{
    if (m_quantidade)
        m_quantidade->Gauge1->setValue(m_quantidade->Gauge1->value() + 1);
}

void StationLabelJobWindow::AtualizaStatus(const QString &texto)
{
    if (m_quantidade)
        m_quantidade->BarEtiquetas->showMessage(texto);
}

// Traceability is refreshed only on a station that has `utilizaControlePC` set.
void StationLabelJobWindow::AtualizaRastreabilidade()
{
    if (m_station && m_station->utilizaControlePC)
        m_station->AtualizaRastreabilidade();
}

void StationLabelJobWindow::AtualizaResumo()
{
    if (m_station)
        m_station->AtualizaResumo();
}

bool StationLabelJobWindow::AtualizaPallet()
{
    // False when the station window is gone; otherwise the station's own answer.
    return m_station && m_station->AtualizaPallet();
}

void StationLabelJobWindow::AtualizaSaldoProducao()
{
    if (m_station)
        m_station->AtualizaSaldoProducao();
}

// Passes the statement captured in the constructor, not the station's current one, together with
// the rows the job read.
void StationLabelJobWindow::AtualizaResumoLido(const std::optional<db::Result> &linhas)
{
    if (m_station)
        m_station->AtualizaResumoLido(m_resumo, linhas);
}

void StationLabelJobWindow::AtualizaSaldoProducaoLido(const std::optional<db::Result> &linhas)
{
    if (m_station)
        m_station->AtualizaSaldoProducaoLido(m_saldo, linhas);
}

void StationLabelJobWindow::MostraConfirmacao()
{
    if (!m_station)
        return;
    m_station->pnlEtiquetaExpedida->show();
    m_station->pnlEtiquetaExpedida->repaint();
}

void StationLabelJobWindow::OcultaConfirmacao()
{
    if (m_station)
        m_station->pnlEtiquetaExpedida->hide();
}

bool StationLabelJobWindow::etiquetaInternaAberta()
{
    return m_internasAbertas;
}

QList<QVariant> StationLabelJobWindow::idsEtiquetaInterna()
{
    return m_internas;
}

void StationLabelJobWindow::reabreEtiquetaInterna()
{
    if (m_station) {
        QList<QVariant> naEstacao;
        for (const TEtiquetaInterna &e : m_station->etiquetaInterna)
            naEstacao.append(e.ID);
        // The station's list is cleared only if it is non-empty and still equals the snapshot, so
        // IDs the station read since then are kept. The snapshot itself is emptied in every case.
        if (!naEstacao.isEmpty() && naEstacao == m_internas)
            m_station->LimpaEtiquetasInternas();
    }
    m_internas.clear();
}

} // namespace station
