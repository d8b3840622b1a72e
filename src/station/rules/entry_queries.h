#pragma once
// The statements of product entry and of the slaughter lots that are rules by nature (a
// product's EAN, its material's latest block, a sales order's slaughter destination, the
// order's slaughter lots), with small functions that run them on a named connection.
// Texts use :named parameters; each carries the station's mark /*PRG# 4902*/. Codes read from
// an operator or a reader are bound as numbers after their decoder accepted them: no typed
// text ever becomes SQL. The functions raise db::DbError as the database layer does.

#include "station/rules/lot_rules.h"
#include "station/rules/product_checks.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace station::sql {

// Product code of an EAN-13 of the line's company: :codigo_empresa, :codigo_ean (text).
extern const QString LocalizaProdutoEAN;
// Product code of any registered EAN (Q_CodigoBarra): :codigo_barra (text).
extern const QString Q_CodigoBarra;
// utiliza_pre_pesagem, possui_ean, material_bloqueado of a product: :codigo_produto.
extern const QString ProdutoVerificacoes;
// lote_abate_testeira of a sales order's destination, else of the first home-market
// destination of type 'D': :id_ordem_venda (may be null).
extern const QString LoteAbateTesteira;
// Slaughter lots consumed by an order (Q_LoteAbateOrdemProducao): numero_lote,
// id_lote_abate, sequencia; :id_tabela_pcp, :sequencia (0 = any); descending lot number.
extern const QString Q_LoteAbateOrdemProducao;
// PESO_LIQUIDO of a product: :codigo_produto.
extern const QString PesoLiquidoProduto;
// utiliza_recipiente_industrial, tara_vara of a product: :codigo_produto.
extern const QString ConfiguraTaraRecipiente;

} // namespace station::sql

namespace station {

// The product of a valid EAN-13 for the company; nothing when it is not registered. The
// code must have passed readEan13.
std::optional<qint64> findProductByEan13(const QString &connection, int codigoEmpresa,
                                         const QString &ean13);
// The registration facts of a product (no product: no EAN, not blocked) and its
// UTILIZA_PRE_PESAGEM.
struct ProductRegistrationRow {
    ProductRegistration registration;
    bool utilizaPrePesagem = false;
};
ProductRegistrationRow readProductRegistration(const QString &connection, qint64 codigoProduto);
// LoteAbateTesteira: true when the destination asks for slaughter lots on the label.
bool loteAbateTesteira(const QString &connection, const QVariant &idOrdemVenda);
// The slaughter lots of an order (sequence 0: all).
QVector<OrderSlaughterLot> orderSlaughterLots(const QString &connection, qint64 idTabelaPcp,
                                              qint64 sequencia = 0);
// PesoLiquidoProduto: 0 when the product has no row or its weight is null. Database errors
// pass up.
double productNetWeight(const QString &connection, qint64 codigoProduto);

} // namespace station
