#pragma once
// The station's rules that need no window: process-type letters and rights, the reversal
// rule, the company's production parameters, the production day and the print date, the
// standard-weight boxes and the product-list rows. Plain functions over plain values; the
// window reads its controls, calls these and writes its controls back.

#include "scale/weighing.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace db {
class Query;
}

namespace station {

// --- process-type letters and rights --------------------------------------------------------

// A right column grants only with the value 1 (null, 2 or anything else withholds it).
bool concedeDireito(const QVariant &valor);
// The letters D, M, T, E, I (in that order) whose right column, given in the same order,
// grants the right.
QStringList letrasComDireito(const QVector<QVariant> &direitos);
// The station's origin letter of a line's process type: "P" for "D", the letter itself for
// "E", "M", "I", "T", empty for anything else.
QString origemDaLetra(const QString &letra);
// The process name shown as the origin: "Desossa", "Embutidos", "Miúdos", "Industrializados",
// "Tendal"; empty for any other letter.
QString nomeDaOrigem(const QString &letra);

// Reversal rule: "T" enables both reversal commands, "U" only the reversal of the last label.
struct RegraEstorno {
    bool estorno = false;          // "<F11>&Estorno"
    bool estornaUltima = false;    // "<Alt+F11>&Est. Última"
};
RegraEstorno regraEstorno(const QString &tipoPermissao);

// --- the company's production parameters (Q_Parametros) ----------------------------------

struct ParametrosProducao {
    bool encontrado = false;       // the company has a parameter row
    QVariant producao, reprocessamento, reclassificacao;
    QString horaInicioDia, horaTransacao;
    int impressaoAutomaticaProducao = 0, impressaoAutomaticaMiudos = 0, impressaoAutomaticaTendal = 0;
    int utilizaEstocagemProducao = 0, utilizaEstocagemMiudos = 0;
    double taraCarretilha = 0, taraGancheira = 0;
    int desmontarPalletLerEtqExp = 0;
    int habilitadoUE = 0;
    int utilizaControleParadas = 0;
    QVariant idMotivoEstorno;
    int limiteTempoEstornoEtiqueta = 5;
    int utilizaColetaAmostraLote = 0;
    int quantidadeSegundaVia = 0;
    int confirmarProdutoSaidaProd = 0;
    int informarLayoutReprocesso = 0;
};
// Reads the current row of an open Q_Parametros (nothing found when it is empty).
ParametrosProducao leParametrosProducao(const db::Query &query);
// True when a value is null or empty text.
bool vazio(const QVariant &valor);

// --- production day and print date ------------------------------------------------------------

// The production day: the date of the server's clock, one day earlier when the day's start
// hour is set and the server's time ("HH24:MI") is earlier than it.
QDate diaProducao(const QDateTime &servidor, const QString &horaInicioDia, const QString &horaTransacao);

// On lines other than "T" whose PERMITE_ALT_DT_IMPRES_SD_PRD is 0 the print date is locked.
bool dataImpressaoTravada(const QString &letra, const QVariant &permiteAlterarData);

// The dates of the product taken up (null when unset).
struct DatasProduto {
    QVariant dataProducao;
    QVariant dataEtiqueta;
    QVariant dataAbate;
};
// The production day in force: the product's own production date overrides it on lines
// other than "T".
QDate dataProducaoEmVigor(const QString &letra, const QDate &dia, const DatasProduto &produto);
// The print date when it is not fixed: on lines other than "T" the product's label date,
// else its production date, else (production date is the slaughter date) its slaughter
// date, else the production day; on "T" lines the production day.
QDate dataImpressao(const QString &letra, const QDate &dia, const DatasProduto &produto,
                    bool dataProducaoDataAbate);
// Whether "Data Impressão" may be ticked.
bool dataImpressaoLiberada(const QString &letra, const QVariant &permiteAlterarData,
                           bool itemFixaData, bool usuarioPodeAlterar, bool dataProducaoDataAbate,
                           bool leituraEtiquetaPorcionado);
// True when the date is later than the server's date.
bool dataPosteriorAoServidor(const QDate &data, const QDateTime &servidor);

// --- standard weight and automatic weighing --------------------------------------------------

// "&Pesagem Automática" proposed by the process type from the parameters.
bool pesagemAutomaticaPorProcesso(const QString &letra, const ParametrosProducao &p, bool entradaProduto);

struct EntradaPesoPadrao {
    bool usuarioUsaPesoPadrao = false;   // UTILIZA_PESO_PADRAO = 1
    bool produtoCarregado = false;
    int permitePesoPadrao = 0;           // product's PERMITE_PESO_PADRAO
    QString tipoPesoPadrao;              // "A" fixed, "V" variable
    int loteSobra = 0;
    bool leituraEtiquetaPorcionado = false;
    bool protocoloPrix = false;
    bool entradaProduto = false;         // called from product entry
    bool produtoOuItemMudou = false;     // product or order item differs from the last weighing
    bool edit2Habilitado = false;
    QString letra;
};
struct CaixaEstado {
    std::optional<bool> marcado;         // unset: left as it is
    bool habilitado = false;
    bool visivel = true;
};
struct SaidaPesoPadrao {
    CaixaEstado pesoPadrao;              // CheckBox5 "Peso Padrão"
    CaixaEstado pesagemAutomatica;       // CheckBox2
    CaixaEstado multiplasEtiquetas;      // CheckBox1
    CaixaEstado pesoPadraoVariavel;      // cbPesoPadraoVariavel
};
SaidaPesoPadrao ajustaPesoPadrao(const EntradaPesoPadrao &e, const ParametrosProducao &p);

// The product list shows (height / 50) - 1 rows.
int linhasListaProdutos(int altura);

// --- the working state shared by the station's concerns ----------------------------------

struct EstadoEstacao : EstadoPesagem {
    QString Origem;
    QString Operacao;
    bool producao = false, reimpressao = false, reprocessa = false, reclassifica = false;
    bool ultima_etiqueta = false, segunda_via = false, Estorno = false;
    bool layout_padrao = true;
    int generica = 1;
    QVariant tipo_movimento;
    QString v_especieMovimento, v_especieReprocessamento, v_especieReclassificacao;
    bool vHabilitado_UE = false;
    QVariant utiliza_rendimento = 0;
    bool v_permite_data_abate_impres_etq = false;
    bool permite_alterar_data_impressa = false;
    bool data_etiqueta_informada_op = false;
    bool DataProducaoDataAbate = false;
    QVariant data_producao;
    QDate p_data;
    bool leituraEtiquetaPorcionado = false;
    QString nomeTerminal;
    QString vEmpresaEtiqueta;
    bool parametrizado = false;
    bool pesagemAtiva = false;
    bool AbortaProcesso = true;
    quint16 teclaPressionada = 0;
    bool vProdutoExigeLeituraEtiqueta = false;
    bool utilizaControlePC = false;
    QString codigo_produto_new, codigo_produto_old;
    QString id_item_tabela_pcp_new, id_item_tabela_pcp_old;
    QString id_tabela_pcp_new, id_tabela_pcp_old;
    int replicar = 0;
    bool multiplas_etiquetas = false;
    int contador_botao = 0;
    QString numero_caixa;
    double p_tara = 0, p_pesoCarretilha = 0, p_pesoGancheira = 0;
    int idioma = 0;
    bool verifica_tara = false;
    int qtdePecaLoteOld = 0;
    QString codigoEAN13Lido, codigoEAN13LidoOld;
    int loteSobra = 0;
    QVariant parametro_lote;
    QString operacao_lote;
    QVariant id_lote_anterior;
    QVariant valida_qtde_peca;
    bool validaPesoMinimoMaximo = false;
    QString clausula_in;
    QString sqlBuscaLote, sqlBuscaLoteOP;
    bool gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
    bool vUtilizaPrePesagem = false;
    QVariant vPreEtiquetasID;
    int vPreEtiquetasQtdePecas = 0;
    QString vPreEtiquetasEtiqueta;
    bool vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    qint64 nId_Pallet = 0, nId_PalletAnterior = 0;

    // The product taken up: weight range, packaging and tares (kg), label language.
    double peso_minimo = 0, peso_maximo = 0;
    double peso_embalagem_externa = 0, tara_embalagem = 0, peso_embalagem_agregado = 0;
    double taraAgregada = 0;
    int vUtilizaEmbalagemPlastica = 0;
    double vtaraVara = 0, vTaraTotalRecipiente = 0, vTaraTotalVara = 0;
    QVariant idioma_padrao;

    // The print confirmation: checks passed, real weight of a variable standard weight,
    // the weighing of a multi-label request.
    bool validou = false;
    bool vContinuar = true;
    double vPesoPadraoReal = 0;
    double peso_bruto_repl = 0, peso_liq_repl = 0, tara_repl = 0;

    // The state at creation (pre-label and user-lot marks cleared).
    void limpaNaCriacao();
    // The state every show starts from: weighing and command flags reset, numbers 0, texts
    // empty, "PR" production, generic order, standard layout.
    void reiniciaNaExibicao();
};

} // namespace station
