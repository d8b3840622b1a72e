-- Demo plant (3 of 4): materials, product lines, packaging, families and groups, products
-- with EAN-13 codes, packaging tares and standard weights.

INSERT INTO vorda_mat.material (codigo_material, descricao, id_layout_exp, codigo_almoxarifado) VALUES
  (100, 'Cortes bovinos resfriados', 2, 20),
  (200, 'Miúdos bovinos', 1, 21),
  (300, 'Carcaça bovina (quartos)', 2, 22),
  (400, 'Embutidos', 2, 23),
  (500, 'Industrializados', 1, 24),
  (900, 'Carcaça bovina (matéria-prima)', NULL, 10);

INSERT INTO vorda_ven.linha (id_linha, descricao, origem) VALUES
  (1, 'Cortes desossados', 'P'), (2, 'Miúdos', 'M'), (3, 'Carne com osso', 'T'),
  (4, 'Embutidos', 'E'), (5, 'Industrializados', 'I');

INSERT INTO vorda_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica) VALUES
  (1, 'Caixa papelão 25 kg', 0.450, 0, 0),
  (2, 'Caixa papelão 12 kg com saco plástico', 0.400, 1, 0.050),
  (3, 'Caixa plástica retornável', 1.200, 0, 0),
  (4, 'Bandeja com filme', 0.080, 0, 0);

INSERT INTO vorda_pcp.familia (id_familia, descricao) VALUES (1, 'Cortes bovinos'), (2, 'Miúdos');
INSERT INTO vorda_pcp.grupo (id_grupo, descricao, id_familia) VALUES
  (1, 'Traseiro', 1), (2, 'Dianteiro', 1), (3, 'Vísceras', 2);
INSERT INTO vorda_pcp.familia_materia_prima (id_familia_materia_prima, id_familia, codigo_material, rendimento)
VALUES (1, 1, 900, 0.72), (2, 2, 900, 0.05);

INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material,
       id_embalagem, id_grupo, tipo_unidade_medida, codigo_unidade_medida, peso_bruto, peso_liquido,
       quantidade_embalagem, embalagem_individual, embalagem_coletiva, percentual_variacao_embalagem,
       permite_peso_padrao, tipo_peso_padrao, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo,
       tipo_classificacao, utiliza_gancheira, tara_gancheira, tara_carretilha,
       utiliza_recipiente_industrial, tara_vara, exige_etiqueta_interna, lote_abate_etiqueta,
       imprimir_etiqueta_producao, dias_validade, registro_rotulo, descricao_ministerio)
VALUES
  (1, 1001, 'CONTRAFILE BOVINO RESFRIADO', 1, 100, 1, 1, 'P', 'KG', 25.000, 24.000, 4, 0.010, 0.050, 30,
      0, NULL, 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0, 1, 30, '0001/4567', 'Contrafilé bovino resfriado embalado a vácuo'),
  (2, 1002, 'ALCATRA BOVINA RESFRIADA', 1, 100, 1, 1, 'P', 'KG', 22.000, 21.000, 3, 0.010, 0.050, 30,
      0, NULL, 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0, 1, 30, '0002/4567', 'Alcatra bovina resfriada embalada a vácuo'),
  (3, 1003, 'PICANHA BOVINA RESFRIADA', 1, 100, 2, 1, 'P', 'KG', 12.000, 11.000, 8, 0.005, 0, 30,
      1, 'V', 0.200, 0.300, NULL, 0, 0, 0, 0, 0, 0, 0, 1, 30, '0003/4567', 'Picanha bovina resfriada'),
  (4, 1004, 'COSTELA BOVINA RESFRIADA', 1, 100, 1, 2, 'P', 'KG', 20.000, 19.000, 2, 0, 0.050, 30,
      0, NULL, 0, 0, NULL, 0, 0, 0, 0, 0, 0, 1, 1, 30, '0004/4567', 'Costela bovina resfriada'),
  (5, 2001, 'FIGADO BOVINO CONGELADO', 2, 200, 1, 3, 'P', 'KG', 20.000, 19.500, 0, 0, 0, 30,
      1, 'A', 0, 0, NULL, 0, 0, 0, 1, 0.350, 0, 0, 1, 365, '0101/4567', 'Fígado bovino congelado'),
  (6, 2002, 'CORACAO BOVINO CONGELADO', 2, 200, 1, 3, 'P', 'KG', 18.000, 17.500, 0, 0, 0, 30,
      0, NULL, 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0, 1, 365, '0102/4567', 'Coração bovino congelado'),
  (7, 3001, 'TRASEIRO SERROTE BOVINO', 3, 300, 3, 1, 'P', 'KG', 90.000, 88.000, 1, 0, 0, 0,
      0, NULL, 0, 0, 'CCO', 1, 0, 0, 0, 0, 0, 0, 1, 10, '0201/4567', 'Quarto traseiro bovino'),
  (8, 4001, 'LINGUICA TOSCANA 5 KG', 4, 400, 1, NULL, 'U', 'CX', 5.500, 5.000, 10, 0.010, 0.050, 10,
      1, 'A', 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0, 1, 60, '0301/4567', 'Linguiça toscana resfriada'),
  (9, 5001, 'HAMBURGUER BOVINO 56 G', 5, 500, 4, NULL, 'U', 'CX', 4.000, 3.360, 60, 0.001, 0.020, 10,
      1, 'A', 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0, 1, 180, '0401/4567', 'Hambúrguer bovino congelado');

-- A second product on each of the bone-in, sausage and processed lines.
INSERT INTO vorda_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material,
       id_embalagem, id_grupo, tipo_unidade_medida, codigo_unidade_medida, peso_bruto, peso_liquido,
       quantidade_embalagem, embalagem_individual, embalagem_coletiva, percentual_variacao_embalagem,
       permite_peso_padrao, tipo_peso_padrao, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo,
       tipo_classificacao, utiliza_gancheira, tara_gancheira, tara_carretilha,
       utiliza_recipiente_industrial, tara_vara, exige_etiqueta_interna, lote_abate_etiqueta,
       imprimir_etiqueta_producao, dias_validade, registro_rotulo, descricao_ministerio)
VALUES
  (10, 3002, 'DIANTEIRO BOVINO', 3, 300, 3, 2, 'P', 'KG', 80.000, 78.000, 1, 0, 0, 0,
      0, NULL, 0, 0, 'CCO', 0, 0, 0.900, 0, 0, 0, 0, 1, 10, '0202/4567', 'Quarto dianteiro bovino'),
  (11, 4002, 'SALSICHA HOT DOG 3 KG', 4, 400, 1, NULL, 'U', 'CX', 3.400, 3.000, 6, 0.010, 0.050, 10,
      1, 'A', 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0, 1, 60, '0302/4567', 'Salsicha resfriada'),
  (12, 5002, 'ALMONDEGA BOVINA 1 KG', 5, 500, 4, NULL, 'U', 'CX', 6.500, 6.000, 6, 0.020, 0.020, 10,
      0, NULL, 0, 0, NULL, 0, 0, 0, 1, 0.250, 0, 0, 1, 180, '0402/4567', 'Almôndega bovina congelada');

INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES
  (10, 1, '13', '7891000010006'), (11, 1, '13', '7891000011003'), (12, 1, '13', '7891000012000');

INSERT INTO vorda_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) VALUES
  (1, 1, '13', '7891000001004'), (2, 1, '13', '7891000002001'), (3, 1, '13', '7891000003008'),
  (4, 1, '13', '7891000004005'), (5, 1, '13', '7891000005002'), (6, 1, '13', '7891000006009'),
  (7, 1, '13', '7891000007006'), (8, 1, '13', '7891000008003'), (9, 1, '13', '7891000009000');

-- Yield traceability: raw material counted for the front-quarter group; groups counted
-- against the rib.
INSERT INTO vorda_pcp.grupo_materia_prima (id_grupo_materia_prima, id_grupo, sequencial_produto) VALUES (1, 2, 7);
INSERT INTO vorda_pcp.familia_composicao_produto (id_familia_composicao_produto, sequencial_produto, id_grupo)
VALUES (1, 4, 1);
INSERT INTO vorda_pcp.ficha_tecnica_item (id_ficha_tecnica_item, sequencial_produto, codigo_material, especie, quantidade)
VALUES (1, 1, 900, 'M', 1.3), (2, 2, 900, 'M', 1.3), (3, 3, 900, 'M', 1.3), (4, 4, 900, 'M', 1.2);

INSERT INTO vorda_pcp.recipiente_industrial (id_recipiente_industrial, codigo, descricao, peso) VALUES
  (1, 10, 'Caixa plástica 60 L', 2.100), (2, 20, 'Carrinho inox', 18.500), (3, 30, 'Bandeja inox', 1.350);

-- The last blocking record of a material decides: released after a block.
INSERT INTO vorda_mat.historico_bloqueio_material (codigo_material, tipo, data, motivo) VALUES
  (200, 'B', LOCALTIMESTAMP(0) - interval '10 days', 'Análise laboratorial'),
  (200, 'L', LOCALTIMESTAMP(0) - interval '9 days', 'Laudo aprovado');
