#pragma once
// Shelf storage: whether a product's boxes go onto shelves and of which kind ("P" the
// product's own shelves, "A" the general ones), and the placement of a new box into one free
// slot. The placement is one call of the server routine pkg_prateleira.atualiza_prateleira,
// which takes a slot only while it is still free: it waits, bounded, for a slot another
// terminal is taking and chooses again when that terminal took it first; the schema's unique
// key on item_prateleira.id_lote_entrada keeps a box from taking two slots.

#include <QString>

namespace labels {

struct ShelfDecision {
    bool controlaPrateleira = false;
    QString tipoPrateleira;   // kept as it was when the decision stops early
};

// The decision for the line's process type `origem` ("D", "E", "M", ...), the company's
// parameters and the product code. Database errors pass up.
ShelfDecision VerificaPrateleira(const QString &connection, const QString &origem, bool utilizaEstocagemProducao,
                                 bool utilizaEstocagemMiudos, const QString &codigoProduto,
                                 const QString &tipoAtual);

// Puts the box `numeroCaixa` into a free slot of the shelf set of `tipoPrateleira` for the
// product; "P" with every product slot taken meanwhile takes a general slot. Returns the
// slot's id, or 0 when no slot is free (not an error). Waits at most
// esperaPrateleiraMs() for each slot lock; a longer wait is the error 55P03. Database errors
// pass up.
int ColocaNaPrateleira(const QString &connection, const QString &tipoPrateleira, double sequencialProduto,
                       const QString &numeroCaixa);

// The longest wait for one slot lock: settings key labels/shelf_lock_timeout_ms (default
// 5000, 1 to 600000).
int esperaPrateleiraMs();

// Frees the slot of a box (an undo or a reversal).
void LiberaPrateleira(const QString &connection, const QVariant &idLoteEntrada);

namespace sql {
extern const QString Q_VerificaPrateleira;   // :sequencial_produto
extern const QString Q_PrateleiraProduto;    // :sequencial_produto
extern const QString ColocaCaixa;            // :tipo_prateleira, :sequencial_produto, :numero_caixa, :espera_ms
}

} // namespace labels
