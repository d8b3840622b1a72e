#pragma once
// TF_ImpressaoEtiquetas ("Saída da Produção", F_ImpressaoEtiquetas): the production-output
// station. One class over several source files, one per concern:
//
//   station_window.cpp  creation, show-time setup, working state, command enabling,
//                       standard weight, print-date rules, lamp, closing
//   station_panels.cpp  the panels' layout and the wiring of their handlers
//   keyboard.cpp        the keyboard map (FormKeyDown)
//   scale_reading.cpp   scale list, connections, reader, lamp source
//   order.cpp           operation, production order and process
//   product_entry.cpp   product entry, tares and weight, internal-label reading
//   label_issue.cpp     print confirmation and label issue, graphics packages
//   reversal.cpp, reprint.cpp, pallets.cpp, pre_labels.cpp, progress.cpp, lots.cpp,
//   stops.cpp           the remaining commands
//
// The working state shared by all of them is EstadoEstacao (rules/station_rules.h);
// the rules that need no window live beside it in src/rules, and every statement the
// station runs is in rules/station_queries.h. The login window owns the line and
// process lists and stays alive behind the station while it runs; the station reads it
// only through LoginContext (rules/login_context.h).

#include "db/held_lookups.h"
#include "db/query.h"
#include "labels/graphics_packages.h"
#include "labels/label_job.h"
#include "forms/single_form.h"
#include "platform/client_socket.h"
#include "platform/com_data_packet.h"
#include "platform/com_port.h"
#include "scale/terminal_parameters.h"
#include "rules/barcodes.h"
#include "rules/login_context.h"
#include "rules/internal_label_rules.h"
#include "rules/lot_rules.h"
#include "rules/pallet_rules.h"
#include "rules/progress_rules.h"
#include "rules/station_rules.h"
#include "rules/tare.h"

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
class TF_ImpressaoEtiquetaSaldoProducao;
class TF_ControleParadaProducao;
class TF_MensagemPadrao;
class TF_ImpressaoEtiquetasDetalhe;
class TNumEdit;

class TF_ImpressaoEtiquetas : public TF_Single_Form5, public EstadoEstacao {
    Q_OBJECT
public:
    // Made by the login (createForm<TF_ImpressaoEtiquetas>(login, login)), with the login as
    // owner: `login` is what the station reads of it, `parent` the login window.
    TF_ImpressaoEtiquetas(LoginContext *login, QWidget *parent);
    ~TF_ImpressaoEtiquetas() override;

    // The station's global reference (set by the login while the window exists).
    static TF_ImpressaoEtiquetas *instance();
    static void setInstance(TF_ImpressaoEtiquetas *window);

    // The login window behind the station, for the tests and tools that drive it (the
    // station itself reads the login only through m_login).
    template <class Login = TF_ImpressaoEtiquetasLogin>
    Login *login() const { return qobject_cast<Login *>(parentWidget()); }

    // --- station_panels.cpp: layout ------------------------------------------------------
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
    // The box under confirmation: the server's clock it read and the lot (company, number)
    // it opened in Q_ParametroLote, used again by the later steps of the same box; empty
    // outside a confirmation.
    QDateTime agoraCaixa;
    QVariantList loteDaCaixa;
    // The box number drawn by the box's check statement (null when it was not drawn there): the
    // request of the box takes it, once.
    QVariant numeroSorteadoCaixa;
    // The box's look-ups held between boxes, checked with the box's clock (agoraCaixa).
    db::HeldLookups lookupsCaixa{QStringLiteral("Data_Base")};
    // The server's clock: the box's while one is confirmed, else read now.
    QDateTime agoraServidor();
    // Opens a window query: within a box, from what the box's check confirmed (or read with
    // its fingerprint and held) when its text is `sqlConhecido`; otherwise as q.open().
    void abreRetida(db::Query &q, const QString &sqlConhecido, const QString &fingerprint);
    // Q_ParametroLote opened on its parameters (held within a box).
    void abreParametroLote();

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
    // The same as one expression, run by the print confirmation that automatic weighing starts
    // in its first statement (null when the product code is empty).
    std::optional<db::HeldLookups::Action> verificacaoQuantidadeProduzida();
    // Automatic weighing left VerificaQuantidadeProduzida to the confirmation it starts.
    bool verificacaoPendente = false;
    // Lamp LedConfirma and BitBtn3 together: the weight is confirmable or not.
    void mostraConfirmavel(bool confirmavel);
    // The scale lamp's companion (Timer1): a scale connection that was lost shows no
    // confirmable weight, and the chosen scale is reconnected while it is away.
    void vigiaConexaoBalanca();
    // A scale (re)connection starts a new weighing: the readings and stability slots of the
    // connection before, the frame parser's history and half frames are forgotten.
    void esqueceLeiturasBalanca();

signals:
    // Automatic weighing is about to run the print confirmation.
    void pesagemAutomaticaConfirmando();

public:

    // --- order.cpp -------------------------------------------------------------------------
    void B_ProducaoClick();
    // `retida`: the print confirmation's reopen, served from the box's held look-ups.
    void AbreOrdemProducao(bool retida = false);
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
    qint64 vIdItemTabelaPcpPadrao = 0;   // the item of that order the search found
    // The current process when the process panel shows, else 0 (the order queries' :id_processo).
    qint64 processoDaEstacao() const;
    bool v_imprime_data_abate_reprocesso = false;
    QString linhaOrdemAtualizada;   // the line text for which the order list was last rebuilt

    // --- product entry state ---------------------------------------------------------------
    QString codigo_produto_new_pecas, codigo_produto_old_pecas;
    QString codigoProtudoEtiquetaInterna, codigoProtudoEtiquetaInternaOLD;
    bool v_lerQRCODE = false, v_utilizaQRCODE = false;
    TEtiquetaPorcionado etiquetaPorcionado;
    ProductKeyCollector coletorTeclas;
    QVector<TEtiquetaInterna> etiquetaInterna;  // the internal labels read for the next box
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
    bool emEdit2Change = false;               // Edit2Change is running (re-entry guard)
    void tomaCodigoProduto(const QString &codigo);   // a code set by the station itself, then entry
    void entradaConcluida(bool porcionado);   // step 13 of product entry
    bool Edit2KeyDown(QKeyEvent *event);
    bool Edit2KeyPress(QKeyEvent *event);
    void Edit2Exit();
    void TimerLeitorUSBTimer();
    void LocalizaProdutoEAN(const QString &codigo);
    void AdrockSpinEdit1Enter();
    void AdrockSpinEdit1Change();
    void AdrockSpinEdit1Exit();
    void Atualiza_Tara();
    db::Params parametrosTara() const;    // the tare look-up's parameters as the window stands
    TareInputs entradasTara() const;      // the tare's inputs from the rows open and the window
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
    // Q_GRF reopened for the current order; "&Carregar GRF" shown when its layouts need packages.
    void AtualizaCarregarGrf();
    void mostraCarregarGrf(bool visivel);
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
    void AtualizaRastreabilidadePecas();      // the piece-traceability panel of the loaded product
    db::Query Q_Rastreabilidade;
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

    // --- pallets.cpp: the pallets of the order item ----------------------------------------
    db::Query Q_BuscaPallet;
    db::Query Q_LayoutPallet;
    QLabel *lb_Pallet = nullptr, *lb_Programado = nullptr, *lb_Produzido = nullptr, *lb_Saldo = nullptr,
           *lb_UndProgramado = nullptr, *lb_UndProduzido = nullptr, *lb_UndSaldo = nullptr;
    EstadoPallet palletAtual;          // the current row of Q_BuscaPallet
    bool palletAtivo = false;          // the current order item is produced on pallets (panel shown)
    qint64 palletConcluido = 0;        // the pallet the last ConcluirPallet() closed here (0: none)
    qint64 palletSemEtiqueta = 0;      // a pallet closed here whose label did not start (0: none)
    void criaPainelPallet();
    // The pallet layout check and panel when an order is loaded (after Q_OrdemProducao opens)
    // and when another order row is chosen.
    void Q_OrdemProducaoAfterOpen();
    void AtivaPalletOrdem();
    qint64 CriaPallet(const QVariant &codigoProduto, const QVariant &almoxarifado, qint64 idItem);
    // Closes the pallet; false when it was no longer open (another terminal closed it).
    bool ConcluirPallet(qint64 idPallet);
    // Starts the pallet's label job; false (with a message saying how to print it) when the
    // label could not be started.
    bool ImprimeEtiquetaPallet(qint64 idPallet);
    void Q_BuscaPalletAfterOpen();
    void abreBuscaPallet();
    // A full pallet: closed, its label started, the next pallet opened.
    void encerraPallet(qint64 idPallet);
    QVariant itemPallet(const QString &column) const;   // the current order row's column (null when none)

    // --- progress.cpp: last boxes, items to produce, balance window, item closing ------------
    db::Query Q_Resumo;
    db::Query Q_ResumoLote;
    db::Query Q_SaldoProducao;
    QPointer<TF_ImpressaoEtiquetaSaldoProducao> F_ImpressaoEtiquetaSaldoProducao;
    QString falhaGradeProdutos;        // the last failure of the items grid (shown once)
    void criaControlesProgresso();
    void BuscaResumoProducao(const QString &NomeUser, qint64 vIdOp);
    void mostraResumo();
    void mostraLinhaResumo(int row);   // one row of the last boxes into the grid
    void abreResumoLote();
    // The new box at the top of the last boxes (before the job has recorded it).
    void ResumoNovaCaixa(const QString &numeroCaixa, double peso);
    // `lido`: the grid's rows already read for this very statement (the label job's refresh).
    void atualizarGridProdutosProcessos(const QString &vNomeTerminal, TOrdemProdutosProcesso ordenacao,
                                        int filtraMinhaEstacao, const QVariant &idProcessoProducao,
                                        const QVariant &idTabelaPcp, const db::Result *lido = nullptr);
    // The label job's refreshes after a label: their statements as they stand now (the job
    // reads them on its own connection), and the rows it read for them, shown when the
    // statement still is the one the station would run now; otherwise the station reads.
    labels::Refresco refrescoResumo() const;
    // The statements of the last boxes and of the items grid as the station binds them.
    labels::Refresco resumo(qint64 vIdOp) const;
    labels::Refresco saldoProducao(const QString &vNomeTerminal, TOrdemProdutosProcesso ordenacao, int filtraMinhaEstacao,
                                   const QVariant &idProcessoProducao, const QVariant &idTabelaPcp) const;
    labels::Refresco refrescoSaldoProducao() const;   // empty while the items grid is hidden
    void AtualizaResumoLido(const labels::Refresco &r, const std::optional<db::Result> &linhas);
    void AtualizaSaldoProducaoLido(const labels::Refresco &r, const std::optional<db::Result> &linhas);
    void mostraGradeProdutos();
    void ctrlProdutosClick(int row);
    void cmbItensCloseUp();
    void cmbClassificarCloseUp();
    qint64 ordemResumo() const;        // the order of the summaries (the chosen order, else the one in force)
    // --- reversal.cpp, reprint.cpp: the detail dialog, the box lookup and their rights ------
    // The box of the reversal and reprint commands (parameter numero_caixa).
    db::Query Q_Produto;
    QPointer<TF_ImpressaoEtiquetasDetalhe> F_ImpressaoEtiquetasDetalhe;
    bool VerificaPermissaoSegundaVia(const QString &usuario);
    bool VerificaPermissaoReimpressao(const QString &usuario);
    // The reversal rights' reading option (FORMA_LEITURA; null without a row).
    QVariant formaLeituraEstorno() const;
    // The current order of the station (Q_OrdemProducao's, else the one in force).
    QVariant ordemCorrente() const;
    void abreProdutoCaixa(const QString &caixa);
    TF_ImpressaoEtiquetasDetalhe *criaDetalhe(const QString &caption);
    void liberaDetalhe();
    void preparaEstorno();
    void finalizaEstorno(bool ajustaData);
    // Reverses the box whose Q_Produto row is open; false after a refusal message.
    bool estornaCaixa(const QString &caixa, bool liberaPreEtiqueta, const QVariant &idMotivo);
    // Origin, already reversed and shipped checks of the box in Q_Produto; false after a message.
    bool verificaCaixaEstorno(const QString &caixa);
    // The label job of a copy of the box in Q_Produto.
    void imprimeCopia(const QString &caixa, const QVariant &idMotivoSegundaVia);
    // Product entry closed again after a reversal or a reprint.
    void fechaEntradaProduto();
    // --- internal_labels.cpp: the label conference ------------------------------------------
    // Reads the internal labels of the next box when the product requires them; `forcar` reads
    // even when no internal label identified the product. True when the product requires them.
    bool LeEtiquetasInternas(bool forcar);

    // --- stops.cpp -----------------------------------------------------------------------------
    QPointer<TF_ControleParadaProducao> F_ControleParadaProducao;
    // The stop control follows the station's line.
    void AtualizaLinhaParada();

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
    bool reabreProdutoConfirmacao();          // false: the chosen order or item is gone
    bool caixaSeraEmitida();                  // the box number can be drawn with the box's check
    QString mensagemOrdemInvalida;            // why, for the refusal
    void ligaBalanca(bool ligado);            // b_Liga on or off, with its handler
    QVariant processoAtual() const;           // the login's current process

    LoginContext *m_login;

    // session_recovery.cpp: after the server comes back (a new server session), the station's
    // queries are reopened on the order and product in force and the operator is told once.
public:
    QTimer *TimerSessao = nullptr;
    void iniciaRetomadaSessao();
    // Throws like a statement when the server is still away.
    void retomaSessaoServidor();
private:
    quint64 geracaoSessao = 0;
};

} // namespace station
