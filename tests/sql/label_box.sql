-- vorda_pcp.grava_caixa_etiqueta: the label job's box in one statement.
\ir fixture.sql
\getenv dblink_conn SQLTEST_DBLINK_CONN
CREATE EXTENSION dblink;
SELECT set_config('sqltest.conn', :'dblink_conn', false);

INSERT INTO vorda_pcp.parametro_numero_etiqueta (id_parametro_numero_etiqueta, codigo_empresa, formato_numero_caixa, imprime_empresa)
VALUES (1, 1, '000000', 1);
INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (11, 1, 1, 0);
INSERT INTO vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo)
VALUES (101, 11, 1, 'C', 'CX '), (102, 11, 2, 'V', 'X');

CREATE TYPE pg_temp.colunas AS (
  agora timestamp,
  ordem boolean,
  lote boolean,
  item boolean,
  situacao text,
  produzida numeric,
  numero text,
  fabrica integer,
  id_caixa integer,
  erro_estado text,
  erro_texto text,
  erro_detalhe text,
  concluida boolean,
  linha integer,
  impressao text,
  lido boolean,
  descricao text,
  sql text,
  ativo numeric,
  novo_layout numeric,
  uso boolean,
  uso_erro text,
  tipo text,
  conteudo text,
  formato text,
  tamanho integer,
  elimina_espaco_vazio numeric,
  ordem_registro integer,
  fixo numeric,
  layout_etiqueta text,
  layout_etiqueta_300dpi text,
  layout_etiqueta_600dpi text,
  resolucao text,
  resolucao_lida boolean);

-- One box of product 1001 on order 1, item 1, lot 1, line 1; what varies is given.
CREATE FUNCTION pg_temp.caixa(p_numero text, p_sorteia boolean, p_ordem numeric, p_falha_local boolean,
                              p_layout numeric, p_impressao text, p_validade timestamp DEFAULT LOCALTIMESTAMP(0) + interval '1 day',
                              p_lock_ms integer DEFAULT 500)
RETURNS SETOF pg_temp.colunas LANGUAGE sql AS $$
  SELECT * FROM vorda_pcp.grava_caixa_etiqueta(
    p_valida => true, p_tendal => false, p_falha_local => p_falha_local, p_grava => true, p_sorteia_numero => p_sorteia,
    p_numero_caixa => p_numero, p_id_tabela_pcp => p_ordem, p_numero_lote => 1, p_id_item_tabela_pcp => 1,
    p_codigo_produto => '1001', p_validade => p_validade,
    p_data_producao => LOCALTIMESTAMP(0)::date, p_sequencial_produto => 1, p_peso => 19.5, p_tipo_movimento => 10,
    p_especie_movimento => 'PRD', p_id_parametro_lote => 1, p_data_validade => (LOCALTIMESTAMP(0) + interval '30 days')::date,
    p_quantidade => 4, p_tipo_embalagem => 1, p_tara_total => 0.5, p_reimpressao => 0, p_producao => 1,
    p_reprocessamento => 0, p_tara_embalagem => 0.1, p_tara_caixa => 0.4, p_id_idioma => NULL,
    p_data_impressa => LOCALTIMESTAMP(0)::date, p_data_abate => NULL, p_id_lote_anterior => NULL,
    p_data_congelamento => NULL, p_sexo => NULL, p_codigo_sif => '1234', p_id_local_producao => NULL,
    p_id_linha_producao => 1, p_id_ordem_venda => NULL, p_sequencial_pedido => NULL, p_id_pallet => NULL,
    p_nome_terminal => 'TERMINAL01', p_peso_padrao_real => NULL, p_id_processo => 1, p_agruparprocesso => NULL,
    p_utiliza_processo_producao => 0, p_qtde_vara => 0, p_id_recipiente_industrial => NULL, p_tara_total_vara => 0,
    p_peso_recipiente => 0, p_id_recepcao_origem => NULL, p_id_rastreio_origem => NULL,
    p_id_layout => p_layout, p_impressao_layout => p_impressao, p_registra_uso => true, p_lock_timeout_ms => p_lock_ms,
    p_estacao => 'TERMINAL01')
$$;

DO $$
DECLARE
  r record;
  n integer;
  v_impressao text;
  antes bigint;
BEGIN
  -- A drawn number in the company's format with the line's factory code; the box recorded
  -- with it, pending delivery; the layout read with its fields and its use recorded.
  n := 0;
  FOR r IN SELECT * FROM pg_temp.caixa(NULL, true, 1, false, 1, NULL) LOOP
    n := n + 1;
    IF n = 1 AND (r.numero <> '000001012' OR r.fabrica <> 12 OR r.id_caixa IS NULL OR NOT r.concluida
                  OR NOT r.ordem OR NOT r.lote OR NOT r.item OR r.linha <> 0) THEN
      RAISE EXCEPTION 'first row: %', r;
    END IF;
    IF n = 2 THEN
      IF r.linha <> 1 OR NOT r.lido OR r.impressao IS NULL OR r.sql <> 'SELECT 1 X FROM dual'
         OR NOT r.uso THEN
        RAISE EXCEPTION 'layout row: %', r;
      END IF;
      v_impressao := r.impressao;
    END IF;
    IF n = 4 AND (r.linha <> 2 OR r.conteudo <> 'X' OR r.ordem_registro <> 1) THEN
      RAISE EXCEPTION 'field row: %', r;
    END IF;
  END LOOP;
  IF n <> 4 THEN RAISE EXCEPTION '% rows, expected 4', n; END IF;
  IF (SELECT count(*) FROM vorda_pcp.lote_entrada WHERE numero_caixa = '000001012' AND peso = 19.5 AND producao = 1
         AND nome_terminal = 'TERMINAL01' AND quantidade = 4) <> 1 THEN
    RAISE EXCEPTION 'box row not recorded as asked';
  END IF;
  IF (SELECT usuario_utilizacao FROM vorda_ven.layout_exp WHERE id_layout_exp = 1) IS DISTINCT FROM upper(session_user) THEN
    RAISE EXCEPTION 'layout use not recorded';
  END IF;

  -- The same fingerprint: the layout row without its texts, no fields (the use rewrote the
  -- layout row, which does not count as a change).
  n := 0;
  FOR r IN SELECT * FROM pg_temp.caixa('B2', false, 1, false, 1, v_impressao) LOOP
    n := n + 1;
    IF n = 2 AND (r.lido OR r.impressao <> v_impressao OR r.sql IS NOT NULL) THEN
      RAISE EXCEPTION 'unchanged layout: %', r;
    END IF;
  END LOOP;
  IF n <> 2 THEN RAISE EXCEPTION 'unchanged layout: % rows, expected 2', n; END IF;

  -- A field changed: read again.
  UPDATE vorda_ven.layout_exp_campo SET tamanho = 10 WHERE id_layout_exp_campo = 102;
  SELECT lido, impressao INTO r FROM pg_temp.caixa('B3', false, 1, false, 1, v_impressao)
   WHERE linha = 1;
  IF NOT r.lido OR r.impressao = v_impressao THEN RAISE EXCEPTION 'changed field not seen: %', r; END IF;

  -- A refused check records nothing and reads no layout; a failed local check too.
  antes := (SELECT count(*) FROM vorda_pcp.lote_entrada);
  SELECT count(*), bool_and(id_caixa IS NULL AND NOT ordem) INTO r
    FROM pg_temp.caixa('B4', false, 77, false, 1, NULL);
  IF r.count <> 1 OR NOT r.bool_and THEN RAISE EXCEPTION 'refused order: %', r; END IF;
  SELECT count(*), bool_and(id_caixa IS NULL AND ordem) INTO r
    FROM pg_temp.caixa('B5', false, 1, true, 1, NULL);
  IF r.count <> 1 OR NOT r.bool_and THEN RAISE EXCEPTION 'local failure: %', r; END IF;
  SELECT count(*), bool_and(id_caixa IS NULL) INTO r
    FROM pg_temp.caixa('B6', false, 1, false, 1, NULL, LOCALTIMESTAMP(0) - interval '1 second');
  IF r.count <> 1 OR NOT r.bool_and THEN RAISE EXCEPTION 'expired: %', r; END IF;
  IF (SELECT count(*) FROM vorda_pcp.lote_entrada) <> antes THEN RAISE EXCEPTION 'a refused box was recorded'; END IF;

  -- An insert that fails comes back as data: nothing recorded, the statement goes on.
  SELECT erro_estado, erro_texto, id_caixa INTO r
    FROM pg_temp.caixa('B2', false, 1, false, 1, NULL) WHERE linha = 0;
  IF r.erro_estado <> '23505' OR r.erro_texto NOT LIKE '%lote_entrada_numero_caixa_uk%' OR r.id_caixa IS NOT NULL THEN
    RAISE EXCEPTION 'duplicate box: %', r;
  END IF;

  -- A layout that does not exist: its row without a fingerprint.
  SELECT count(*) FILTER (WHERE linha = 1 AND impressao IS NULL) AS sem, count(*) AS todas INTO r
    FROM pg_temp.caixa('B7', false, 1, false, 404, NULL);
  IF r.sem <> 1 OR r.todas <> 2 THEN RAISE EXCEPTION 'missing layout: %', r; END IF;

  -- A number format with optional digits is left to the job: nothing done, no number drawn.
  UPDATE vorda_pcp.parametro_numero_etiqueta SET formato_numero_caixa = '##00';
  antes := (SELECT last_value FROM vorda_pcp.sq_numero_caixa);
  SELECT count(*), bool_and(NOT concluida AND id_caixa IS NULL) INTO r
    FROM pg_temp.caixa(NULL, true, 1, false, 1, NULL);
  IF r.count <> 1 OR NOT r.bool_and THEN RAISE EXCEPTION 'optional digits: %', r; END IF;
  IF (SELECT last_value FROM vorda_pcp.sq_numero_caixa) <> antes THEN RAISE EXCEPTION 'a number was drawn'; END IF;
END $$;

-- A template layout: its texts with the layout row, the terminal's resolution read at every
-- box; its use is left to the print (it is recorded per label sent).
INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout, layout_etiqueta, layout_etiqueta_300dpi)
VALUES (2, 'ZPL', 'SELECT 1 X FROM dual', 1, 1, '^XA<<X>>^XZ', '^XA^FO9<<X>>^XZ');
INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, resolucao_impressora_zebra)
VALUES (2, 1, 'TERMINAL01', '2');
DO $$
DECLARE
  r record;
  v_impressao text;
BEGIN
  SELECT * INTO r FROM pg_temp.caixa('Z1', false, 1, false, 2, NULL) WHERE linha = 1;
  IF NOT r.lido OR r.layout_etiqueta <> '^XA<<X>>^XZ' OR r.layout_etiqueta_300dpi <> '^XA^FO9<<X>>^XZ'
     OR r.layout_etiqueta_600dpi IS NOT NULL OR r.resolucao <> '2' OR NOT r.resolucao_lida OR r.uso THEN
    RAISE EXCEPTION 'template layout: %', r;
  END IF;
  v_impressao := r.impressao;
  UPDATE vorda_pcp.parametro_balanca SET resolucao_impressora_zebra = '3' WHERE id_parametro_balanca = 2;
  SELECT * INTO r FROM pg_temp.caixa('Z2', false, 1, false, 2, v_impressao) WHERE linha = 1;
  IF r.lido OR r.layout_etiqueta IS NOT NULL OR r.resolucao <> '3' THEN RAISE EXCEPTION 'template held: %', r; END IF;
  UPDATE vorda_ven.layout_exp SET layout_etiqueta_600dpi = '^XA^FO6<<X>>^XZ' WHERE id_layout_exp = 2;
  SELECT * INTO r FROM pg_temp.caixa('Z3', false, 1, false, 2, v_impressao) WHERE linha = 1;
  IF NOT r.lido OR r.layout_etiqueta_600dpi <> '^XA^FO6<<X>>^XZ' THEN RAISE EXCEPTION 'template text changed: %', r; END IF;
  DELETE FROM vorda_pcp.parametro_balanca WHERE id_parametro_balanca = 2;
  SELECT * INTO r FROM pg_temp.caixa('Z4', false, 1, false, 2, v_impressao) WHERE linha = 1;
  IF r.resolucao_lida THEN RAISE EXCEPTION 'a terminal without parameters: %', r; END IF;
END $$;

-- The layout's use is bookkeeping: a layout row locked by another session costs at most the
-- short wait, the box stands, and the session's lock timeout is as it was.
DO $$
DECLARE
  r record;
BEGIN
  PERFORM dblink_connect('outra', current_setting('sqltest.conn'));
  PERFORM dblink_exec('outra', 'BEGIN');
  PERFORM * FROM dblink('outra', 'SELECT 1 FROM vorda_ven.layout_exp WHERE id_layout_exp = 1 FOR UPDATE') AS t(x integer);
  SET LOCAL lock_timeout = '20s';
  SELECT uso, uso_erro INTO r
    FROM pg_temp.caixa('L1', false, 1, false, 1, NULL, p_lock_ms => 50) WHERE linha = 1;
  IF r.uso OR r.uso_erro IS NULL THEN RAISE EXCEPTION 'use with the layout locked: %', r; END IF;
  IF current_setting('lock_timeout') <> '20s' THEN
    RAISE EXCEPTION 'lock timeout left at %', current_setting('lock_timeout');
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.lote_entrada WHERE numero_caixa = 'L1') THEN
    RAISE EXCEPTION 'the box did not stand';
  END IF;
  PERFORM dblink_exec('outra', 'ROLLBACK');
  PERFORM dblink_disconnect('outra');
END $$;
