#pragma once
// The label job: a background thread that turns one label request into checked, recorded
// boxes of VORDA_PCP.LOTE_ENTRADA with their slaughter lots and shelf slots, printed labels,
// and undone boxes (with a reason kept in the audit table) when a label cannot be printed.
//
// Jobs of the whole process run one at a time, each one whole, under one job lock. A job
// works on its own copy of the request and on its own database connection, opened like the
// station's (same server, role and company); it never uses the station's connection. The
// steps that touch the station's windows run on the UI thread through blocking queued calls
// on the request's LabelJobWindow; messages go through the prompt service. A wait for a job
// on the UI thread keeps serving those calls.
//
// A common box (no shelf, slaughter lots, internal labels or automated production, none of
// the checks that read more of the server) costs two statements: one call of
// vorda_pcp.grava_caixa_etiqueta (its number when drawn, the checks that read the server, the
// box row and its layout's use, in one transaction) and the label's data query; the layout
// and its fields are held by id and read again only when the server's fingerprint changed.
// Any other box, or one that call could not take, goes step by step.
//
// Invariant: a label reaches the printer only after its box row was committed; every box the
// job records ends with its label delivered (some byte of it reached the port), or deleted
// again with a reason kept in the audit table, or, when even a second undo on a fresh
// connection failed, named to the operator by its number and kept in
// VORDA_PCP.LOTE_ENTRADA_SEM_ETIQUETA for the supervisor. The box is undone before the
// operator sees any message about it. Bookkeeping after the label (the layout's use, the
// station's panels) never fails the box.

#include "db/connection.h"
#include "db/result.h"
#include "labels/layout_printer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace labels {

// One slaughter-lot share of a box.
struct TLoteAbate {
    QVariant idLoteAbate;
    QVariant quantidadePeca;
};

// The balance of a traced raw-material reception.
struct TRastreioOrigem {
    double idOrdemRecebimento = 0;
    QDateTime dataRecebimento;
    double idRastreioOrigem = 0;
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;
    double saldoProduzir = 0;
    QString unidadeMedida;
};

// The station's window objects a job refreshes. Every method runs on the UI thread; the
// defaults do nothing (an object the request does not have).
// A statement whose rows refresh a window after a label (the last boxes, the items to
// produce). The job reads it on its own connection once the label is out, so the window does
// not wait for the server; `tempoLimiteMs` bounds it (a refresh is bookkeeping).
struct Refresco {
    QString sql;
    db::Params params;
    int tempoLimiteMs = 0;
    bool vazio() const { return sql.isEmpty(); }
    bool operator==(const Refresco &o) const { return sql == o.sql && params == o.params; }
};

class LabelJobWindow {
public:
    virtual ~LabelJobWindow() = default;
    // Whether the window shows the job's status and progress (a multi-label request's
    // quantity window). Asked from the job's thread: the answer is fixed when the window
    // object is made. A job does not call into the UI thread to start a status it lacks.
    virtual bool mostraProgresso() const { return true; }
    // The status bar becomes one simple panel with `texto`.
    virtual void IniciaStatus(const QString &texto) { (void)texto; }
    virtual void IniciaBarraProgresso(int qtdEtiquetas) { (void)qtdEtiquetas; }
    virtual void AvancaBarraProgresso() {}
    virtual void AtualizaStatus(const QString &texto) { (void)texto; }
    virtual void AtualizaRastreabilidade() {}
    virtual void AtualizaResumo() {}
    // Reopens the pallet query; false when there is none. Throws when reopening fails.
    virtual bool AtualizaPallet() { return false; }
    virtual void AtualizaSaldoProducao() {}
    // The refreshes the job reads for the window after each label (empty: the window reads
    // itself). Asked from the job's thread: fixed when the window object is made.
    virtual Refresco refrescoResumo() const { return {}; }
    virtual Refresco refrescoSaldoProducao() const { return {}; }
    // The refreshes with the rows the job read for them (none: not read, the window reads
    // itself).
    virtual void AtualizaResumoLido(const std::optional<db::Result> &linhas)
    {
        (void)linhas;
        AtualizaResumo();
    }
    virtual void AtualizaSaldoProducaoLido(const std::optional<db::Result> &linhas)
    {
        (void)linhas;
        AtualizaSaldoProducao();
    }
    virtual void MostraConfirmacao() {}
    virtual void OcultaConfirmacao() {}
    // The internal-label list (Q_EtiquetaInterna): whether it is open, its ids, and closing
    // and reopening it once the ids were tied to the box.
    virtual bool etiquetaInternaAberta() { return false; }
    virtual QList<QVariant> idsEtiquetaInterna() { return {}; }
    virtual void reabreEtiquetaInterna() {}
};

// The label request.
struct TEtiqueta {
    std::shared_ptr<LabelJobWindow> janela;   // none: nothing of the station is refreshed
    int iteracaoEtiquetas = 0;
    bool geraLoteEntrada = false;
    bool geraProducaoAutomatica = false;
    bool validaTesteira = false;
    bool seta2ViaImpressa = false;
    QVariant idMotivoSegundaVia;
    bool validaPcPrdRastreabilidade = false;
    bool atualizaPrateleira = false;
    bool imprimeTesteira = false;
    bool utilizaRendimento = false;
    bool OrdemProducaoGenerica = false;
    int qtdEtiquetas = 1;
    bool validaQtdMinima = false;
    int qtdPcMinima = 0;
    bool validaQtdMaxima = false;
    int qtdPcMaxima = 0;
    bool validaPesoMinimoMaximo = false;
    double pesoMinimo = 0;
    double pesoMaximo = 0;
    double PreEtiquetaID = 0;
    double PreEtiquetaQtdePecas = 0;
    QString PreEtiquetasLeitura;
    QVariant idLoteEntradaGerado;
    QString origemProcessoLinha;
    QString operacaoProcessoTela;
    double sequencialProduto = 0;
    QString codigoProduto;
    QString unidadeMedidaProduto;
    QString tipoPrateleira;
    QString portaImpressora;
    int qtdPC = 0;
    bool validaTara = false;
    double tara = 0;
    double taraEmbalagem = 0;
    double taraCaixa = 0;
    bool validaPeso = false;
    double pesoLiquido = 0;
    double pesoBruto = 0;
    QDateTime dataProducao;
    QDateTime dataImpressa;
    QDateTime dataValidade;
    QVariant dataAbate;
    QVariant dataCongelamento;
    QVariant sexo;
    int producao = 0;
    int reimpressao = 0;
    int reprocessamento = 0;
    int reclassificacao = 0;
    double tipoMovimento = 0;
    QString especieMovimento;
    QString numeroCaixa;
    QString codigoSif;
    double numeroLote = 0;
    double idParametroLote = 0;
    QVariant idLocalProducao;
    QVariant tipoEmbalagem = 1;
    QVariant idOrdemVenda;
    QVariant sequencialPedido;
    QVariant idTabelaPcp;
    QVariant idItemTabelaPcp;
    QVariant idLoteAnteriorRep;
    QString cracha;
    QVariant idCarcacaPesagem;
    QVariant idLoteEntrada;
    int banda = 0;
    double idLinhaProducao = 0;
    QVariant codigoEmpresa;
    QVariant idIdioma;
    double idLayoutImpressao = 0;
    double idLayoutImpressaoSecundaria = 0;
    bool imprimeCodigoFabricaCodBar = false;
    QString codigoFabricaCodBar;
    QVariant codigoCliente;
    QVariant codigoProdutoSimilar;
    QVariant sequencialProdutoSimilar;
    QVariant idPallet;
    QVariant idGancheira;
    int atualizaLoteAbate = 0;
    QString nomeTerminal;
    QList<TLoteAbate> listaLoteAbate;
    double pesoPadraoReal = 0;
    bool utilizaProcessoProducao = false;
    double idProcesso = 0;
    QString agruparProcesso;
    double qtdeVara = 0;
    double idRecipienteIndustrial = 0;
    double taraTotalVara = 0;
    double pesoRecipiente = 0;
    QString rastreabilidade;
    QString dataBaseName;   // connection the job acts like; empty: the station's
    QVariant idRecepcaoOrigem;
    QVariant idRastreioOrigem;
    bool etiquetaRetornoMateriaPrima = false;
    double pesoRetornoMateriaPrima = 0;
    double qtdeEtiquetaRetorno = 0;
    // The internal labels read for the box (ids of VORDA_PCP.ETIQUETA_INTERNA), when the
    // caller sends them with the request; unset: the job asks the window (Q_EtiquetaInterna).
    std::optional<QList<QVariant>> idsEtiquetaInterna;

    // The values a layout prints.
    LabelValues valoresLayout() const;
};

// A critical section that sits alone in its own cache line.
class alignas(64) TFixCriticalSection {
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    std::mutex &mutex() { return m_mutex; }

private:
    std::mutex m_mutex;
    char FDummy[64 - sizeof(std::mutex) % 64];   // the rest of the line stays unshared
};
static_assert(sizeof(TFixCriticalSection) % 64 == 0 && alignof(TFixCriticalSection) == 64);

// The process-wide job lock.
TFixCriticalSection &jobLock();

// Milliseconds the confirmation panel stays up after a good label: settings key
// labels/confirmation_ms (default 800).
int confirmacaoMs();
// Replaces the setting for this process (tests and benchmarks); a negative value restores it.
void setConfirmacaoMs(int ms);

// How long undoing a box waits for a lock on it, per attempt: settings key
// labels/undo_lock_timeout_ms (default 3000).
int desfazLockTimeoutMs();

// Runs `f` on the UI thread and waits for it (at once when already there).
void runOnUiThread(const std::function<void()> &f);
// On the UI thread: serves posted events (the jobs' UI steps and messages) until `done` holds.
// Also inside the delivery of a posted event: events posted before that delivery began are
// sent too (an event loop nested there would sleep on them).
void serveUiThreadUntil(const std::function<bool()> &done);

class TGeraEtiquetaTesteira;

// The station's handle to a job (v_gera_etiqueta): stays valid after the job ended.
class LabelJobHandle {
public:
    bool processoTerminado() const;
    // Asks the job to stop before its next label; nothing for an ended job.
    void Parar();
    // Waits for the job to end; on the UI thread it keeps serving the job's UI steps.
    void Aguardar() const;

    struct State;   // shared by the handle and its job (opaque)

private:
    friend class TGeraEtiquetaTesteira;
    std::shared_ptr<State> m_state;
};

// The label job.
class TGeraEtiquetaTesteira final : public LabelJobSteps {
public:
    // Copies the request, takes the station connection's identity (call it on the thread that
    // uses that connection) and starts the run at once. The job frees itself at its end.
    static LabelJobHandle CriarEtq(const TEtiqueta &etiqueta, bool criarSuspenso = false);

    // Closes the connection jobs keep between runs (before the station disconnects); waits
    // for a running job, serving its UI steps when called on the UI thread.
    static void liberaConexao();
    // The library's release: every job still waiting for the lock is cancelled (it has done
    // nothing yet), the running one stops after its current label (delivered or undone), and
    // this returns once every job has ended and freed itself (serving their UI steps when
    // called on the UI thread).
    static void encerraJobs();
    // Round trips of the jobs' connection so far (tests and benchmarks).
    static quint64 roundTrips();

    void MostraMensagem(const QString &texto, int tamanhoFonte) override;
    void DesfazEtiqueta(const QString &motivo) override;
    void EtiquetaEntregue() override;

    // Job state (public for the job's own steps and tests of them).
    bool validouEtq = false;
    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = true;
    TEtiqueta etiqueta;
    QString dataBaseNameThread;

    struct Private;   // the run's thread-local state

private:
    TGeraEtiquetaTesteira(const TEtiqueta &etiqueta, std::shared_ptr<LabelJobHandle::State> state);
    void Execute();
    void run();
    void IniciaProcesso();
    bool labelOne(int k);
    bool gravaCaixa(bool sorteia);
    QString GeraNumeroCaixa();
    QString formataNumeroCaixa(const db::Result &r, int first);
    void ValidaEtiqueta();
    TRastreioOrigem BuscaRastreioOrigem(const QVariant &idRastreio);
    void GravaLoteEntrada();
    void GravaLoteAbate();
    bool AtualizaPrateleira();
    void imprime();
    // Sends the window's refreshes behind the label's data query when that is the next
    // statement (the box's layout came with its box statement); otherwise they are read after
    // the label like any refresh.
    void enviaRefrescos();
    void atualizaPaineis();
    // A window's refresh read on the job's connection; none when it has no statement or the
    // read failed (the window then reads itself). The answer of one sent behind the label's
    // data query (`enviado`: its index there) when the box still stands.
    std::optional<db::Result> leRefresco(const Refresco &r, int enviado);
    void mensagem(const QString &texto, int fonte);   // held back while the label's box is open
    void mostra(const QString &texto, int fonte);
    bool caixaEmAberto() const;    // a recorded box neither delivered nor undone
    void liberaMensagens();
    void desfaz(const QString &motivo, bool gravada);
    void reabreConexao();
    void gravaSemEtiquetaPendentes();
    void falha(const QString &texto, int fonte);   // a check failed
    void ui(const std::function<void(LabelJobWindow &)> &step);

    std::shared_ptr<LabelJobHandle::State> m_state;
    bool m_desfeita = false;        // the current label was undone
    // The window's refreshes after the current label once its box statement recorded the box:
    // their statements, then sent behind the label's data query (`enviados`), and the index
    // of the last boxes' and of the items' there (-1: none).
    struct RefrescosEnviados {
        int resumo = -1;
        int saldo = -1;
        QVector<db::Connection::Statement> comandos;
        bool enviados = false;
    };
    RefrescosEnviados m_refrescos;
    QDateTime m_agora;
};

} // namespace labels
