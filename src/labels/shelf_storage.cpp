// Shelf storage: the shelf decision and the slot placement.

#include "labels/shelf_storage.h"

#include "core/settings.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/u_vorda.h"

#include <QVariant>

namespace labels {

namespace sql {

// Lists every slot of the product's shelves, taken or free; VerificaPrateleira only asks whether
// it is empty, which tells whether the product has shelves at all.
const QString Q_VerificaPrateleira = QStringLiteral(
    "SELECT /*PRG# 4902*/ I.*, P.corredor, P.numero_prateleira, P.sequencial_produto "
    "  FROM vorda_pcp.item_prateleira I "
    "  JOIN vorda_pcp.prateleira P ON P.id_prateleira = I.id_prateleira "
    " WHERE P.sequencial_produto = :sequencial_produto "
    " ORDER BY P.corredor, P.numero_prateleira, I.nivel, I.posicao");

// The same slots limited to those holding no box (id_lote_entrada null); an empty result means the
// product's own shelves are full.
const QString Q_PrateleiraProduto = QStringLiteral(
    "SELECT /*PRG# 4902*/ I.*, P.corredor, P.numero_prateleira, P.sequencial_produto "
    "  FROM vorda_pcp.item_prateleira I "
    "  JOIN vorda_pcp.prateleira P ON P.id_prateleira = I.id_prateleira "
    " WHERE P.sequencial_produto = :sequencial_produto AND I.id_lote_entrada IS NULL "
    " ORDER BY P.corredor, P.numero_prateleira, I.nivel, I.posicao");

// The placement itself is the server routine pkg_prateleira.atualiza_prateleira: one round
// trip, whatever the contention. It waits for a slot another terminal is taking (at most
// :espera_ms for each lock), chooses again when that terminal took it, and takes a general
// slot when the product's shelves filled after the station chose them.
const QString ColocaCaixa = QStringLiteral(
    "SELECT /*PRG# 4902*/ pkg_prateleira.atualiza_prateleira(:tipo_prateleira::text, "
    "       :sequencial_produto::numeric, :numero_caixa::text, :espera_ms::integer) AS id_item_prateleira");

} // namespace sql

ShelfDecision VerificaPrateleira(const QString &connection, const QString &origem, bool utilizaEstocagemProducao,
                                 bool utilizaEstocagemMiudos, const QString &codigoProduto,
                                 const QString &tipoAtual)
{
    // Starting from tipoAtual means every early return hands back the caller's type unchanged,
    // with controlaPrateleira left false.
    ShelfDecision d;
    d.tipoPrateleira = tipoAtual;
    // Only origins "D" and "E" with utilizaEstocagemProducao, or "M" with utilizaEstocagemMiudos,
    // go on to the queries; for example origem "T" returns at once, whatever the flags.
    const bool linhaComPrateleira = ((origem == QLatin1String("D") || origem == QLatin1String("E")) && utilizaEstocagemProducao)
                                    || (origem == QLatin1String("M") && utilizaEstocagemMiudos);
    if (!linhaComPrateleira)
        return d;
    // Both queries filter on SEQUENCIAL_PRODUTO, so the product code is first looked up to get it.
    const QVariant produto = station::BuscaValor(QStringLiteral("VORDA_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                                 QStringLiteral("CODIGO_PRODUTO"), codigoProduto, QString(), connection);
    db::Connection &c = db::Connection::named(connection);
    const db::Params p{{QStringLiteral("sequencial_produto"), produto}};
    if (c.execPrepared(sql::Q_VerificaPrateleira, p).isEmpty())
        return d;
    d.controlaPrateleira = true;
    // For example, a product with 10 slots that all hold boxes gives rows for the first query and
    // none for the second, so "A"; with one slot free it is "P".
    d.tipoPrateleira = c.execPrepared(sql::Q_PrateleiraProduto, p).isEmpty() ? QStringLiteral("A") : QStringLiteral("P");
    return d;
}

int esperaPrateleiraMs()
{
    // A missing or non-numeric setting gives 5000; the bound then turns 0 into 1 and 900000 into
    // 600000.
    const qint64 ms = txt::strToIntDef(station::Settings::value(QStringLiteral("labels/shelf_lock_timeout_ms")), 5000);
    return int(qBound<qint64>(qint64(1), ms, qint64(600000)));
}

int ColocaNaPrateleira(const QString &connection, const QString &tipoPrateleira, double sequencialProduto,
                       const QString &numeroCaixa)
{
    db::Connection &c = db::Connection::named(connection);
    const db::Result r = c.execPrepared(sql::ColocaCaixa, {{QStringLiteral("tipo_prateleira"), tipoPrateleira},
                                                           {QStringLiteral("sequencial_produto"), sequencialProduto},
                                                           {QStringLiteral("numero_caixa"), numeroCaixa},
                                                           {QStringLiteral("espera_ms"), esperaPrateleiraMs()}});
    // The routine's single column in the first row; an invalid or null value, meaning no free
    // slot, becomes 0.
    const QVariant slot = r.value(0, 0);
    return slot.isValid() && !slot.isNull() ? slot.toInt() : 0;
}

void LiberaPrateleira(const QString &connection, const QVariant &idLoteEntrada)
{
    // Clearing id_lote_entrada makes the slot free again for Q_PrateleiraProduto and the
    // placement; an id that no slot holds updates nothing.
    db::Connection::named(connection).execPrepared(
        QStringLiteral("UPDATE /*PRG# 4902*/ vorda_pcp.item_prateleira SET id_lote_entrada = NULL "
                       " WHERE id_lote_entrada = :id_lote_entrada"),
        {{QStringLiteral("id_lote_entrada"), idLoteEntrada}});
}

} // namespace labels
