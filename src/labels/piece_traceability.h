// The piece traceability of an order item: the pieces the raw material that entered production
// allows, those produced, those produced by the product's group, and what remains.

#pragma once

#include <QString>

namespace labels {

// Parameters :sequencial_produto, :id_item_tabela_pcp, :id_tabela_pcp. One row: restante
// (first, E x F - (P + G + C) rounded to 2 decimals), total (E x F), produzidas (P), grupo (G).
extern const QString kPecasRastreabilidade;

} // namespace labels
