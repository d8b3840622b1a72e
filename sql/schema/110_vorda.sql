-- System configuration and the user's companies.

-- vorda.config_vorda: one row of system-wide settings.
CREATE TABLE vorda.config_vorda (
  id_config_vorda               integer PRIMARY KEY DEFAULT 1 CHECK (id_config_vorda = 1),
  arquivo_balanca               varchar(255),  -- scale file written by another program
  utiliza_rendimento            numeric(1) DEFAULT 0,
  permite_data_abate_impres_etq numeric(1) DEFAULT 0,
  utiliza_wf_producao           numeric(1) DEFAULT 0  -- 0: a reversal takes effect at once
);

-- The companies each database user may work for (user names in upper case).
CREATE TABLE vorda.usuario_empresa (
  usuario        varchar(128) NOT NULL CHECK (usuario = upper(usuario)),
  codigo_empresa integer NOT NULL REFERENCES vorda_fis.empresa,
  PRIMARY KEY (usuario, codigo_empresa)
);

-- 1 when the session's user may work for the company, 0 otherwise.
CREATE FUNCTION vorda.permissao_empresa(p_codigo_empresa numeric)
RETURNS integer LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM vorda.usuario_empresa
                            WHERE usuario = upper(session_user)
                              AND codigo_empresa = p_codigo_empresa)
              THEN 1 ELSE 0 END
$$;

CREATE FUNCTION vorda.permissao_empresa(p_codigo_empresa double precision)
RETURNS integer LANGUAGE sql STABLE
AS $$ SELECT vorda.permissao_empresa(p_codigo_empresa::numeric) $$;
