// Pallets of an order item without a window: statements, server steps, panel numbers and the
// pallet label request.

#include "rules/pallet_rules.h"

#include "core/text.h"
#include "db/connection.h"
#include "db/query.h"

namespace station {

namespace pallet_sql {

// The produced quantity of a pallet: its boxes for unit 'C', otherwise their weight.
const QString Q_BuscaPallet = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT p.id_pallet, p.situacao,
       COALESCE(i.quantidade_produzida_pallet, 0) AS quantidade_programada,
       i.unidade_produzida_pallet,
       COALESCE(q.produzido, 0) AS quantidade_produzida,
       COALESCE(i.quantidade_produzida_pallet, 0) - COALESCE(q.produzido, 0) AS saldo,
       a.id_pallet AS id_pallet_anterior,
       a.quantidade_produzida AS quantidade_anterior
  FROM vorda_pcp.pallet p
  JOIN vorda_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = p.id_item_tabela_pcp
  LEFT JOIN LATERAL (
        SELECT CASE WHEN i.unidade_produzida_pallet = 'C' THEN count(*) ELSE sum(l.peso) END AS produzido
          FROM vorda_pcp.lote_entrada l
         WHERE l.id_pallet = p.id_pallet AND l.id_item_tabela_pcp = i.id_item_tabela_pcp) q ON true
  LEFT JOIN LATERAL (
        SELECT b.id_pallet,
               (SELECT CASE WHEN i.unidade_produzida_pallet = 'C' THEN count(*) ELSE COALESCE(sum(l.peso), 0) END
                  FROM vorda_pcp.lote_entrada l WHERE l.id_pallet = b.id_pallet) AS quantidade_produzida
          FROM vorda_pcp.pallet b
         WHERE b.id_item_tabela_pcp = p.id_item_tabela_pcp AND b.origem = 'P' AND b.situacao <> 'E'
           AND b.id_pallet < p.id_pallet
           AND (COALESCE(i.pallet_distinto, 0) <> 1 OR b.nome_terminal = p.nome_terminal)
         ORDER BY b.id_pallet DESC
         LIMIT 1) a ON true
 WHERE p.id_item_tabela_pcp = :id_item_tabela_pcp AND p.origem = 'P' AND p.situacao = 'I'
   AND (COALESCE(i.pallet_distinto, 0) <> 1 OR p.nome_terminal = :nome_terminal)
 ORDER BY p.id_pallet)SQL");

// This finds the item's last pallet before :id_pallet: origin 'P', situacao not 'E', the highest
// id below it, and the same terminal only when :distinto is 1. Its produced quantity is a box
// count for unit 'C', otherwise the summed weight, and 0 when it has no entries; these are the
// rules of Q_BuscaPallet's lateral join, with the unit and flag passed in.
const QString Q_BuscaPalletAnterior = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT b.id_pallet,
       (SELECT CASE WHEN CAST(:unidade AS text) = 'C' THEN count(*) ELSE COALESCE(sum(l.peso), 0) END
          FROM vorda_pcp.lote_entrada l WHERE l.id_pallet = b.id_pallet) AS quantidade_produzida
  FROM vorda_pcp.pallet b
 WHERE b.id_item_tabela_pcp = :id_item_tabela_pcp AND b.origem = 'P' AND b.situacao <> 'E'
   AND b.id_pallet < :id_pallet
   AND (COALESCE(:distinto, 0) <> 1 OR b.nome_terminal = :nome_terminal)
 ORDER BY b.id_pallet DESC
 LIMIT 1)SQL");

// This reads the company's homogeneous pallet layout and that layout's active flag. The left join
// keeps the row when the layout does not exist, with ativo_homogeneo null.
const QString Q_LayoutPallet = QStringLiteral(R"SQL(/*PRG# 4902*/
SELECT p.layout_pallet_homogeneo, l.ativo AS ativo_homogeneo
  FROM vorda_pcp.parametros p
  LEFT JOIN vorda_ven.layout_exp l ON l.id_layout_exp = p.layout_pallet_homogeneo
 WHERE p.codigo_empresa = :codigo_empresa)SQL");

// This reads one layout's active flag, by its id.
const QString Q_Arquivos = QStringLiteral(
    "SELECT /*PRG# 4902*/ id_layout_exp, ativo FROM vorda_ven.layout_exp WHERE id_layout_exp = :id_layout_exp");

// The server opens a pallet for the item and returns its id; abrePallet reads 0 when no row comes
// back.
const QString AbrePallet = QStringLiteral(
    "SELECT /*PRG# 4902*/ pkg_pallet.abre_pallet(:id_item_tabela_pcp, CAST(:nome_terminal AS text), "
    ":codigo_produto, :codigo_almoxarifado, :desmontar_automatico) AS id_pallet");

// concluiPallet treats only a returned 1 as concluded.
const QString ConcluiPallet = QStringLiteral(
    "SELECT /*PRG# 4902*/ pkg_pallet.conclui_pallet(:id_pallet, :id_endereco_almoxarifado) AS concluido");

// reabrePallet sends a null current id when it has none.
const QString ReabrePallet = QStringLiteral(
    "SELECT /*PRG# 4902*/ pkg_pallet.reabre_pallet(:id_pallet_atual, :id_pallet_anterior, "
    "CAST(:nome_terminal AS text)) AS reaberto");

} // namespace pallet_sql

namespace {

double numero(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? 0.0 : v.toDouble();
}

// Blank or non-numeric text becomes SQL NULL rather than 0; for example " " gives null and "12"
// gives 12.0.
QVariant numeroOuNulo(const QVariant &v)
{
    if (v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty())
        return QVariant();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

} // namespace

EstadoPallet lePallet(const db::Query &q)
{
    EstadoPallet e;
    // An unopened or empty query gives the default state with aberto false, so callers test aberto
    // rather than the id.
    if (!q.isActive() || q.isEmpty() || q.eof())
        return e;
    e.aberto = true;
    e.idPallet = q.field(QStringLiteral("ID_PALLET")).toLongLong();
    e.situacao = q.field(QStringLiteral("SITUACAO")).toString();
    e.programado = numero(q.field(QStringLiteral("QUANTIDADE_PROGRAMADA")));
    e.unidade = q.field(QStringLiteral("UNIDADE_PRODUZIDA_PALLET")).toString();
    e.produzido = numero(q.field(QStringLiteral("QUANTIDADE_PRODUZIDA")));
    e.saldo = numero(q.field(QStringLiteral("SALDO")));
    // The previous-pallet columns are read only when the query has them, so a result without them
    // leaves idAnterior and produzidoAnterior at their defaults. A null ID_PALLET_ANTERIOR, when
    // no earlier pallet exists, reads as 0.
    if (q.hasField(QStringLiteral("ID_PALLET_ANTERIOR"))) {
        e.idAnterior = q.field(QStringLiteral("ID_PALLET_ANTERIOR")).toLongLong();
        e.produzidoAnterior = numero(q.field(QStringLiteral("QUANTIDADE_ANTERIOR")));
    }
    return e;
}

EstadoPallet buscaPallet(const QString &conexao, qint64 idItem, const QString &terminal)
{
    db::Query q(conexao);
    // Q_BuscaPallet lists the item's open pallets (situacao 'I') in ascending id. The terminal
    // filters them only when the item's pallet_distinto is 1.
    q.setSql(pallet_sql::Q_BuscaPallet);
    q.setPrepared(true);
    q.setParam(QStringLiteral("id_item_tabela_pcp"), idItem);
    q.setParam(QStringLiteral("nome_terminal"), terminal);
    q.open();
    return lePallet(q);
}

PalletAnterior buscaPalletAnterior(const QString &conexao, const QString &unidade, qint64 idPallet, qint64 idItem,
                                   int distinto, const QString &terminal)
{
    db::Query q(conexao);
    q.setSql(pallet_sql::Q_BuscaPalletAnterior);
    q.setPrepared(true);
    q.setParam(QStringLiteral("unidade"), unidade);
    q.setParam(QStringLiteral("id_pallet"), idPallet);
    q.setParam(QStringLiteral("id_item_tabela_pcp"), idItem);
    q.setParam(QStringLiteral("distinto"), distinto);
    q.setParam(QStringLiteral("nome_terminal"), terminal);
    q.open();
    // When no row comes back, the default PalletAnterior is returned.
    PalletAnterior a;
    if (!q.isEmpty()) {
        a.idPallet = q.field(QStringLiteral("ID_PALLET")).toLongLong();
        a.produzido = numero(q.field(QStringLiteral("QUANTIDADE_PRODUZIDA")));
    }
    return a;
}

qint64 abrePallet(const QString &conexao, const NovoPallet &p)
{
    // The product and warehouse go through numeroOuNulo, so a blank code reaches the server as
    // NULL rather than 0.
    const db::Result r = db::Connection::named(conexao).execPrepared(
        pallet_sql::AbrePallet,
        {{QStringLiteral("id_item_tabela_pcp"), p.idItem},
         {QStringLiteral("nome_terminal"), p.terminal},
         {QStringLiteral("codigo_produto"), numeroOuNulo(p.codigoProduto)},
         {QStringLiteral("codigo_almoxarifado"), numeroOuNulo(p.almoxarifado)},
         {QStringLiteral("desmontar_automatico"), p.desmontarAutomatico}});
    return r.isEmpty() ? 0 : r.value(0, 0).toLongLong();
}

bool concluiPallet(const QString &conexao, qint64 idPallet, const QVariant &endereco)
{
    const db::Result r = db::Connection::named(conexao).execPrepared(
        pallet_sql::ConcluiPallet,
        {{QStringLiteral("id_pallet"), idPallet}, {QStringLiteral("id_endereco_almoxarifado"), numeroOuNulo(endereco)}});
    return !r.isEmpty() && r.value(0, 0).toInt() == 1;
}

void reabrePallet(const QString &conexao, qint64 idAtual, qint64 idAnterior, const QString &terminal)
{
    // A current id of 0 or less is sent as NULL, and the server function's result is not read.
    db::Connection::named(conexao).execPrepared(
        pallet_sql::ReabrePallet,
        {{QStringLiteral("id_pallet_atual"), idAtual > 0 ? QVariant(idAtual) : QVariant()},
         {QStringLiteral("id_pallet_anterior"), idAnterior},
         {QStringLiteral("nome_terminal"), terminal}});
}

QVariant almoxarifadoPallet(bool porProcesso, const QVariant &processo, const QVariant &linha, const QVariant &item)
{
    // For example, by process with process 3 gives 3. Process 0, or not by process, with line "7"
    // gives "7". A blank line gives the item's value, whatever it holds.
    if (porProcesso && numero(processo) > 0)
        return processo;
    if (!linha.isNull() && linha.isValid() && !linha.toString().trimmed().isEmpty())
        return linha;
    return item;
}

QString formataQuantidadePallet(double valor, const QString &unidade)
{
    // The unit comparison is case-sensitive: only "Kg" gets the ",0.000" pattern, and every other
    // unit, "KG" included, gets the "0" pattern.
    return unidade == QLatin1String("Kg") ? txt::formatFloat(QStringLiteral(",0.000"), valor)
                                          : txt::formatFloat(QStringLiteral("0"), valor);
}

QString legendaReabrir(qint64 idPallet)
{
    // For example, pallet 57 gives "<F6> Reabrir 57".
    return QStringLiteral("<F6> Reabrir ") + QString::number(idPallet);
}

double layoutPallet(const QVariant &layoutItem, const QVariant &layoutEmpresa)
{
    // The item's layout wins when it is above 0; otherwise the company's is used, with null
    // reading as 0. For example, item null and company 12 gives 12.
    const double item = numero(layoutItem);
    return item > 0 ? item : numero(layoutEmpresa);
}

bool layoutPalletDisponivel(const QVariant &layoutItem, const QVariant &layoutEmpresa, const QVariant &ativoEmpresa)
{
    // The item's own layout counts as available without an active check. The company layout needs
    // both an id above 0 and a nonzero ativo flag, so an inactive one (ativo 0) or a missing one
    // (null ativo) is not available.
    if (numero(layoutItem) > 0)
        return true;
    return numero(layoutEmpresa) > 0 && numero(ativoEmpresa) != 0;
}

labels::TEtiqueta etiquetaPallet(qint64 idPallet, double idLayout, const QString &portaImpressora,
                                 double idLinhaProducao, const QVariant &codigoEmpresa)
{
    labels::TEtiqueta e;
    // This builds a single pallet label: header printing on, no input lot generated, no header
    // check, and the box number fixed to "ISENTO". The printer port is trimmed so that padding
    // does not reach the label.
    e.imprimeTesteira = true;
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.qtdEtiquetas = 1;
    e.portaImpressora = portaImpressora.trimmed();
    e.idLinhaProducao = idLinhaProducao;
    e.idLayoutImpressao = idLayout;
    e.idPallet = idPallet;
    e.codigoEmpresa = codigoEmpresa;
    e.numeroCaixa = QStringLiteral("ISENTO");
    return e;
}

} // namespace station
