#pragma once
// TF_ControleParadaProducao ("Controle Parada Produção", title "Estação de Trabalho Parada"):
// the production stop control of a terminal. A stop starts by command (ativaParadaProducao,
// F12 at the station) or after the configured idle time; either way an open stop record is
// inserted and this full-screen, borderless window shows it with a running chronometer. It
// closes only after a category and a reason were chosen, which closes the record. A stop left
// open (the application ended during it) is shown again by the next start of the control on
// that terminal, with the new operator.
//
// Logoff saves the stop (it stays open, to be resumed), asks the other instances of the host
// program of this same user (the very same executable file) to end, and quits this host in an
// orderly way. No process is ever matched by name alone.

#include "forms/single_form.h"
#include "rules/stop_rules.h"

#include <QDateTime>
#include <QVector>
#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace station {

class IdleWatch;

class TF_ControleParadaProducao : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ControleParadaProducao(QWidget *parent = nullptr);
    ~TF_ControleParadaProducao() override;

    // Controls.
    QToolButton *B_Logoff = nullptr, *B_Voltar = nullptr;
    QPushButton *B_Voltar2 = nullptr;
    QLabel *lblOperador = nullptr, *lblEstacaoTrabalho = nullptr, *lblLinhaProducao = nullptr,
           *lblParadoDesde = nullptr, *lblCronometro = nullptr;
    QWidget *grdCategoria = nullptr, *grdMotivo = nullptr;
    IdleWatch *TimerOcioso = nullptr;
    QTimer *TimerCronometro = nullptr;

    // Fields.
    TPrograma programaAtivo = TPrograma::SaidaProducao;
    QString nomeTerminal;
    QVariant vIdLinhaProducaoAtiva;
    qint64 vIdTabelaPCP = 0;
    QDateTime dataInicial;
    qint64 vUltimaCategoriaParadaSelecionada = 0;
    qint64 vUltimoMotivoParadaSelecioado = 0;
    // The stop in work (the current row of Q_ControleParadaProducao); id 0 when none.
    ParadaProducao paradaAtual;

    // The executable whose other instances a logoff ends (default: this process's), and the
    // host's normal quit (default: the application's quit, queued).
    QString executavelHost;
    std::function<void()> encerraAplicacao;
    // One monotonic clock for the idle watch and the chronometer (tests replace it).
    void setRelogio(std::function<qint64()> relogio);

    // The interface of the control.
    void gerenciarParada(TPrograma programa, const QVariant &linhaProducaoDefault);
    void setIdTabelaPCP(qint64 idTabelaPCP);
    void ativaParadaProducao();
    void atualizaLinhaProducao(const QVariant &novaLinha);

    // Handlers.
    void FormShow() override;
    void TimerOciosoTimer(qint64 ociosoMs);
    void TimerCronometroTimer();
    void B_VoltarClick();
    void B_LogoffClick();
    void categoriaClick(qint64 id);
    void motivoClick(qint64 id);
    // The chronometer's seconds: the server's time minus the start.
    qint64 segundosParado() const;

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Opens a stop from `inicio`; `manual` warns when there is no active order. `servidor` is
    // the server's time the chronometer starts from.
    void abreParada(const QDateTime &inicio, bool manual, const QDateTime &servidor);
    void mostraParada(const QDateTime &servidor);
    bool fechaParada();
    void carregaCategorias();
    void carregaMotivos(qint64 idCategoria);
    void preencheGrade(QWidget *grade, const QVector<TileParada> &tiles, int colunas, bool categoria);
    void destacaTile(QWidget *grade, qint64 id);

    ParadasProducao m_registros;
    std::function<qint64()> m_relogio;
    QDateTime m_servidorRef;
    qint64 m_relogioRef = 0;
    bool m_encerrando = false;
};

} // namespace station
