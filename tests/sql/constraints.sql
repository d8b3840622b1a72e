-- Constraints that keep the production records sound.
\ir fixture.sql

SELECT pg_temp.nova_caixa('000000001012');

DO $$
DECLARE m text;
BEGIN
  -- A box number identifies one box.
  m := pg_temp.espera_erro($q$SELECT pg_temp.nova_caixa('000000001012')$q$, '23505', 'duplicate box number');
  IF pkg_erro.mensagem_erro(m) NOT LIKE 'Número de caixa%já existe%' THEN
    RAISE EXCEPTION 'duplicate box number not worded for the operator: %', pkg_erro.mensagem_erro(m);
  END IF;
  -- A box has a number, a product and an order.
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp)
                              VALUES (NULL, LOCALTIMESTAMP(0), 1, 10, 1)$q$, '23502', 'box without number');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp)
                              VALUES ('  ', LOCALTIMESTAMP(0), 1, 10, 1)$q$, '23514', 'box with a blank number');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp)
                              VALUES ('X1', LOCALTIMESTAMP(0), NULL, 10, 1)$q$, '23502', 'box without product');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp)
                              VALUES ('X2', LOCALTIMESTAMP(0), 1, 10, NULL)$q$, '23502', 'box without order');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp)
                              VALUES ('X3', LOCALTIMESTAMP(0), 999, 10, 1)$q$, '23503', 'box of an unknown product');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp)
                              VALUES ('X4', LOCALTIMESTAMP(0), 1, 10, 999)$q$, '23503', 'box of an unknown order');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp)
                              VALUES ('X5', LOCALTIMESTAMP(0), 1, -0.5, 1)$q$, '23514', 'negative net weight');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp, tara_total)
                              VALUES ('X6', LOCALTIMESTAMP(0), 1, 10, 1, -0.1)$q$, '23514', 'negative tare');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp, quantidade)
                              VALUES ('X7', LOCALTIMESTAMP(0), 1, 10, 1, -1)$q$, '23514', 'negative pieces');
END $$;

-- Server-filled columns of a box.
DO $$
DECLARE b record;
BEGIN
  SELECT * INTO b FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000001012';
  IF b.data_etiqueta IS NULL OR b.data_etiqueta < LOCALTIMESTAMP(0) - interval '1 minute'
     OR b.data_etiqueta > LOCALTIMESTAMP(0) THEN
    RAISE EXCEPTION 'data_etiqueta not filled with the server time: %', b.data_etiqueta;
  END IF;
  IF b.usuario_criacao IS DISTINCT FROM upper(session_user) THEN
    RAISE EXCEPTION 'usuario_criacao not filled: %', b.usuario_criacao;
  END IF;
  IF b.codigo_almoxarifado IS DISTINCT FROM 7 THEN
    RAISE EXCEPTION 'codigo_almoxarifado should come from the material (7): %', b.codigo_almoxarifado;
  END IF;
  IF (b.estorno, b.expedido, b.segunda_via, b.cancelado) IS DISTINCT FROM (0::numeric, 0::numeric, 0::numeric, 0::numeric) THEN
    RAISE EXCEPTION 'state flags of a new box are not 0';
  END IF;
  IF b.id_lote_entrada IS NULL THEN
    RAISE EXCEPTION 'id_lote_entrada not filled';
  END IF;
END $$;
-- A product without a material warehouse takes the line's.
UPDATE vorda_mat.material SET codigo_almoxarifado = NULL;
SELECT pg_temp.nova_caixa('000000002012');
DO $$
BEGIN
  IF (SELECT codigo_almoxarifado FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000002012') IS DISTINCT FROM 3 THEN
    RAISE EXCEPTION 'codigo_almoxarifado should fall back to the line''s production warehouse';
  END IF;
END $$;

-- A box occupies at most one shelf slot; a slot holds one box.
INSERT INTO vorda_pcp.prateleira VALUES (1, 1, 1, 1);
INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) VALUES (1, 1, 1), (2, 1, 2);
UPDATE vorda_pcp.item_prateleira SET id_lote_entrada =
  (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000001012') WHERE id_item_prateleira = 1;
DO $$
BEGIN
  PERFORM pg_temp.espera_erro($q$UPDATE vorda_pcp.item_prateleira SET id_lote_entrada =
      (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000001012')
      WHERE id_item_prateleira = 2$q$, '23505', 'one box in two shelf slots');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem)
      VALUES (3, 1, 1)$q$, '23505', 'two slots with one filling order on a shelf');
END $$;

-- One share row per box and slaughter lot; the generator adds pieces to it.
INSERT INTO vorda_pec.lote_abate (id_lote_abate, codigo_empresa, numero_lote, sequencia, data_abate)
VALUES (1, 1, 500, 1, LOCALTIMESTAMP(0)::date);
INSERT INTO vorda_pcp.lote_entrada_lote_abate VALUES
  (nextval('vorda_pcp.sq_lote_entrada_lote_abate'),
   (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000001012'), 1, 2);
INSERT INTO vorda_pcp.lote_entrada_lote_abate VALUES
  (nextval('vorda_pcp.sq_lote_entrada_lote_abate'),
   (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000001012'), 1, 3)
  ON CONFLICT ON CONSTRAINT lote_entrada_lote_abate_uk
  DO UPDATE SET quantidade_peca = vorda_pcp.lote_entrada_lote_abate.quantidade_peca + EXCLUDED.quantidade_peca;
DO $$
BEGIN
  IF (SELECT sum(quantidade_peca) FROM vorda_pcp.lote_entrada_lote_abate) <> 5
     OR (SELECT count(*) FROM vorda_pcp.lote_entrada_lote_abate) <> 1 THEN
    RAISE EXCEPTION 'slaughter-lot shares of one box and lot should be one row with 5 pieces';
  END IF;
END $$;

-- A pre-label produces one box at a time; after the box is reversed and the link cleared it
-- can be used again.
INSERT INTO vorda_pcp.pre_etiqueta (id_pre_etiqueta, sequencial_produto, pecas) VALUES (45, 1, 4);
INSERT INTO vorda_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada)
VALUES (nextval('vorda_pcp.sq_producao_automatica'), 45,
        (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000001012'));
DO $$
BEGIN
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada)
      VALUES (nextval('vorda_pcp.sq_producao_automatica'), 45,
              (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000002012'))$q$,
      '23505', 'one pre-label on two boxes');
END $$;
UPDATE vorda_pcp.producao_automatica SET id_lote_entrada = NULL WHERE id_pre_etiqueta = 45;
INSERT INTO vorda_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada)
VALUES (nextval('vorda_pcp.sq_producao_automatica'), 45,
        (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000002012'));
-- One reading of a pre-label that issues several boxes: the further boxes' rows name the
-- reading's main row and are accepted beside it.
INSERT INTO vorda_pcp.producao_automatica (id_producao_automatica, id_pre_etiqueta, id_lote_entrada,
       id_producao_automatica_principal)
VALUES (nextval('vorda_pcp.sq_producao_automatica'), 45,
        (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000001012'),
        (SELECT id_producao_automatica FROM vorda_pcp.producao_automatica
          WHERE id_pre_etiqueta = 45 AND id_lote_entrada IS NOT NULL AND id_producao_automatica_principal IS NULL));

-- Deleting a box releases its slot, internal labels and pre-label link, and takes its
-- slaughter-lot shares with it.
INSERT INTO vorda_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra, id_lote_entrada)
VALUES (1, '0000000001000010010001', (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000001012'));
DELETE FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000000001012';
DO $$
BEGIN
  IF (SELECT id_lote_entrada FROM vorda_pcp.item_prateleira WHERE id_item_prateleira = 1) IS NOT NULL THEN
    RAISE EXCEPTION 'slot not freed by the delete of its box';
  END IF;
  IF (SELECT id_lote_entrada FROM vorda_pcp.etiqueta_interna WHERE id_etiqueta_interna = 1) IS NOT NULL THEN
    RAISE EXCEPTION 'internal label not released by the delete of its box';
  END IF;
  IF EXISTS (SELECT 1 FROM vorda_pcp.lote_entrada_lote_abate) THEN
    RAISE EXCEPTION 'slaughter-lot shares survived the delete of their box';
  END IF;
END $$;

-- Other refusals of bad input.
DO $$
BEGIN
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)
      VALUES (9, 1, 'X', 'Z')$q$, '23514', 'unknown process type');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, codigo_fabrica)
      VALUES (9, 1, 'X', 'D', 1000)$q$, '23514', 'factory code of four digits');
  INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'Outra');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.parametros (id_parametros, codigo_empresa, hora_inicio_dia)
      VALUES (9, 2, '6:00')$q$, '23514', 'start of day not HH24:MI');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.parametros (id_parametros, codigo_empresa)
      VALUES (9, 1)$q$, '23505', 'second parameter row of a company');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao)
      VALUES (9, 1, 'TERM01')$q$, '23505', 'two rows for one terminal');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, comunicacao)
      VALUES (9, 1, 'I')$q$, '23514', 'TCP scale without address');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao)
      VALUES (1, 'S')$q$, '23505', 'two open periods of one order');
  PERFORM pg_temp.espera_erro($q$UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'X' WHERE id_item_tabela_pcp = 1$q$,
      '23514', 'unknown item state');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra)
      VALUES (2, '123')$q$, '23514', 'internal label not of 22 characters');
  PERFORM pg_temp.espera_erro($q$INSERT INTO vorda_rh.funcionario (id_funcionario, nome, username)
      VALUES (1, 'x', 'lower')$q$, '23514', 'user name not in upper case');
END $$;
