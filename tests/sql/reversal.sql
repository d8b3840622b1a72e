-- Reversal of boxes, fabrication records, and the audit record of deleted boxes.
\ir fixture.sql

INSERT INTO vorda_pcp.pallet (id_pallet, id_item_tabela_pcp) VALUES (nextval('vorda_pcp.sq_pallet'), 1);
SELECT pg_temp.nova_caixa('A1'), pg_temp.nova_caixa('A2'), pg_temp.nova_caixa('A3'), pg_temp.nova_caixa('A4');
UPDATE vorda_pcp.lote_entrada SET id_pallet = (SELECT max(id_pallet) FROM vorda_pcp.pallet) WHERE numero_caixa = 'A1';
INSERT INTO vorda_pcp.prateleira VALUES (1, 1, 1, 1);
INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, id_lote_entrada)
VALUES (1, 1, 1, (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A1'));

-- Immediate reversal (UTILIZA_WF_PRODUCAO 0), box id and reason bound as float8 as the
-- station binds them; also int8 and numeric.
SELECT pkg_lote_entrada.estorna_lote_entrada(
  (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A1')::float8, 1::float8);
SELECT pkg_lote_entrada.estorna_lote_entrada(
  (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A2')::bigint, NULL);
DO $$
DECLARE b record;
BEGIN
  SELECT * INTO b FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A1';
  IF b.estorno <> 1 OR b.id_motivo_estorno IS DISTINCT FROM 1 OR b.usuario_estorno IS DISTINCT FROM upper(session_user)
     OR b.data_estorno IS NULL THEN
    RAISE EXCEPTION 'reversed box not marked: estorno %, motivo %, usuario %, data %',
      b.estorno, b.id_motivo_estorno, b.usuario_estorno, b.data_estorno;
  END IF;
  IF b.id_pallet IS NOT NULL THEN
    RAISE EXCEPTION 'reversed box still on its pallet';
  END IF;
  IF EXISTS (SELECT 1 FROM vorda_pcp.item_prateleira WHERE id_lote_entrada = b.id_lote_entrada) THEN
    RAISE EXCEPTION 'reversed box still in its shelf slot';
  END IF;
  IF (SELECT estorno FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A2') <> 1 THEN
    RAISE EXCEPTION 'reversal without a reason did not mark the box';
  END IF;
  IF (SELECT estorno FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A3') <> 0 THEN
    RAISE EXCEPTION 'another box was reversed';
  END IF;
END $$;

-- Refused reversals: the error carries a text the station shows.
UPDATE vorda_pcp.lote_entrada SET expedido = 1 WHERE numero_caixa = 'A3';
UPDATE vorda_pcp.lote_entrada SET id_item_pedido_lote = 77 WHERE numero_caixa = 'A4';
DO $$
DECLARE
  c record;
  m text;
BEGIN
  FOR c IN SELECT * FROM (VALUES
      ('SELECT pkg_lote_entrada.estorna_lote_entrada((SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = ''A1'')::float8, 1::float8)',
       'A Etiqueta A1 já passou pelo Estorno!'),
      ('SELECT pkg_lote_entrada.estorna_lote_entrada((SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = ''A3'')::float8, 1::float8)',
       'A Etiqueta A3 já foi Expedida!'),
      ('SELECT pkg_lote_entrada.estorna_lote_entrada((SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = ''A4'')::float8, 1::float8)',
       'A Etiqueta A4 está vinculada a um pedido e não pode ser estornada!'),
      ('SELECT pkg_lote_entrada.estorna_lote_entrada(987654::float8, 1::float8)',
       'Etiqueta (id 987654) não encontrada para estorno!'),
      ('SELECT pkg_lote_entrada.estorna_lote_entrada((SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = ''A4'')::float8, 99::float8)',
       NULL)) AS t(sql, esperado)
  LOOP
    m := pg_temp.espera_erro(c.sql, NULL, 'refused reversal');
    IF c.esperado IS NOT NULL AND m <> c.esperado THEN
      RAISE EXCEPTION 'refusal text "%" instead of "%"', m, c.esperado;
    END IF;
    -- The error window shows the text itself.
    IF pkg_erro.mensagem_erro('ERROR:  ' || m || E'\nCONTEXT:  PL/pgSQL function') <> m THEN
      RAISE EXCEPTION 'mensagem_erro changed a refusal: %', pkg_erro.mensagem_erro(m);
    END IF;
  END LOOP;
  IF (SELECT count(*) FROM vorda_pcp.lote_entrada WHERE estorno = 1) <> 2 THEN
    RAISE EXCEPTION 'a refused reversal changed a box';
  END IF;
END $$;

-- Approval workflow: UTILIZA_WF_PRODUCAO not 0 (and an absent configuration) queues the
-- reversal; the box stays until the approval decides.
UPDATE vorda_pcp.lote_entrada SET id_item_pedido_lote = NULL WHERE numero_caixa = 'A4';
UPDATE vorda.config_vorda SET utiliza_wf_producao = 1;
SELECT pkg_lote_entrada.estorna_lote_entrada(
  (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A4')::float8, 2::float8);
DO $$
DECLARE v_id integer := (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A4');
BEGIN
  IF (SELECT estorno FROM vorda_pcp.lote_entrada WHERE id_lote_entrada = v_id) <> 0 THEN
    RAISE EXCEPTION 'a reversal under approval marked the box at once';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.estorno_lote_entrada
                  WHERE id_lote_entrada = v_id AND situacao = 'P' AND id_motivo_estorno = 2) THEN
    RAISE EXCEPTION 'the reversal was not queued for approval';
  END IF;
  IF pg_temp.espera_erro(format('SELECT pkg_lote_entrada.estorna_lote_entrada(%s, 2)', v_id), NULL, 'second request')
     <> 'O estorno da Etiqueta A4 já foi encaminhado para aprovação!' THEN
    RAISE EXCEPTION 'second request for approval not refused with its text';
  END IF;
  PERFORM pkg_lote_entrada.decide_estorno_lote_entrada(v_id::float8, 1::float8);
  IF (SELECT estorno FROM vorda_pcp.lote_entrada WHERE id_lote_entrada = v_id) <> 1
     OR (SELECT situacao FROM vorda_pcp.estorno_lote_entrada WHERE id_lote_entrada = v_id) <> 'A' THEN
    RAISE EXCEPTION 'approval did not reverse the box';
  END IF;
END $$;
DELETE FROM vorda.config_vorda;
SELECT pg_temp.nova_caixa('A5');
SELECT pkg_lote_entrada.estorna_lote_entrada(
  (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A5')::float8, NULL::float8);
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.estorno_lote_entrada e JOIN vorda_pcp.lote_entrada l USING (id_lote_entrada)
                  WHERE l.numero_caixa = 'A5' AND e.situacao = 'P') THEN
    RAISE EXCEPTION 'without configuration a reversal must go to approval';
  END IF;
  PERFORM pkg_lote_entrada.decide_estorno_lote_entrada(
    (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A5'), 0);
  IF (SELECT estorno FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A5') <> 0 THEN
    RAISE EXCEPTION 'a refused approval reversed the box';
  END IF;
END $$;

-- Fabrication records of a box are removed; other boxes keep theirs; unknown box: error.
INSERT INTO vorda_pcp.saida_producao_processos (id_lote_entrada, id_processo, peso)
SELECT id_lote_entrada, 1, peso FROM vorda_pcp.lote_entrada WHERE numero_caixa IN ('A3', 'A5');
SELECT pkg_lote_entrada.apagar_processos_fabricacao(
  (SELECT id_lote_entrada FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'A5')::float8);
DO $$
BEGIN
  IF (SELECT count(*) FROM vorda_pcp.saida_producao_processos s JOIN vorda_pcp.lote_entrada l USING (id_lote_entrada)
       WHERE l.numero_caixa = 'A5') <> 0 THEN
    RAISE EXCEPTION 'fabrication records of the box not removed';
  END IF;
  IF (SELECT count(*) FROM vorda_pcp.saida_producao_processos) <> 1 THEN
    RAISE EXCEPTION 'fabrication records of another box removed';
  END IF;
  PERFORM pg_temp.espera_erro('SELECT pkg_lote_entrada.apagar_processos_fabricacao(987654)', 'P0002', 'unknown box');
END $$;

-- Audit record of an undone label: the delete of an unprinted box inside the transaction
-- that sets the package variables records the reason; a plain delete records no reason.
-- The application role can read the record but not change or remove it.
SELECT pg_temp.nova_caixa('U1'), pg_temp.nova_caixa('U2');
SET ROLE vorda_user;
BEGIN;
SELECT set_config('pkg_lote_entrada.v_cancelando_impressao', '1', true),
       set_config('pkg_lote_entrada.v_motivo_nao_impressao', '04-Falha na impressão', true);
DELETE FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'U1';
SELECT set_config('pkg_lote_entrada.v_cancelando_impressao', '0', true);
COMMIT;
DELETE FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'U2';
DO $$
DECLARE a record;
BEGIN
  SELECT * INTO a FROM vorda_pcp.lote_entrada_exclusao WHERE numero_caixa = 'U1';
  IF NOT FOUND THEN
    RAISE EXCEPTION 'no audit record of the undone box';
  END IF;
  IF a.motivo IS DISTINCT FROM '04-Falha na impressão' OR a.cancelando_impressao <> 1 THEN
    RAISE EXCEPTION 'audit record without the reason: % %', a.motivo, a.cancelando_impressao;
  END IF;
  IF a.usuario <> upper(session_user) OR a.data_exclusao < LOCALTIMESTAMP(0) - interval '1 minute' THEN
    RAISE EXCEPTION 'audit record without user or time';
  END IF;
  IF a.sequencial_produto <> 1 OR a.peso <> 19.5 OR (a.registro->>'numero_caixa') <> 'U1' THEN
    RAISE EXCEPTION 'audit record does not hold the box';
  END IF;
  SELECT * INTO a FROM vorda_pcp.lote_entrada_exclusao WHERE numero_caixa = 'U2';
  IF NOT FOUND OR a.motivo IS NOT NULL OR a.cancelando_impressao <> 0 THEN
    RAISE EXCEPTION 'a plain delete must leave a record without reason';
  END IF;
  BEGIN
    DELETE FROM vorda_pcp.lote_entrada_exclusao;
    RAISE EXCEPTION 'vorda_user could delete audit records';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
  BEGIN
    UPDATE vorda_pcp.lote_entrada_exclusao SET motivo = 'x';
    RAISE EXCEPTION 'vorda_user could change audit records';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
END $$;
-- The reason variable of a finished transaction does not reach the next delete.
SELECT pg_temp.nova_caixa('U3');
SELECT set_config('pkg_lote_entrada.v_motivo_nao_impressao', 'stale', false);
DELETE FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'U3';
DO $$
BEGIN
  IF (SELECT motivo FROM vorda_pcp.lote_entrada_exclusao WHERE numero_caixa = 'U3') IS NOT NULL THEN
    RAISE EXCEPTION 'a reason was recorded without v_cancelando_impressao';
  END IF;
END $$;
RESET ROLE;
