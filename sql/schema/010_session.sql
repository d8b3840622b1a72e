-- Session context: the session key, the per-session tables vorda.vorda_session and
-- vorda.clausula_in, the session's company (pkg_vorda) and the national-language settings.
--
-- Per-session tables. Each public name is a view over a base table whose rows carry the key
-- of the database session that wrote them. The view shows and deletes only the rows of the
-- current session; inserts through the view take the key from the column default. The key
-- is the backend's process id together with the backend's start time, so a new session
-- that happens to reuse the process id of a dead one never sees that session's rows. Rows
-- of sessions that no longer exist are removed once per session, on its first insert.

CREATE SCHEMA IF NOT EXISTS pkg_vorda;

-- The key of one backend's life. Key built from a process id and a start time.
-- STABLE like the epoch of a timestamptz it reads: declared so, it is inlined into the statements
-- that call it instead of being planned again at every call.
CREATE FUNCTION vorda.chave_sessao(p_pid integer, p_inicio timestamptz)
RETURNS text LANGUAGE sql STABLE STRICT PARALLEL SAFE
AS $$ SELECT p_pid::text || '@' || extract(epoch FROM p_inicio)::text $$;

-- The key of the current session, read from the server's own record of this backend each
-- time (never from a setting a session could change), so no session can take another's key.
-- SECURITY DEFINER: after SET ROLE the session's own activity row hides backend_start.
-- Views compare with (SELECT vorda.sessao_atual()), computed once per statement.
CREATE FUNCTION vorda.sessao_atual()
RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_chave text;
BEGIN
  SELECT vorda.chave_sessao(a.pid, a.backend_start) INTO v_chave
    FROM pg_stat_get_activity(pg_backend_pid()) a;
  IF v_chave IS NULL THEN
    RAISE EXCEPTION 'Não foi possível identificar a sessão do banco de dados.';
  END IF;
  RETURN v_chave;
END $$;

-- Removes from one per-session base table the rows of sessions that no longer exist.
CREATE FUNCTION vorda.limpa_tabela_sessao(p_tabela regclass)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
                  WHERE c.oid = p_tabela AND c.relname LIKE '%\_dados' AND n.nspname LIKE 'vorda%') THEN
    RAISE EXCEPTION '% não é uma tabela de sessão', p_tabela;
  END IF;
  -- pg_stat_activity is read once per transaction unless cleared: a stale list would miss
  -- sessions that started since, and their rows would be taken for dead ones.
  PERFORM pg_stat_clear_snapshot();
  EXECUTE format('DELETE FROM %s d WHERE NOT EXISTS (SELECT 1 FROM pg_stat_activity a '
                 'WHERE vorda.chave_sessao(a.pid, a.backend_start) = d.sessao)', p_tabela);
END $$;
REVOKE EXECUTE ON FUNCTION vorda.limpa_tabela_sessao(regclass) FROM PUBLIC;

-- Removes the rows of sessions that no longer exist; runs once per session (statement
-- trigger before the first insert into a per-session table).
CREATE FUNCTION vorda.limpa_sessoes_encerradas()
RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  IF coalesce(current_setting('vorda.sessoes_limpas', true), '') <> '1' THEN
    -- Every per-session base table: its name ends in _dados and it carries the column sessao.
    PERFORM vorda.limpa_tabela_sessao(c.oid)
       FROM pg_class c
       JOIN pg_namespace n ON n.oid = c.relnamespace
      WHERE c.relkind = 'r' AND c.relname LIKE '%\_dados' AND n.nspname LIKE 'vorda%'
        AND EXISTS (SELECT 1 FROM pg_attribute a
                     WHERE a.attrelid = c.oid AND a.attname = 'sessao' AND NOT a.attisdropped);
    PERFORM set_config('vorda.sessoes_limpas', '1', false);
  END IF;
  RETURN NULL;
END $$;

-- vorda.vorda_session: the host's per-session parameters (name, text value, order).
CREATE TABLE vorda.vorda_session_dados (
  sessao  text NOT NULL DEFAULT vorda.sessao_atual(),
  name    varchar(255),
  c_value varchar(4000),
  n_value numeric
);
CREATE INDEX vorda_session_dados_sessao_ix ON vorda.vorda_session_dados (sessao);
CREATE TRIGGER vorda_session_dados_limpeza BEFORE INSERT ON vorda.vorda_session_dados
  FOR EACH STATEMENT EXECUTE FUNCTION vorda.limpa_sessoes_encerradas();

CREATE VIEW vorda.vorda_session WITH (security_barrier) AS
  SELECT name, c_value, n_value
    FROM vorda.vorda_session_dados
   WHERE sessao = (SELECT vorda.sessao_atual());

-- vorda.clausula_in: per-session value lists under an integer key.
CREATE TABLE vorda.clausula_in_dados (
  sessao   text NOT NULL DEFAULT vorda.sessao_atual(),
  chave    integer NOT NULL,
  numero   numeric,
  data     timestamp(0),
  caracter varchar(4000)
);
CREATE INDEX clausula_in_dados_sessao_ix ON vorda.clausula_in_dados (sessao, chave);
CREATE TRIGGER clausula_in_dados_limpeza BEFORE INSERT ON vorda.clausula_in_dados
  FOR EACH STATEMENT EXECUTE FUNCTION vorda.limpa_sessoes_encerradas();

CREATE VIEW vorda.clausula_in WITH (security_barrier) AS
  SELECT chave, numero, data, caracter
    FROM vorda.clausula_in_dados
   WHERE sessao = (SELECT vorda.sessao_atual());

-- National-language settings of a session that logged in by itself: dates as day/month/year,
-- ISO output, "." as decimal separator in text conversions (lc_numeric C). Changes nothing
-- else; harmless when called again.
CREATE FUNCTION vorda.set_nls_parameters()
RETURNS void LANGUAGE plpgsql
AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  PERFORM set_config('intervalstyle', 'postgres', false);
  PERFORM set_config('lc_numeric', 'C', false);
  PERFORM set_config('lc_monetary', 'C', false);
END $$;

-- The company bound to the session, kept in the session setting pkg_vorda.empresa.
-- A session that never set it works for company 1 (the same default the station uses for a
-- missing "DEFAULT COMPANY" parameter).
CREATE FUNCTION pkg_vorda.set_empresa(p_empresa integer)
RETURNS void LANGUAGE plpgsql
AS $$
BEGIN
  IF p_empresa IS NULL THEN
    RAISE EXCEPTION 'Empresa não informada.';
  END IF;
  PERFORM set_config('pkg_vorda.empresa', p_empresa::text, false);
END $$;

-- Accepts numbers bound as float8, int8 or numeric.
CREATE FUNCTION pkg_vorda.set_empresa(p_empresa double precision)
RETURNS void LANGUAGE sql
AS $$ SELECT pkg_vorda.set_empresa(round(p_empresa)::integer) $$;

CREATE FUNCTION pkg_vorda.get_empresa()
RETURNS integer LANGUAGE sql STABLE
AS $$ SELECT coalesce(nullif(current_setting('pkg_vorda.empresa', true), '')::integer, 1) $$;
