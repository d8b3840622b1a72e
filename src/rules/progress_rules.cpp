// How production stands, without a window: statements, ordering blocks and progress colours.

#include "rules/progress_rules.h"

#include "db/u_vorda.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace station {

namespace progress_sql {

// LIMIT 26 matches kLinhasResumo; the id tiebreak keeps the order stable when two boxes share a
// label time, and :filtra_processo 0 lists the terminal's boxes of every process.
const QString Q_Resumo = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT l.id_lote_entrada, p.codigo_produto, to_char(l.data_etiqueta, 'HH24:MI') AS hora, l.numero_caixa, l.peso
  FROM vorda_pcp.lote_entrada l
  JOIN vorda_ven.produto p ON p.sequencial_produto = l.sequencial_produto
 WHERE l.id_tabela_pcp = :id_tabela_pcp AND l.nome_terminal = :nome_terminal
   AND (:filtra_processo = 0 OR l.id_processo = :id_processo)
 ORDER BY l.data_etiqueta DESC, l.id_lote_entrada DESC
 LIMIT 26)SQL");

// Newest first by the link's own id, not by the slaughter lot's sequence, which is only returned
// as a column.
const QString Q_ResumoLote = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT a.numero_lote, e.quantidade_peca, e.id_lote_entrada_lote_abate, e.id_lote_entrada, e.id_lote_abate, a.sequencia
  FROM vorda_pcp.lote_entrada_lote_abate e
  JOIN vorda_pec.lote_abate a ON a.id_lote_abate = e.id_lote_abate
 WHERE e.id_lote_entrada = :id_lote_entrada
 ORDER BY e.id_lote_entrada_lote_abate DESC)SQL");

// One row per item: the item's boxes are summed in a lateral subquery over the item index, then
// items with the same product, quantity, unit type and situation are grouped as one row.
const QString Q_SaldoProducao = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT codigo_produto, descricao, codigo_unidade_medida, quantidade_produzir,
       peso_produzido, caixas, peso_produzir, pecas_produzir, id_tabela_pcp, situacao_item,
       CASE WHEN situacao_item = 'C' THEN 100
            ELSE round(peso_produzido / CASE WHEN peso_produzir = 0 THEN 1 ELSE peso_produzir END * 100, 2)
       END AS percentual_produzido,
       to_char(peso_produzido, 'FM999G990D0') || ' / ' || to_char(peso_produzir, 'FM999G990D0') || ' KG'
         AS descricao_percentual
  FROM (SELECT p.codigo_produto, p.descricao, p.codigo_unidade_medida, i.quantidade_produzir,
               COALESCE(sum(b.peso), 0) AS peso_produzido,
               sum(GREATEST(b.caixas, 1)) AS caixas,
               CASE WHEN p.tipo_unidade_medida = 'P' THEN i.quantidade_produzir
                    ELSE round(i.quantidade_produzir * COALESCE(p.peso_bruto, 0)) END AS peso_produzir,
               CASE WHEN COALESCE(p.peso_bruto, 0) = 0 THEN 0
                    WHEN p.tipo_unidade_medida = 'U' THEN i.quantidade_produzir
                    ELSE round(i.quantidade_produzir / p.peso_bruto) END AS pecas_produzir,
               t.id_tabela_pcp, i.situacao AS situacao_item
          FROM vorda_pcp.tabela_pcp t
          JOIN vorda_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
          JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto
          LEFT JOIN LATERAL (SELECT count(*) AS caixas, sum(l.peso) AS peso
                               FROM vorda_pcp.lote_entrada l
                              WHERE l.id_item_tabela_pcp = i.id_item_tabela_pcp) b ON true
         WHERE t.id_tabela_pcp = :id_tabela_pcp
           AND t.situacao = 'A'
           AND i.id_processo = :id_processo
           AND pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(CAST(t.id_tabela_pcp AS numeric)) = 'Iniciada'
           AND pkg_historico_horas_tabela_pcp.situacao_historico(CAST(t.id_tabela_pcp AS numeric)) IN ('A', 'S')
           AND (:filtro_minha_estacao <> 1 OR EXISTS (
                 SELECT 1
                   FROM vorda_pcp.linha_proc_terminal_produto tp
                   JOIN vorda_pcp.linha_producao_proc_terminal pt
                     ON pt.id_linha_producao_proc_terminal = tp.id_linha_producao_proc_terminal AND pt.tipo = 'S'
                   JOIN vorda_pcp.parametro_balanca pb ON pb.id_parametro_balanca = pt.id_parametro_balanca
                  WHERE tp.sequencial_produto = i.sequencial_produto AND pb.estacao = :nome_computador))
         GROUP BY p.codigo_produto, p.descricao, p.codigo_unidade_medida, i.quantidade_produzir,
                  p.tipo_unidade_medida, p.peso_bruto, t.id_tabela_pcp, i.situacao) s
/*DESCRICAO(R) ORDER BY descricao DESCRICAO(R)*/
/*CODIGO_PRODUTO(R) ORDER BY codigo_produto CODIGO_PRODUTO(R)*/
/*MAIS_PRODUZIDO(R) ORDER BY peso_produzido DESC, descricao MAIS_PRODUZIDO(R)*/)SQL");

// A box counts only with producao = 1; a 'U' product counts boxes, a 'P' product counts kg, and
// any other unit type adds 0 to what was produced, so its remaining balance is its whole quantity.
// The lateral subquery yields 0, not null, for an item with no boxes.
const QString Q_SaldoProducaoJanela = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT t.id_tabela_pcp,
       c.id_contrato || ' - ' || c.descricao AS contrato,
       cl.codigo_cliente || ' - ' || cl.razao_social AS cliente,
       sum(i.quantidade_produzir) AS quantidade_produzir,
       sum(CASE WHEN p.tipo_unidade_medida = 'U' THEN b.caixas ELSE 0 END
           + CASE WHEN p.tipo_unidade_medida = 'P' THEN b.peso ELSE 0 END) AS quantidade_produzida,
       sum(i.quantidade_produzir)
         - sum(CASE WHEN p.tipo_unidade_medida = 'U' THEN b.caixas ELSE 0 END
               + CASE WHEN p.tipo_unidade_medida = 'P' THEN b.peso ELSE 0 END) AS falta_produzir
  FROM vorda_pcp.tabela_pcp t
  JOIN vorda_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto
  LEFT JOIN LATERAL (SELECT count(*) AS caixas, COALESCE(sum(l.peso), 0) AS peso
                       FROM vorda_pcp.lote_entrada l
                      WHERE l.id_item_tabela_pcp = i.id_item_tabela_pcp AND l.producao = 1
                        AND l.id_tabela_pcp = t.id_tabela_pcp
                        AND l.sequencial_produto = i.sequencial_produto) b ON true
  LEFT JOIN vorda_pcp.contrato c ON c.id_contrato = t.id_contrato
  LEFT JOIN vorda_fin.cliente cl ON cl.codigo_cliente = c.codigo_cliente
 WHERE t.id_tabela_pcp = :id_tabela_pcp AND i.sequencial_produto = :sequencial_produto
 GROUP BY t.id_tabela_pcp, c.id_contrato, c.descricao, cl.codigo_cliente, cl.razao_social)SQL");

// One statement both checks and closes; the caller reads the function's result from the single
// column encerrado.
const QString VerificaQuantidadeProduzida = QStringLiteral(
    "SELECT /*PRG# 4902*/ pkg_tabela_pcp.verifica_quantidade_produzida(:id_item_tabela_pcp, :codigo_produto, "
    "CAST(:tipo_unidade_medida AS text), :id_tabela_pcp) AS encerrado");

} // namespace progress_sql

// DESCRICAO breaks out of the switch so that the fallback return also covers any value outside the
// three orderings.
QString nomeBloco(TOrdemProdutosProcesso ordem)
{
    switch (ordem) {
    case TOrdemProdutosProcesso::CODIGO_PRODUTO:
        return QStringLiteral("CODIGO_PRODUTO");
    case TOrdemProdutosProcesso::MAIS_PRODUZIDO:
        return QStringLiteral("MAIS_PRODUZIDO");
    case TOrdemProdutosProcesso::DESCRICAO:
        break;
    }
    return QStringLiteral("DESCRICAO");
}

// The names of all three blocks, used by sqlSaldoProducao to switch every block off before one is
// switched back on.
QStringList blocosOrdenacao()
{
    return {QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("MAIS_PRODUZIDO")};
}

// Index 0 and anything else unknown, such as -1 for no selection or 3 and above, give DESCRICAO.
TOrdemProdutosProcesso ordenacaoDoIndice(int indice)
{
    switch (indice) {
    case 1:
        return TOrdemProdutosProcesso::CODIGO_PRODUTO;
    case 2:
        return TOrdemProdutosProcesso::MAIS_PRODUZIDO;
    default:
        return TOrdemProdutosProcesso::DESCRICAO;
    }
}

QString sqlSaldoProducao(TOrdemProdutosProcesso ordem)
{
    // Three texts, switched once (the items grid asks for one after every label).
    static const std::array<QString, 3> textos = [] {
        // The lambda runs once, on the first call; C++ guarantees that a function-local static is
        // initialised only once even with concurrent callers. Every block is switched off first,
        // then each text switches on only the block of ordering i, which relies on the enum values
        // being 0, 1 and 2.
        const QString desligado = AtivaBlocosSQL(progress_sql::Q_SaldoProducao, blocosOrdenacao(), false);
        std::array<QString, 3> t;
        for (int i = 0; i < 3; ++i)
            t[size_t(i)] = AtivaBlocosSQL(desligado, {nomeBloco(TOrdemProdutosProcesso(i))}, true);
        return t;
    }();
    const int i = int(ordem);
    // An ordering outside 0..2 falls back to the DESCRICAO text instead of indexing past the
    // array.
    return i >= 0 && i < 3 ? textos[size_t(i)] : textos[0];
}

CorRgb corProgresso(double percentual)
{
    // Written as !(p < 100) so that NaN, as well as 100 or more, gives pure red.
    if (!(percentual < 100))
        return {255, 0, 0};
    // The clamp matters only below 0, where it keeps the colour at light green instead of
    // extrapolating.
    const double f = std::clamp(percentual, 0.0, 100.0) / 100.0;
    auto mix = [f](int from, int to) { return int(std::lround(from + (to - from) * f)); };
    // Each channel runs linearly from light green to red: at 50 %, f = 0.5 gives 191.5, 127.5 and
    // 64, which lround turns into (192, 128, 64).
    return {mix(128, 255), mix(255, 0), mix(128, 0)};
}

int posicaoProgresso(double percentual)
{
    // Zero, negative percentages and NaN all put the bar at 0.
    if (!(percentual > 0))
        return 0;
    // Floored, so 99.9 % shows 99 and the bar reaches 100 only at a full 100 %; anything above is
    // held at 100.
    return int(std::min(100.0, std::floor(percentual)));
}

} // namespace station

#include "db/connection.h"

namespace station {

// Traced over the errors A, A, B, "", A this returns true, false, true, false, true: a repeat
// stays silent until a successful refresh clears the memory.
bool falhaNova(QString &ultima, const QString &erro)
{
    if (erro.isEmpty()) {
        ultima.clear();
        return false;
    }
    if (erro == ultima)
        return false;
    ultima = erro;
    return true;
}

} // namespace station
