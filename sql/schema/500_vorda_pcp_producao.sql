-- Production records: pallets, boxes (LOTE_ENTRADA) with the audit record of deleted boxes,
-- slaughter-lot shares, second copies, internal labels, pre-labels and automated production,
-- shelves and slots, process outputs, reversal approvals, production stops.

-- Pallets. SITUACAO: I open, C closed, E discarded. ORIGEM 'P': opened by the station.
-- SEQUENCIAL_PRODUTO is 0 when the product code was not found at opening (no key on it).
CREATE TABLE vorda_pcp.pallet (
  id_pallet                integer PRIMARY KEY,   -- from vorda_pcp.sq_pallet
  situacao                 varchar(1) NOT NULL DEFAULT 'I' CHECK (situacao IN ('I', 'C', 'E')),
  origem                   varchar(1) NOT NULL DEFAULT 'P',
  tipo                     varchar(1) DEFAULT 'N',
  id_item_tabela_pcp       integer REFERENCES vorda_pcp.item_tabela_pcp,
  nome_terminal            varchar(64),
  sequencial_produto       integer,
  data_abertura            timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  usuario_abertura         varchar(128) NOT NULL DEFAULT upper(session_user),
  codigo_almoxarifado      integer,
  desmontar_automatico     numeric(1) DEFAULT 0,
  tara_pallet              numeric(12,3) DEFAULT 0,
  tara_rack                numeric(12,3) DEFAULT 0,
  tara_strech              numeric(12,3) DEFAULT 0,
  tara_cantoneira          numeric(12,3) DEFAULT 0,
  codigo_cliente           integer,
  id_camara                integer,
  id_ordem_venda           integer,
  id_destino_abate         integer,
  id_endereco_almoxarifado integer REFERENCES vorda_mat.endereco_almoxarifado,
  data_alocacao            timestamp(0),          -- stored at an address (alocar_pallet)
  data_fechamento          timestamp(0)           -- set when the pallet is closed
);
CREATE INDEX pallet_item_ix ON vorda_pcp.pallet (id_item_tabela_pcp, situacao);

-- The box record: one row per label issued.
CREATE TABLE vorda_pcp.lote_entrada (
  id_lote_entrada               integer PRIMARY KEY DEFAULT nextval('vorda_pcp.sq_lote_entrada'),
  numero_caixa                  varchar(30) NOT NULL CHECK (btrim(numero_caixa) <> ''),
  data_producao                 timestamp(0) NOT NULL,
  sequencial_produto            integer NOT NULL REFERENCES vorda_ven.produto,
  peso                          numeric(12,3) NOT NULL CHECK (peso >= 0),
  tipo_movimento                integer REFERENCES vorda_mat.tipo_movimentacao,
  especie_movimento             varchar(5),
  id_parametro_lote             integer REFERENCES vorda_pcp.parametro_lote,
  data_validade                 timestamp(0),
  quantidade                    integer NOT NULL DEFAULT 0 CHECK (quantidade >= 0),
  tipo_embalagem                integer DEFAULT 1,
  tara_total                    numeric(12,3) DEFAULT 0 CHECK (tara_total >= 0),
  reimpressao                   numeric(1) NOT NULL DEFAULT 0,
  producao                      numeric(1) NOT NULL DEFAULT 0,
  reprocessamento               numeric(1) NOT NULL DEFAULT 0,
  reclassificacao               numeric(1) NOT NULL DEFAULT 0,
  tara_embalagem                numeric(12,3) DEFAULT 0,
  tara_caixa                    numeric(12,3) DEFAULT 0,
  id_tabela_pcp                 integer NOT NULL REFERENCES vorda_pcp.tabela_pcp,
  id_idioma                     integer,
  id_item_tabela_pcp            integer REFERENCES vorda_pcp.item_tabela_pcp,
  data_impressa                 timestamp(0),
  data_abate                    timestamp(0),
  id_lote_anterior              integer REFERENCES vorda_pcp.lote_entrada ON DELETE SET NULL,
  data_congelamento             timestamp(0),
  sexo                          varchar(1),
  codigo_sif                    varchar(10),
  id_local_producao             integer REFERENCES vorda_pcp.local_producao,
  id_linha_producao             integer REFERENCES vorda_pcp.linha_producao,
  id_ordem_venda                integer REFERENCES vorda_ven.ordem_venda,
  sequencial_pedido             integer,
  id_pallet                     integer REFERENCES vorda_pcp.pallet,
  nome_terminal                 varchar(64),
  peso_padrao_real              numeric(12,3),
  id_processo                   integer REFERENCES vorda_pcp.processo,
  agruparprocesso               varchar(20),
  utiliza_processo_producao     numeric(1) DEFAULT 0,
  qtde_vara                     integer DEFAULT 0,
  id_recipiente_industrial      integer REFERENCES vorda_pcp.recipiente_industrial,
  tara_total_vara               numeric(12,3) DEFAULT 0,
  peso_recipiente               numeric(12,3) DEFAULT 0,
  id_recepcao_origem            integer REFERENCES vorda_ven.recepcao_produto,
  id_rastreio_origem            integer REFERENCES vorda_pcp.recepcao_item_rastreado,
  -- filled by the server or by later steps
  data_etiqueta                 timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0), -- time the box was labelled
  usuario_criacao               varchar(128) NOT NULL DEFAULT upper(session_user),
  codigo_almoxarifado           integer,          -- material's warehouse, else the line's
  segunda_via                   numeric(1) NOT NULL DEFAULT 0 CHECK (segunda_via IN (0, 1)),
  estorno                       numeric(1) NOT NULL DEFAULT 0 CHECK (estorno IN (0, 1)),
  expedido                      numeric(1) NOT NULL DEFAULT 0 CHECK (expedido IN (0, 1)),
  cancelado                     numeric(1) NOT NULL DEFAULT 0 CHECK (cancelado IN (0, 1)),
  exclui_estoque                numeric(1) NOT NULL DEFAULT 0,
  pesagem_gerada_processo_autom numeric(1) NOT NULL DEFAULT 0,
  id_item_pedido_lote           integer,          -- reserved for a sales-order lot item
  id_item_recepcao_produto      integer,          -- box that represents received raw material
  data_estorno                  timestamp(0),
  usuario_estorno               varchar(128),
  id_motivo_estorno             integer REFERENCES vorda_pcp.motivo_estorno_producao,
  CONSTRAINT lote_entrada_numero_caixa_uk UNIQUE (numero_caixa)
);
CREATE INDEX lote_entrada_ordem_terminal_ix
  ON vorda_pcp.lote_entrada (id_tabela_pcp, nome_terminal, data_etiqueta DESC);
CREATE INDEX lote_entrada_item_ix ON vorda_pcp.lote_entrada (id_item_tabela_pcp);
CREATE INDEX lote_entrada_produto_ix ON vorda_pcp.lote_entrada (sequencial_produto, id_lote_entrada);
CREATE INDEX lote_entrada_pallet_ix ON vorda_pcp.lote_entrada (id_pallet);
CREATE INDEX lote_entrada_rastreio_ix ON vorda_pcp.lote_entrada (id_rastreio_origem);

-- Warehouse of a new box: the material's, else the line's production warehouse.
CREATE FUNCTION vorda_pcp.lote_entrada_antes_inserir()
RETURNS trigger LANGUAGE plpgsql
AS $$
BEGIN
  IF NEW.codigo_almoxarifado IS NULL THEN
    SELECT m.codigo_almoxarifado INTO NEW.codigo_almoxarifado
      FROM vorda_ven.produto p JOIN vorda_mat.material m ON m.codigo_material = p.codigo_material
     WHERE p.sequencial_produto = NEW.sequencial_produto;
  END IF;
  IF NEW.codigo_almoxarifado IS NULL AND NEW.id_linha_producao IS NOT NULL THEN
    SELECT l.codigo_almoxarifado_producao INTO NEW.codigo_almoxarifado
      FROM vorda_pcp.linha_producao l WHERE l.id_linha_producao = NEW.id_linha_producao;
  END IF;
  IF NEW.data_etiqueta IS NULL THEN
    NEW.data_etiqueta := LOCALTIMESTAMP(0);
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER lote_entrada_antes_inserir BEFORE INSERT ON vorda_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION vorda_pcp.lote_entrada_antes_inserir();

-- Audit record of every deleted box: the box, the reason, the user and the time. The reason
-- is the package variable pkg_lote_entrada.v_motivo_nao_impressao while
-- pkg_lote_entrada.v_cancelando_impressao is 1 (a recorded label that was not printed),
-- and empty otherwise. The whole row is kept in REGISTRO.
CREATE TABLE vorda_pcp.lote_entrada_exclusao (
  id_lote_entrada_exclusao bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  id_lote_entrada          integer NOT NULL,
  numero_caixa             varchar(30),
  sequencial_produto       integer,
  id_tabela_pcp            integer,
  id_item_tabela_pcp       integer,
  id_linha_producao        integer,
  peso                     numeric(12,3),
  quantidade               integer,
  data_producao            timestamp(0),
  data_etiqueta            timestamp(0),
  nome_terminal            varchar(64),
  cancelando_impressao     numeric(1) NOT NULL DEFAULT 0,
  motivo                   varchar(4000),
  usuario                  varchar(128) NOT NULL,
  data_exclusao            timestamp(0) NOT NULL,
  registro                 jsonb NOT NULL
);
CREATE INDEX lote_entrada_exclusao_caixa_ix ON vorda_pcp.lote_entrada_exclusao (numero_caixa);
CREATE INDEX lote_entrada_exclusao_id_ix ON vorda_pcp.lote_entrada_exclusao (id_lote_entrada);

CREATE FUNCTION vorda_pcp.lote_entrada_registra_exclusao()
RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_cancelando numeric(1) :=
    CASE WHEN coalesce(current_setting('pkg_lote_entrada.v_cancelando_impressao', true), '') = '1'
         THEN 1 ELSE 0 END;
BEGIN
  INSERT INTO vorda_pcp.lote_entrada_exclusao
         (id_lote_entrada, numero_caixa, sequencial_produto, id_tabela_pcp, id_item_tabela_pcp,
          id_linha_producao, peso, quantidade, data_producao, data_etiqueta, nome_terminal,
          cancelando_impressao, motivo, usuario, data_exclusao, registro)
  VALUES (OLD.id_lote_entrada, OLD.numero_caixa, OLD.sequencial_produto, OLD.id_tabela_pcp,
          OLD.id_item_tabela_pcp, OLD.id_linha_producao, OLD.peso, OLD.quantidade,
          OLD.data_producao, OLD.data_etiqueta, OLD.nome_terminal, v_cancelando,
          CASE WHEN v_cancelando = 1
               THEN nullif(current_setting('pkg_lote_entrada.v_motivo_nao_impressao', true), '')
          END,
          upper(session_user), LOCALTIMESTAMP(0), to_jsonb(OLD));
  RETURN OLD;
END $$;
CREATE TRIGGER lote_entrada_registra_exclusao AFTER DELETE ON vorda_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION vorda_pcp.lote_entrada_registra_exclusao();

-- Boxes left recorded without a label: the label was not printed, and undoing the box failed
-- again on a fresh connection (a locked box row, a lost server). The station told the
-- operator the box number; the supervisor reverses the box and marks the row resolved.
CREATE TABLE vorda_pcp.lote_entrada_sem_etiqueta (
  id_lote_entrada_sem_etiqueta bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  id_lote_entrada     integer NOT NULL,          -- no key: the box is reversed (deleted) later
  numero_caixa        varchar(30) NOT NULL,
  motivo              varchar(4000),             -- why the label was not printed
  erro                varchar(4000),             -- why the box could not be undone
  nome_terminal       varchar(64),
  usuario             varchar(128) NOT NULL DEFAULT upper(session_user),
  data_registro       timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  data_resolucao      timestamp(0),              -- set by the supervisor once the box is dealt with
  usuario_resolucao   varchar(128)
);
CREATE INDEX lote_entrada_sem_etiqueta_caixa_ix ON vorda_pcp.lote_entrada_sem_etiqueta (numero_caixa);

-- What the supervisor still has to reverse: unresolved boxes without a label that still exist.
CREATE VIEW vorda_pcp.caixa_sem_etiqueta_pendente AS
SELECT s.id_lote_entrada_sem_etiqueta, s.id_lote_entrada, s.numero_caixa, s.motivo, s.erro,
       s.nome_terminal, s.usuario, s.data_registro, l.sequencial_produto, l.peso, l.id_tabela_pcp
  FROM vorda_pcp.lote_entrada_sem_etiqueta s
  JOIN vorda_pcp.lote_entrada l ON l.id_lote_entrada = s.id_lote_entrada
 WHERE s.data_resolucao IS NULL;

-- Slaughter-lot shares of a box (one row per box and lot).
CREATE TABLE vorda_pcp.lote_entrada_lote_abate (
  id_lote_entrada_lote_abate integer PRIMARY KEY,  -- from vorda_pcp.sq_lote_entrada_lote_abate
  id_lote_entrada            integer NOT NULL REFERENCES vorda_pcp.lote_entrada ON DELETE CASCADE,
  id_lote_abate              integer NOT NULL REFERENCES vorda_pec.lote_abate,
  quantidade_peca            integer NOT NULL DEFAULT 0 CHECK (quantidade_peca >= 0),
  CONSTRAINT lote_entrada_lote_abate_uk UNIQUE (id_lote_entrada, id_lote_abate)
);

-- Second copies issued (one row per copy). The last-label reprint writes box 0, reason 0 and
-- an empty terminal, so these columns carry no keys.
CREATE TABLE vorda_pcp.segunda_via (
  id_segunda_via        integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  id_lote_entrada       integer NOT NULL,
  id_motivo_segunda_via integer,
  estacao               varchar(64),
  data                  timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  usuario               varchar(128) NOT NULL DEFAULT upper(session_user)
);
CREATE INDEX segunda_via_lote_entrada_ix ON vorda_pcp.segunda_via (id_lote_entrada);

-- Internal labels (one per piece), tied to the box they went into.
CREATE TABLE vorda_pcp.etiqueta_interna (
  id_etiqueta_interna integer PRIMARY KEY,
  codigo_barra        varchar(22) NOT NULL UNIQUE CHECK (length(codigo_barra) = 22),
  id_item_tabela_pcp  integer REFERENCES vorda_pcp.item_tabela_pcp,
  sequencial_produto  integer REFERENCES vorda_ven.produto,
  id_lote_entrada     integer REFERENCES vorda_pcp.lote_entrada ON DELETE SET NULL,
  data_criacao        timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
CREATE INDEX etiqueta_interna_lote_entrada_ix ON vorda_pcp.etiqueta_interna (id_lote_entrada);

-- Pre-labels printed upstream (boxing) and the automated production that used them.
CREATE TABLE vorda_pcp.pre_etiqueta (
  id_pre_etiqueta     integer PRIMARY KEY,
  id_alfa             varchar(7) UNIQUE,
  sequencial_produto  integer NOT NULL REFERENCES vorda_ven.produto,
  id_linha_producao   integer REFERENCES vorda_pcp.linha_producao,
  pecas               integer NOT NULL DEFAULT 0 CHECK (pecas >= 0),
  amostra             varchar(1) DEFAULT 'N',   -- S: sample box
  data_coleta_amostra timestamp(0),
  id_tabela_pcp       integer,                  -- order it was made for; 0 or null: any
  data_criacao        timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);

CREATE TABLE vorda_pcp.producao_automatica (
  id_producao_automatica integer PRIMARY KEY,   -- from vorda_pcp.sq_producao_automatica
  id_linha_producao      integer REFERENCES vorda_pcp.linha_producao,
  id_pre_etiqueta        integer REFERENCES vorda_pcp.pre_etiqueta,
  id_lote_entrada        integer REFERENCES vorda_pcp.lote_entrada ON DELETE SET NULL,
  data_producao          timestamp(0),
  data_criacao           timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  usuario_criacao        varchar(128) NOT NULL DEFAULT upper(session_user),
  string_plc             varchar(200),
  mensagem_erro          varchar(4000),
  id_tabela_pcp          integer REFERENCES vorda_pcp.tabela_pcp,
  origem_automatica      numeric(1) DEFAULT 0,
  -- One reading of a pre-label may issue several labels (a multi-label job): every box gets
  -- its row; the first row of the reading (null here) is its main row, the others name it.
  id_producao_automatica_principal integer REFERENCES vorda_pcp.producao_automatica
);
-- A pre-label is used by one reading at a time: one main row with a box per pre-label; the
-- further boxes of that reading hang on its main row.
CREATE UNIQUE INDEX producao_automatica_pre_etiqueta_uk
  ON vorda_pcp.producao_automatica (id_pre_etiqueta)
  WHERE id_lote_entrada IS NOT NULL AND id_producao_automatica_principal IS NULL;
CREATE INDEX producao_automatica_pre_etiqueta_ix ON vorda_pcp.producao_automatica (id_pre_etiqueta);
CREATE INDEX producao_automatica_principal_ix ON vorda_pcp.producao_automatica (id_producao_automatica_principal);
CREATE INDEX producao_automatica_lote_entrada_ix ON vorda_pcp.producao_automatica (id_lote_entrada);

-- Shelves (SEQUENCIAL_PRODUTO null: general shelf) and their slots; a slot holds at most one
-- box and a box occupies at most one slot.
CREATE TABLE vorda_pcp.prateleira (
  id_prateleira      integer PRIMARY KEY,
  corredor           integer NOT NULL,
  numero_prateleira  integer NOT NULL,
  sequencial_produto integer REFERENCES vorda_ven.produto,
  UNIQUE (corredor, numero_prateleira)
);

CREATE TABLE vorda_pcp.item_prateleira (
  id_item_prateleira integer PRIMARY KEY,
  id_prateleira      integer NOT NULL REFERENCES vorda_pcp.prateleira ON DELETE CASCADE,
  ordem              integer NOT NULL CHECK (ordem >= 1),
  nivel              integer NOT NULL DEFAULT 1,
  posicao            integer NOT NULL DEFAULT 1,
  id_lote_entrada    integer REFERENCES vorda_pcp.lote_entrada ON DELETE SET NULL,
  CONSTRAINT item_prateleira_lote_entrada_uk UNIQUE (id_lote_entrada),
  UNIQUE (id_prateleira, ordem)
);

-- Fabrication-process outputs: the output of a process step, taken from an order item (origin),
-- with its deboning weighing and the box it produced.
CREATE TABLE vorda_pcp.saida_producao_processos (
  id_saida_producao_processos integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  id_item_tabela_pcp_origem   integer REFERENCES vorda_pcp.item_tabela_pcp,
  id_pesagem_desossa          integer REFERENCES vorda_pec.pesagem_desossa,
  id_lote_entrada             integer REFERENCES vorda_pcp.lote_entrada ON DELETE CASCADE,
  id_processo                 integer REFERENCES vorda_pcp.processo,
  peso                        numeric(12,3),
  data_criacao                timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
CREATE INDEX saida_producao_processos_lote_ix ON vorda_pcp.saida_producao_processos (id_lote_entrada);
CREATE INDEX saida_producao_processos_origem_ix ON vorda_pcp.saida_producao_processos (id_item_tabela_pcp_origem);

-- Reversals waiting for approval (configuration UTILIZA_WF_PRODUCAO not 0).
-- SITUACAO: P pending, A approved (the box was reversed), R refused.
CREATE TABLE vorda_pcp.estorno_lote_entrada (
  id_estorno_lote_entrada integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  id_lote_entrada         integer NOT NULL REFERENCES vorda_pcp.lote_entrada ON DELETE CASCADE,
  id_motivo_estorno       integer REFERENCES vorda_pcp.motivo_estorno_producao,
  situacao                varchar(1) NOT NULL DEFAULT 'P' CHECK (situacao IN ('P', 'A', 'R')),
  data_solicitacao        timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  usuario_solicitacao     varchar(128) NOT NULL DEFAULT upper(session_user),
  data_decisao            timestamp(0),
  usuario_decisao         varchar(128)
);
CREATE UNIQUE INDEX estorno_lote_entrada_pendente_uk
  ON vorda_pcp.estorno_lote_entrada (id_lote_entrada) WHERE situacao = 'P';

-- Production stops of a terminal. DATA_HORA_FINAL null while the stop is open.
-- ORIGEM_PARADA: 1 production output, 0 production input.
CREATE TABLE vorda_pcp.controle_parada_producao (
  id_controle_parada_producao integer PRIMARY KEY,   -- from vorda_pcp.sq_controle_parada_producao
  id_linha_producao           integer REFERENCES vorda_pcp.linha_producao,
  id_tabela_pcp               integer REFERENCES vorda_pcp.tabela_pcp,
  estacao_trabalho            varchar(64) NOT NULL,
  data_hora_inicio            timestamp(0) NOT NULL,
  operador                    varchar(128),
  origem_parada               numeric(1) NOT NULL DEFAULT 1 CHECK (origem_parada IN (0, 1)),
  data_hora_final             timestamp(0),
  id_categoria_parada_motivo  integer REFERENCES vorda_pcp.categoria_parada_motivo,
  CHECK (data_hora_final IS NULL OR data_hora_final >= data_hora_inicio)
);
CREATE INDEX controle_parada_producao_aberta_ix
  ON vorda_pcp.controle_parada_producao (estacao_trabalho) WHERE data_hora_final IS NULL;
