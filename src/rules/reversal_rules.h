#pragma once
// Reversal, second copy and last label without a window: the statements of the label detail
// dialog and of the station's reversal and reprint commands, the rules they decide by, and the
// reversal writes themselves, run as one transaction.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>

namespace db {
class Connection;
}

namespace station {

namespace reversal_sql {
// The label detail dialog.
extern const QString Q_Etiqueta;              // :pre_etiqueta (0/1), :numero_caixa
extern const QString Q_ProdutoUltimaCaixa;    // :codigo_produto (the product's latest box in stock)
extern const QString Q_ParametoCodigoBarras;  // :campo_chave, :coluna_relacionada ('' = every name)
extern const QString ImprimeEmpresa;          // :codigo_empresa
extern const QString SituacaoOrdem;           // :id_tabela_pcp
extern const QString PesquisaProduto;         // search dialog statements
extern const QString PesquisaMotivoEstorno;
extern const QString PesquisaMotivoSegundaVia;
// The station's reversal and reprint commands.
extern const QString Q_Produto;               // :numero_caixa
extern const QString PalletDaCaixa;           // :numero_caixa
extern const QString Q_UltimaEtiqueta;        // :codigo_empresa, :id_tabela_pcp, :nome_terminal, :origem
extern const QString ContaSegundaVia;         // :id_lote_entrada
} // namespace reversal_sql

// --- reading options of the detail dialog (FORMA_LEITURA) ----------------------------------

// No reversal right: the user's FORMA_LEITURA is empty (or there is no row).
bool semDireitoEstorno(const QVariant &formaLeitura);

struct OpcoesLeitura {
    bool manualHabilitado = false, manualMarcado = false;
    bool leitorHabilitado = false, leitorMarcado = false;
};
// "L": scanner only; "M": typed only; anything else: both, with "Leitor" selected.
OpcoesLeitura opcoesLeitura(const QString &formaLeitura);

// --- box bar codes -----------------------------------------------------------------------

// Where the box number sits in a scanned code (Q_ParametoCodigoBarras rows).
struct LayoutCodigoBarras {
    std::optional<int> posicaoCaixa, digitosCaixa;   // NUMERO_CAIXA
    std::optional<int> digitosFabrica;              // CODIGO_FABRICA
};
struct CaixaDoCodigo {
    bool invalido = false;   // the layout has no box number: "Código de barra inválido !"
    bool completo = false;   // the piece taken has the expected length
    QString numero;
};
// The box number of a trimmed code: `digitosCaixa` characters at `posicaoCaixa` (1-based),
// longer by the factory code's digits when the company prints its factory code.
CaixaDoCodigo caixaDoCodigo(const QString &codigo, const LayoutCodigoBarras &layout, bool imprimeEmpresa);

// --- reversal rules ------------------------------------------------------------------------

// The name of a production area in messages ("Miúdos", "Desossa", ...); empty for other letters.
QString areaDaOrigem(const QString &origem);
// "A Etiqueta <box> deverá ser estornada pel... <area>!"; empty when the origin is no area.
QString mensagemOrigem(const QString &caixa, const QString &origemCaixa);
// The last box may be reversed while no more than `limite` seconds have passed.
bool dentroDoLimite(qint64 limiteSegundos, qint64 segundosDecorridos);
QString mensagemLimiteTempo(qint64 limiteSegundos, const QString &dataEtiqueta);
// The final message after the writes: immediate (configuration 0) or sent for approval.
QString mensagemFinalEstorno(const QVariant &utilizaWfProducao);
// "Atenção! Essa etiqueta pertence ao Pallet ..." asked only for a closed pallet with other boxes.
bool perguntaPallet(const QString &situacao, const QVariant &idPallet, qint64 caixasNoPallet);

inline const QString kSemPermissaoEstorno = QStringLiteral(
    "ATENÇÃO: É necessário configurar a permissão de Estorno Produção para o usuário: em Parâmetros "
    "Módulo Produção -> Aba Permissões -> Aba Estorno Produção.");
inline const QString kAtencao = QStringLiteral("Atenção");

// --- the reversal writes -------------------------------------------------------------------

struct PedidoEstorno {
    qint64 idLoteEntrada = 0;
    QString numeroCaixa;          // for messages
    bool liberaPreEtiqueta = false;
    QVariant idMotivoEstorno;     // null: no reason
    QString descricaoMotivo;      // for the pre-label record
};

// A reversal that wrote nothing: the text says why.
class EstornoRecusado : public std::runtime_error {
public:
    explicit EstornoRecusado(const QString &texto)
        : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    QString texto() const { return m_texto; }

private:
    QString m_texto;
};

// Reverses one box in one transaction on `c`: locks the box row, refuses a box that is gone,
// already reversed or shipped, frees its shelf slot, removes its fabrication-process records,
// releases its pre-label (when asked), detaches its internal labels and calls the server's
// reversal routine. Either every write is committed or none is: any failure rolls back and
// raises EstornoRecusado with a text that says nothing was reversed. `antesDaRotina` (tests)
// runs inside the transaction just before the server routine.
void executaEstorno(db::Connection &c, const PedidoEstorno &pedido,
                    const std::function<void()> &antesDaRotina = {});

// --- second copy and last label ------------------------------------------------------------

struct DecisaoSegundaVia {
    bool mostraLimite = false;   // the limit message
    bool imprime = false;
};
// Limit (null reads 0) against the copies already recorded for the box and its own copy flag.
DecisaoSegundaVia decideSegundaVia(int limite, qint64 copiasRegistradas, bool caixaJaCopiada);
QString mensagemLimiteSegundaVia(const QString &caixa, int limite);

struct LayoutsCopia {
    double primario = 0, secundario = 0;
};
// The box's own layouts when the station uses the product's layout and the box has one;
// otherwise the station's.
LayoutsCopia layoutsCopia(bool layoutPadrao, const QVariant &layoutCaixa, const QVariant &secundarioCaixa,
                          double layoutEstacao, double secundarioEstacao);
// The station's language when set, else the box's, else the station's (0).
QVariant idiomaCopia(int idiomaEstacao, const QVariant &idiomaCaixa);

} // namespace station
