-- Demo plant: a boxing line with pre-labels and a product whose pieces carry internal labels.
-- Line 6 reads the pre-label printed at boxing (pre-weighed products take their piece count
-- from it); its order 1007 also produces a rib whose every piece carries a registered internal
-- label that is read before weighing.

INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa,
       codigo_almoxarifado_producao, codigo_fabrica, desativar_controle_pc_produz, permite_selecionar_op,
       lote_abate_etiqueta_op_destino, informar_qtde_pecas, possui_etapas_producao,
       localiza_op_said_prod_codbarra, identifica_produto_produzir, permite_alt_dt_impres_sd_prd,
       utiliza_esteira_automatizada, obriga_ordem_recebimento_op, utiliza_pre_etq_quantidade,
       pre_etiqueta_saida_producao, pre_etiqueta_idalfanumerico, fornecedor_esteira_automat)
VALUES (6, 1, 'ENCAIXOTAMENTO - PRE-ETIQUETAS', 'D', 1, 20, 106, 0, 0, 0, 1, 0, 0, 'C', 1, 1, 0, 0, 0, 0,
        'ESTEIRA DE ENCAIXOTAMENTO');
INSERT INTO vorda_pcp.usuario_linha_producao (id_linha_producao, usuario)
SELECT 6, u FROM unnest(ARRAY['OPERADOR', 'SUPERVISOR', 'STATION_ADMIN']) u;

INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material,
       id_embalagem, id_grupo, tipo_unidade_medida, codigo_unidade_medida, peso_bruto, peso_liquido,
       quantidade_embalagem, embalagem_individual, embalagem_coletiva, percentual_variacao_embalagem,
       permite_peso_padrao, tipo_peso_padrao, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo,
       tipo_classificacao, utiliza_gancheira, tara_gancheira, tara_carretilha,
       utiliza_recipiente_industrial, tara_vara, exige_etiqueta_interna, lote_abate_etiqueta,
       imprimir_etiqueta_producao, dias_validade, registro_rotulo, descricao_ministerio, utiliza_pre_pesagem)
VALUES
  (13, 6001, 'MAMINHA BOVINA PRE-PESADA', 1, 100, 1, 1, 'P', 'KG', 24.000, 23.000, 6, 0, 0, 30,
      0, NULL, 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0, 1, 30, '0005/4567', 'Maminha bovina resfriada', 1),
  (14, 6002, 'COSTELA BOVINA ETIQUETADA', 1, 100, 1, 2, 'P', 'KG', 24.000, 23.000, 3, 0, 0, 30,
      0, NULL, 0, 0, NULL, 0, 0, 0, 0, 0, 1, 0, 1, 30, '0006/4567', 'Costela bovina resfriada', 0);
INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES
  (13, 1, '13', '7891000013007'), (14, 1, '13', '7891000014004');

INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, operacao, origem,
       prioridade, data_programacao, id_contrato)
VALUES (1007, 6, 'OP DESOSSA - ENCAIXOTAMENTO', 'A', 'P', 'P', 1, (LOCALTIMESTAMP(0) - interval '5 hours')::date, NULL);
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio)
VALUES (1007, 'A', least(LOCALTIMESTAMP(0), (LOCALTIMESTAMP(0) - interval '5 hours')::date + interval '5 hours'));
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, id_processo, quantidade_produzir, tolerancia, id_layout_exp, id_idioma,
       qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_parametro_lote, dias_validade)
VALUES (10071, 1007, 13, 'A', 1, NULL, 1000, 5, 2, 1, 1, 10, 15, 30, 1, 30),
       (10072, 1007, 14, 'A', 2, NULL, 1000, 5, 2, 1, 1, 10, 15, 30, 1, 30);

-- Pre-labels 101 to 150 of the pre-weighed product (6 pieces each), for any order; the code
-- read is the product code in 9 digits and the pre-label number in 10 digits.
INSERT INTO vorda_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, sequencial_produto, id_linha_producao, pecas,
       amostra, data_coleta_amostra, id_tabela_pcp)
SELECT 100 + s, 'PM' || lpad((100 + s)::text, 5, '0'), 13, 6, 6, 'N', NULL, 0 FROM generate_series(1, 50) s;

-- Internal labels of the rib's pieces: order item (10 digits), product (8), piece (4).
INSERT INTO vorda_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra, id_item_tabela_pcp, sequencial_produto)
SELECT 5000 + s, lpad('10072', 10, '0') || lpad('6002', 8, '0') || lpad(s::text, 4, '0'), 10072, 14
  FROM generate_series(1, 150) s;
