-- Server routines of production: order state from the hours history, shifts, closing an
-- order, box reversal and fabrication records, pallet storage, shelf placement.
-- Every routine taking numbers has a float8 variant, so that numbers bound as float8 or int8
-- resolve as well as numeric ones.

CREATE SCHEMA IF NOT EXISTS pkg_historico_horas_tabela_pcp;
CREATE SCHEMA IF NOT EXISTS pkg_linha_producao;
CREATE SCHEMA IF NOT EXISTS pkg_tabela_pcp;
CREATE SCHEMA IF NOT EXISTS pkg_lote_entrada;
CREATE SCHEMA IF NOT EXISTS pkg_pallet;
CREATE SCHEMA IF NOT EXISTS pkg_prateleira;

------------------------------------------------------------------------------------------
-- Order state.
--   situacao_tabela_pcp: 'Encerrada' (closed), 'Inativa' (inactive), 'Iniciada' (an open
--   period in the hours history), 'Parada' (periods, none open), 'Não Iniciada' (no period).
--   situacao_historico: the letter of the open period (A working hours, S supplementary
--   hours, P paused), null when no period is open.
-- An order id that does not exist is an error; a null id gives null.
CREATE FUNCTION pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(p_id_tabela_pcp numeric)
RETURNS varchar LANGUAGE plpgsql STABLE
AS $$
DECLARE
  t record;
BEGIN
  IF p_id_tabela_pcp IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT situacao, data_encerramento INTO t
    FROM vorda_pcp.tabela_pcp WHERE id_tabela_pcp = p_id_tabela_pcp;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Ordem de Produção % não cadastrada!', p_id_tabela_pcp
      USING ERRCODE = 'no_data_found';
  END IF;
  IF t.situacao = 'E' OR t.data_encerramento IS NOT NULL THEN
    RETURN 'Encerrada';
  ELSIF t.situacao = 'I' THEN
    RETURN 'Inativa';
  ELSIF EXISTS (SELECT 1 FROM vorda_pcp.historico_horas_tabela_pcp
                 WHERE id_tabela_pcp = p_id_tabela_pcp AND data_fim IS NULL) THEN
    RETURN 'Iniciada';
  ELSIF EXISTS (SELECT 1 FROM vorda_pcp.historico_horas_tabela_pcp
                 WHERE id_tabela_pcp = p_id_tabela_pcp) THEN
    RETURN 'Parada';
  END IF;
  RETURN 'Não Iniciada';
END $$;

CREATE FUNCTION pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(p_id_tabela_pcp double precision)
RETURNS varchar LANGUAGE sql STABLE
AS $$ SELECT pkg_historico_horas_tabela_pcp.situacao_tabela_pcp($1::numeric) $$;

CREATE FUNCTION pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp numeric)
RETURNS varchar LANGUAGE plpgsql STABLE
AS $$
DECLARE
  v_situacao varchar;
BEGIN
  IF p_id_tabela_pcp IS NULL THEN
    RETURN NULL;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.tabela_pcp WHERE id_tabela_pcp = p_id_tabela_pcp) THEN
    RAISE EXCEPTION 'Ordem de Produção % não cadastrada!', p_id_tabela_pcp
      USING ERRCODE = 'no_data_found';
  END IF;
  SELECT situacao INTO v_situacao
    FROM vorda_pcp.historico_horas_tabela_pcp
   WHERE id_tabela_pcp = p_id_tabela_pcp AND data_fim IS NULL;
  RETURN v_situacao;
END $$;

CREATE FUNCTION pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp double precision)
RETURNS varchar LANGUAGE sql STABLE
AS $$ SELECT pkg_historico_horas_tabela_pcp.situacao_historico($1::numeric) $$;

------------------------------------------------------------------------------------------
-- Whether an order shows in the line's current shift: 1 when it does, 0 otherwise.
-- The current shifts of the line are those whose hours (vorda_pcp.turno_linha_producao)
-- contain the server's time. A line without shifts shows every order. An order without a
-- shift shows in every shift when p_tipo is 'I' (the station's call) and in no shift otherwise;
-- an order of a shift shows while that shift is current.
CREATE FUNCTION pkg_linha_producao.visualizaopturno(p_id_tabela_pcp numeric,
                                                   p_id_linha_producao numeric, p_tipo text)
RETURNS integer LANGUAGE plpgsql STABLE
AS $$
DECLARE
  v_turno integer;
  v_agora varchar(5) := to_char(LOCALTIMESTAMP(0), 'HH24:MI');
BEGIN
  SELECT id_turno_linha_producao INTO v_turno
    FROM vorda_pcp.tabela_pcp WHERE id_tabela_pcp = p_id_tabela_pcp;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Ordem de Produção % não cadastrada!', p_id_tabela_pcp
      USING ERRCODE = 'no_data_found';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.turno_linha_producao
                  WHERE id_linha_producao = p_id_linha_producao) THEN
    RETURN 1;
  END IF;
  IF v_turno IS NULL THEN
    RETURN CASE WHEN upper(coalesce(p_tipo, 'I')) = 'I' THEN 1 ELSE 0 END;
  END IF;
  RETURN CASE WHEN EXISTS (
      SELECT 1 FROM vorda_pcp.turno_linha_producao t
       WHERE t.id_turno_linha_producao = v_turno
         AND t.id_linha_producao = p_id_linha_producao
         AND CASE WHEN t.hora_inicio <= t.hora_fim
                  THEN v_agora >= t.hora_inicio AND v_agora < t.hora_fim
                  ELSE v_agora >= t.hora_inicio OR v_agora < t.hora_fim END)
    THEN 1 ELSE 0 END;
END $$;

CREATE FUNCTION pkg_linha_producao.visualizaopturno(p_id_tabela_pcp double precision,
                                                   p_id_linha_producao double precision, p_tipo text)
RETURNS integer LANGUAGE sql STABLE
AS $$ SELECT pkg_linha_producao.visualizaopturno($1::numeric, $2::numeric, $3) $$;

------------------------------------------------------------------------------------------
-- Closes an order when nothing is left to produce: it has items and every item is
-- completed ('C'). Closing sets SITUACAO 'E' and DATA_ENCERRAMENTO and ends the open period of
-- the hours history. An order with items still to produce, or already closed, is left as it
-- is. Returns 1 when the order was closed by this call, 0 otherwise.
-- The order row is locked only when it is to be closed, and decided again under the lock: the
-- call a box's confirmation makes for an order that stays open writes nothing (no row lock, no
-- transaction id), so that statement's commit does not wait for the disk.
-- In PL/pgSQL so that its query is planned once a session: a SQL function that cannot be
-- inlined (its sublinks) is parsed and planned again at every call, and a box's confirmation
-- calls it once a box.
CREATE FUNCTION pkg_tabela_pcp.ordem_sem_itens_a_produzir(p_id_tabela_pcp numeric)
RETURNS boolean LANGUAGE plpgsql STABLE
AS $$
BEGIN
  RETURN EXISTS (SELECT 1 FROM vorda_pcp.item_tabela_pcp WHERE id_tabela_pcp = p_id_tabela_pcp)
     AND NOT EXISTS (SELECT 1 FROM vorda_pcp.item_tabela_pcp
                      WHERE id_tabela_pcp = p_id_tabela_pcp AND situacao <> 'C');
END $$;

CREATE FUNCTION pkg_tabela_pcp.encerra_ordem_producao(p_id_tabela_pcp numeric)
RETURNS integer LANGUAGE plpgsql
AS $$
DECLARE
  v_situacao vorda_pcp.tabela_pcp.situacao%TYPE;
BEGIN
  SELECT situacao INTO v_situacao FROM vorda_pcp.tabela_pcp WHERE id_tabela_pcp = p_id_tabela_pcp;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Ordem de Produção % não cadastrada!', p_id_tabela_pcp
      USING ERRCODE = 'no_data_found';
  END IF;
  IF v_situacao = 'E' OR NOT pkg_tabela_pcp.ordem_sem_itens_a_produzir(p_id_tabela_pcp) THEN
    RETURN 0;
  END IF;
  SELECT situacao INTO v_situacao
    FROM vorda_pcp.tabela_pcp WHERE id_tabela_pcp = p_id_tabela_pcp FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Ordem de Produção % não cadastrada!', p_id_tabela_pcp
      USING ERRCODE = 'no_data_found';
  END IF;
  IF v_situacao = 'E' OR NOT pkg_tabela_pcp.ordem_sem_itens_a_produzir(p_id_tabela_pcp) THEN
    RETURN 0;
  END IF;
  UPDATE vorda_pcp.historico_horas_tabela_pcp
     SET data_fim = greatest(LOCALTIMESTAMP(0), data_inicio)
   WHERE id_tabela_pcp = p_id_tabela_pcp AND data_fim IS NULL;
  UPDATE vorda_pcp.tabela_pcp
     SET situacao = 'E', data_encerramento = LOCALTIMESTAMP(0)
   WHERE id_tabela_pcp = p_id_tabela_pcp;
  RETURN 1;
END $$;

CREATE FUNCTION pkg_tabela_pcp.encerra_ordem_producao(p_id_tabela_pcp double precision)
RETURNS integer LANGUAGE sql
AS $$ SELECT pkg_tabela_pcp.encerra_ordem_producao($1::numeric) $$;

------------------------------------------------------------------------------------------
-- Boxes.
-- Package variables (custom settings, set with set_config(..., true) inside the transaction
-- that deletes an unprinted box):
--   pkg_lote_entrada.v_cancelando_impressao  '1' while a recorded but unprinted box is deleted
--   pkg_lote_entrada.v_motivo_nao_impressao  the reason, recorded in lote_entrada_exclusao

-- Removes the fabrication-process records (process outputs) of a box.
CREATE FUNCTION pkg_lote_entrada.apagar_processos_fabricacao(p_id_lote_entrada numeric)
RETURNS void LANGUAGE plpgsql
AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.lote_entrada WHERE id_lote_entrada = p_id_lote_entrada) THEN
    RAISE EXCEPTION 'Etiqueta (id %) não encontrada!', p_id_lote_entrada
      USING ERRCODE = 'no_data_found';
  END IF;
  DELETE FROM vorda_pcp.saida_producao_processos WHERE id_lote_entrada = p_id_lote_entrada;
END $$;

CREATE FUNCTION pkg_lote_entrada.apagar_processos_fabricacao(p_id_lote_entrada double precision)
RETURNS void LANGUAGE sql
AS $$ SELECT pkg_lote_entrada.apagar_processos_fabricacao($1::numeric) $$;

-- Marks a box reversed: ESTORNO 1 with time, user and reason; the box leaves its pallet and
-- its shelf slot.
CREATE FUNCTION pkg_lote_entrada.efetiva_estorno(p_id_lote_entrada integer, p_id_motivo_estorno integer)
RETURNS void LANGUAGE sql
AS $$
  UPDATE vorda_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada = p_id_lote_entrada;
  UPDATE vorda_pcp.lote_entrada
     SET estorno = 1, data_estorno = LOCALTIMESTAMP(0), usuario_estorno = upper(session_user),
         id_motivo_estorno = p_id_motivo_estorno, id_pallet = NULL
   WHERE id_lote_entrada = p_id_lote_entrada;
$$;

-- Reverses a box, or queues the reversal for approval when the configuration column
-- UTILIZA_WF_PRODUCAO is not 0 (or absent). Refuses, with an error whose text the station
-- shows, a box that does not exist, is already reversed, shipped, tied to a sales-order lot
-- item or already waiting for approval, and a reason that does not exist. The reason may be
-- null.
CREATE FUNCTION pkg_lote_entrada.estorna_lote_entrada(p_id_lote_entrada numeric,
                                                     p_id_motivo_estorno numeric)
RETURNS void LANGUAGE plpgsql
AS $$
DECLARE
  b record;
  v_wf numeric;
BEGIN
  SELECT id_lote_entrada, btrim(numero_caixa) AS numero_caixa, estorno, expedido,
         id_item_pedido_lote
    INTO b
    FROM vorda_pcp.lote_entrada WHERE id_lote_entrada = p_id_lote_entrada FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Etiqueta (id %) não encontrada para estorno!', p_id_lote_entrada
      USING ERRCODE = 'no_data_found';
  END IF;
  IF b.estorno <> 0 THEN
    RAISE EXCEPTION 'A Etiqueta % já passou pelo Estorno!', b.numero_caixa;
  END IF;
  IF b.expedido <> 0 THEN
    RAISE EXCEPTION 'A Etiqueta % já foi Expedida!', b.numero_caixa;
  END IF;
  IF b.id_item_pedido_lote IS NOT NULL THEN
    RAISE EXCEPTION 'A Etiqueta % está vinculada a um pedido e não pode ser estornada!', b.numero_caixa;
  END IF;
  IF p_id_motivo_estorno IS NOT NULL AND NOT EXISTS (
       SELECT 1 FROM vorda_pcp.motivo_estorno_producao WHERE id_motivo_estorno = p_id_motivo_estorno) THEN
    RAISE EXCEPTION 'O Motivo de Estorno informado(%) não foi encontrado!', p_id_motivo_estorno
      USING ERRCODE = 'no_data_found';
  END IF;
  IF EXISTS (SELECT 1 FROM vorda_pcp.estorno_lote_entrada
              WHERE id_lote_entrada = b.id_lote_entrada AND situacao = 'P') THEN
    RAISE EXCEPTION 'O estorno da Etiqueta % já foi encaminhado para aprovação!', b.numero_caixa;
  END IF;

  SELECT utiliza_wf_producao INTO v_wf FROM vorda.config_vorda LIMIT 1;
  IF v_wf = 0 THEN
    PERFORM pkg_lote_entrada.efetiva_estorno(b.id_lote_entrada, p_id_motivo_estorno::integer);
  ELSE
    INSERT INTO vorda_pcp.estorno_lote_entrada (id_lote_entrada, id_motivo_estorno)
    VALUES (b.id_lote_entrada, p_id_motivo_estorno);
  END IF;
END $$;

CREATE FUNCTION pkg_lote_entrada.estorna_lote_entrada(p_id_lote_entrada double precision,
                                                     p_id_motivo_estorno double precision)
RETURNS void LANGUAGE sql
AS $$ SELECT pkg_lote_entrada.estorna_lote_entrada($1::numeric, $2::numeric) $$;

-- Decides a reversal waiting for approval: p_aprovado 1 reverses the box, 0 refuses.
CREATE FUNCTION pkg_lote_entrada.decide_estorno_lote_entrada(p_id_lote_entrada numeric,
                                                            p_aprovado numeric)
RETURNS void LANGUAGE plpgsql
AS $$
DECLARE
  s record;
BEGIN
  SELECT e.id_estorno_lote_entrada, e.id_motivo_estorno, l.estorno, l.expedido,
         btrim(l.numero_caixa) AS numero_caixa
    INTO s
    FROM vorda_pcp.estorno_lote_entrada e
    JOIN vorda_pcp.lote_entrada l ON l.id_lote_entrada = e.id_lote_entrada
   WHERE e.id_lote_entrada = p_id_lote_entrada AND e.situacao = 'P'
     FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Não existe estorno aguardando aprovação para a etiqueta (id %)!', p_id_lote_entrada
      USING ERRCODE = 'no_data_found';
  END IF;
  IF p_aprovado = 1 THEN
    IF s.expedido <> 0 THEN
      RAISE EXCEPTION 'A Etiqueta % já foi Expedida!', s.numero_caixa;
    END IF;
    PERFORM pkg_lote_entrada.efetiva_estorno(p_id_lote_entrada::integer, s.id_motivo_estorno);
  END IF;
  UPDATE vorda_pcp.estorno_lote_entrada
     SET situacao = CASE WHEN p_aprovado = 1 THEN 'A' ELSE 'R' END,
         data_decisao = LOCALTIMESTAMP(0), usuario_decisao = upper(session_user)
   WHERE id_estorno_lote_entrada = s.id_estorno_lote_entrada;
END $$;

CREATE FUNCTION pkg_lote_entrada.decide_estorno_lote_entrada(p_id_lote_entrada double precision,
                                                            p_aprovado double precision)
RETURNS void LANGUAGE sql
AS $$ SELECT pkg_lote_entrada.decide_estorno_lote_entrada($1::numeric, $2::numeric) $$;

------------------------------------------------------------------------------------------
-- Stores a closed pallet at a warehouse address and chamber.
CREATE FUNCTION pkg_pallet.alocar_pallet(p_id_pallet numeric, p_id_endereco_almoxarifado numeric,
                                         p_id_camara numeric)
RETURNS void LANGUAGE plpgsql
AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.pallet WHERE id_pallet = p_id_pallet) THEN
    RAISE EXCEPTION 'Pallet % não cadastrado!', p_id_pallet USING ERRCODE = 'no_data_found';
  END IF;
  IF p_id_endereco_almoxarifado IS NULL OR NOT EXISTS (
       SELECT 1 FROM vorda_mat.endereco_almoxarifado
        WHERE id_endereco_almoxarifado = p_id_endereco_almoxarifado) THEN
    RAISE EXCEPTION 'Endereço de almoxarifado % não cadastrado!', p_id_endereco_almoxarifado
      USING ERRCODE = 'no_data_found';
  END IF;
  UPDATE vorda_pcp.pallet
     SET id_endereco_almoxarifado = p_id_endereco_almoxarifado, id_camara = p_id_camara,
         data_alocacao = LOCALTIMESTAMP(0)
   WHERE id_pallet = p_id_pallet;
END $$;

CREATE FUNCTION pkg_pallet.alocar_pallet(p_id_pallet double precision,
                                         p_id_endereco_almoxarifado double precision,
                                         p_id_camara double precision)
RETURNS void LANGUAGE sql
AS $$ SELECT pkg_pallet.alocar_pallet($1::numeric, $2::numeric, $3::numeric) $$;

-- The time a pallet was closed.
CREATE FUNCTION vorda_pcp.pallet_antes_alterar()
RETURNS trigger LANGUAGE plpgsql
AS $$
BEGIN
  IF NEW.situacao = 'C' AND OLD.situacao IS DISTINCT FROM 'C' THEN
    NEW.data_fechamento := LOCALTIMESTAMP(0);
  ELSIF NEW.situacao <> 'C' THEN
    NEW.data_fechamento := NULL;
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER pallet_antes_alterar BEFORE UPDATE OF situacao ON vorda_pcp.pallet
  FOR EACH ROW EXECUTE FUNCTION vorda_pcp.pallet_antes_alterar();

------------------------------------------------------------------------------------------
-- Shelf placement of a recorded box (the label job's placement step).
-- p_tipo_prateleira 'P': the product's shelves; 'A': general shelves (no product); any other
-- kind takes no slot. Slots are filled by rising ORDEM across the shelf set until the last
-- slot (highest id) of some shelf group (same NUMERO_PRATELEIRA) is taken; from then on the
-- lowest free ORDEM of the first group, by aisle and shelf number, that has room is filled.
-- Returns the slot id, or null when no slot was free. A box number that matches no box is an
-- error.
--
-- Terminals placing at the same moment: a slot another terminal is taking is waited for, at
-- most p_espera_ms for each lock (lock_timeout; its end is error 55P03), and taken only while
-- it is still free; when the other terminal took it, the choice is made again on what is
-- committed by then. When the product's own shelves have no free slot left at all (they
-- filled between the station's choice of 'P' and this placement), a general slot is taken.
-- Terminals placing at once can leave a slot of an ORDEM behind while others move on to the
-- next ORDEM; when the next ORDEM has no free slot but the set still has some (the last slot
-- of no group taken yet), the lowest free ORDEM is filled as after a group's last slot: no
-- box goes without a slot while its set has a free one.
-- Every step looks at each shelf of the set through an index (its last slot, its highest
-- taken and lowest free ordem, the slot at a given ordem), so the cost follows the number of
-- shelves, not of slots.
CREATE FUNCTION pkg_prateleira.atualiza_prateleira(p_tipo_prateleira text,
                                                   p_sequencial_produto numeric,
                                                   p_numero_caixa text,
                                                   p_espera_ms integer)
RETURNS integer LANGUAGE plpgsql
SET lock_timeout = '5s'
AS $$
DECLARE
  v_id_lote_entrada integer;
  v_slot integer;
  v_tipo text := p_tipo_prateleira;
  v_candidatos integer[];
  v_espera integer := least(greatest(coalesce(p_espera_ms, 5000), 1), 600000);
  v_limite timestamptz;
  v_lacunas boolean := false;
BEGIN
  -- The function's own lock wait (restored when it returns).
  PERFORM set_config('lock_timeout', v_espera::text || 'ms', true);
  v_limite := clock_timestamp() + make_interval(secs => v_espera / 1000.0);
  SELECT id_lote_entrada INTO v_id_lote_entrada
    FROM vorda_pcp.lote_entrada WHERE numero_caixa = p_numero_caixa;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Etiqueta % não encontrada!', p_numero_caixa USING ERRCODE = 'no_data_found';
  END IF;
  -- A box already placed keeps its slot.
  SELECT id_item_prateleira INTO v_slot
    FROM vorda_pcp.item_prateleira WHERE id_lote_entrada = v_id_lote_entrada;
  IF FOUND THEN
    RETURN v_slot;
  END IF;
  IF v_tipo IS NULL OR v_tipo NOT IN ('P', 'A') THEN
    RETURN NULL;
  END IF;

  LOOP
    WITH prateleiras AS MATERIALIZED (
      SELECT p.id_prateleira, p.corredor, p.numero_prateleira
        FROM vorda_pcp.prateleira p
       WHERE (v_tipo = 'P' AND p.sequencial_produto = p_sequencial_produto)
          OR (v_tipo = 'A' AND p.sequencial_produto IS NULL)),
    por_prateleira AS MATERIALIZED (
      SELECT s.id_prateleira, s.corredor, s.numero_prateleira,
             (SELECT max(i.id_item_prateleira) FROM vorda_pcp.item_prateleira i
               WHERE i.id_prateleira = s.id_prateleira) AS ultimo,
             (SELECT max(i.ordem) FROM vorda_pcp.item_prateleira i
               WHERE i.id_prateleira = s.id_prateleira AND i.id_lote_entrada IS NOT NULL) AS maior_ocupada,
             (SELECT min(i.ordem) FROM vorda_pcp.item_prateleira i
               WHERE i.id_prateleira = s.id_prateleira AND i.id_lote_entrada IS NULL) AS menor_livre
        FROM prateleiras s),
    grupo AS MATERIALIZED (
      SELECT numero_prateleira, max(ultimo) AS ultimo, min(menor_livre) AS menor_livre
        FROM por_prateleira GROUP BY numero_prateleira),
    estado AS (
      SELECT EXISTS (SELECT 1 FROM grupo g
                       JOIN vorda_pcp.item_prateleira i ON i.id_item_prateleira = g.ultimo
                      WHERE i.id_lote_entrada IS NOT NULL) AS cheio,
             (SELECT coalesce(max(maior_ocupada), 0) + 1 FROM por_prateleira) AS proxima)
    SELECT array_agg(i.id_item_prateleira ORDER BY s.corredor, s.numero_prateleira, i.id_item_prateleira)
      INTO v_candidatos
      FROM por_prateleira s
      JOIN grupo g ON g.numero_prateleira = s.numero_prateleira
      CROSS JOIN estado e
      JOIN vorda_pcp.item_prateleira i
        ON i.id_prateleira = s.id_prateleira
       AND i.ordem = CASE WHEN e.cheio OR v_lacunas THEN g.menor_livre ELSE e.proxima END
     WHERE i.id_lote_entrada IS NULL;

    IF v_candidatos IS NULL AND NOT v_lacunas THEN
      -- Nothing free at the next ORDEM: the slots left behind, lowest ORDEM first.
      v_lacunas := true;
      CONTINUE;
    END IF;
    IF v_candidatos IS NULL THEN
      -- The product's shelves filled meanwhile: a general slot.
      IF v_tipo = 'P' AND NOT EXISTS (
           SELECT 1 FROM vorda_pcp.item_prateleira i
             JOIN vorda_pcp.prateleira p ON p.id_prateleira = i.id_prateleira
            WHERE p.sequencial_produto = p_sequencial_produto AND i.id_lote_entrada IS NULL) THEN
        v_tipo := 'A';
        v_lacunas := false;
        CONTINUE;
      END IF;
      RETURN NULL;
    END IF;

    -- The first candidate still free, waiting (bounded) for one another terminal is taking;
    -- a candidate taken meanwhile drops out when its lock is granted.
    SELECT i.id_item_prateleira INTO v_slot
      FROM vorda_pcp.item_prateleira i
     WHERE i.id_item_prateleira = ANY (v_candidatos) AND i.id_lote_entrada IS NULL
     ORDER BY array_position(v_candidatos, i.id_item_prateleira)
     LIMIT 1
       FOR UPDATE;
    IF v_slot IS NOT NULL THEN
      UPDATE vorda_pcp.item_prateleira SET id_lote_entrada = v_id_lote_entrada
       WHERE id_item_prateleira = v_slot;
      RETURN v_slot;
    END IF;
    -- Every candidate went to other terminals: choose again on what they committed. A snapshot
    -- that cannot see their work (a serializable caller) would choose the same slots forever.
    IF clock_timestamp() > v_limite THEN
      RAISE EXCEPTION 'Não foi possível reservar uma posição na prateleira para a etiqueta % no tempo de espera.',
        p_numero_caixa USING ERRCODE = 'lock_not_available';
    END IF;
  END LOOP;
END $$;

CREATE FUNCTION pkg_prateleira.atualiza_prateleira(p_tipo_prateleira text,
                                                   p_sequencial_produto numeric,
                                                   p_numero_caixa text)
RETURNS integer LANGUAGE sql
AS $$ SELECT pkg_prateleira.atualiza_prateleira($1, $2, $3, 5000) $$;

CREATE FUNCTION pkg_prateleira.atualiza_prateleira(p_tipo_prateleira text,
                                                   p_sequencial_produto double precision,
                                                   p_numero_caixa text)
RETURNS integer LANGUAGE sql
AS $$ SELECT pkg_prateleira.atualiza_prateleira($1, $2::numeric, $3, 5000) $$;
