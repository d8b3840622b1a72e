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
} // namespace issue_sql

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
