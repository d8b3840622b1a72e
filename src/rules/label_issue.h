#pragma once
// The rules of the label issue that need no window: the box number, the print-date window,
// the checks of the print confirmation with their messages, the weights of a label request,
// the movement species, the validity and freezing dates, and the request builder that turns
// the values the station read (product details, lot, station state, line) into a
// labels::TEtiqueta. Plain functions over plain values; no database, no window.
//
// Ids the station holds as 0 for "none" (lot parameter, order, order item, sales order,
// process, container, ...) become null in the request: the box row's foreign keys take null,
// never 0.

#include "labels/label_job.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace station {

// --- numbers --------------------------------------------------------------------------------

// x brought to three decimals, halves away from zero.
double arredonda3(double x);
// Null for null, empty text and 0; the value otherwise (an id the station holds as 0 = none).
QVariant idOuNulo(const QVariant &id);

// --- box number -----------------------------------------------------------------------------

// The sequence value in the company's format ("000000000", nine digits, when the format is
// empty), followed by the line's factory code formatted "000" when imprime_empresa is 1.
QString numeroCaixa(qint64 sequencia, const QString &formato, const QVariant &imprimeEmpresa,
                    const QString &codigoFabrica);

// --- messages of the print confirmation -------------------------------------------------------

namespace msg {
extern const QString EtiquetasInternas;        // size 18
extern const QString ConfirmarLotes;           // size 18
extern const QString ItemConcluido;            // size 18
extern const QString OrdemInvalida;            // size 18
extern const QString DiasLimiteNaoParametrizado; // warning (OK, Cancel)
extern const QString PesoNegativo;             // size 18
extern const QString LerPreEtiqueta;           // size 18
} // namespace msg

// --- print-date window ----------------------------------------------------------------------

struct JanelaImpressao {
    bool permitida = false;
    QDate inicio, fim;   // today - d .. today + d
};
// Whether the print date lies within `dias` days of the server's `hoje` (both ends included).
JanelaImpressao janelaDataImpressao(const QDate &data, const QDate &hoje, int dias);
// "Data de Impressão não permitida! ..." with the window's dates in the short date format.
QString mensagemDataImpressao(const JanelaImpressao &janela, int dias);

// --- variable standard weight -------------------------------------------------------------------

struct FaixaPesoPadrao {
    bool dentro = false;
    double inferior = 0, superior = 0;   // nominal - minimum variation .. nominal + maximum
};
FaixaPesoPadrao faixaPesoPadraoVariavel(double pesoLiquido, double nominal, double variacaoMinima,
                                        double variacaoMaxima);
// "Peso Líquido Inválido\rDeve estar entre ... Kg e ... Kg !" (size 20).
QString mensagemPesoPadraoVariavel(const FaixaPesoPadrao &faixa);

// --- weights of the request ------------------------------------------------------------------

struct EntradaPesos {
    double pesoGravar = 0;             // Peso_Gravar: net weight to record
    double taraAgregada = 0;           // external packaging added back to the gross
    double pTara = 0;                  // p_tara: the tare shown
    double pesoCarretilha = 0, pesoGancheira = 0;
    double pesoEmbalagemAgregado = 0;  // plastic packaging
    double taraEmbalagem = 0;          // tara_embalagem
    double pesoEmbalagemExterna = 0;   // peso_embalagem_externa
    double pecas = 0;                  // p_quantidade
    bool retornoPorPeca = false;       // product retorno_mp_etiqueta_por_peca = 1
    bool loteRetorno = false;          // lot retorno_materia_prima = 1
    int qtdEtiquetas = 1;
};
struct PesosEtiqueta {
    double pesoLiquido = 0, pesoBruto = 0, tara = 0, taraEmbalagem = 0, taraCaixa = 0;
    int qtdPC = 0;
    bool retornoMateriaPrima = false;
    double pesoRetornoMateriaPrima = 0;
    double qtdeEtiquetaRetorno = 0;
};
// One weighing becomes one label per piece exactly when the product returns raw material per
// piece, the lot in force returns raw material and the weighing has more than one piece: the
// number of labels and the split of the weights follow this one condition.
bool etiquetasPorPeca(bool produtoRetornoPorPeca, bool loteRetorno, double pecas);

// The default tare: R(R(R(R(p_tara) - R(trolley)) - R(hook)) - R(plastic)) + R(taraAgregada).
double taraPadrao(const EntradaPesos &e);
PesosEtiqueta pesosEtiqueta(const EntradaPesos &e);

// --- movement ---------------------------------------------------------------------------------

struct EntradaMovimento {
    QString operacaoLote;               // the lot's operation ("PR", "RC", "RP")
    bool reclassifica = false;          // the station's flag
    QString especieMovimento, especieReprocessamento, especieReclassificacao;
    QVariant tipoMovimento;             // the station's (production) movement type
    QVariant tipoReprocessamento, tipoReclassificacao;   // parameters' REPROCESSAMENTO, RECLASSIFICACAO
};
struct Movimento {
    QString especie;
    QVariant tipo;
};
Movimento movimento(const EntradaMovimento &e);

// --- dates -----------------------------------------------------------------------------------

struct EntradaDatas {
    bool linhaTendal = false;           // origin "T"
    QDate pData;                        // the print date
    QVariant dataValidade;              // the details' data_validade
    int diasValidade = 0;               // the details' dias_validade
    int diasValidadeProduto = 0;        // the product's DIAS_VALIDADE
    int diasCongelamento = 0;
    QVariant sexo;
    QVariant dataAbate;
};
struct DatasEtiqueta {
    QDateTime dataValidade;
    QVariant dataCongelamento;
    QVariant sexo;
    QVariant dataAbate;
};
DatasEtiqueta datasEtiqueta(const EntradaDatas &e);

// --- statements of the print confirmation -------------------------------------------------------

namespace issue_sql {
// DIAS_LIMITE_PRODUCAO (null as 0) of the company's parameters: :codigo_empresa.
extern const QString DiasLimiteProducao;
// Fingerprint of the rows it reads (db/held_lookups.h).
extern const QString DiasLimiteProducaoFingerprint;
// situacao of an order item (joined to its product): :id_item_tabela_pcp.
extern const QString SituacaoItem;
// The company's lot of a number, every column (the station's Q_ParametroLote when it has no
// text of its own): :codigo_empresa, :numero_lote.
extern const QString Q_ParametroLote;
// The line's row of the current process with POSSUI_PROCESSO_IRMAO, the number of the line's
// process rows sharing its AGRUPAR (Q_Processo): :id_linha_producao, :id_processo.
extern const QString Q_Processo;
// Fingerprint of the rows it reads: the line's processes.
extern const QString Q_ProcessoFingerprint;
// Reception and traced item of the order's production orders that have a reception:
// :id_tabela_pcp.
extern const QString OrigemMateriaPrima;

// Fingerprints of the window queries the print confirmation reopens at every box (see
// db/held_lookups.h), over the same parameters as their queries. Rows of vorda_ven.layout_exp
// are fingerprinted by the columns read, not by xmin: every label printed writes the layout's
// use into its row.
// The order list (entry_sql::Q_OrdemProducao): the candidate orders of key 9 of the session's
// value list with their lines and items (products, materials, sales orders, slaughter
// destinations), and what the list evaluates against the server's clock for each of them (the
// programming date against today, the line's current shift).
extern const QString Q_OrdemProducaoFingerprint;
// The product details (entry_sql::Q_DetalhesProduto): the product rows of the code with their
// lines and materials, the order item with its order, lot, sales order and destination, and the
// language of the item's or the material's layout.
extern const QString Q_DetalhesProdutoFingerprint;
// The tare (entry_sql::Q_Tara): the product rows of the code with their packaging, the item.
extern const QString Q_TaraFingerprint;
// The company's production parameters (sql::Q_Parametros; its hora_transacao is the box's clock).
extern const QString Q_ParametrosFingerprint;
// The company's box-number format and its SIF (sql::Q_ParametroNumeroEtiqueta).
extern const QString Q_ParametroNumeroEtiquetaFingerprint;
// The company's lot of a number (Q_ParametroLote, entry_sql::ParametroLoteDoNumero).
extern const QString Q_ParametroLoteFingerprint;
// DATA_PROGRAMACAO of an order, the key bound as text as BuscaValor binds it: :id_tabela_pcp.
extern const QString DataProgramacaoOrdem;
extern const QString DataProgramacaoOrdemFingerprint;
// The lot in force (entry_sql::Q_BuscaLote and Q_BuscaLoteOP): the company's lots, the user's
// lot rights and the order item with its product.
extern const QString BuscaLoteFingerprint;
// The order item's situation (SituacaoItem): the item and its product.
extern const QString SituacaoItemFingerprint;
// The product rows of a code (:codigo_produto), for the look-ups of a product by its code.
extern const QString ProdutoDoCodigoFingerprint;
// The product's standard-weight variations, the code bound as text as BuscaValor binds it:
// VARIACAO_PESO_PADRAO_MINIMO, VARIACAO_PESO_PADRAO_MAXIMO. :codigo_produto.
extern const QString VariacaoPesoPadrao;
// The next box number, drawn in the box's check statement (db::HeldLookups::check) when the
// print date is inside the company's window: :codigo_empresa, :data_impressa.
extern const QString SorteioNumeroCaixaCondicao;
extern const QString SorteioNumeroCaixa;
} // namespace issue_sql

// Whether the box being confirmed will be issued as one label request of its own, as far as
// the station can tell before its check statement from what it holds (the rows of the box
// before, which that statement confirms): the box's number is then drawn in that statement.
// Anything that may end the confirmation before the request, or issue several labels through
// the quantity window, leaves the number to the request itself.
struct PrevisaoEmissao {
    bool linhasRetidas = false;              // the order list and product details are held
    bool exigeEtiquetaInterna = false;       // the product requires internal labels
    bool etiquetasInternasLidas = false;
    bool lotesAbatePorCaixa = false;         // slaughter lots per box with the lot panel shown
    bool itensInformados = false;            // the old and new order items are known
    qint64 ordemEmVigor = 0;                 // vIdTabelaPcP
    bool ordemEscolhidaNaLista = false;      // the order list has a chosen row
    double pesoLiquido = 0;                  // the net weight shown
    bool prePesagemSemPreEtiqueta = false;
    bool pesoPadraoVariavel = false;
    bool pecasRecusadas = false;             // the piece count would be refused
    bool taraRetida = false;                 // the tare rows are held for the pieces the box opens them with
    bool taraNegativa = false;               // the tare computed from them is below zero (refused)
    bool multiplasEtiquetas = false;
    bool palletDaOrdem = false;              // the order item is produced on pallets
};
bool sorteiaNumeroNaConferencia(const PrevisaoEmissao &p);

// --- the request builder ----------------------------------------------------------------------

struct EntradaEtiqueta {
    int qtdEtiquetas = 1;
    // Product details (Q_DetalhesProduto).
    double sequencialProduto = 0;
    QString codigoProduto;
    QString tipoUnidadeMedida;
    int qtdMinimaPecas = 0, qtdMaximaPecas = 0;
    QVariant idOrdemVenda, sequencialPedido, idTabelaPcp, idItemTabelaPcp;
    QVariant idIdiomaPadrao;            // idioma_padrao
    EntradaDatas datas;
    // Lot in force (Q_ParametroLote and the station's lot fields).
    double numeroLote = 0;
    QVariant idParametroLote;           // parametro_lote; 0 or null = no lot
    bool validaPeso = false;            // valida_peso = 1
    bool validaQtdePeca = false;        // valida_qtde_peca = 1
    EntradaMovimento movimento;
    // Weights.
    EntradaPesos pesos;
    double pesoMinimo = 0, pesoMaximo = 0;
    double pesoPadraoReal = 0;
    // Station state.
    int idioma = 0;                     // the station's chosen language (0 = the default)
    QDate dataProducao;
    bool generica = false;
    bool utilizaRendimento = false;
    QString origem;                     // the login's origin letter
    QString operacao;                   // "PR"
    bool reclassifica = false;
    bool imprimeTesteira = true;
    double idLayoutImpressao = 0, idLayoutImpressaoSecundaria = 0;
    QString portaImpressora;
    QString nomeTerminal;
    bool validaPcPrdRastreabilidade = false;
    QVariant idLocalProducao;           // null unless the login works by production site
    QVariant idPallet;                  // nId_Pallet; 0 = none
    bool atualizaPrateleira = false;
    QString tipoPrateleira;
    // Pre-label.
    double preEtiquetaId = 0;
    double preEtiquetaQtdePecas = 0;
    QString preEtiquetaLeitura;
    // Line and company.
    double idLinhaProducao = 0;
    QString codigoFabrica;
    bool imprimeEmpresa = false;
    QString codigoSif;
    QVariant codigoEmpresa;
    // Box number allocated by the station.
    QString numeroCaixa;
    // Process (process panel visible).
    bool porProcesso = false;
    double idProcesso = 0;
    QString agruparProcesso;
    int processosIrmaos = 0;            // POSSUI_PROCESSO_IRMAO
    // Containers and rods.
    double idRecipienteIndustrial = 0, pesoRecipiente = 0, taraTotalVara = 0, qtdeVara = 0;
    // Origin of the raw material.
    QVariant idRecepcaoOrigem, idRastreioOrigem;
    // Slaughter lots of the box.
    bool loteAbatePorCaixa = false;
    QList<labels::TLoteAbate> lotesAbate;
};
// The request for the values above (window objects are the caller's to add).
labels::TEtiqueta montaEtiqueta(const EntradaEtiqueta &e);

} // namespace station
