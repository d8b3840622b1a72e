-- A small plant for the database tests: company 1, one deboning line with a process, one
-- product with packaging and EAN, an order with one item started today, a lot, reasons,
-- a terminal with a scale, shelves.
INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorífico Teste', '1234');
INSERT INTO vorda.config_vorda (utiliza_wf_producao) VALUES (0);
INSERT INTO vorda_mat.tipo_movimentacao VALUES (10, 'Produção', 'PRD');
INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, sql, ativo) VALUES (1, 'Caixa', 'SELECT 1 X FROM dual', 1);
INSERT INTO vorda_mat.material (codigo_material, descricao, id_layout_exp, codigo_almoxarifado) VALUES (100, 'Carne bovina', 1, 7);
INSERT INTO vorda_ven.linha VALUES (1, 'Desossa', 'P');
INSERT INTO vorda_ven.embalagem (id_embalagem, descricao, peso) VALUES (1, 'Caixa 20 kg', 0.400);
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material,
       id_embalagem, peso_bruto, peso_liquido, quantidade_embalagem, embalagem_individual, embalagem_coletiva)
VALUES (1, 1001, 'Contrafilé', 1, 100, 1, 20, 19.5, 4, 0.010, 0.050),
       (2, 1002, 'Alcatra', 1, 100, 1, 18, 17.5, 2, 0, 0);
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, codigo_ean) VALUES (1, 1, '7891234567895');
INSERT INTO vorda_pcp.parametros (id_parametros, codigo_empresa, producao, dias_limite_producao)
VALUES (1, 1, 10, 2);
INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, codigo_fabrica, codigo_almoxarifado_producao)
VALUES (1, 1, 'Desossa 1', 'D', 12, 3);
INSERT INTO vorda_pcp.processo VALUES (1, 'Embalagem');
INSERT INTO vorda_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, sequencia)
VALUES (1, 1, 1, 1);
INSERT INTO vorda_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, operacao, origem)
VALUES (1, 1, 1, 'Produção normal', 'PR', 'P');
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, origem, data_programacao)
VALUES (1, 1, 'OP teste', 'P', LOCALTIMESTAMP(0)::date);
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir, id_parametro_lote)
VALUES (1, 1, 1, 100, 1), (2, 1, 2, 50, 1);
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1, 'A');
INSERT INTO vorda_pcp.motivo_estorno_producao VALUES (1, 'Peso errado'), (2, 'Etiqueta danificada');
INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) VALUES (1, 1, 'TERM01');
INSERT INTO vorda_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'TOLEDO', 'G');
INSERT INTO vorda_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, descricao_balanca, porta)
VALUES (1, 1, 1, 'Balança 1', 'COM1');

-- inserts a box of product 1 on order 1, item 1; returns its id
CREATE FUNCTION pg_temp.nova_caixa(p_numero text, p_peso numeric DEFAULT 19.5)
RETURNS integer LANGUAGE sql AS $$
  INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, quantidade,
         id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, nome_terminal, producao)
  VALUES (p_numero, LOCALTIMESTAMP(0)::date, 1, p_peso, 4, 1, 1, 1, 'TERM01', 1)
  RETURNING id_lote_entrada
$$;

-- raises when the statement does not fail with the SQLSTATE given
CREATE FUNCTION pg_temp.espera_erro(p_sql text, p_sqlstate text, p_descricao text)
RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE p_sql;
  RAISE EXCEPTION 'expected an error (%): %', p_descricao, p_sql USING ERRCODE = 'VT001';
EXCEPTION
  WHEN SQLSTATE 'VT001' THEN RAISE;
  WHEN OTHERS THEN
    IF p_sqlstate IS NOT NULL AND SQLSTATE <> p_sqlstate THEN
      RAISE EXCEPTION '% failed with % (%) instead of %', p_descricao, SQLSTATE, SQLERRM, p_sqlstate;
    END IF;
    RETURN SQLERRM;
END $$;
