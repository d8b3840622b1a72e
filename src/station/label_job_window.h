#pragma once
// The station's window objects as a label job sees them: the quantity window's progress bar
// and status bar (multi-label requests only), the station's summaries and its confirmation
// panel. Every method runs on the UI thread (the job calls them through blocking queued
// calls). The window and the dialog are held weakly: a job that outlives either refreshes
// nothing of it.

#include "labels/label_job.h"

#include <QList>
#include <QPointer>
#include <QVariant>

namespace station {

class TF_ImpressaoEtiquetas;
class TF_ImpressaoEtiquetaQuantidade;

class StationLabelJobWindow final : public labels::LabelJobWindow {
public:
    // `quantidade` is the quantity window of a multi-label request, or none.
    StationLabelJobWindow(TF_ImpressaoEtiquetas *station, TF_ImpressaoEtiquetaQuantidade *quantidade);

    bool mostraProgresso() const override { return m_mostraProgresso; }
    void IniciaStatus(const QString &texto) override;
    void IniciaBarraProgresso(int qtdEtiquetas) override;
    void AvancaBarraProgresso() override;
    void AtualizaStatus(const QString &texto) override;
    void AtualizaRastreabilidade() override;
    void AtualizaResumo() override;
    bool AtualizaPallet() override;
    void AtualizaSaldoProducao() override;
    labels::Refresco refrescoResumo() const override { return m_resumo; }
    labels::Refresco refrescoSaldoProducao() const override { return m_saldo; }
    void AtualizaResumoLido(const std::optional<db::Result> &linhas) override;
    void AtualizaSaldoProducaoLido(const std::optional<db::Result> &linhas) override;
    void MostraConfirmacao() override;
    void OcultaConfirmacao() override;
    // The internal labels the station had read when the request was made: the job ties them
    // to its first box, then the list is empty (also the station's, unless it already holds
    // the labels of a next box).
    bool etiquetaInternaAberta() override;
    QList<QVariant> idsEtiquetaInterna() override;
    void reabreEtiquetaInterna() override;

private:
    QPointer<TF_ImpressaoEtiquetas> m_station;
    QPointer<TF_ImpressaoEtiquetaQuantidade> m_quantidade;
    QList<QVariant> m_internas;
    bool m_internasAbertas = false;
    bool m_mostraProgresso = false;
    // The refreshes' statements when the request was made (the job reads them).
    labels::Refresco m_resumo, m_saldo;
};

} // namespace station
