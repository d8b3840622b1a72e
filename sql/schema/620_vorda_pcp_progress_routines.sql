-- The station's check of an order item's quantity, one statement: the item is closed when what
-- it produced (its boxes with PRODUCAO 1: counted for unit type 'U', else their weight) is not
-- below its quantity to produce; then, whether or not it was closed, the order is offered to
-- encerra_ordem_producao (which closes it when nothing is left to produce). Returns 1 when the
-- item was closed by this call.
CREATE FUNCTION pkg_tabela_pcp.verifica_quantidade_produzida(p_id_item_tabela_pcp numeric,
                                                             p_codigo_produto numeric,
                                                             p_tipo_unidade_medida text,
                                                             p_id_tabela_pcp numeric)
RETURNS integer LANGUAGE plpgsql
AS $$
DECLARE
  v_encerrado integer := 0;
BEGIN
  UPDATE vorda_pcp.item_tabela_pcp i
     SET situacao = 'C'
    FROM vorda_ven.produto p
   WHERE i.id_item_tabela_pcp = p_id_item_tabela_pcp
     AND p.sequencial_produto = i.sequencial_produto AND p.codigo_produto = p_codigo_produto
     AND i.situacao <> 'C'
     AND COALESCE(i.quantidade_produzir, 0)
         <= (SELECT CASE WHEN p_tipo_unidade_medida = 'U' THEN count(*) ELSE COALESCE(sum(l.peso), 0) END
               FROM vorda_pcp.lote_entrada l
              WHERE l.id_item_tabela_pcp = i.id_item_tabela_pcp AND l.producao = 1);
  GET DIAGNOSTICS v_encerrado = ROW_COUNT;
  IF COALESCE(p_id_tabela_pcp, 0) <> 0 THEN
    PERFORM pkg_tabela_pcp.encerra_ordem_producao(p_id_tabela_pcp);
  END IF;
  RETURN v_encerrado;
END $$;
