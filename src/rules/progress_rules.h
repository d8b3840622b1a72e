#pragma once
// How production stands, without a window: the statements of the last boxes of a terminal
// (Q_Resumo) and of a box's slaughter lots (Q_ResumoLote), the items to produce of a process
// with their progress (the station's Q_SaldoProducao, ordered by one of three switchable
// blocks), the balance of an order's product (the balance window's query), the closing of an
// order item whose quantity is reached, and the colour of a progress bar.

#include "db/connection.h"

#include <QString>
#include <QStringList>

namespace station {

namespace progress_sql {
// The terminal's boxes of an order, newest first, at most the rows the panel shows:
// id_lote_entrada, codigo_produto, hora, numero_caixa, peso.
// :id_tabela_pcp, :nome_terminal, :filtra_processo (1: only :id_processo).
extern const QString Q_Resumo;
// The slaughter lots of a box, newest link first. :id_lote_entrada.
extern const QString Q_ResumoLote;
// The items to produce of an order's process, one row per item (see the column rules there).
// :id_tabela_pcp, :id_processo, :nome_computador, :filtro_minha_estacao. Ends with the three
// ordering blocks DESCRICAO, CODIGO_PRODUTO and MAIS_PRODUZIDO, all switched off.
extern const QString Q_SaldoProducao;
// The balance window: one row per order, contract and client for the order's items of a
// product. :id_tabela_pcp, :sequencial_produto.
extern const QString Q_SaldoProducaoJanela;
// Closes the order item when what it has produced (boxes for :tipo_unidade_medida 'U', else
// their weight; producao = 1) is not below its quantity, then runs the server's order closing
// for :id_tabela_pcp when that is not 0 (one statement). :id_item_tabela_pcp, :codigo_produto.
extern const QString VerificaQuantidadeProduzida;
} // namespace progress_sql

// The rows the last-boxes panel shows.
constexpr int kLinhasResumo = 26;

// The order of the items grid (cmbClassificar's index) and its block name.
enum class TOrdemProdutosProcesso { DESCRICAO = 0, CODIGO_PRODUTO = 1, MAIS_PRODUZIDO = 2 };
QString nomeBloco(TOrdemProdutosProcesso ordem);
QStringList blocosOrdenacao();
// cmbClassificar's index as an ordering (anything unknown: DESCRICAO).
TOrdemProdutosProcesso ordenacaoDoIndice(int indice);
// The items query with only the block of `ordem` switched on.
QString sqlSaldoProducao(TOrdemProdutosProcesso ordem);

// The bar of a progress percentage: light green (128, 255, 128) at 0 % running to red at
// 100 %, red above.
struct CorRgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const CorRgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
CorRgb corProgresso(double percentual);
// The bar's position (0..100).
int posicaoProgresso(double percentual);

// Bounds the statements of a refresh on a connection (milliseconds; restored when it ends), so
// a slow refresh is cancelled instead of holding the window that runs it.
using TempoLimiteConsulta = db::ScopedStatementTimeout;

// The bound of the balance window's tick and of the items grid's reload.
constexpr int kTempoLimiteAtualizacaoMs = 1500;

// Reports a refresh failure once: true when `erro` differs from the last one reported (then
// it is remembered); an empty `erro` (a refresh that worked) forgets the last one.
bool falhaNova(QString &ultima, const QString &erro);

} // namespace station
