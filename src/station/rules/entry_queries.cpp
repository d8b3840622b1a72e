// Statements of product entry and of the slaughter lots; see entry_queries.h.

#include "station/rules/entry_queries.h"

#include "db/query.h"

namespace station::entry_sql {

// Matches only EAN-13 codes of the given company. When several products share a code, the lowest
// codigo_produto wins.
const QString LocalizaProdutoEAN = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT p.codigo_produto
  FROM vorda_ven.produto p
  JOIN vorda_ven.produto_ean e ON e.sequencial_produto = p.sequencial_produto
 WHERE e.codigo_empresa = :codigo_empresa
   AND e.padrao = '13'
   AND e.codigo_ean = :codigo_ean
 ORDER BY p.codigo_produto
 LIMIT 1)SQL");

// Unlike LocalizaProdutoEAN, this matches any code standard in any company, with the same
// lowest-code tie-break.
const QString Q_CodigoBarra = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT p.codigo_produto
  FROM vorda_ven.produto p
  JOIN vorda_ven.produto_ean e ON e.sequencial_produto = p.sequencial_produto
 WHERE e.codigo_ean = :codigo_barra
 ORDER BY p.codigo_produto
 LIMIT 1)SQL");

// Returns one row when the product exists. material_bloqueado is true only when the newest
// block-history row has tipo 'B', and it is false when there is no history. possui_ean counts
// codes of any standard.
const QString ProdutoVerificacoes = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT COALESCE(p.utiliza_pre_pesagem, 0) AS utiliza_pre_pesagem,
       EXISTS (SELECT 1 FROM vorda_ven.produto_ean e
                WHERE e.sequencial_produto = p.sequencial_produto) AS possui_ean,
       COALESCE((SELECT h.tipo = 'B'
                   FROM vorda_mat.historico_bloqueio_material h
                  WHERE h.codigo_material = p.codigo_material
                  ORDER BY h.id_historico_bloqueio_material DESC
                  LIMIT 1), false) AS material_bloqueado
  FROM vorda_ven.produto p
 WHERE p.codigo_produto = :codigo_produto)SQL");

// Uses the sales order's destination flag, read as 0 when the flag is null. It falls back to the
// first domestic destination of tipo 'D' only when the order or its destination yields no row.
// With neither, the value is null, which truthy reads as false.
const QString LoteAbateTesteira = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT COALESCE(
         (SELECT COALESCE(d.lote_abate_testeira, 0)
            FROM vorda_ven.ordem_venda ov
            JOIN vorda_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate
           WHERE ov.id_ordem_venda = :id_ordem_venda),
         (SELECT COALESCE(d.lote_abate_testeira, 0)
            FROM vorda_pec.destino_abate d
           WHERE d.mercado_interno = 1 AND d.tipo_destino = 'D'
           ORDER BY d.id_destino_abate
           LIMIT 1)) AS lote_abate_testeira)SQL");

// A sequencia of 0 lists every sequence. DISTINCT collapses a lot linked to several orders of the
// same tabela, and the newest lot number comes first.
const QString Q_LoteAbateOrdemProducao = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT DISTINCT la.numero_lote, la.id_lote_abate, la.sequencia
  FROM vorda_pcp.ordem_producao op
  JOIN vorda_pcp.ordem_producao_lote opl ON opl.id_ordem_producao = op.id_ordem_producao
  JOIN vorda_pec.lote_abate la ON la.id_lote_abate = opl.id_lote_abate
 WHERE op.id_tabela_pcp = :id_tabela_pcp
   AND (:sequencia = 0 OR la.sequencia = :sequencia)
 ORDER BY la.numero_lote DESC, la.sequencia)SQL");

const QString PesoLiquidoProduto = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT peso_liquido FROM vorda_ven.produto WHERE codigo_produto = :codigo_produto)SQL");

// Missing flags and tares come back as 0.
const QString ConfiguraTaraRecipiente = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT COALESCE(utiliza_recipiente_industrial, 0) AS utiliza_recipiente_industrial,
       COALESCE(tara_vara, 0) AS tara_vara
  FROM vorda_ven.produto
 WHERE codigo_produto = :codigo_produto)SQL");

// peso_embalagem is the order item's tare when that tare is non-zero, else the packaging weight.
// tara_embalagem is the item's tara_embalagem, else tara_total minus peso_embalagem, else 0. For
// example, with no item row, tara_total 0.5 and peso_embalagem 0.2 give 0.3. The item joins only
// when it belongs to this product.
const QString Q_Tara = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT x.utiliza_embalagem_plastica, x.peso_embalagem_plastica, x.peso_embalagem,
       x.quantidade_embalagem, x.embalagem_individual, x.embalagem_coletiva,
       x.tara_embalagem_prg,
       COALESCE(x.tara_item, x.tara_total - x.peso_embalagem, 0) AS tara_embalagem,
       COALESCE(x.tara_total, 0) AS tara_total
  FROM (SELECT COALESCE(e.utiliza_embalagem_plastica, 0) AS utiliza_embalagem_plastica,
               COALESCE(e.peso_embalagem_plastica, 0) AS peso_embalagem_plastica,
               COALESCE(CASE WHEN COALESCE(i.tara_ordem_producao, 0) <> 0 THEN i.tara_ordem_producao
                             ELSE e.peso END, 0) AS peso_embalagem,
               COALESCE(p.quantidade_embalagem, 0) AS quantidade_embalagem,
               COALESCE(p.embalagem_individual, 0) AS embalagem_individual,
               COALESCE(p.embalagem_coletiva, 0) AS embalagem_coletiva,
               COALESCE(i.tara_embalagem, 0) + COALESCE(i.tara_ordem_producao, 0) AS tara_embalagem_prg,
               i.tara_embalagem AS tara_item,
               vorda_ven.peso_bruto_produto(CAST(p.sequencial_produto AS numeric), CAST(0 AS numeric),
                                            CAST(:p_qtd_pc AS numeric), CAST(1 AS numeric),
                                            CAST(0 AS numeric)) AS tara_total
          FROM vorda_ven.produto p
          LEFT JOIN vorda_ven.embalagem e ON e.id_embalagem = p.id_embalagem
          LEFT JOIN vorda_pcp.item_tabela_pcp i
                 ON i.id_item_tabela_pcp = :id_item_tabela_pcp
                AND i.sequencial_produto = p.sequencial_produto
         WHERE p.codigo_produto = :codigo_produto) x)SQL");

// Lots of the company, origin and operation that the user is linked to. Only the parameter is
// upper-cased, so the stored user name must already be upper-case to match.
const QString Q_BuscaLote = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT pl.numero_lote AS "Número do Lote", pl.descricao AS "Descrição", pl.operacao AS "Operação",
       pl.id_parametro_lote
  FROM vorda_pcp.parametro_lote pl
 WHERE pl.codigo_empresa = :codigo_empresa
   AND pl.origem = :origem
   AND pl.operacao = :operacao
   AND EXISTS (SELECT 1 FROM vorda_pcp.parametro_lote_usuario pu
                WHERE pu.id_parametro_lote = pl.id_parametro_lote
                  AND pu.usuario = upper(:username))
 ORDER BY pl.numero_lote)SQL");

// Returns the lot bound to this order item, under the same company, origin and user filters, with
// no operation filter.
const QString Q_BuscaLoteOP = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT pl.numero_lote AS "Número do Lote", pl.descricao AS "Descrição", pl.operacao AS "Operação",
       pl.id_parametro_lote
  FROM vorda_pcp.item_tabela_pcp i
  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto
  JOIN vorda_pcp.parametro_lote pl ON pl.id_parametro_lote = i.id_parametro_lote
 WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp
   AND i.id_tabela_pcp = :id_tabela_pcp
   AND pl.codigo_empresa = :codigo_empresa
   AND pl.origem = :origem
   AND EXISTS (SELECT 1 FROM vorda_pcp.parametro_lote_usuario pu
                WHERE pu.id_parametro_lote = pl.id_parametro_lote
                  AND pu.usuario = upper(:username)))SQL");

// Looks the lot up by number alone, without the user link that Q_BuscaLote and Q_ValidaLote
// require.
const QString ParametroLoteDoNumero = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT id_parametro_lote, numero_lote, descricao, operacao, valida_peso, valida_qtde_peca,
       sobra_producao
  FROM vorda_pcp.parametro_lote
 WHERE codigo_empresa = :codigo_empresa
   AND numero_lote = :numero_lote)SQL");

// Returns a row only when the user is linked to the lot.
const QString Q_ValidaLote = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT pl.id_parametro_lote
  FROM vorda_pcp.parametro_lote pl
  JOIN vorda_pcp.parametro_lote_usuario pu ON pu.id_parametro_lote = pl.id_parametro_lote
 WHERE pl.id_parametro_lote = :id_parametro_lote
   AND pu.usuario = upper(:usuario))SQL");

namespace {
// An order under production control must be started and in working or supplementary hours.
const QString orderStartedCondition = QStringLiteral(R"SQL(
   AND (COALESCE((SELECT par.utiliza_controle_producao FROM vorda_pcp.parametros par
                   WHERE par.codigo_empresa = :codigo_empresa), 0) <> 1
        OR (pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp::numeric) = 'Iniciada'
            AND pkg_historico_horas_tabela_pcp.situacao_historico(t.id_tabela_pcp::numeric) IN ('A', 'S'))))SQL");
} // namespace

// Only orders listed in vorda.clausula_in under chave 9 and scheduled up to today are returned.
// Unless the line allows order selection, only the first non-cancelled item of the product per
// order joins. For example, items with priorities 1 and 2 yield only the priority-1 item.
const QString Q_OrdemProducao = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT t.id_tabela_pcp,
       t.id_tabela_pcp || ' - ' || t.descricao AS descricao,
       t.operacao,
       i.id_item_tabela_pcp, i.situacao, p.codigo_produto, i.prioridade_producao,
       m.codigo_almoxarifado,
       i.imprime_etiqueta_pallet, i.id_layout_etiqueta_pallet, i.quantidade_produzida_pallet,
       CASE WHEN i.unidade_produzida_pallet = 'C' THEN 'Cx' ELSE 'Kg' END AS unidade_produzida_pallet,
       COALESCE(i.enderecar_automaticamente, 0) AS enderecar_automaticamente,
       i.id_endereco_almoxarifado, i.pallet_distinto,
       d.exige_etiqueta_interna
  FROM vorda_pcp.tabela_pcp t
  JOIN vorda_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao
  JOIN LATERAL (
        SELECT it.*,
               row_number() OVER (ORDER BY it.prioridade_producao, it.id_item_tabela_pcp) AS ordem_item
          FROM vorda_pcp.item_tabela_pcp it
          JOIN vorda_ven.produto ip ON ip.sequencial_produto = it.sequencial_produto
         WHERE it.id_tabela_pcp = t.id_tabela_pcp
           AND ip.codigo_produto = :codigo_produto
           AND it.situacao <> 'C') i
    ON COALESCE(l.permite_selecionar_op, 0) = 1 OR i.ordem_item = 1
  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto
  LEFT JOIN vorda_mat.material m ON m.codigo_material = p.codigo_material
  LEFT JOIN vorda_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda
  LEFT JOIN vorda_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate
 WHERE t.id_tabela_pcp IN (SELECT c.numero FROM vorda.clausula_in c WHERE c.chave = 9)
   AND t.data_programacao IS NOT NULL
   AND t.data_programacao < CAST(LOCALTIMESTAMP(0) AS date) + 1
   AND COALESCE(pkg_linha_producao.visualizaopturno(t.id_tabela_pcp::numeric,
                                                   t.id_linha_producao::numeric, 'I'), 1) = 1
 ORDER BY t.prioridade, i.prioridade_producao, t.id_tabela_pcp, i.id_item_tabela_pcp)SQL");

// The cross join lists each item twice: in group 1 only when it is scheduled for :data, and in
// group 2 always. Same-day orders therefore sort first. A product or process of 0 means any.
const QString Q_OrdemProducaoDefault = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT lpad(t.id_tabela_pcp::text, 9, '0') AS id_tabela_pcp,
       i.id_item_tabela_pcp,
       CASE WHEN t.data_programacao IS NULL THEN 1 ELSE 0 END AS generica,
       t.id_linha_producao, i.data_etiqueta, t.prioridade, i.prioridade_producao, g.ordem
  FROM vorda_pcp.tabela_pcp t
  JOIN vorda_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto
  CROSS JOIN (VALUES (1), (2)) AS g(ordem)
 WHERE (g.ordem = 2 OR CAST(t.data_programacao AS date) = CAST(:data AS date))
   AND t.situacao = 'A'
   AND i.situacao = 'A'
   AND (:codigo_produto = 0 OR p.codigo_produto = :codigo_produto)
   AND t.id_linha_producao = :id_linha_producao
   AND (:id_processo = 0 OR i.id_processo = :id_processo)
)SQL") + orderStartedCondition + QStringLiteral(R"SQL(
 ORDER BY g.ordem, t.prioridade, i.prioridade_producao, t.id_tabela_pcp, i.id_item_tabela_pcp)SQL");

// Same filters as the default query, but with no date grouping, and the product is required.
const QString Q_Prioridade_OP = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT t.id_tabela_pcp,
       t.id_tabela_pcp || ' - ' || t.descricao AS descricao,
       i.id_item_tabela_pcp,
       CASE WHEN t.data_programacao IS NULL THEN 1 ELSE 0 END AS generica,
       t.id_linha_producao, i.data_etiqueta, t.prioridade, i.prioridade_producao
  FROM vorda_pcp.tabela_pcp t
  JOIN vorda_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto
 WHERE t.situacao = 'A'
   AND i.situacao = 'A'
   AND p.codigo_produto = :codigo_produto
   AND t.id_linha_producao = :id_linha_producao
   AND (:id_processo = 0 OR i.id_processo = :id_processo)
   AND COALESCE(pkg_linha_producao.visualizaopturno(t.id_tabela_pcp::numeric,
                                                   t.id_linha_producao::numeric, 'I'), 1) = 1
)SQL") + orderStartedCondition + QStringLiteral(R"SQL(
 ORDER BY t.prioridade, i.prioridade_producao, i.data_etiqueta, t.id_tabela_pcp, i.id_item_tabela_pcp)SQL");

} // namespace station::entry_sql

namespace station {

namespace {

// A boolean is taken as is. Any other value is true only when it converts to exactly 1, so 2 or
// the text "true" give false.
bool truthy(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toDouble() == 1;
}

} // namespace

// A closed query, or one at eof, yields a default TareRow. utilizaEmbalagemPlastica is truncated
// to int.
TareRow tareRowOf(const db::Query &q)
{
    TareRow t;
    if (!q.isActive() || q.eof())
        return t;
    auto number = [&](const char *name) { return q.field(QLatin1String(name)).toDouble(); };
    t.utilizaEmbalagemPlastica = int(number("utiliza_embalagem_plastica"));
    t.pesoEmbalagemPlastica = number("peso_embalagem_plastica");
    t.pesoEmbalagem = number("peso_embalagem");
    t.taraEmbalagemPrg = number("tara_embalagem_prg");
    t.taraEmbalagem = number("tara_embalagem");
    t.taraTotal = number("tara_total");
    return t;
}

// No row, or a null code, gives nullopt.
std::optional<qint64> findProductByEan13(const QString &connection, int codigoEmpresa,
                                         const QString &ean13)
{
    db::Query q(connection);
    q.setSql(entry_sql::LocalizaProdutoEAN);
    q.setParam(QStringLiteral("codigo_empresa"), codigoEmpresa);
    q.setParam(QStringLiteral("codigo_ean"), ean13);
    q.open();
    if (q.isEmpty() || q.field(QStringLiteral("codigo_produto")).isNull())
        return std::nullopt;
    return q.field(QStringLiteral("codigo_produto")).toLongLong();
}

// A missing product returns the default row unchanged.
ProductRegistrationRow readProductRegistration(const QString &connection, qint64 codigoProduto)
{
    db::Query q(connection);
    q.setSql(entry_sql::ProdutoVerificacoes);
    q.setParam(QStringLiteral("codigo_produto"), codigoProduto);
    q.open();
    ProductRegistrationRow row;
    if (q.isEmpty())
        return row;
    row.registration.possuiEan = truthy(q.field(QStringLiteral("possui_ean")));
    row.registration.materialBloqueado = truthy(q.field(QStringLiteral("material_bloqueado")));
    row.utilizaPrePesagem = truthy(q.field(QStringLiteral("utiliza_pre_pesagem")));
    return row;
}

bool loteAbateTesteira(const QString &connection, const QVariant &idOrdemVenda)
{
    db::Query q(connection);
    q.setSql(entry_sql::LoteAbateTesteira);
    q.setParam(QStringLiteral("id_ordem_venda"), idOrdemVenda);
    q.open();
    return !q.isEmpty() && truthy(q.field(QStringLiteral("lote_abate_testeira")));
}

// Reads every row from first to eof, in the statement's order.
QVector<OrderSlaughterLot> orderSlaughterLots(const QString &connection, qint64 idTabelaPcp,
                                              qint64 sequencia)
{
    db::Query q(connection);
    q.setSql(entry_sql::Q_LoteAbateOrdemProducao);
    q.setParam(QStringLiteral("id_tabela_pcp"), idTabelaPcp);
    q.setParam(QStringLiteral("sequencia"), sequencia);
    q.open();
    QVector<OrderSlaughterLot> lots;
    for (q.first(); !q.eof(); q.next()) {
        OrderSlaughterLot l;
        l.numeroLote = q.field(QStringLiteral("numero_lote")).toString();
        l.idLoteAbate = q.field(QStringLiteral("id_lote_abate")).toLongLong();
        l.sequencia = q.field(QStringLiteral("sequencia")).toLongLong();
        lots.append(l);
    }
    return lots;
}

// A missing product or a null peso_liquido both give 0.
double productNetWeight(const QString &connection, qint64 codigoProduto)
{
    db::Query q(connection);
    q.setSql(entry_sql::PesoLiquidoProduto);
    q.setParam(QStringLiteral("codigo_produto"), codigoProduto);
    q.open();
    if (q.isEmpty())
        return 0;
    return q.field(QStringLiteral("peso_liquido")).toDouble();
}

} // namespace station
