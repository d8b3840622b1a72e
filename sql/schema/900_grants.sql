-- Rights of the application role vorda_user on everything created before this file.
-- Per-session base tables (*_dados) stay private: the role reaches them only through their
-- views. Audit records can be read, never changed.
DO $$
DECLARE
  s record;
BEGIN
  FOR s IN SELECT nspname FROM pg_namespace
            WHERE nspname IN ('vorda', 'vorda_pcp', 'vorda_ven', 'vorda_mat', 'vorda_fis',
                              'vorda_rh', 'vorda_pec', 'vorda_fin')
               OR nspname LIKE 'pkg\_%'
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO vorda_user', s.nspname);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO vorda_user', s.nspname);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO vorda_user', s.nspname);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO vorda_user', s.nspname);
  END LOOP;
END $$;

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE c.relkind = 'r' AND c.relname LIKE '%\_dados'
              AND n.nspname LIKE 'vorda%'
  LOOP
    EXECUTE format('REVOKE ALL ON %I.%I FROM vorda_user', t.nspname, t.relname);
  END LOOP;
END $$;

GRANT SELECT ON public.dual, public.all_users TO vorda_user;

-- Audit records of deleted boxes: written only by their trigger.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON vorda_pcp.lote_entrada_exclusao FROM vorda_user;
GRANT SELECT ON vorda_pcp.lote_entrada_exclusao TO vorda_user;
-- Boxes left without a label: recorded by the station, resolved by the supervisor, kept.
REVOKE DELETE, TRUNCATE ON vorda_pcp.lote_entrada_sem_etiqueta FROM vorda_user;
-- Constraint wording is maintained by administrators.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON vorda.mensagem_restricao FROM vorda_user;
-- Session housekeeping runs only from the per-session tables' triggers.
REVOKE EXECUTE ON FUNCTION vorda.limpa_tabela_sessao(regclass) FROM vorda_user;
