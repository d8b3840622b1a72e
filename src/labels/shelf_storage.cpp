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
//
// Every step looks at each shelf of the set through an index (its last slot, its highest
// taken and lowest free ordem, the slot at a given ordem), so the cost follows the number of
// shelves, not of slots.
const QString ColocaCaixa = QStringLiteral(
    "WITH prateleiras AS MATERIALIZED ( "
    "  SELECT /*PRG# 4902*/ P.id_prateleira, P.corredor, P.numero_prateleira "
    "    FROM vorda_pcp.prateleira P "
    "   WHERE (:tipo_prateleira::text = 'P' AND P.sequencial_produto = :sequencial_produto::numeric) "
    "      OR (:tipo_prateleira::text = 'A' AND P.sequencial_produto IS NULL)), "
    "por_prateleira AS MATERIALIZED ( "
    "  SELECT S.id_prateleira, S.corredor, S.numero_prateleira, "
    "         (SELECT max(I.id_item_prateleira) FROM vorda_pcp.item_prateleira I "
    "           WHERE I.id_prateleira = S.id_prateleira) AS ultimo, "
    "         (SELECT max(I.ordem) FROM vorda_pcp.item_prateleira I "
    "           WHERE I.id_prateleira = S.id_prateleira AND I.id_lote_entrada IS NOT NULL) AS maior_ocupada, "
    "         (SELECT min(I.ordem) FROM vorda_pcp.item_prateleira I "
    "           WHERE I.id_prateleira = S.id_prateleira AND I.id_lote_entrada IS NULL) AS menor_livre "
    "    FROM prateleiras S), "
    "grupo AS MATERIALIZED ( "
    "  SELECT numero_prateleira, max(ultimo) AS ultimo, min(menor_livre) AS menor_livre "
    "    FROM por_prateleira GROUP BY numero_prateleira), "
    "cheio AS ( "
    "  SELECT EXISTS (SELECT 1 FROM grupo G "
    "                   JOIN vorda_pcp.item_prateleira I ON I.id_item_prateleira = G.ultimo "
    "                  WHERE I.id_lote_entrada IS NOT NULL) AS cheio), "
    "proxima AS (SELECT coalesce(max(maior_ocupada), 0) + 1 AS ordem FROM por_prateleira), "
    "alvo AS MATERIALIZED ( "
    "  SELECT S.id_prateleira, S.corredor, S.numero_prateleira, "
    "         CASE WHEN (SELECT cheio FROM cheio) THEN G.menor_livre ELSE (SELECT ordem FROM proxima) END AS ordem "
    "    FROM por_prateleira S JOIN grupo G ON G.numero_prateleira = S.numero_prateleira), "
    "candidatos AS ( "
    "  SELECT I.id_item_prateleira, A.corredor, A.numero_prateleira "
    "    FROM alvo A "
    "    JOIN vorda_pcp.item_prateleira I ON I.id_prateleira = A.id_prateleira AND I.ordem = A.ordem "
    "   WHERE I.id_lote_entrada IS NULL), "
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
