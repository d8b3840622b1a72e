-- Companies.
CREATE TABLE vorda_fis.empresa (
  codigo_empresa     integer PRIMARY KEY CHECK (codigo_empresa > 0),
  razao_social       varchar(120) NOT NULL,
  nome_fantasia      varchar(80),
  cnpj               varchar(18),
  inscricao_estadual varchar(20),
  endereco           varchar(120),
  cidade             varchar(60),
  uf                 varchar(2),
  sif                varchar(10)            -- inspection registration printed on labels
);

-- Accounting inconsistencies of the session's last failed online accounting.
-- The accounting routines queue each inconsistency with
-- pkg_inconsistencia_contabil.registra_inconsistencia (kept per session, like the list itself);
-- grava_inconsistencia moves the queue into vorda_fis.inconsistencia_contabilizacao, which the
-- station lists and then empties; zera_inconsistencia clears the queue. Both lists are private
-- to the database session (see vorda.clausula_in), so terminals never see each other's rows.
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

CREATE TABLE vorda_fis.inconsistencia_contabilizacao_dados (
  sessao          text NOT NULL DEFAULT vorda.sessao_atual(),
  id_inconsistencia bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  codigo_empresa  integer,
  data            timestamp(0),
  chave           varchar(100),
  especie         varchar(10),
  documento       varchar(60),
  descricao_erro  varchar(4000)
);
CREATE INDEX inconsistencia_contabilizacao_dados_sessao_ix
  ON vorda_fis.inconsistencia_contabilizacao_dados (sessao);
CREATE TRIGGER inconsistencia_contabilizacao_dados_limpeza
  BEFORE INSERT ON vorda_fis.inconsistencia_contabilizacao_dados
  FOR EACH STATEMENT EXECUTE FUNCTION vorda.limpa_sessoes_encerradas();

CREATE VIEW vorda_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM vorda_fis.inconsistencia_contabilizacao_dados
   WHERE sessao = (SELECT vorda.sessao_atual());

CREATE TABLE vorda_fis.inconsistencia_pendente_dados (
  sessao          text NOT NULL DEFAULT vorda.sessao_atual(),
  id_inconsistencia bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  codigo_empresa  integer,
  data            timestamp(0) DEFAULT LOCALTIMESTAMP(0),
  chave           varchar(100),
  especie         varchar(10),
  documento       varchar(60),
  descricao_erro  varchar(4000)
);
CREATE INDEX inconsistencia_pendente_dados_sessao_ix
  ON vorda_fis.inconsistencia_pendente_dados (sessao);
CREATE TRIGGER inconsistencia_pendente_dados_limpeza
  BEFORE INSERT ON vorda_fis.inconsistencia_pendente_dados
  FOR EACH STATEMENT EXECUTE FUNCTION vorda.limpa_sessoes_encerradas();

CREATE VIEW vorda_fis.inconsistencia_pendente WITH (security_barrier) AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM vorda_fis.inconsistencia_pendente_dados
   WHERE sessao = (SELECT vorda.sessao_atual());

-- Queues one inconsistency of the accounting in progress (called by the accounting routines).
CREATE FUNCTION pkg_inconsistencia_contabil.registra_inconsistencia(
  p_codigo_empresa numeric, p_chave text, p_especie text, p_documento text, p_descricao_erro text)
RETURNS void LANGUAGE sql
AS $$
  INSERT INTO vorda_fis.inconsistencia_pendente
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (p_codigo_empresa, LOCALTIMESTAMP(0), p_chave, p_especie, p_documento, p_descricao_erro)
$$;

-- Moves the queued inconsistencies into the list the station shows.
CREATE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia()
RETURNS void LANGUAGE sql
AS $$
  INSERT INTO vorda_fis.inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM vorda_fis.inconsistencia_pendente;
  DELETE FROM vorda_fis.inconsistencia_pendente;
$$;

-- Resets the accounting-inconsistency state of the session (the queue).
CREATE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia()
RETURNS void LANGUAGE sql
AS $$ DELETE FROM vorda_fis.inconsistencia_pendente $$;
