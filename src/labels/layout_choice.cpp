/*
 * Decides, for a product and a production order, whether a box gets a label, which primary and
 * secondary layout ids it uses, and which label language applies. Each answer comes from prepared
 * look-ups against the product, order item, material and layout tables. `consulta` sends a look-up
 * to the held look-ups when a `HeldLookups` is passed, together with a fingerprint query over the
 * rows it reads; otherwise it runs directly on the named connection. The material fallback and
 * `idiomaPadrao` always query the connection directly. `productCode` and `orderId` turn inputs
 * into integer parameters or null, so bad input matches no row instead of failing.
 */
#include "labels/layout_choice.h"

#include "core/prompts.h"
#include "db/connection.h"
#include "db/held_lookups.h"
#include "labels/label_parameters.h"
#include "rules/label_issue.h"

namespace labels {

namespace {

// Product codes are numbers; anything else matches no product.
QVariant productCode(const QVariant &codigo)
{
    // Invalid or null input stays null. The text is trimmed before parsing, so " 123 " binds 123,
    // while "" or "12A" fail to parse and bind null, which equals no product code.
    if (!codigo.isValid() || codigo.isNull())
        return QVariant();
    bool ok = false;
    const qint64 n = codigo.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

QVariant orderId(const QVariant &id)
{
    if (!id.isValid() || id.isNull())
        return QVariant();
    bool ok = false;
    // Unlike `productCode`, there is no trimming: the variant converts directly, and a failed
    // conversion binds null.
    const qint64 n = id.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Columns are the chosen layout id (0), language (1), reprocessing layout id (2) and that layout's
// ativo (3). With 'S' the reprocessing layout drives both the id and the joined ativo. ORDER BY
// makes the order's first item holding the product decide.
const QString kLayoutOrdem = QStringLiteral(
    "/*PRG# 4902*/ SELECT CASE WHEN :layout_reprocesso = 'S' THEN i.id_layout_exp_reprocesso ELSE i.id_layout_exp END AS id_layout_exp,"
    "       i.id_idioma, i.id_layout_exp_reprocesso, l.ativo"
    "  FROM vorda_pcp.item_tabela_pcp i"
    "  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto"
    "  LEFT JOIN vorda_ven.layout_exp l"
    "         ON l.id_layout_exp = CASE WHEN :layout_reprocesso = 'S' THEN i.id_layout_exp_reprocesso ELSE i.id_layout_exp END"
    " WHERE i.id_tabela_pcp = :id_tabela_pcp AND p.codigo_produto = :codigo_produto"
    " ORDER BY i.id_item_tabela_pcp");

// Columns are id (0), language (1) and ativo (2). The LEFT JOIN reads the id from the layout row,
// so a material pointing at a missing layout yields null for both id and ativo.
const QString kLayoutMaterial = QStringLiteral(
    "/*PRG# 4902*/ SELECT l.id_layout_exp, l.id_idioma, l.ativo"
    "  FROM vorda_ven.produto p"
    "  JOIN vorda_mat.material m ON m.codigo_material = p.codigo_material"
    "  LEFT JOIN vorda_ven.layout_exp l ON l.id_layout_exp = m.id_layout_exp"
    " WHERE p.codigo_produto = :codigo_produto");

// Columns are the secondary layout id (0) and its ativo (1), null when the layout row is missing.
const QString kLayoutSecundario = QStringLiteral(
    "/*PRG# 4902*/ SELECT i.id_layout_exp_secundario, l.ativo"
    "  FROM vorda_pcp.item_tabela_pcp i"
    "  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto"
    "  LEFT JOIN vorda_ven.layout_exp l ON l.id_layout_exp = i.id_layout_exp_secundario"
    " WHERE i.id_tabela_pcp = :id_tabela_pcp AND p.codigo_produto = :codigo_produto"
    " ORDER BY i.id_item_tabela_pcp");

// Fingerprints of the rows each look-up reads (see db/held_lookups.h).
const QString kProdutoFingerprint = QStringLiteral(
    "SELECT string_agg(CAST(xmin AS text), ',' ORDER BY sequencial_produto) FROM vorda_ven.produto "
    " WHERE codigo_produto = :codigo_produto");
// The order's items with the layouts' columns read (not their xmin: every label printed
// writes the layout's use into its row), and the product.
const QString kItensLayoutFingerprint = QStringLiteral(
    "SELECT count(*) || ':' || coalesce(string_agg(concat_ws('/', i.id_item_tabela_pcp, i.xmin, coalesce(CAST(l.ativo AS text), '-'), "
    "                                   coalesce(CAST(r.ativo AS text), '-'), coalesce(CAST(s.ativo AS text), '-')), ',' "
    "                  ORDER BY i.id_item_tabela_pcp), '-') "
    "       || '|' || coalesce((SELECT string_agg(CAST(xmin AS text), ',' ORDER BY sequencial_produto) "
    "                            FROM vorda_ven.produto WHERE codigo_produto = :codigo_produto), '-') "
    "  FROM vorda_pcp.item_tabela_pcp i "
    "  LEFT JOIN vorda_ven.layout_exp l ON l.id_layout_exp = i.id_layout_exp "
    "  LEFT JOIN vorda_ven.layout_exp r ON r.id_layout_exp = i.id_layout_exp_reprocesso "
    "  LEFT JOIN vorda_ven.layout_exp s ON s.id_layout_exp = i.id_layout_exp_secundario "
    " WHERE i.id_tabela_pcp = :id_tabela_pcp");

// A look-up: held between boxes when the caller holds the box's look-ups.
db::Result consulta(const QString &connection, db::HeldLookups *held, const QString &sql, const QString &fingerprint,
                    const db::Params &params)
{
    // The fingerprint query goes with the statement so the held result can be reused while the
    // rows it reads are unchanged.
    if (held)
        return held->lookup(sql, fingerprint, params);
    return db::Connection::named(connection).execPrepared(sql, params);
}

} // namespace

bool ImprimirEtiqueta(const QString &codigoProduto, const ProcessContext &processo, const QString &connection,
                      db::HeldLookups *held)
{
    const db::Result p = consulta(
        connection, held,
        QStringLiteral("/*PRG# 4902*/ SELECT imprimir_etiqueta_producao FROM vorda_ven.produto WHERE codigo_produto = :codigo_produto"),
        kProdutoFingerprint, {{QStringLiteral("codigo_produto"), productCode(codigoProduto)}});
    // A missing product, a null flag or any value other than 1 means no label.
    if (p.isEmpty() || isNull(p.value(0, 0)) || p.value(0, 0).toInt() != 1)
        return false;
    // When the station is not working by process, the product flag alone decides.
    if (!processo.porProcesso)
        return true;
    const db::Result lp = consulta(
        connection, held,
        QStringLiteral("/*PRG# 4902*/ SELECT imprimir_etiqueta FROM vorda_pcp.linha_producao_processo"
                       " WHERE id_linha_producao = :id_linha_producao AND id_processo = :id_processo"),
        station::issue_sql::Q_ProcessoFingerprint,   // the window's look-up of the line's processes reads the same rows
        {{QStringLiteral("id_linha_producao"), orderId(processo.idLinhaProducao)},
         {QStringLiteral("id_processo"), orderId(processo.idProcesso)}});
    // A line/process pair without a row does not veto the label; an existing row must hold exactly
    // 1.
    if (lp.isEmpty())
        return true;
    return !isNull(lp.value(0, 0)) && lp.value(0, 0).toInt() == 1;
}

double buscaLayoutImpressao(const QVariant &codigoProduto, const QVariant &idTabelaPcp, bool layoutReprocesso,
                            const QString &connection, db::HeldLookups *held)
{
    db::Connection &c = db::Connection::named(connection);
    const db::Result ordem = consulta(connection, held, kLayoutOrdem, kItensLayoutFingerprint, {
        {QStringLiteral("layout_reprocesso"), layoutReprocesso ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("id_tabela_pcp"), orderId(idTabelaPcp)},
        {QStringLiteral("codigo_produto"), productCode(codigoProduto)}});
    // Any matching order item wins, even with a null layout id (returning 0). The item's layout
    // being inactive is not checked here, and the material is not consulted.
    if (!ordem.isEmpty())
        return isNull(ordem.value(0, 0)) ? 0 : ordem.value(0, 0).toDouble();

    // The material fallback never goes through `held`; it always runs a fresh query.
    const db::Result material = c.execPrepared(kLayoutMaterial, {{QStringLiteral("codigo_produto"), productCode(codigoProduto)}});
    const QVariant id = material.isEmpty() ? QVariant() : material.value(0, 0);
    const QVariant ativo = material.isEmpty() ? QVariant() : material.value(0, 2);
    // The prompt fires when there is no material row, no layout row, or ativo is 0. For example,
    // inactive layout 7 shows "Layout (7) …" and still returns 7.
    if (isNull(ativo) || ativo.toInt() == 0) {
        station::Prompt prompt;
        prompt.style = station::PromptStyle::StationMessage;
        prompt.text = QStringLiteral("Layout (") + (isNull(id) ? QString() : idText(id.toDouble()))
                      + QStringLiteral(") encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!");
        prompt.sound = true;
        prompt.buttons = {QStringLiteral("&OK")};
        station::PromptService::instance().ask(prompt);
    }
    // A null id returns 0.
    return isNull(id) ? 0 : id.toDouble();
}

double buscaLayoutImpressaoSecundario(const QVariant &codigoProduto, const QVariant &idTabelaPcp, const QString &connection,
                                      db::HeldLookups *held)
{
    const db::Result r = consulta(connection, held, kLayoutSecundario, kItensLayoutFingerprint, {
        {QStringLiteral("id_tabela_pcp"), orderId(idTabelaPcp)},
        {QStringLiteral("codigo_produto"), productCode(codigoProduto)}});
    // Returns 0 when no item matches, the secondary id is null, its layout row is missing, or
    // ativo is not exactly 1.
    if (r.isEmpty() || isNull(r.value(0, 0)) || isNull(r.value(0, 1)) || r.value(0, 1).toInt() != 1)
        return 0;
    return r.value(0, 0).toDouble();
}

QVariant idiomaPadrao(const QVariant &codigoProduto, const QVariant &idTabelaPcp, const QString &connection)
{
    db::Connection &c = db::Connection::named(connection);
    // The language always follows the regular layout ('N'), never the reprocessing one.
    const db::Result ordem = c.execPrepared(kLayoutOrdem, {
        {QStringLiteral("layout_reprocesso"), QStringLiteral("N")},
        {QStringLiteral("id_tabela_pcp"), orderId(idTabelaPcp)},
        {QStringLiteral("codigo_produto"), productCode(codigoProduto)}});
    // Unlike the layout id, a null language on the order item falls through to the material's
    // default layout.
    if (!ordem.isEmpty() && !isNull(ordem.value(0, 1)))
        return ordem.value(0, 1);
    const db::Result material = c.execPrepared(kLayoutMaterial, {{QStringLiteral("codigo_produto"), productCode(codigoProduto)}});
    // Column 1 is the material layout's language; no material row gives null.
    return material.isEmpty() ? QVariant() : material.value(0, 1);
}

} // namespace labels
