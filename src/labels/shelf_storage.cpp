// Shelf storage: the shelf decision and the slot placement.

#include "labels/shelf_storage.h"

#include "db/connection.h"
#include "db/u_vorda.h"

#include <QVariant>

namespace labels {

namespace sql {

const QString Q_VerificaPrateleira = QStringLiteral(
    "SELECT /*PRG# 4902*/ I.*, P.corredor, P.numero_prateleira, P.sequencial_produto "
    "  FROM vorda_pcp.item_prateleira I "
    "  JOIN vorda_pcp.prateleira P ON P.id_prateleira = I.id_prateleira "
    " WHERE P.sequencial_produto = :sequencial_produto "
    " ORDER BY P.corredor, P.numero_prateleira, I.nivel, I.posicao");

const QString Q_PrateleiraProduto = QStringLiteral(
    "SELECT /*PRG# 4902*/ I.*, P.corredor, P.numero_prateleira, P.sequencial_produto "
    "  FROM vorda_pcp.item_prateleira I "
    "  JOIN vorda_pcp.prateleira P ON P.id_prateleira = I.id_prateleira "
    " WHERE P.sequencial_produto = :sequencial_produto AND I.id_lote_entrada IS NULL "
    " ORDER BY P.corredor, P.numero_prateleira, I.nivel, I.posicao");

// The set: the product's shelves ("P") or the general ones ("A"); any other kind, none.
// Full when the last slot (highest id) of some shelf-number group is taken. Full: the free
// slots at their group's lowest free ordem, by aisle and shelf number (refill). Otherwise:
// the free slots at the next ordem after the highest taken one. The chosen slot is locked and
// taken only while still free; a slot another terminal is taking is skipped. The result row
// tells how many candidates there were and which slot was taken.
const QString ColocaCaixa = QStringLiteral(
    "WITH conjunto AS ( "
    "  SELECT /*PRG# 4902*/ I.id_item_prateleira, I.ordem, I.id_lote_entrada, P.corredor, P.numero_prateleira "
    "    FROM vorda_pcp.item_prateleira I "
    "    JOIN vorda_pcp.prateleira P ON P.id_prateleira = I.id_prateleira "
    "   WHERE (:tipo_prateleira::text = 'P' AND P.sequencial_produto = :sequencial_produto::numeric) "
    "      OR (:tipo_prateleira::text = 'A' AND P.sequencial_produto IS NULL)), "
    "cheio AS ( "
    "  SELECT EXISTS (SELECT 1 FROM conjunto C "
    "                  WHERE C.id_lote_entrada IS NOT NULL "
    "                    AND C.id_item_prateleira IN (SELECT max(id_item_prateleira) FROM conjunto "
    "                                                  GROUP BY numero_prateleira)) AS cheio), "
    "menor AS ( "
    "  SELECT numero_prateleira, min(ordem) AS ordem FROM conjunto "
    "   WHERE id_lote_entrada IS NULL GROUP BY numero_prateleira), "
    "proxima AS (SELECT coalesce(max(ordem), 0) + 1 AS ordem FROM conjunto WHERE id_lote_entrada IS NOT NULL), "
    "candidatos AS ( "
    "  SELECT C.id_item_prateleira, C.corredor, C.numero_prateleira "
    "    FROM conjunto C CROSS JOIN cheio "
    "   WHERE C.id_lote_entrada IS NULL "
    "     AND CASE WHEN cheio.cheio "
    "              THEN EXISTS (SELECT 1 FROM menor M WHERE M.numero_prateleira = C.numero_prateleira "
    "                                                   AND M.ordem = C.ordem) "
    "              ELSE C.ordem = (SELECT ordem FROM proxima) END), "
    "escolhido AS ( "
    "  SELECT I.id_item_prateleira "
    "    FROM vorda_pcp.item_prateleira I "
    "    JOIN candidatos C ON C.id_item_prateleira = I.id_item_prateleira "
    "   WHERE I.id_lote_entrada IS NULL "
    "   ORDER BY C.corredor, C.numero_prateleira, C.id_item_prateleira "
    "   LIMIT 1 FOR UPDATE OF I SKIP LOCKED), "
    "tomado AS ( "
    "  UPDATE vorda_pcp.item_prateleira I "
    "     SET id_lote_entrada = (SELECT L.id_lote_entrada FROM vorda_pcp.lote_entrada L "
    "                             WHERE L.numero_caixa = :numero_caixa) "
    "    FROM escolhido E "
    "   WHERE I.id_item_prateleira = E.id_item_prateleira AND I.id_lote_entrada IS NULL "
    "  RETURNING I.id_item_prateleira) "
    "SELECT (SELECT count(*) FROM candidatos) AS candidatos, "
    "       (SELECT id_item_prateleira FROM tomado) AS id_item_prateleira");

} // namespace sql

ShelfDecision VerificaPrateleira(const QString &connection, const QString &origem, bool utilizaEstocagemProducao,
                                 bool utilizaEstocagemMiudos, const QString &codigoProduto,
                                 const QString &tipoAtual)
{
    ShelfDecision d;
    d.tipoPrateleira = tipoAtual;
    const bool linhaComPrateleira = ((origem == QLatin1String("D") || origem == QLatin1String("E")) && utilizaEstocagemProducao)
                                    || (origem == QLatin1String("M") && utilizaEstocagemMiudos);
    if (!linhaComPrateleira)
        return d;
    const QVariant produto = station::BuscaValor(QStringLiteral("VORDA_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                                 QStringLiteral("CODIGO_PRODUTO"), codigoProduto, QString(), connection);
    db::Connection &c = db::Connection::named(connection);
    const db::Params p{{QStringLiteral("sequencial_produto"), produto}};
    if (c.execPrepared(sql::Q_VerificaPrateleira, p).isEmpty())
        return d;
    d.controlaPrateleira = true;
    d.tipoPrateleira = c.execPrepared(sql::Q_PrateleiraProduto, p).isEmpty() ? QStringLiteral("A") : QStringLiteral("P");
    return d;
}

int ColocaNaPrateleira(const QString &connection, const QString &tipoPrateleira, double sequencialProduto,
                       const QString &numeroCaixa)
{
    db::Connection &c = db::Connection::named(connection);
    // A slot that another terminal took between this statement's snapshot and its lock is
    // skipped; when every candidate went that way, the set is looked at again.
    for (int tentativa = 0; tentativa < 50; ++tentativa) {
        const db::Result r = c.execPrepared(sql::ColocaCaixa, {{QStringLiteral("tipo_prateleira"), tipoPrateleira},
                                                               {QStringLiteral("sequencial_produto"), sequencialProduto},
                                                               {QStringLiteral("numero_caixa"), numeroCaixa}});
        const QVariant slot = r.value(0, 1);
        if (slot.isValid() && !slot.isNull())
            return slot.toInt();
        if (r.value(0, 0).toInt() == 0)
            return 0;
    }
    return 0;
}

void LiberaPrateleira(const QString &connection, const QVariant &idLoteEntrada)
{
    db::Connection::named(connection).execPrepared(
        QStringLiteral("UPDATE /*PRG# 4902*/ vorda_pcp.item_prateleira SET id_lote_entrada = NULL "
                       " WHERE id_lote_entrada = :id_lote_entrada"),
        {{QStringLiteral("id_lote_entrada"), idLoteEntrada}});
}

} // namespace labels
