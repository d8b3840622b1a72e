-- Schemas, the one-row table dual, the application role and the all_users view.
-- Files in this folder load in name order into an empty database:
--   000-099 foundation (schemas, session tables, session routines)
--   100-799 tables, sequences and routines by area
--   900-999 grants (last, so they cover everything created before)

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vorda_user') THEN
    CREATE ROLE vorda_user NOLOGIN;
  END IF;
END $$;

CREATE SCHEMA IF NOT EXISTS vorda;
CREATE SCHEMA IF NOT EXISTS vorda_pcp;
CREATE SCHEMA IF NOT EXISTS vorda_ven;
CREATE SCHEMA IF NOT EXISTS vorda_mat;
CREATE SCHEMA IF NOT EXISTS vorda_fis;
CREATE SCHEMA IF NOT EXISTS vorda_rh;
CREATE SCHEMA IF NOT EXISTS vorda_pec;
CREATE SCHEMA IF NOT EXISTS vorda_fin;

-- dual: one row, reachable without a schema prefix.
CREATE TABLE public.dual (dummy varchar(1) NOT NULL DEFAULT 'X' PRIMARY KEY CHECK (dummy = 'X'));
INSERT INTO public.dual VALUES ('X');
CREATE RULE dual_no_insert AS ON INSERT TO public.dual DO INSTEAD NOTHING;
CREATE RULE dual_no_delete AS ON DELETE TO public.dual DO INSTEAD NOTHING;

-- all_users: the database roles, names in upper case.
CREATE VIEW public.all_users AS
  SELECT upper(rolname)::varchar(128) AS username, oid::integer AS user_id, NULL::timestamp(0) AS created
    FROM pg_roles
   WHERE rolname !~ '^pg_';
