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
CREATE FUNCTION pkg_tabela_pcp.encerra_ordem_producao(p_id_tabela_pcp numeric)
RETURNS integer LANGUAGE plpgsql
AS $$
DECLARE
  t record;
BEGIN
  SELECT situacao, data_encerramento INTO t
    FROM vorda_pcp.tabela_pcp WHERE id_tabela_pcp = p_id_tabela_pcp FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Ordem de Produção % não cadastrada!', p_id_tabela_pcp
      USING ERRCODE = 'no_data_found';
  END IF;
  IF t.situacao = 'E' THEN
    RETURN 0;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.item_tabela_pcp WHERE id_tabela_pcp = p_id_tabela_pcp)
     OR EXISTS (SELECT 1 FROM vorda_pcp.item_tabela_pcp
                 WHERE id_tabela_pcp = p_id_tabela_pcp AND situacao <> 'C') THEN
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
-- A slot is taken only while still free; when another terminal took it meanwhile, the choice
-- is made again. Returns the slot id, or null when no slot was free. A box number that
-- matches no box is an error.
CREATE FUNCTION pkg_prateleira.atualiza_prateleira(p_tipo_prateleira text,
                                                   p_sequencial_produto numeric,
                                                   p_numero_caixa text)
RETURNS integer LANGUAGE plpgsql
AS $$
DECLARE
  v_id_lote_entrada integer;
  v_slot integer;
  v_tentativa integer := 0;
BEGIN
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
  IF p_tipo_prateleira IS NULL OR p_tipo_prateleira NOT IN ('P', 'A') THEN
    RETURN NULL;
  END IF;

  LOOP
    v_tentativa := v_tentativa + 1;
    WITH vagas AS (
      SELECT i.id_item_prateleira, i.ordem, i.id_lote_entrada IS NOT NULL AS ocupada,
             p.corredor, p.numero_prateleira
        FROM vorda_pcp.item_prateleira i
        JOIN vorda_pcp.prateleira p ON p.id_prateleira = i.id_prateleira
       WHERE (p_tipo_prateleira = 'P' AND p.sequencial_produto = p_sequencial_produto)
          OR (p_tipo_prateleira = 'A' AND p.sequencial_produto IS NULL)),
    grupos AS (
      SELECT numero_prateleira, max(id_item_prateleira) AS ultima,
             min(ordem) FILTER (WHERE NOT ocupada) AS menor_livre
        FROM vagas GROUP BY numero_prateleira),
    estado AS (
      SELECT EXISTS (SELECT 1 FROM vagas v JOIN grupos g ON g.ultima = v.id_item_prateleira
                      WHERE v.ocupada) AS cheio,
             (SELECT coalesce(max(ordem), 0) + 1 FROM vagas WHERE ocupada) AS proxima)
    SELECT v.id_item_prateleira INTO v_slot
      FROM vagas v
      JOIN grupos g ON g.numero_prateleira = v.numero_prateleira
      CROSS JOIN estado e
     WHERE NOT v.ocupada
       AND ((e.cheio AND v.ordem = g.menor_livre) OR (NOT e.cheio AND v.ordem = e.proxima))
     ORDER BY v.corredor, v.numero_prateleira, v.id_item_prateleira
     LIMIT 1;
    IF v_slot IS NULL THEN
      RETURN NULL;
    END IF;
    UPDATE vorda_pcp.item_prateleira SET id_lote_entrada = v_id_lote_entrada
     WHERE id_item_prateleira = v_slot AND id_lote_entrada IS NULL;
    IF FOUND THEN
      RETURN v_slot;
    END IF;
    IF v_tentativa >= 20 THEN
      RETURN NULL;
    END IF;
    v_slot := NULL;
  END LOOP;
END $$;

CREATE FUNCTION pkg_prateleira.atualiza_prateleira(p_tipo_prateleira text,
                                                   p_sequencial_produto double precision,
                                                   p_numero_caixa text)
RETURNS integer LANGUAGE sql
AS $$ SELECT pkg_prateleira.atualiza_prateleira($1, $2::numeric, $3) $$;
