#pragma once
// TF_ImpressaoEtiquetas ("Saída da Produção", F_ImpressaoEtiquetas): the production-output
// station. One class over several source files, one per concern:
//
//   station_window.cpp  layout, creation, show-time setup, working state, command enabling,
//                       standard weight, print-date rules, lamp, closing
//   keyboard.cpp        the keyboard map (FormKeyDown)
//   scale_reading.cpp   scale list, connections, reader, lamp source
//   order.cpp           operation, production order and process
//   product_entry.cpp   product entry, tares and weight, internal-label reading
//   label_issue.cpp     print confirmation and label issue, graphics packages
//   reversal.cpp, reprint.cpp, pallets.cpp, pre_labels.cpp, progress.cpp, lots.cpp,
//   stops.cpp           the remaining commands
//
// The working state shared by all of them is EstadoEstacao (station/rules/station_rules.h);
// the rules that need no window live beside it in station/rules, and every statement the
// station runs is in station/rules/station_queries.h. The login window owns the line and
// process lists and stays alive behind the station while it runs.

#include "db/query.h"
#include "labels/graphics_packages.h"
#include "labels/label_job.h"
#include "forms/single_form.h"
#include "platform/client_socket.h"
#include "platform/com_data_packet.h"
#include "platform/com_port.h"
#include "scale/terminal_parameters.h"
#include "station/rules/barcodes.h"
#include "station/rules/lot_rules.h"
#include "station/rules/station_rules.h"
#include "station/rules/tare.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace station {

class TBalanca;
struct EntradaLeitura;
struct ResultadoLeitura;
class TF_ImpressaoEtiquetasLogin;
class TF_ImpressaoEtiquetasTara;
class TF_ImpressaoEtiquetaQuantidade;
class TF_ImpressaoEtiquetasMensagem;
class TF_MensagemPadrao;
class TNumEdit;

class TF_ImpressaoEtiquetas : public TF_Single_Form5, public EstadoEstacao {
    Q_OBJECT
public:
    // Made by the login (createForm<TF_ImpressaoEtiquetas>(login)), with the login as owner.
    explicit TF_ImpressaoEtiquetas(TF_ImpressaoEtiquetasLogin *login);
    ~TF_ImpressaoEtiquetas() override;

    // The station's global reference (set by the login while the window exists).
    static TF_ImpressaoEtiquetas *instance();
    static void setInstance(TF_ImpressaoEtiquetas *window);

    TF_ImpressaoEtiquetasLogin *login() const { return m_login; }

    // --- station_window.cpp: layout ------------------------------------------------------
    QToolButton *B_SaldoProducao = nullptr, *btnEtqPallet = nullptr, *btnCarregarGRF = nullptr,
                *btnLerPreEtiqueta = nullptr;
    QFrame *PnlResumo = nullptr;
    QTableWidget *DBCtrlGrid1 = nullptr;
    QFrame *pnlResumoLote = nullptr;
    QTableWidget *grdResumoLote = nullptr;
    QFrame *PnlPallet = nullptr;
    QLabel *lblPallet = nullptr;
    QPushButton *b_pallet = nullptr, *b_reabrirpallet = nullptr;
    QFrame *pnlProdutosProcessos = nullptr;
    QComboBox *cmbItens = nullptr, *cmbClassificar = nullptr;
    QTableWidget *ctrlProdutos = nullptr;
    QProgressBar *pbProgressoProcesso = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *pnlLinha = nullptr;
    QComboBox *DBLookupComboBox2 = nullptr;
    QFrame *pnlProcesso = nullptr;
    QComboBox *cmbProcessoDetalhe = nullptr;
    QFrame *pnlSaidaProducao = nullptr;
    QComboBox *cmbPrioridadeOP = nullptr;
    QLabel *lblBalanca = nullptr;
    QComboBox *cmbBalanca = nullptr;
    QLabel *StatusBalanca = nullptr;
    QFrame *pnlEtiqueta = nullptr;
    QLineEdit *edtEtiqueta = nullptr;
    QFrame *Panel9 = nullptr;
    QLabel *Label22 = nullptr, *Label14 = nullptr, *Label15 = nullptr, *Label16 = nullptr;
    QGroupBox *gbRastreabilidadePc = nullptr;
    QLabel *lblPecasProduzidas = nullptr, *lblPecasRestantes = nullptr, *lblPecasTotal = nullptr,
           *lblPecasGrupo = nullptr;
    QFrame *Panel5 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QSpinBox *AdrockSpinEdit1 = nullptr;
    QLabel *lblDataImpressao = nullptr;
    QCheckBox *Checkbox_Data = nullptr;
    QDateEdit *AdrockDateTimeEdit1 = nullptr;
    QLabel *lblFixar = nullptr;
    QCheckBox *cbDataFixa = nullptr;
    QLabel *Label5 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *lblTaraEmbalagem = nullptr, *lblTaraPlastico = nullptr, *lblTaraIndividual = nullptr,
           *lblTaraColetiva = nullptr, *lblTaraCarretilha = nullptr, *lblTaraGancheira = nullptr,
           *lblTaraRecipiente = nullptr, *lblTaraVara = nullptr;
    QFrame *pnlDataAbate = nullptr;
    QDateEdit *cxDataAbateRep = nullptr;
    QFrame *PnlPesos = nullptr;
    QLabel *lblPesoBruto = nullptr, *lblTara = nullptr, *lblPesoLiq = nullptr;
    QCheckBox *CheckBox5 = nullptr, *cbPesoPadraoVariavel = nullptr, *CheckBox2 = nullptr,
              *CheckBox1 = nullptr;
    TNumEdit *ndtPesoPadrao = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QLabel *LedConfirma = nullptr;
    QToolButton *b_Liga = nullptr;
    QLabel *pnlEtiquetaExpedida = nullptr;
    QGroupBox *pnlLoteAbate = nullptr;
    QLineEdit *edtNumeroLote = nullptr;
    QSpinBox *edtQtdPecasLote = nullptr;
    QPushButton *b_confirmaLote = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QToolButton *B_Producao = nullptr, *btnProduto = nullptr, *B_UltimaEtiqueta = nullptr,
                *B_SegundaVia = nullptr, *B_Estorno = nullptr, *b_EstornaUltimaEtiqueta = nullptr,
                *B_Tara = nullptr, *B_Lote = nullptr, *b_parar = nullptr;
    QFrame *pnlParar = nullptr;
    QTimer *Timer1 = nullptr;

    // Queries that live with the window.
    db::Query Q_Parametros;
    db::Query qryBalanca;
    db::Query Q_ParametroNumeroEtiqueta;
    // Product entry: the order of the product, the product's details for the order item and
    // the production lot in force (opened by product entry and the lot rules, read by the
    // scale routines and the label issue).
    db::Query Q_OrdemProducao;
    db::Query Q_DetalhesProduto;
    db::Query Q_ParametroLote;

    // Fields of this concern.
    ParametrosProducao parametros;
    TParametrizacaoPeriferico parametroPeriferico;
    std::unique_ptr<TBalanca> objBalanca;
    QPointer<TF_ImpressaoEtiquetasTara> F_ImpressaoEtiquetasTara;
    QPointer<TF_ImpressaoEtiquetaQuantidade> F_ImpressaoEtiquetaQuantidade;
    QPointer<TF_MensagemPadrao> F_MensagemPadrao;
    QPointer<TF_ImpressaoEtiquetasMensagem> F_ImpressaoEtiquetasMensagem;
    bool ownsMessageWindow = false;

    // Handlers and operations.
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormClose();
    void FormResize();
    void Q_ParametrosAfterOpen();
    void Habilita_Desabilita_Botoes(int situacao);
    void AjustaPesoPadrao(bool entradaProduto);
    void AjustaDataImpressao();
    void AtualizaDataProducao();
    bool ProdutoSomenteCodigoBarras();
    void AplicaRegraEstorno();
    void Checkbox_DataClick();
    void lblDataImpressaoClick();
    void lblFixarClick();
    void AdrockDateTimeEdit1PropertiesChange();
    void AdrockDateTimeEdit1Exit(QDateEdit *sender);
    void Timer1Timer();
    static void AjustaSeparadores(bool estacaoAberta);

    // The current line (the login's Q_Linha row).
    QVariant linha(const QString &column) const;
    QString letraLinha() const;
    int empresaLinha() const;
    // The user's row of VORDA_RH.FUNCIONARIO (empty result when none).
    QVariant direitoFuncionario(const QString &column) const;
    // Shows or hides "Saldo &Produção" (a tool-bar button goes with its action).
    void mostraSaldoProducao(bool visivel);
    // Paints an edit in the window colour (true) or the button face colour (false).
    static void pintaCampo(QWidget *control, bool corJanela);
    // Switches a lamp (LedConfirma) on or off.
    static void setLampada(QLabel *lamp, bool on);

    // --- keyboard.cpp ----------------------------------------------------------------------
    bool FormKeyDown(QKeyEvent *event) override;
    bool FormKeyPress(QKeyEvent *event) override;
    void executaTecla(QKeyEvent *event);

    // --- scale_reading.cpp -----------------------------------------------------------------
    bool portaBalancaAberta() const;
    bool clienteBalancaAtivo() const;
    void LimpaBufferBalanca();
    void AbreListaBalancas();
    void AjustaListaBalancas();
    void ConfiguraLeitorInicioFim();
    void AbreLeitorCodigoBarras();
    void FechaLeitorCodigoBarras();
    void MontaListaBalancas();
    void FechaListaBalancas();
    void cmbBalancaClick();
    // The weighing switch's handler: Liga when it is on, Desliga when it is off (runs on every
    // change of its state, by the operator or by code).
    void b_LigaClick();
    // Called by the production command and product entry.
    void ConectaBalanca();                    // the current scale row, with parametroPeriferico
    void AnexaLeitorBalanca(bool anexa);      // attaches/detaches the frame reader to the scale port
    bool leitorCodigoBarrasAberto() const;    // the serial bar-code reader is open
    // Start and stop texts of the frame reader (empty: none).
    QString leitorInicio, leitorFim;

    // The scale connections: one serial port per row of Q_ListaBalanca (nullptr for a row that
    // is not a serial scale, so positions stay those of INDICE), the chosen scale's port and
    // its frame splitter, the TCP scale, the serial bar-code reader and the scale-file poll.
    db::Query Q_ListaBalanca;
    QList<QPointer<TComPort>> FListaDeBalanca;
    bool listaBalancasCriada = false;
    QPointer<TComPort> ComPortBalanca;
    TComDataPacket *ComDataPacketBalanca = nullptr;
    TClientSocket *ssClientBalanca = nullptr;
    TComPort *ComPortLeitor = nullptr;
    TComDataPacket *DataPacketLeitor = nullptr;
    QTimer *Timer2 = nullptr;
    // The sender of the running print confirmation: ComDataPacketBalanca when a polled scale's
    // answer calls it, nullptr for the button, F5 and automatic weighing.
    QObject *remetenteConfirmacao = nullptr;

    void CriaListaBalancas();
    TComPort *PortaDaLista(int posicao) const;
    void ConfiguraLeitorBalanca();
    void ConectaBalanca(const TParametrizacaoPeriferico &R);
    void ComDataPacketBalancaPacket(QObject *sender, const QString &packet);
    void ssClientBalancaRead(QObject *sender, TClientSocket *socket);
    void ssClientBalancaError(QObject *sender, TClientSocket *socket, TErrorEvent errorEvent, int &errorCode);
    void Liga();
    void Desliga();
    void Timer2Timer();
    void AtivaPesagemAutomatica();
    // Production progress: closes the order item whose quantity is reached.
    void VerificaQuantidadeProduzida();
    // Lamp LedConfirma and BitBtn3 together: the weight is confirmable or not.
    void mostraConfirmavel(bool confirmavel);
    // The scale lamp's companion (Timer1): a scale connection that was lost shows no
    // confirmable weight, and the chosen scale is reconnected while it is away.
    void vigiaConexaoBalanca();

signals:
    // Automatic weighing is about to run the print confirmation.
    void pesagemAutomaticaConfirmando();

public:

    // --- order.cpp -------------------------------------------------------------------------
    void B_ProducaoClick();
    void AbreOrdemProducao();
    void DBLookupComboBox2Change(int row);
    void cmbProcessoDetalheChange(int row);
    void DBLookupComboBox2Enter();
    void cmbProcessoDetalheEnter();
    void DBLookupComboBox2CloseUp();
    void cmbProcessoDetalheCloseUp();
    void cmbPrioridadeOPEnter();
    void cmbPrioridadeOPClick();
    void cmbPrioridadeOPCloseUp();
    void Q_OrdemProducaoAfterScroll();
    void edtEtiquetaExit();
    void edtEtiquetaKeyPress(QKeyEvent *event);
    // A frame of the serial bar-code reader (the reader's packet splitter calls it).
    void DataPacketLeitorPacket(const QByteArray &frame);
    void LocalizaOrdemProducao(const QString &codigo_produto);
    void LocalizaProximaOrdem();
    void reconstroiListaOrdens();
    void abreDetalhesProduto();
    // The origin letter and name of the current line, with the commands they enable.
    void AplicaOrigem(bool trocaLinha);
    // "&Pesagem Automática" proposed by the line's process type.
    void AplicaPesagemAutomaticaPadrao();
    // The weighing state reset on a line or process change.
    void ReiniciaEstadoPesagem();
    // The order and item selected in the order list (0 / empty when none).
    qint64 ordemAtual() const;
    QString itemOrdemAtual() const;
    void selecionaOrdem(int row);
    // Order search state.
    db::Query Q_OrdemProducaoDefault;
    db::Query Q_Prioridade_OP;
    // The order in force (LocalizaOrdemProducao); 0 or less: none.
    qint64 vIdTabelaPcP = 0;
    bool v_imprime_data_abate_reprocesso = false;
    QString linhaOrdemAtualizada;   // the line text for which the order list was last rebuilt

    // --- product entry state ---------------------------------------------------------------
    QString codigo_produto_new_pecas, codigo_produto_old_pecas;
    QString codigoProtudoEtiquetaInterna, codigoProtudoEtiquetaInternaOLD;
    bool v_lerQRCODE = false, v_utilizaQRCODE = false;
    TEtiquetaPorcionado etiquetaPorcionado;
    ProductKeyCollector coletorTeclas;
    QVector<qint64> etiquetaInterna;            // product codes of the internal labels read
    db::Query Q_Tara;
    db::Query Q_RecipienteIndustrial;
    QTimer *TimerLeitorUSB = nullptr;
    QFrame *pnlTaraRecipienteIndustrial = nullptr;
    QComboBox *cmbRecipienteIndustrial = nullptr;
    QSpinBox *edtVaras = nullptr;

    // --- product_entry.cpp -----------------------------------------------------------------
    void btnProdutoClick();
    void SpeedButton1Click();
    void B_TaraClick();
    void LeituraEtiquetasInternas(bool viaTecla);
    void PreparaTaraRecipiente();
    void Edit2Enter();
    void Edit2Change();
    bool Edit2KeyDown(QKeyEvent *event);
    bool Edit2KeyPress(QKeyEvent *event);
    void Edit2Exit();
    void TimerLeitorUSBTimer();
    void LocalizaProdutoEAN(const QString &codigo);
    void AdrockSpinEdit1Enter();
    void AdrockSpinEdit1Change();
    void AdrockSpinEdit1Exit();
    void Atualiza_Tara();
    void AtualizaPesoPadrao();
    void ConfiguraTaraRecipiente(const QString &codigoProduto);
    void SugereRecipienteAnterior();
    void CalculaTaraRecipiente();
    void CheckBox5Click();
    void CheckBox1Click();
    void ndtPesoPadraoEnter();
    void ndtPesoPadraoExit();
    void Edit1Exit();
    double PesoLiquidoProduto(const QString &codigo);
    // True when product details are loaded (Q_DetalhesProduto open with a row).
    bool produtoCarregado() const;
    // The reset after a refused product: lot captions emptied, focus on Edit2, the old code cleared.
    void reiniciaEntrada(bool limpaOrdem);
    // The tare result of the last Atualiza_Tara.
    TareResult taraAtual;

    // --- label_issue.cpp -------------------------------------------------------------------
    // The print confirmation: the button and F5 (BitBtn3Click), a polled scale's weight packet
    // (pacoteBalanca true) and automatic weighing.
    void BitBtn3Click();
    void BitBtn31Click(bool pacoteBalanca = false);
    void btnCarregarGRFClick();
    // Builds and submits one label request for `quantidade` labels (the print confirmation and
    // the quantity window's "&Imprimir"); the box number of the first label.
    QString ImprimeEtiqueta(int quantidade);
    // The running label job has ended (true when there is none).
    bool processoEtiquetaTerminado() const;
    // A label job was started and not yet forgotten by the quantity window.
    bool existeProcessoEtiqueta() const { return v_gera_etiqueta.has_value(); }
    // Asks the job to stop before its next label; with `aguardar`, waits for it to end (the
    // wait keeps serving the job's steps on this thread).
    void PararProcessoEtiqueta(bool aguardar);
    // Waits for the running job to end without stopping it (closing the station).
    void AguardaProcessoEtiqueta();
    void LimpaProcessoEtiqueta() { v_gera_etiqueta.reset(); }
    // Sends the polled scale's read command (ComandoLeituraPrix) through the scale port.
    void EnviaComandoLeituraBalanca();
    // The shelf decision for the current product (controla_prateleira, tipo_prateleira).
    void VerificaPrateleira();
    // LedConfirma on or off.
    void ligaLedConfirma(bool ligado);

    // The last label job started (production labels, second copies, last labels).
    std::optional<labels::LabelJobHandle> v_gera_etiqueta;
    // The confirmation's piece count and the shelf decision.
    double p_quantidade = 0;
    bool controla_prateleira = false;
    QString tipo_prateleira;
    // The pause of a polled scale before it is ready again (TimerEtiquetaLida).
    int intervaloEtiquetaLida = 4000;
    // The items of the current order with their layouts (filled at product entry through
    // labels::carregarGrfVisivel; "&Carregar GRF" lists them).
    QVector<labels::GrfOrderItem> Q_GRF;

    // --- label_issue_stubs.cpp: operations of other concerns the label issue calls ----------
    void ConcluirPallet();
    void ImprimeEtiquetaPallet();
    void habilitarPallet(int situacao);
    bool palletCheio();                       // the open pallet's saldo is 0 or less
    void BuscaResumoProducao();
    void SinalizaAtividade();                 // activity signal to the stop control
    bool etiquetasInternasLidas();            // internal labels were read for the box (qEtq)
    void LimpaEtiquetasInternas();
    QList<labels::TLoteAbate> lotesAbateDaCaixa();   // the lot list, rows without pieces dropped
    void AtualizaRastreabilidade();
    void AtualizaSaldoProducao();
    bool AtualizaPallet();

    // --- lots.cpp --------------------------------------------------------------------------
    void B_LoteClick();
    void b_confirmaLoteClick();
    void PreencheLotesAnteriores();
    void ConfiguraPainelLote();
    void ReiniciaLotesAbate(qint64 idTabelaPcp);
    void BuscaLote();
    void ValidaLote();
    void GroupBox3Enter();
    bool DBCtrlGrid3KeyDown(QKeyEvent *event);
    // The slaughter-lot list (Q_LoteAbate): in memory, the current row shown in the two fields.
    struct LinhaLoteAbate {
        QString numero_lote;      // the typed lot number (its sequence)
        qint64 id_lote_abate = 0;
        QString quantidade_peca;  // text as typed
    };
    QVector<LinhaLoteAbate> Q_LoteAbate;
    QVector<OrderSlaughterLot> lotesAbateOrdem;   // Q_LoteAbateOrdemProducao of the order
    int loteAbateAtual = -1;
    bool loteAbateNovo = false;   // the current row was appended and not stored yet
    QTableWidget *DBCtrlGrid3 = nullptr;
    // Stores the row being edited (Q_LoteAbateBeforePost / AfterPost); false when refused.
    bool gravaLinhaLoteAbate();
    void insereLinhaLoteAbate();
    void apagaLinhaLoteAbate();
    void moveLoteAbate(int row);
    void mostraListaLoteAbate();
    int SomaPecasLotes() const;
    bool Q_LoteAbateEditando = false;

    // The entry controls this file adds to the layout (container tare, lot list) and their wiring.
    void criaControlesEntrada();

    // --- reversal.cpp, reprint.cpp, pallets.cpp, pre_labels.cpp, progress.cpp, stops.cpp ---
    void B_EstornoClick();
    void b_EstornaUltimaEtiquetaClick();
    void B_UltimaEtiquetaClick();
    void B_SegundaViaClick();
    void b_palletClick();
    void b_reabrirpalletClick();
    void btnEtqPalletClick();
    void btnLerPreEtiquetaClick();
    void AtualizaBotaoPreEtiqueta();
    void B_SaldoProducaoClick();
    void atualizarGridProdutosProcessos();
    void AtualizaResumo();
    void b_pararClick();
    void IniciaControleParadas();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // scale_reading.cpp
    void setupScaleReading();
    EntradaLeitura entradaLeitura() const;
    void aplicaLeitura(const ResultadoLeitura &r);
    void avaliaQuadro(const QString &frame);
    void avaliaQuadroEmEspera();
    void confirmaRespostaBalanca(QObject *sender);
    // TempoEspera without blocking: the newest frame that came during the wait is evaluated
    // when it ends.
    QTimer *TimerEsperaBalanca = nullptr;
    QString quadroEmEspera;
    qint64 ultimaAvaliacaoMs = -1;
    bool balancaEstavaConectada = false;
    int tentativasReconexao = 0;
    bool conexaoBalancaPedida = false;

    void createToolBars();
    QWidget *createProductsColumn();
    QWidget *createSummaryColumn();
    QWidget *createCentre();
    QWidget *createLinePanels();
    QWidget *createProductLine();
    QWidget *createTares();
    QWidget *createWeights();
    QWidget *createLotPanel();
    void connectHandlers();

    // label_issue.cpp: the steps of the print confirmation.
    bool confirmaImpressao();                 // false: a refusal ended the command
    bool emiteConfirmacao();                  // false: several labels were issued instead
    void imprimeMultiplasEtiquetas(bool serial, bool arquivoBalanca);
    void finalizaConfirmacao();               // the common ending
    bool recusaConfirmacao(const QString &mensagem, int tamanhoFonte);
    void reabreProdutoConfirmacao();
    void ligaBalanca(bool ligado);            // b_Liga on or off, with its handler
    QVariant processoAtual() const;           // the login's current process

    TF_ImpressaoEtiquetasLogin *m_login;
};

} // namespace station
