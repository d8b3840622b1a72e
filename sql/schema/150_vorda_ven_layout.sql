-- Label layouts: record-and-field layouts (records and fields) and template layouts (printer
-- text per resolution with <<COLUMN>> placeholders), and the record of their use.
CREATE SCHEMA IF NOT EXISTS pkg_layout_exp;

CREATE TABLE vorda_ven.layout_exp (
  id_layout_exp          integer PRIMARY KEY,
  descricao              varchar(100) NOT NULL,
  sql                    text,              -- data query with named parameters
  ativo                  numeric(1) NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
  novo_layout            numeric(1),        -- 1 template layout, otherwise record-and-field
  id_idioma              integer,
  layout_etiqueta        text,              -- template, resolution code "1" (203 dpi)
  layout_etiqueta_300dpi text,              -- template, resolution code "2" (300 dpi)
  layout_etiqueta_600dpi text,              -- template, resolution code "3" (600 dpi)
  data_utilizacao        timestamp(0),      -- last time a label was printed from it
  usuario_utilizacao     varchar(128)       -- database user of that print
);

CREATE TABLE vorda_ven.layout_exp_registro (
  id_layout_exp_registro integer PRIMARY KEY,
  id_layout_exp          integer NOT NULL REFERENCES vorda_ven.layout_exp ON DELETE CASCADE,
  ordem                  integer NOT NULL,
  fixo                   numeric(1) DEFAULT 0,
  UNIQUE (id_layout_exp, ordem)
);

CREATE TABLE vorda_ven.layout_exp_campo (
  id_layout_exp_campo    integer PRIMARY KEY,
  id_layout_exp_registro integer NOT NULL REFERENCES vorda_ven.layout_exp_registro ON DELETE CASCADE,
  ordem                  integer NOT NULL,
  nome                   varchar(60),
  tipo                   varchar(1) NOT NULL DEFAULT 'V',  -- V column, U column of UTF-16 hex, else constant
  conteudo               varchar(4000),
  formato                varchar(60),
  tamanho                integer CHECK (tamanho >= 0),
  elimina_espaco_vazio   numeric(1) DEFAULT 0,
  UNIQUE (id_layout_exp_registro, ordem)
);

-- Records that a label was printed from the layout (time and user).
CREATE FUNCTION pkg_layout_exp.setar_data_utilizacao(id_layout_exp numeric)
RETURNS void LANGUAGE plpgsql
AS $$
BEGIN
  UPDATE vorda_ven.layout_exp l
     SET data_utilizacao = LOCALTIMESTAMP(0),
         usuario_utilizacao = upper(session_user)
   WHERE l.id_layout_exp = setar_data_utilizacao.id_layout_exp;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Layout (%) não cadastrado!', setar_data_utilizacao.id_layout_exp
      USING ERRCODE = 'no_data_found';
  END IF;
END $$;

CREATE FUNCTION pkg_layout_exp.setar_data_utilizacao(id_layout_exp double precision)
RETURNS void LANGUAGE sql
AS $$ SELECT pkg_layout_exp.setar_data_utilizacao(id_layout_exp => $1::numeric) $$;

-- Graphics packages (printer command files recalled by name from ZPL layouts).
CREATE TABLE vorda_pcp.pacote_grf (
  id_pacote_grf integer PRIMARY KEY,
  descricao     varchar(100) NOT NULL
);

CREATE TABLE vorda_pcp.arquivos_grf (
  id_arquivos_grf integer PRIMARY KEY,
  id_pacote_grf   integer NOT NULL REFERENCES vorda_pcp.pacote_grf ON DELETE CASCADE,
  nome_arquivo    varchar(255) NOT NULL,
  arquivo         text NOT NULL
);
CREATE INDEX arquivos_grf_pacote_ix ON vorda_pcp.arquivos_grf (id_pacote_grf);

-- The packages a layout needs.
CREATE TABLE vorda_ven.layout_exp_grf (
  id_layout_exp integer NOT NULL REFERENCES vorda_ven.layout_exp ON DELETE CASCADE,
  id_pacote_grf integer NOT NULL REFERENCES vorda_pcp.pacote_grf ON DELETE CASCADE,
  PRIMARY KEY (id_layout_exp, id_pacote_grf)
);

-- Log of graphics files sent to printers.
CREATE TABLE vorda_pcp.arquivos_grf_impressao (
  id_arquivos_grf_impressao integer PRIMARY KEY,   -- from vorda_pcp.sq_arquivos_grf_impressao
  id_arquivos_grf           integer REFERENCES vorda_pcp.arquivos_grf ON DELETE SET NULL,
  descricao_pacote          varchar(100),
  nome_arquivo              varchar(255),
  data_impressao            timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  usuario_impressao         varchar(128) NOT NULL DEFAULT upper(session_user),
  estacao_trabalho          varchar(64),
  porta_impressao           varchar(255)
);
