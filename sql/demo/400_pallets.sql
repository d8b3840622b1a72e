-- Pallets in the demo session: the sausage item (product 4001 on the sausage line) is produced
-- on pallets of 5 boxes, so the scripted operator fills one pallet, which closes, prints its
-- label and opens the next.
UPDATE vorda_pcp.item_tabela_pcp SET quantidade_produzida_pallet = 5 WHERE id_item_tabela_pcp = 10041;
