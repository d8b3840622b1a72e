-- Session context: the session key, per-session tables, the session's company, the
-- national-language settings and sequences shared by concurrent sessions.
\getenv dblink_conn SQLTEST_DBLINK_CONN
CREATE EXTENSION dblink;
SELECT set_config('sqltest.conn', :'dblink_conn', false);

-- The session key is stable within a session and also readable after SET ROLE vorda_user
-- (the role cannot see the backend's start time in pg_stat_activity by itself).
DO $$
DECLARE k1 text; k2 text;
BEGIN
  k1 := vorda.sessao_atual();
  IF k1 IS NULL OR k1 NOT LIKE pg_backend_pid()::text || '@%' THEN
    RAISE EXCEPTION 'session key % does not start with the backend pid', k1;
  END IF;
  SET LOCAL ROLE vorda_user;
  k2 := vorda.sessao_atual();
  IF k2 IS DISTINCT FROM k1 THEN
    RAISE EXCEPTION 'session key as vorda_user (%) differs from the owner''s key (%)', k2, k1;
  END IF;
END $$;

-- Rows go in, come out and are deleted through the views, as the application role.
SET ROLE vorda_user;
INSERT INTO vorda.vorda_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1);
INSERT INTO vorda.clausula_in (chave, caracter) VALUES (0, 'D'), (0, 'M');
INSERT INTO vorda.clausula_in (chave, numero) VALUES (9, 1234);
INSERT INTO vorda.clausula_in (chave, data) VALUES (88, '2024-05-31 10:11:12');
DO $$
BEGIN
  IF (SELECT count(*) FROM vorda.clausula_in WHERE chave = 0) <> 2 THEN
    RAISE EXCEPTION 'clausula_in key 0 should hold two rows';
  END IF;
  IF (SELECT string_agg(caracter, ',' ORDER BY caracter) FROM vorda.clausula_in WHERE chave = 0) <> 'D,M' THEN
    RAISE EXCEPTION 'clausula_in key 0 values wrong';
  END IF;
  IF (SELECT numero FROM vorda.clausula_in WHERE chave = 9) <> 1234 THEN
    RAISE EXCEPTION 'clausula_in numero wrong';
  END IF;
  IF (SELECT data FROM vorda.clausula_in WHERE chave = 88) <> '2024-05-31 10:11:12'::timestamp THEN
    RAISE EXCEPTION 'clausula_in data wrong';
  END IF;
  IF (SELECT c_value FROM vorda.vorda_session WHERE name LIKE '*BDE*%') <> '2' THEN
    RAISE EXCEPTION 'vorda_session row not readable';
  END IF;
  -- The views do not show the session key.
  IF EXISTS (SELECT 1 FROM information_schema.columns
              WHERE table_schema = 'vorda' AND table_name IN ('clausula_in', 'vorda_session')
                AND column_name = 'sessao') THEN
    RAISE EXCEPTION 'a per-session view exposes the column sessao';
  END IF;
END $$;
DELETE FROM vorda.clausula_in WHERE chave = 0;
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM vorda.clausula_in WHERE chave = 0) THEN
    RAISE EXCEPTION 'delete through clausula_in left rows';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda.clausula_in WHERE chave = 9) THEN
    RAISE EXCEPTION 'delete of key 0 removed other keys';
  END IF;
END $$;

-- The application role cannot reach the base tables.
DO $$
BEGIN
  BEGIN
    PERFORM count(*) FROM vorda.clausula_in_dados;
    RAISE EXCEPTION 'vorda_user could read vorda.clausula_in_dados';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
  BEGIN
    PERFORM count(*) FROM vorda.vorda_session_dados;
    RAISE EXCEPTION 'vorda_user could read vorda.vorda_session_dados';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
END $$;
RESET ROLE;

-- A second session neither sees this session's rows nor shows its own to this one.
SELECT dblink_connect('other', current_setting('sqltest.conn'));
DO $$
DECLARE n bigint;
BEGIN
  SELECT c INTO n FROM dblink('other', 'SELECT count(*) FROM vorda.clausula_in') AS t(c bigint);
  IF n <> 0 THEN
    RAISE EXCEPTION 'a second session sees % rows of clausula_in of another session', n;
  END IF;
  SELECT c INTO n FROM dblink('other', 'SELECT count(*) FROM vorda.vorda_session') AS t(c bigint);
  IF n <> 0 THEN
    RAISE EXCEPTION 'a second session sees % rows of vorda_session of another session', n;
  END IF;
  PERFORM dblink_exec('other', 'INSERT INTO vorda.clausula_in (chave, caracter) VALUES (9, ''OTHER'')');
  IF EXISTS (SELECT 1 FROM vorda.clausula_in WHERE caracter = 'OTHER') THEN
    RAISE EXCEPTION 'this session sees a row inserted by another session';
  END IF;
  -- Deleting in the other session leaves this session's rows alone.
  PERFORM dblink_exec('other', 'DELETE FROM vorda.clausula_in WHERE chave = 9');
  IF NOT EXISTS (SELECT 1 FROM vorda.clausula_in WHERE chave = 9) THEN
    RAISE EXCEPTION 'a delete in another session removed this session''s rows';
  END IF;
END $$;

-- A session cannot take another session's key through a setting: setting vorda.sessao to
-- this session's key shows the other session none of this session's rows.
DO $$
DECLARE n bigint;
BEGIN
  PERFORM dblink_exec('other', format('SET vorda.sessao = %L', vorda.sessao_atual()));
  SELECT c INTO n FROM dblink('other', 'SELECT count(*) FROM vorda.clausula_in WHERE chave = 9') AS t(c bigint);
  IF n <> 0 THEN
    RAISE EXCEPTION 'a session that set another''s key saw % of its rows', n;
  END IF;
END $$;

-- A closed session's rows never reach a new session, and are removed on the next session's
-- first insert.
SELECT dblink_exec('other', 'INSERT INTO vorda.clausula_in (chave, caracter) VALUES (5, ''DEAD'')');
SELECT dblink_exec('other', 'INSERT INTO vorda.vorda_session (name, c_value) VALUES (''*BDE*X'', ''DEAD'')');
SELECT set_config('sqltest.dead_key', k, false)
  FROM dblink('other', 'SELECT vorda.sessao_atual()') AS t(k text);
SELECT dblink_disconnect('other');
-- Wait until the closed backend has left pg_stat_activity.
DO $$
DECLARE i integer := 0;
BEGIN
  WHILE EXISTS (SELECT 1 FROM pg_stat_activity
                 WHERE vorda.chave_sessao(pid, backend_start) = current_setting('sqltest.dead_key')) LOOP
    i := i + 1;
    IF i > 600 THEN RAISE EXCEPTION 'closed session still listed'; END IF;
    PERFORM pg_sleep(0.05);
    PERFORM pg_stat_clear_snapshot();
  END LOOP;
END $$;
-- A row of a session that ended long ago (same process id as this one, other start time).
INSERT INTO vorda.clausula_in_dados (sessao, chave, caracter)
  VALUES (pg_backend_pid()::text || '@1000', 5, 'OLD');
SELECT dblink_connect('fresh', current_setting('sqltest.conn'));
DO $$
DECLARE n bigint;
BEGIN
  SELECT c INTO n FROM dblink('fresh', 'SELECT count(*) FROM vorda.clausula_in') AS t(c bigint);
  IF n <> 0 THEN
    RAISE EXCEPTION 'a new session sees % rows of a closed session', n;
  END IF;
  SELECT c INTO n FROM dblink('fresh', 'SELECT count(*) FROM vorda.vorda_session') AS t(c bigint);
  IF n <> 0 THEN
    RAISE EXCEPTION 'a new session sees % vorda_session rows of a closed session', n;
  END IF;
  IF EXISTS (SELECT 1 FROM vorda.clausula_in WHERE caracter IN ('DEAD', 'OLD')) THEN
    RAISE EXCEPTION 'this session sees rows of a closed session';
  END IF;
  PERFORM dblink_exec('fresh', 'INSERT INTO vorda.clausula_in (chave, caracter) VALUES (1, ''NEW'')');
  IF EXISTS (SELECT 1 FROM vorda.clausula_in_dados WHERE caracter IN ('DEAD', 'OLD')) THEN
    RAISE EXCEPTION 'rows of closed sessions were not removed on the next session''s first insert';
  END IF;
  IF EXISTS (SELECT 1 FROM vorda.vorda_session_dados WHERE c_value = 'DEAD') THEN
    RAISE EXCEPTION 'vorda_session rows of a closed session were not removed';
  END IF;
  IF (SELECT count(*) FROM vorda.clausula_in) <> 2 THEN
    RAISE EXCEPTION 'the cleanup removed rows of a live session';
  END IF;
END $$;

-- The session's company: 1 until set, then the value set, for the rest of the session,
-- whether the code arrives as integer, bigint, float8 or numeric.
DO $$
DECLARE e integer;
BEGIN
  SELECT c INTO e FROM dblink('fresh', 'SELECT pkg_vorda.get_empresa()') AS t(c integer);
  IF e <> 1 THEN RAISE EXCEPTION 'company of a new session is % instead of 1', e; END IF;
  PERFORM * FROM dblink('fresh', 'SELECT pkg_vorda.set_empresa(3::bigint)::text') AS t(x text);
  SELECT c INTO e FROM dblink('fresh', 'SELECT pkg_vorda.get_empresa()') AS t(c integer);
  IF e <> 3 THEN RAISE EXCEPTION 'set_empresa(bigint) not kept: %', e; END IF;
  PERFORM * FROM dblink('fresh', 'SELECT pkg_vorda.set_empresa(4::float8)::text') AS t(x text);
  SELECT c INTO e FROM dblink('fresh', 'SELECT pkg_vorda.get_empresa()') AS t(c integer);
  IF e <> 4 THEN RAISE EXCEPTION 'set_empresa(float8) not kept: %', e; END IF;
  PERFORM * FROM dblink('fresh', 'SELECT pkg_vorda.set_empresa(p_empresa => 5::numeric)::text') AS t(x text);
  SELECT c INTO e FROM dblink('fresh', 'SELECT pkg_vorda.get_empresa()') AS t(c integer);
  IF e <> 5 THEN RAISE EXCEPTION 'set_empresa(numeric) not kept: %', e; END IF;
  PERFORM * FROM dblink('fresh', 'SELECT pkg_vorda.set_empresa(6)::text') AS t(x text);
  SELECT c INTO e FROM dblink('fresh', 'SELECT pkg_vorda.get_empresa() FROM dual') AS t(c integer);
  IF e <> 6 THEN RAISE EXCEPTION 'set_empresa(integer) not kept: %', e; END IF;
  -- Another session keeps its own company.
  IF pkg_vorda.get_empresa() <> 1 THEN
    RAISE EXCEPTION 'the company of one session leaked into another';
  END IF;
END $$;

-- Sequences give distinct values to concurrent sessions.
DO $$
DECLARE
  s text;
  mine bigint[];
  theirs bigint[];
BEGIN
  FOREACH s IN ARRAY ARRAY['vorda_pcp.sq_numero_caixa', 'vorda_pcp.sq_lote_entrada',
      'vorda_pcp.sq_lote_entrada_lote_abate', 'vorda_pcp.sq_producao_automatica',
      'vorda_pcp.sq_pallet', 'vorda_pcp.sq_arquivos_grf_impressao',
      'vorda_pcp.sq_controle_parada_producao'] LOOP
    PERFORM dblink_exec('fresh', 'BEGIN');
    SELECT array_agg(nextval(s)) INTO mine FROM generate_series(1, 5);
    SELECT array_agg(v) INTO theirs
      FROM dblink('fresh', format('SELECT nextval(%L) FROM generate_series(1, 5)', s)) AS t(v bigint);
    PERFORM dblink_exec('fresh', 'COMMIT');
    IF mine && theirs THEN
      RAISE EXCEPTION 'sequence % gave the same value to two sessions: % and %', s, mine, theirs;
    END IF;
  END LOOP;
END $$;
SELECT dblink_disconnect('fresh');

-- National-language settings.
SELECT vorda.set_nls_parameters();
DO $$
BEGIN
  IF current_setting('datestyle') <> 'ISO, DMY' THEN
    RAISE EXCEPTION 'datestyle is %', current_setting('datestyle');
  END IF;
  IF '03/04/2024'::date <> '2024-04-03'::date THEN
    RAISE EXCEPTION 'dates are not read as day/month/year';
  END IF;
END $$;

-- dual and all_users.
DO $$
BEGIN
  IF (SELECT count(*) FROM dual) <> 1 THEN RAISE EXCEPTION 'dual must hold one row'; END IF;
  IF NOT EXISTS (SELECT 1 FROM all_users WHERE username = 'STATION_ADMIN') THEN
    RAISE EXCEPTION 'all_users does not list STATION_ADMIN';
  END IF;
END $$;

-- Numbers bound without a type (text parameters of the client) resolve as well.
PREPARE empresa_sem_tipo(unknown) AS SELECT pkg_vorda.set_empresa($1);
EXECUTE empresa_sem_tipo('7');
DO $$
BEGIN
  IF pkg_vorda.get_empresa() <> 7 THEN
    RAISE EXCEPTION 'set_empresa with an untyped parameter: %', pkg_vorda.get_empresa();
  END IF;
END $$;
PREPARE permissao_sem_tipo(unknown) AS SELECT vorda.permissao_empresa($1);
EXECUTE permissao_sem_tipo('1');

-- Other per-session lists (the accounting inconsistencies) are private too and cleaned with
-- the dead sessions' rows.
INSERT INTO vorda_fis.inconsistencia_contabilizacao_dados (sessao, codigo_empresa, documento)
VALUES ('1@1000', 1, 'MORTA');
SELECT pkg_inconsistencia_contabil.registra_inconsistencia(1, 'C', 'NF', 'VIVA', 'x');
SELECT dblink_connect('third', current_setting('sqltest.conn'));
DO $$
DECLARE n bigint;
BEGIN
  SELECT c INTO n FROM dblink('third', 'SELECT count(*) FROM vorda_fis.inconsistencia_pendente') AS t(c bigint);
  IF n <> 0 THEN RAISE EXCEPTION 'another session sees the pending inconsistencies'; END IF;
  PERFORM dblink_exec('third', 'INSERT INTO vorda.clausula_in (chave, numero) VALUES (1, 1)');
  IF EXISTS (SELECT 1 FROM vorda_fis.inconsistencia_contabilizacao_dados WHERE documento = 'MORTA') THEN
    RAISE EXCEPTION 'inconsistencies of a dead session were not removed';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda_fis.inconsistencia_pendente WHERE documento = 'VIVA') THEN
    RAISE EXCEPTION 'the cleanup removed inconsistencies of a live session';
  END IF;
  SET LOCAL ROLE vorda_user;
  BEGIN
    PERFORM vorda.limpa_tabela_sessao('vorda_pcp.lote_entrada');
    RAISE EXCEPTION 'vorda_user could run the session cleanup';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
END $$;
SELECT dblink_disconnect('third');
