// Statements of product entry and of the slaughter lots; see entry_queries.h.

#include "rules/entry_queries.h"

#include "db/query.h"

namespace station::entry_sql {

// Looks a product up by company and EAN-13, counting only codes registered under standard '13'. If
// several products share the code, ORDER BY with LIMIT 1 returns the lowest product code, so the
// result is always zero or one row. findProductByEan13 binds this statement.
const QString LocalizaProdutoEAN = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT p.codigo_produto
  FROM vorda_ven.produto p
  JOIN vorda_ven.produto_ean e ON e.sequencial_produto = p.sequencial_produto
 WHERE e.codigo_empresa = :codigo_empresa
   AND e.padrao = '13'
   AND e.codigo_ean = :codigo_ean
 ORDER BY p.codigo_produto
 LIMIT 1)SQL");

// Same lookup as LocalizaProdutoEAN but filtered on the code alone, with neither the company nor
// the standard. A code registered for any company or in any standard matches, and the lowest
// product code wins.
const QString Q_CodigoBarra = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT p.codigo_produto
  FROM vorda_ven.produto p
  JOIN vorda_ven.produto_ean e ON e.sequencial_produto = p.sequencial_produto
 WHERE e.codigo_ean = :codigo_barra
 ORDER BY p.codigo_produto
 LIMIT 1)SQL");

// Returns one row per matching product code, and none for an unknown code. possui_ean is true when
// the product has any EAN row at all. material_bloqueado comes from the material's latest
// blocking-history entry, the one with the highest id: it is true only when that entry's type is
// 'B', and false when the material has no history. A NULL utiliza_pre_pesagem reads as 0.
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

// The outer SELECT has no FROM, so it always yields exactly one row. The first subquery takes the
// flag from the destination of the given sales order. It falls back to the lowest-id domestic
// destination of type 'D' only when that subquery finds no row, for example when the order id is
// NULL or unknown. An order whose destination has a NULL flag gives 0 and does not fall back.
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

// Lists each distinct slaughter lot linked to any production order of the PCP table. A :sequencia
// of 0 disables the sequence filter. Rows come newest lot number first, then by sequence.
const QString Q_LoteAbateOrdemProducao = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT DISTINCT la.numero_lote, la.id_lote_abate, la.sequencia
  FROM vorda_pcp.ordem_producao op
  JOIN vorda_pcp.ordem_producao_lote opl ON opl.id_ordem_producao = op.id_ordem_producao
  JOIN vorda_pec.lote_abate la ON la.id_lote_abate = opl.id_lote_abate
 WHERE op.id_tabela_pcp = :id_tabela_pcp
   AND (:sequencia = 0 OR la.sequencia = :sequencia)
 ORDER BY la.numero_lote DESC, la.sequencia)SQL");

// Yields no row for an unknown product code; productNetWeight turns both that case and a NULL
// weight into 0.
const QString PesoLiquidoProduto = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT peso_liquido FROM vorda_ven.produto WHERE codigo_produto = :codigo_produto)SQL");

// Both flags default to 0 when NULL, so a product row always gives numbers; an unknown product
// gives no row.
const QString ConfiguraTaraRecipiente = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT COALESCE(utiliza_recipiente_industrial, 0) AS utiliza_recipiente_industrial,
       COALESCE(tara_vara, 0) AS tara_vara
  FROM vorda_ven.produto
 WHERE codigo_produto = :codigo_produto)SQL");

// The inner row gathers the product's package data and, only when :id_item_tabela_pcp names an
// item of this same product, that item's tares; otherwise the item columns are NULL.
// peso_embalagem uses the order's tare when it is non-zero and the package weight otherwise, and
// tara_embalagem_prg adds the item and order tares. The outer tara_embalagem prefers the item
// tare, then tara_total minus peso_embalagem. For example, no item tare, tara_total 1.2 and
// peso_embalagem 0.2 give 1.0, and a NULL tara_total gives 0.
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

// Offers the lot parameters of one company, origin and operation that the user is linked to; the
// bound user name is upper-cased before the comparison. The quoted aliases are column headings for
// display, while id_parametro_lote keeps its plain name so the caller can read it.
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

// Returns the lot parameter assigned to one item of one order, and only when that parameter
// belongs to the company and origin and the user is linked to it. An item without a lot, or a lot
// the user may not use, gives no row.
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

// Reads a lot parameter by company and lot number. It also returns the flags for weight and piece
// validation, production surplus and raw-material return.
const QString ParametroLoteDoNumero = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT id_parametro_lote, numero_lote, descricao, operacao, valida_peso, valida_qtde_peca,
       sobra_producao, retorno_materia_prima
  FROM vorda_pcp.parametro_lote
 WHERE codigo_empresa = :codigo_empresa
   AND numero_lote = :numero_lote)SQL");

// Works as a permission check: a row comes back only when the user, upper-cased, is linked to that
// lot parameter, so an empty result means the lot may not be used.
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

// Considers only PCP tables whose ids are listed in vorda.clausula_in under key 9, that have a
// programming date, and whose date is earlier than tomorrow. The lateral subquery numbers the
// product's non-cancelled items by priority and then id, with :id_processo NULL or 0 meaning any
// process. Every item joins when the line allows choosing an order, otherwise only item number 1.
// A NULL from visualizaopturno counts as visible. :id_tabela_pcp_padrao sorts its table first.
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
           AND it.situacao <> 'C'
           AND (COALESCE(CAST(:id_processo AS integer), 0) = 0 OR it.id_processo = CAST(:id_processo AS integer))) i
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
 ORDER BY CASE WHEN t.id_tabela_pcp = CAST(:id_tabela_pcp_padrao AS integer) THEN 0 ELSE 1 END,
          t.prioridade, i.prioridade_producao, t.id_tabela_pcp, i.id_item_tabela_pcp)SQL");

// The CROSS JOIN with the values 1 and 2 duplicates each order. Group 1 keeps only orders
// programmed for :data, group 2 keeps every one, and ordering by the group puts same-day orders
// first. For example, an order programmed for :data appears twice, in groups 1 and 2, while
// another appears only in group 2. A :codigo_produto or :id_processo of 0 matches any value, and
// lpad turns table 1234 into '000001234'. orderStartedCondition begins with AND and closes its own
// parenthesis, so it must follow this WHERE, and it needs :codigo_empresa and the alias t.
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

// Lists the product's active items on active orders of the line, ordered by order priority, item
// priority and then label date. A generic order, one without a programming date, has generica 1.
// It applies the same started-order condition as Q_OrdemProducaoDefault, so it also binds
// :codigo_empresa.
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

// Reads the database's yes/no columns whether the driver returns a boolean, as for EXISTS, or a
// number.
bool truthy(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Any non-boolean value is true only when it converts to exactly 1. For example, 1 and "1" are
    // true, while 2, 0, NULL and non-numeric text are false.
    return v.toDouble() == 1;
}

} // namespace

// Copies the current row of an opened Q_Tara query into a TareRow. A query that is not active, or
// that stands past its last row, returns a default-constructed TareRow.
TareRow tareRowOf(const db::Query &q)
{
    TareRow t;
    if (!q.isActive() || q.eof())
        return t;
    auto number = [&](const char *name) { return q.field(QLatin1String(name)).toDouble(); };
    // The plastic-package flag is truncated to int, so a value such as 1.0 becomes 1.
    t.utilizaEmbalagemPlastica = int(number("utiliza_embalagem_plastica"));
    t.pesoEmbalagemPlastica = number("peso_embalagem_plastica");
    t.pesoEmbalagem = number("peso_embalagem");
    t.taraEmbalagemPrg = number("tara_embalagem_prg");
    t.taraEmbalagem = number("tara_embalagem");
    t.taraTotal = number("tara_total");
    return t;
}

// Returns the product code for a company's EAN-13, or nullopt when there is no row. The code is
// bound exactly as given, with no validation here, and duplicate registrations resolve to the
// lowest product code.
std::optional<qint64> findProductByEan13(const QString &connection, int codigoEmpresa,
                                         const QString &ean13)
{
    db::Query q(connection);
    q.setSql(entry_sql::LocalizaProdutoEAN);
    q.setParam(QStringLiteral("codigo_empresa"), codigoEmpresa);
    q.setParam(QStringLiteral("codigo_ean"), ean13);
    q.open();
    // A row whose product code is NULL is treated the same as no row, so a returned value always
    // comes from a real column value.
    if (q.isEmpty() || q.field(QStringLiteral("codigo_produto")).isNull())
        return std::nullopt;
    return q.field(QStringLiteral("codigo_produto")).toLongLong();
}

// Runs ProdutoVerificacoes and converts its three columns with truthy. An unknown product returns
// the default-constructed row without reading any field.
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

// idOrdemVenda may be a null QVariant; in that case the statement falls back to the first domestic
// destination of type 'D'. A NULL flag read through truthy gives false.
bool loteAbateTesteira(const QString &connection, const QVariant &idOrdemVenda)
{
    db::Query q(connection);
    q.setSql(entry_sql::LoteAbateTesteira);
    q.setParam(QStringLiteral("id_ordem_venda"), idOrdemVenda);
    q.open();
    // The isEmpty check runs before the field is read, so a missing row can never be read as a
    // flag.
    return !q.isEmpty() && truthy(q.field(QStringLiteral("lote_abate_testeira")));
}

// Collects every row of Q_LoteAbateOrdemProducao in the statement's order, newest lot number
// first; a sequencia of 0 returns the lots of all sequences.
QVector<OrderSlaughterLot> orderSlaughterLots(const QString &connection, qint64 idTabelaPcp,
                                              qint64 sequencia)
{
    db::Query q(connection);
    q.setSql(entry_sql::Q_LoteAbateOrdemProducao);
    q.setParam(QStringLiteral("id_tabela_pcp"), idTabelaPcp);
    q.setParam(QStringLiteral("sequencia"), sequencia);
    q.open();
    QVector<OrderSlaughterLot> lots;
    // Walks the rows with first, eof and next; an empty result leaves the loop without running its
    // body and returns an empty vector.
    for (q.first(); !q.eof(); q.next()) {
        OrderSlaughterLot l;
        l.numeroLote = q.field(QStringLiteral("numero_lote")).toString();
        l.idLoteAbate = q.field(QStringLiteral("id_lote_abate")).toLongLong();
        l.sequencia = q.field(QStringLiteral("sequencia")).toLongLong();
        lots.append(l);
    }
    return lots;
}

// Returns the product's net weight, or 0 both for an unknown product and for a NULL weight.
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

namespace station::entry_sql {

// The product row must belong to a line of the given :origem. The order item joins only when its
// id, order and product all match; otherwise every item-derived column is NULL.
// exige_etiqueta_interna is 1 only for an order of operation 'P' where the product or the order's
// destination requires it. limite_peso, for a gross weight of 20: origin 'T' gives 2; an item
// whose minimum is 15 gives 15; an item with no minimum and a 5 percent variation gives 19; no
// item gives 6; a weight of 0 gives 0. dias_validade takes the item's days when non-zero, then the
// product's, then 0.
const QString Q_DetalhesProduto = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT p.codigo_produto, p.sequencial_produto, p.descricao, p.id_embalagem,
       COALESCE(p.permite_peso_padrao, 0) AS permite_peso_padrao, p.tipo_peso_padrao,
       COALESCE(p.quantidade_embalagem, 0) AS quantidade_embalagem,
       COALESCE(i.qtd_minima_pecas, 0) AS qtd_minima_pecas,
       COALESCE(i.qtd_maxima_pecas, 0) AS qtd_maxima_pecas,
       COALESCE(p.peso_bruto, 0) AS peso_bruto, COALESCE(p.peso_liquido, 0) AS peso_liquido,
       COALESCE(i.limite_minimo_peso, 0) AS limite_minimo_peso,
       COALESCE(i.limite_maximo_peso, 0) AS limite_maximo_peso,
       p.tipo_classificacao, COALESCE(p.utiliza_gancheira, 0) AS utiliza_gancheira,
       COALESCE(p.tara_gancheira, 0) AS tara_gancheira, COALESCE(p.tara_carretilha, 0) AS tara_carretilha,
       CASE WHEN t.operacao = 'P' AND (COALESCE(p.exige_etiqueta_interna, 0) = 1
                                       OR COALESCE(d.exige_etiqueta_interna, 0) = 1)
            THEN 1 ELSE 0 END AS exige_etiqueta_interna,
       COALESCE(p.lote_abate_etiqueta, 0) AS lote_abate_etiqueta,
       i.id_parametro_lote, pl.operacao AS operacao_lote, pl.numero_lote,
       COALESCE(i.id_idioma, lx.id_idioma) AS id_idioma,
       l.origem, t.operacao, i.id_ordem_venda, i.sequencial_pedido,
       CASE WHEN COALESCE(p.peso_bruto, 0) = 0 THEN 0
            WHEN l.origem = 'T' THEN p.peso_bruto - p.peso_bruto * 0.9
            WHEN i.id_item_tabela_pcp IS NOT NULL THEN
                 CASE WHEN COALESCE(i.limite_minimo_peso, 0) > 0 THEN i.limite_minimo_peso
                      ELSE p.peso_bruto - p.peso_bruto * COALESCE(p.percentual_variacao_embalagem, 0) / 100 END
            ELSE p.peso_bruto - p.peso_bruto * 0.7 END AS limite_peso,
       t.id_tabela_pcp, i.id_item_tabela_pcp, i.data_etiqueta, i.data_producao, i.data_validade,
       COALESCE(NULLIF(i.dias_validade, 0), p.dias_validade, 0) AS dias_validade,
       COALESCE(i.dias_congelamento, 0) AS dias_congelamento, i.data_abate, i.sexo,
       COALESCE(i.id_layout_exp, m.id_layout_exp) AS id_layout_exp, p.codigo_material,
       COALESCE(p.variacao_peso_padrao_minimo, 0) AS variacao_peso_padrao_minimo,
       COALESCE(p.variacao_peso_padrao_maximo, 0) AS variacao_peso_padrao_maximo,
       p.tipo_unidade_medida, COALESCE(p.retorno_mp_etiqueta_por_peca, 0) AS retorno_mp_etiqueta_por_peca,
       COALESCE(p.utiliza_pre_pesagem, 0) AS utiliza_pre_pesagem
  FROM vorda_ven.produto p
  JOIN vorda_ven.linha l ON l.id_linha = p.id_linha
  LEFT JOIN vorda_pcp.item_tabela_pcp i
         ON i.id_item_tabela_pcp = :id_item_tabela_pcp
        AND i.id_tabela_pcp = :ordem_producao
        AND i.sequencial_produto = p.sequencial_produto
  LEFT JOIN vorda_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
  LEFT JOIN vorda_pcp.parametro_lote pl ON pl.id_parametro_lote = i.id_parametro_lote
  LEFT JOIN vorda_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda
  LEFT JOIN vorda_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate
  LEFT JOIN vorda_mat.material m ON m.codigo_material = p.codigo_material
  LEFT JOIN vorda_ven.layout_exp lx ON lx.id_layout_exp = COALESCE(i.id_layout_exp, m.id_layout_exp)
 WHERE p.codigo_produto = :codigo_produto
   AND l.origem = :origem)SQL");

// Returns one row per existing PCP table even when the product has no item on it, because the
// lateral join is a LEFT JOIN ON true. In that case data_abate is the server's current timestamp
// and the reprint flag is 0. When several items match, the first by priority and then id supplies
// the values.
const QString SituacaoOrdemProduto = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT t.situacao, t.operacao, COALESCE(i.data_abate, LOCALTIMESTAMP(0)) AS data_abate,
       COALESCE(i.imprimir_data_abate_reprocesso, 0) AS imprimir_data_abate_reprocesso
  FROM vorda_pcp.tabela_pcp t
  LEFT JOIN LATERAL (
        SELECT it.data_abate, it.imprimir_data_abate_reprocesso
          FROM vorda_pcp.item_tabela_pcp it
          JOIN vorda_ven.produto p ON p.sequencial_produto = it.sequencial_produto
         WHERE it.id_tabela_pcp = t.id_tabela_pcp AND p.codigo_produto = :codigo_produto
         ORDER BY it.prioridade_producao, it.id_item_tabela_pcp
         LIMIT 1) i ON true
 WHERE t.id_tabela_pcp = :id_tabela_pcp)SQL");

// A NULL :id_ordem_venda selects the lowest-id domestic destination of type 'D'. A given id whose
// order is missing, or has no destination, makes the COALESCE NULL, so no row comes back. Both
// flags default to 0.
const QString DestinoAbateProduto = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT COALESCE(d.utiliza_controle_peca, 0) AS utiliza_controle_peca,
       COALESCE(d.data_producao_data_abate, 0) AS data_producao_data_abate
  FROM vorda_pec.destino_abate d
 WHERE d.id_destino_abate = COALESCE(
         (SELECT ov.id_destino_abate FROM vorda_ven.ordem_venda ov
           WHERE ov.id_ordem_venda = CAST(:id_ordem_venda AS integer)),
         CASE WHEN CAST(:id_ordem_venda AS integer) IS NULL THEN
              (SELECT x.id_destino_abate FROM vorda_pec.destino_abate x
                WHERE x.mercado_interno = 1 AND x.tipo_destino = 'D'
                ORDER BY x.id_destino_abate LIMIT 1) END))SQL");

// Reads only the description of a lot, by company and lot number; an unknown number gives no row.
const QString DescricaoLote = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT descricao FROM vorda_pcp.parametro_lote
 WHERE codigo_empresa = :codigo_empresa AND numero_lote = :numero_lote)SQL");

// Builds the product search as text: the company, line and process are numbers placed with arg,
// not bound parameters. It keeps products with an EAN of that company on active items of active
// orders of the line, whose material's latest blocking entry is not 'B'; a material with no
// history passes.
QString PesquisaProduto(int codigoEmpresa, qint64 idLinhaProducao, qint64 idProcesso,
                        bool utilizaControleProducao)
{
    // Two united branches: under production control the first takes started orders in working
    // or supplementary hours, the second every started order.
    const QString base = QStringLiteral(
        "SELECT p.codigo_produto, p.descricao, e.codigo_ean, i.prioridade_producao\n"
        "  FROM vorda_pcp.tabela_pcp t\n"
        "  JOIN vorda_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp\n"
        "  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
        "  JOIN vorda_ven.produto_ean e ON e.sequencial_produto = p.sequencial_produto AND e.codigo_empresa = %1\n"
        " WHERE t.situacao = 'A' AND i.situacao = 'A' AND t.id_linha_producao = %2\n"
        "   AND NOT EXISTS (SELECT 1 FROM vorda_mat.historico_bloqueio_material h\n"
        "                    WHERE h.codigo_material = p.codigo_material AND h.tipo = 'B'\n"
        "                      AND h.id_historico_bloqueio_material = (SELECT max(h2.id_historico_bloqueio_material)\n"
        "                            FROM vorda_mat.historico_bloqueio_material h2\n"
        "                           WHERE h2.codigo_material = p.codigo_material))\n")
                             .arg(codigoEmpresa)
                             .arg(idLinhaProducao);
    // A process id of 0 or below adds no process filter, so items of every process are listed.
    QString processo;
    if (idProcesso > 0)
        processo = QStringLiteral("   AND i.id_processo = %1\n").arg(idProcesso);
    QString inner;
    // Under production control, both branches require the order to be started; only the first also
    // requires working or supplementary hours, and UNION removes rows the two branches share.
    if (utilizaControleProducao) {
        const QString iniciada = QStringLiteral(
            "   AND pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp::numeric) = 'Iniciada'\n");
        inner = base + processo + iniciada
                + QStringLiteral("   AND pkg_historico_horas_tabela_pcp.situacao_historico(t.id_tabela_pcp::numeric) IN ('A', 'S')\n")
                + QStringLiteral(" UNION\n") + base + processo + iniciada;
    } else {
        inner = base + processo;
    }
    // The outer query groups by product and description, so each product appears once with its
    // lexically lowest EAN and its lowest item priority. The quoted aliases are the headings shown
    // for each column.
    return QStringLiteral("SELECT /*PRG# 4902*/ x.codigo_produto \"Código\", x.descricao \"Descrição\",\n"
                          "       x.codigo_ean \"Código de Barra\", x.prioridade \"Prioridade Produção\"\n"
                          "  FROM (SELECT codigo_produto, descricao, min(codigo_ean) AS codigo_ean,\n"
                          "               min(prioridade_producao) AS prioridade\n"
                          "          FROM (\n")
           + inner
           + QStringLiteral("               ) u GROUP BY codigo_produto, descricao) x");
}

// :tipo_etiqueta picks exactly one branch. Any label type other than 'OP' lists the order's
// non-cancelled items, filtered by process when one is given, with process fields 0. An 'OP' label
// starts from the order's item for :codigo_produto. From there it follows the process outputs to
// deboning weighings whose product's material is a species-'M' technical-sheet material, then to
// the weighing's order, and keeps that order's first item. possui_processo_agrupado counts the
// line's processes that share the item process's agrupar value.
const QString Q_BuscaOP = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT x.codigo_produto, x.id_processo, x.possui_processo_agrupado, x.id_tabela_pcp
  FROM (
SELECT p.codigo_produto, 0 AS id_processo, 0 AS possui_processo_agrupado, i.id_tabela_pcp,
       i.prioridade_producao AS ordem, i.id_item_tabela_pcp AS ordem_item
  FROM vorda_pcp.item_tabela_pcp i
  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto
 WHERE CAST(:tipo_etiqueta AS text) <> 'OP'
   AND i.id_tabela_pcp = :id_tabela_pcp
   AND (CAST(:id_processo AS integer) = 0 OR i.id_processo = CAST(:id_processo AS integer))
   AND i.situacao <> 'C'
UNION ALL
(SELECT pd.codigo_produto, di.id_processo,
        (SELECT count(*) FROM vorda_pcp.linha_producao_processo g
          WHERE g.id_linha_producao = dt.id_linha_producao
            AND g.agrupar = (SELECT a.agrupar FROM vorda_pcp.linha_producao_processo a
                              WHERE a.id_linha_producao = dt.id_linha_producao
                                AND a.id_processo = di.id_processo)) AS possui_processo_agrupado,
        dt.id_tabela_pcp, di.prioridade_producao, di.id_item_tabela_pcp
   FROM vorda_pcp.item_tabela_pcp oi
   JOIN vorda_ven.produto op ON op.sequencial_produto = oi.sequencial_produto
   JOIN vorda_pcp.saida_producao_processos s ON s.id_item_tabela_pcp_origem = oi.id_item_tabela_pcp
   JOIN vorda_pec.pesagem_desossa pd0 ON pd0.id_pesagem_desossa = s.id_pesagem_desossa
   JOIN vorda_ven.produto wp ON wp.sequencial_produto = pd0.sequencial_produto
   JOIN vorda_pcp.ordem_producao o ON o.id_ordem_producao = pd0.id_ordem_producao
   JOIN vorda_pcp.tabela_pcp dt ON dt.id_tabela_pcp = o.id_tabela_pcp
   JOIN vorda_pcp.item_tabela_pcp di ON di.id_tabela_pcp = dt.id_tabela_pcp
   JOIN vorda_ven.produto pd ON pd.sequencial_produto = di.sequencial_produto
  WHERE CAST(:tipo_etiqueta AS text) = 'OP'
    AND oi.id_tabela_pcp = :id_tabela_pcp
    AND op.codigo_produto = :codigo_produto
    AND EXISTS (SELECT 1 FROM vorda_pcp.ficha_tecnica_item f
                 WHERE f.especie = 'M' AND f.codigo_material = wp.codigo_material)
  ORDER BY di.prioridade_producao, di.id_item_tabela_pcp
  LIMIT 1)) x
 ORDER BY x.ordem, x.ordem_item)SQL");

// Finds a product whose technical sheet lists the source product's material as a species-'M' item;
// when several do, the lowest product code wins, and none gives no row.
const QString ProdutoDoMaterialAgrupado = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT fp.codigo_produto
  FROM vorda_ven.produto src
  JOIN vorda_pcp.ficha_tecnica_item f ON f.codigo_material = src.codigo_material AND f.especie = 'M'
  JOIN vorda_ven.produto fp ON fp.sequencial_produto = f.sequencial_produto
 WHERE src.codigo_produto = :codigo_produto
 ORDER BY fp.codigo_produto
 LIMIT 1)SQL");

// Lists every industrial container, ordered by code; the weight column is its tare for selection.
const QString Q_RecipienteIndustrial = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT codigo, descricao, peso, id_recipiente_industrial
  FROM vorda_pcp.recipiente_industrial
 ORDER BY codigo)SQL");

// Reads the container and rod count of the product's latest lot entry on this line produced today.
// CURRENT_DATE is the server's date, and a NULL count reads as 0.
const QString RecipienteAnterior = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT le.id_recipiente_industrial, COALESCE(le.qtde_vara, 0) AS qtde_vara
  FROM vorda_pcp.lote_entrada le
  JOIN vorda_pcp.tabela_pcp t ON t.id_tabela_pcp = le.id_tabela_pcp
  JOIN vorda_ven.produto p ON p.sequencial_produto = le.sequencial_produto
 WHERE p.codigo_produto = :codigo_produto
   AND t.id_linha_producao = :id_linha_producao
   AND CAST(le.data_producao AS date) = CURRENT_DATE
 ORDER BY le.id_lote_entrada DESC
 LIMIT 1)SQL");

// Takes the product's highest lot-entry id on the order, counting only entries that have at least
// one linked slaughter lot, then lists that entry's lots in link order with their piece counts.
// When no such entry exists, the subquery gives NULL and no rows come back.
const QString Q_UltimoLoteInformado = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT la.numero_lote, la.id_lote_abate, la.sequencia, lela.quantidade_peca
  FROM vorda_pcp.lote_entrada_lote_abate lela
  JOIN vorda_pec.lote_abate la ON la.id_lote_abate = lela.id_lote_abate
 WHERE lela.id_lote_entrada = (
        SELECT max(le.id_lote_entrada)
          FROM vorda_pcp.lote_entrada le
          JOIN vorda_ven.produto p ON p.sequencial_produto = le.sequencial_produto
          JOIN vorda_pcp.lote_entrada_lote_abate x ON x.id_lote_entrada = le.id_lote_entrada
         WHERE p.codigo_produto = :codigo_produto AND le.id_tabela_pcp = :id_tabela_pcp)
 ORDER BY lela.id_lote_entrada_lote_abate)SQL");

// Sets the lot parameter on every item of the order for that product, not just one, through
// PostgreSQL's UPDATE … FROM join with the product table.
const QString GravaLoteItem = QStringLiteral(R"SQL(/*PRG# 4902*/
UPDATE vorda_pcp.item_tabela_pcp i
   SET id_parametro_lote = :id_parametro_lote
  FROM vorda_ven.produto p
 WHERE p.sequencial_produto = i.sequencial_produto
   AND i.id_tabela_pcp = :id_tabela_pcp
   AND p.codigo_produto = :codigo_produto)SQL");

} // namespace station::entry_sql
