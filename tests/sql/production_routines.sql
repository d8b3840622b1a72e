-- Server routines of production: tare, order state, shifts, closing orders, scale port,
-- pallet storage, shelf placement, accounting inconsistencies.
\ir fixture.sql

-- vorda_ven.peso_bruto_produto(product, 0, pieces, 1, 0): the packaging tare for the pieces
-- (box 0.400 + collective 0.050 + 0.010 per piece).
DO $$
DECLARE c record; r numeric;
BEGIN
  FOR c IN SELECT * FROM (VALUES (0, 0.450), (4, 0.490), (10, 0.550)) AS t(pecas, esperado) LOOP
    r := vorda_ven.peso_bruto_produto(1::float8, 0::float8, c.pecas::float8, 1::float8, 0::float8);
    IF r <> c.esperado THEN
      RAISE EXCEPTION 'peso_bruto_produto(1, 0, %, 1, 0) = %, expected %', c.pecas, r, c.esperado;
    END IF;
  END LOOP;
  IF vorda_ven.peso_bruto_produto(1, 0, 4, 1, 0) <> 0.490 THEN
    RAISE EXCEPTION 'peso_bruto_produto with integer arguments';
  END IF;
  IF vorda_ven.peso_bruto_produto(1::numeric, 0::numeric, 4::bigint, 1::numeric, 0::numeric) <> 0.490 THEN
    RAISE EXCEPTION 'peso_bruto_produto with mixed arguments';
  END IF;
  IF vorda_ven.peso_bruto_produto(1, 0, 4, 1, 1) <> 19.990 THEN
    RAISE EXCEPTION 'peso_bruto_produto with the product weight';
  END IF;
  IF vorda_ven.peso_bruto_produto(2, 0, 2, 1, 0) <> 0.400 THEN
    RAISE EXCEPTION 'peso_bruto_produto of a product with box only';
  END IF;
  PERFORM pg_temp.espera_erro('SELECT vorda_ven.peso_bruto_produto(999, 0, 1, 1, 0)', 'P0002', 'unknown product');
END $$;

-- Order state from the hours history.
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, origem) VALUES
  (2, 1, 'sem histórico', 'P'), (3, 1, 'parada', 'P'), (4, 1, 'inativa', 'P');
UPDATE vorda_pcp.tabela_pcp SET situacao = 'I' WHERE id_tabela_pcp = 4;
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio, data_fim)
VALUES (3, 'A', LOCALTIMESTAMP(0) - interval '2 hours', LOCALTIMESTAMP(0) - interval '1 hour');
DO $$
DECLARE c record;
BEGIN
  FOR c IN SELECT * FROM (VALUES (1, 'Iniciada', 'A'), (2, 'Não Iniciada', NULL), (3, 'Parada', NULL),
                                 (4, 'Inativa', NULL)) AS t(id, situacao, historico) LOOP
    IF pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(c.id::float8) IS DISTINCT FROM c.situacao THEN
      RAISE EXCEPTION 'situacao_tabela_pcp(%) = %, expected %', c.id,
        pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(c.id::float8), c.situacao;
    END IF;
    IF pkg_historico_horas_tabela_pcp.situacao_historico(c.id::bigint) IS DISTINCT FROM c.historico THEN
      RAISE EXCEPTION 'situacao_historico(%) = %, expected %', c.id,
        pkg_historico_horas_tabela_pcp.situacao_historico(c.id::bigint), c.historico;
    END IF;
  END LOOP;
  -- Supplementary hours also allow production.
  UPDATE vorda_pcp.historico_horas_tabela_pcp SET data_fim = LOCALTIMESTAMP(0) WHERE id_tabela_pcp = 1;
  INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1, 'S');
  IF pkg_historico_horas_tabela_pcp.situacao_historico(1) <> 'S'
     OR substr(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(1), 1, 30) <> 'Iniciada' THEN
    RAISE EXCEPTION 'supplementary-hours period not reported';
  END IF;
  PERFORM pg_temp.espera_erro('SELECT pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(999)', 'P0002', 'unknown order');
  PERFORM pg_temp.espera_erro('SELECT pkg_historico_horas_tabela_pcp.situacao_historico(999)', 'P0002', 'unknown order');
  IF pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(NULL::numeric) IS NOT NULL THEN
    RAISE EXCEPTION 'situacao_tabela_pcp(null) should be null';
  END IF;
END $$;

-- Shifts: a line without shifts shows every order; with shifts, an order of a shift shows
-- only while its shift is current, an order without shift always (call with 'I').
DO $$
DECLARE
  agora time := LOCALTIMESTAMP(0)::time;
  fmt text := 'HH24:MI';
BEGIN
  IF pkg_linha_producao.visualizaopturno(1::float8, 1::float8, 'I') <> 1 THEN
    RAISE EXCEPTION 'line without shifts must show the order';
  END IF;
  -- current shift: from one hour ago to one hour ahead (wrapping midnight when needed)
  INSERT INTO vorda_pcp.turno_linha_producao VALUES
    (1, 1, 'atual', to_char(agora - interval '1 hour', fmt), to_char(agora + interval '1 hour', fmt)),
    (2, 1, 'outro', to_char(agora + interval '2 hours', fmt), to_char(agora + interval '3 hours', fmt));
  UPDATE vorda_pcp.tabela_pcp SET id_turno_linha_producao = 1 WHERE id_tabela_pcp = 1;
  UPDATE vorda_pcp.tabela_pcp SET id_turno_linha_producao = 2 WHERE id_tabela_pcp = 2;
  IF pkg_linha_producao.visualizaopturno(1, 1, 'I') <> 1 THEN
    RAISE EXCEPTION 'order of the current shift must show';
  END IF;
  IF pkg_linha_producao.visualizaopturno(2::bigint, 1::bigint, 'I') <> 0 THEN
    RAISE EXCEPTION 'order of another shift must not show';
  END IF;
  IF pkg_linha_producao.visualizaopturno(3, 1, 'I') <> 1 THEN
    RAISE EXCEPTION 'order without shift must show with I';
  END IF;
  IF pkg_linha_producao.visualizaopturno(3, 1, 'X') <> 0 THEN
    RAISE EXCEPTION 'order without shift must not show with another kind';
  END IF;
  PERFORM pg_temp.espera_erro($q$SELECT pkg_linha_producao.visualizaopturno(999, 1, 'I')$q$, 'P0002', 'unknown order');
  UPDATE vorda_pcp.tabela_pcp SET id_turno_linha_producao = NULL;
  DELETE FROM vorda_pcp.turno_linha_producao;
END $$;

-- An order that stays open is decided without locking its row: the call, as a box's
-- confirmation makes it for every box, leaves its transaction without an id (nothing to write
-- to disk at its commit), also when the item checked is not complete yet.
DO $$
BEGIN
  IF pkg_tabela_pcp.encerra_ordem_producao(1) <> 0 THEN
    RAISE EXCEPTION 'an order with items to produce was closed';
  END IF;
  PERFORM pkg_tabela_pcp.verifica_quantidade_produzida(1, (SELECT p.codigo_produto FROM vorda_ven.produto p
                                                          JOIN vorda_pcp.item_tabela_pcp i ON i.sequencial_produto = p.sequencial_produto
                                                          WHERE i.id_item_tabela_pcp = 1), 'K', 1);
  IF pg_current_xact_id_if_assigned() IS NOT NULL THEN
    RAISE EXCEPTION 'checking an order that stays open wrote (transaction id %)', pg_current_xact_id_if_assigned();
  END IF;
END $$;

-- Closing an order: only when it has items and all are completed.
DO $$
BEGIN
  IF pkg_tabela_pcp.encerra_ordem_producao(1::float8) <> 0
     OR (SELECT situacao FROM vorda_pcp.tabela_pcp WHERE id_tabela_pcp = 1) <> 'A' THEN
    RAISE EXCEPTION 'an order with items to produce was closed';
  END IF;
  UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 1;
  IF pkg_tabela_pcp.encerra_ordem_producao(1) <> 0 THEN
    RAISE EXCEPTION 'an order with one item left was closed';
  END IF;
  UPDATE vorda_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 2;
  IF pkg_tabela_pcp.encerra_ordem_producao(1::bigint) <> 1 THEN
    RAISE EXCEPTION 'an order with every item completed was not closed';
  END IF;
  IF (SELECT situacao || (data_encerramento IS NOT NULL)::text FROM vorda_pcp.tabela_pcp WHERE id_tabela_pcp = 1) <> 'Etrue'
     OR EXISTS (SELECT 1 FROM vorda_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = 1 AND data_fim IS NULL) THEN
    RAISE EXCEPTION 'closed order not marked or its period still open';
  END IF;
  IF pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(1) <> 'Encerrada' THEN
    RAISE EXCEPTION 'closed order not reported as Encerrada';
  END IF;
  IF pkg_tabela_pcp.encerra_ordem_producao(1) <> 0 THEN
    RAISE EXCEPTION 'closing twice should change nothing';
  END IF;
  IF pkg_tabela_pcp.encerra_ordem_producao(2) <> 0 THEN
    RAISE EXCEPTION 'an order without items was closed';
  END IF;
  PERFORM pg_temp.espera_erro('SELECT pkg_tabela_pcp.encerra_ordem_producao(999)', 'P0002', 'unknown order');
END $$;

-- The detected serial port is stored on the scale item, in upper case.
SELECT pkg_parametro_balanca_item.setar_porta_serial_balanca(p_id_parametro_balanca_item => 1::float8, p_porta => 'com3');
DO $$
BEGIN
  IF (SELECT porta FROM vorda_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 1) <> 'COM3' THEN
    RAISE EXCEPTION 'setar_porta_serial_balanca did not store the port';
  END IF;
  PERFORM pg_temp.espera_erro($q$SELECT pkg_parametro_balanca_item.setar_porta_serial_balanca(999, 'COM1')$q$, 'P0002', 'unknown scale item');
  PERFORM pg_temp.espera_erro($q$SELECT pkg_parametro_balanca_item.setar_porta_serial_balanca(1, ' ')$q$, '22023', 'blank port');
END $$;

-- A closed pallet is stored at an address and chamber.
INSERT INTO vorda_mat.endereco_almoxarifado VALUES (5, 7, 2, 'Câmara 2, rua A');
INSERT INTO vorda_pcp.pallet (id_pallet, id_item_tabela_pcp, situacao) VALUES (nextval('vorda_pcp.sq_pallet'), 1, 'C');
SELECT pkg_pallet.alocar_pallet((SELECT max(id_pallet) FROM vorda_pcp.pallet)::float8, 5::float8, 2::float8);
DO $$
DECLARE p record;
BEGIN
  SELECT * INTO p FROM vorda_pcp.pallet;
  IF p.id_endereco_almoxarifado <> 5 OR p.id_camara <> 2 OR p.data_alocacao IS NULL THEN
    RAISE EXCEPTION 'alocar_pallet did not store address and chamber';
  END IF;
  PERFORM pg_temp.espera_erro('SELECT pkg_pallet.alocar_pallet(999, 5, 2)', 'P0002', 'unknown pallet');
  PERFORM pg_temp.espera_erro(format('SELECT pkg_pallet.alocar_pallet(%s, 999, 2)', p.id_pallet), 'P0002', 'unknown address');
  -- Closing a pallet records the time.
  UPDATE vorda_pcp.pallet SET situacao = 'I';
  UPDATE vorda_pcp.pallet SET situacao = 'C';
  IF (SELECT data_fechamento FROM vorda_pcp.pallet) IS NULL THEN
    RAISE EXCEPTION 'closing time of a pallet not recorded';
  END IF;
END $$;

-- Shelf placement: sequential filling by ORDEM until a group's last slot is taken, then the
-- lowest free ORDEM of the first group with room; kind A uses the general shelves, and so does
-- kind P once the product's shelves have no free slot left (S5).
INSERT INTO vorda_pcp.prateleira VALUES (1, 1, 3, 1), (2, 2, 3, 1), (3, 1, 9, NULL);
INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) VALUES
  (11, 1, 1), (12, 1, 2), (21, 2, 3), (22, 2, 4), (31, 3, 1);
SELECT pg_temp.nova_caixa('S' || g) FROM generate_series(1, 6) g;
DO $$
DECLARE
  c record;
  r integer;
BEGIN
  FOR c IN SELECT * FROM (VALUES ('S1', 'P', 11), ('S2', 'P', 12), ('S3', 'P', 21), ('S4', 'P', 22),
                                 ('S5', 'P', 31), ('S5', 'A', 31), ('S6', 'A', NULL), ('S6', 'X', NULL))
                    AS t(caixa, tipo, esperado) LOOP
    r := pkg_prateleira.atualiza_prateleira(c.tipo, 1::float8, c.caixa);
    IF r IS DISTINCT FROM c.esperado THEN
      RAISE EXCEPTION 'box % (kind %) went to slot %, expected %', c.caixa, c.tipo, r, c.esperado;
    END IF;
  END LOOP;
  -- Refill mode: freed slots with the lowest ORDEM come first, by aisle.
  UPDATE vorda_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_item_prateleira IN (11, 21);
  r := pkg_prateleira.atualiza_prateleira('P', 1, 'S6');
  IF r IS DISTINCT FROM 11 THEN
    RAISE EXCEPTION 'refill took slot % instead of 11', r;
  END IF;
  -- A placed box keeps its slot.
  IF pkg_prateleira.atualiza_prateleira('P', 1, 'S6') IS DISTINCT FROM 11 THEN
    RAISE EXCEPTION 'a placed box moved';
  END IF;
  PERFORM pg_temp.espera_erro($q$SELECT pkg_prateleira.atualiza_prateleira('P', 1, 'NADA')$q$, 'P0002', 'unknown box');
END $$;

-- Accounting inconsistencies: queued, moved to the list, reset.
SELECT pkg_inconsistencia_contabil.registra_inconsistencia(1, 'CH1', 'NF', '123', 'Conta contábil não parametrizada');
SELECT pkg_inconsistencia_contabil.grava_inconsistencia();
DO $$
BEGIN
  IF (SELECT count(*) FROM vorda_fis.inconsistencia_contabilizacao WHERE documento = '123') <> 1 THEN
    RAISE EXCEPTION 'grava_inconsistencia did not fill the list';
  END IF;
  IF EXISTS (SELECT 1 FROM vorda_fis.inconsistencia_pendente) THEN
    RAISE EXCEPTION 'grava_inconsistencia left the queue';
  END IF;
END $$;
SELECT pkg_inconsistencia_contabil.registra_inconsistencia(1, 'CH2', 'NF', '124', 'x');
SELECT pkg_inconsistencia_contabil.zera_inconsistencia();
DELETE FROM vorda_fis.inconsistencia_contabilizacao;
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM vorda_fis.inconsistencia_pendente)
     OR EXISTS (SELECT 1 FROM vorda_fis.inconsistencia_contabilizacao) THEN
    RAISE EXCEPTION 'zera_inconsistencia and the delete did not empty the lists';
  END IF;
END $$;
