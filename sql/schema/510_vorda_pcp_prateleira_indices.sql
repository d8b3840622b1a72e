-- Slot placement looks at each shelf through these: its last slot, its highest taken and its
-- lowest free ordem (the slot at a given ordem comes from the unique key on (id_prateleira, ordem)).
CREATE INDEX item_prateleira_ultimo_ix ON vorda_pcp.item_prateleira (id_prateleira, id_item_prateleira);
CREATE INDEX item_prateleira_ocupada_ix ON vorda_pcp.item_prateleira (id_prateleira, ordem)
  WHERE id_lote_entrada IS NOT NULL;
CREATE INDEX item_prateleira_livre_ix ON vorda_pcp.item_prateleira (id_prateleira, ordem)
  WHERE id_lote_entrada IS NULL;
