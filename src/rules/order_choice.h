#pragma once
// Choosing the production order of the product being weighed: which query supplies the
// candidate orders, when the value list of candidates (key 9) is rebuilt, which row of the
// order list stays current, whether the operator may choose another order, and the product
// an order label asks for. Plain functions; the queries themselves are in entry_queries.h.

#include <QString>
#include <QVariant>
#include <QVector>

namespace station {

// The product code the default-order search runs for: the argument when both it and the
// product field hold text, otherwise "0" (any product).
QString defaultOrderProduct(const QString &edit2Text, const QString &codigoProduto);

// The default orders of the production day are used when their first row has an order id,
// except on lines of letter "I", which always take the order of highest priority.
bool usesDefaultOrder(bool defaultHasOrder, const QString &lineLetter);

// Key 9 of the value list (and the order list) is rebuilt when the product or the order item
// changed since the last search and a product is being entered.
bool rebuildsCandidates(const QString &codigoProdutoNew, const QString &codigoProdutoOld,
                        const QString &idItemNew, const QString &idItemOld);

// The order list may be used by the operator only when the line's PERMITE_SELECIONAR_OP is 1.
bool orderListEnabled(const QVariant &permiteSelecionarOp);

// The row of the rebuilt order list that becomes current: the order the operator was on
// when the list is enabled and that order is still listed, otherwise the first row (0);
// -1 for an empty list.
int currentOrderRow(const QVector<qint64> &orderIds, qint64 previousOrder, bool listEnabled);

// An order and item of the order list, by their ids (0 = none).
struct OrdemEscolhida {
    qint64 idTabelaPcp = 0;
    qint64 idItemTabelaPcp = 0;
};

// The row of the rebuilt order list that becomes current: the order the operator was on when
// the list is enabled and that order is still listed; otherwise the order and item in force
// (the production day's default order and its item), or that order's first row when its item
// is not listed; otherwise the first row; -1 for an empty list.
int linhaOrdemAtual(const QVector<OrdemEscolhida> &linhas, qint64 ordemAnterior, bool listaHabilitada,
                    const OrdemEscolhida &padrao);

// The row of the reopened order list that holds the order and item the operator chose, both
// by their ids; -1 when that item is no longer listed (closed, removed, another process).
int linhaOrdemEscolhida(const QVector<OrdemEscolhida> &linhas, const OrdemEscolhida &escolhida);

// The print confirmation found the chosen order or item no longer valid (standard message,
// size 18).
QString mensagemOrdemEscolhidaInvalida(const QString &textoOrdem, const OrdemEscolhida &escolhida);

// The product an order label asks for (edtEtiquetaExit, when the product field is enabled).
enum class OrderLabelProduct {
    RowProduct,         // the first row's codigo_produto
    GroupedMaterial,    // "OP" label of a grouped process: the product made from the row
                        // product's material (ProdutoDoMaterialAgrupado)
};
OrderLabelProduct orderLabelProduct(bool opLabel, const QVariant &possuiProcessoAgrupado);

// --- messages -------------------------------------------------------------------------------

// No order at all for the product (station message window, size 13, only "&OK").
QString noActiveOrderMessage(const QString &codigoProduto);
// The default order is inactive (station message window, size 13, only "&OK").
QString inactiveDefaultOrderMessage(const QString &orderListText);
// Product entry found no order (error dialog; not while entry is closed).
QString noOrderForEntryMessage();
// Replicating labels and the product has no other order (station message window, size 11).
QString productClosedMessage();

} // namespace station
