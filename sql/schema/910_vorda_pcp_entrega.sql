-- Delivery record of the boxes the label job records.
--
-- A session that sets estacao.registra_entrega to '1' (the label job's connection) leaves a
-- pending row here for every box it records, in the box's own transaction. The row goes away
-- when the box's label is known to be out or the box was undone:
--   * the undo deletes the box, and the row with it;
--   * the session's next box confirms the ones before it: the job records a box only after
--     the previous one's label was delivered or the box undone (a box the job failed to undo
--     is listed in lote_entrada_sem_etiqueta and stays pending);
--   * a box whose session died (server restart, failover, station switched off) is settled by
--     vorda_pcp.reconcilia_entregas, called by the next job of the terminal with the boxes
--     its local journal says were delivered: those are confirmed, the others are undone with
--     the reason given (the audit row of lote_entrada_exclusao keeps it). Only the station
--     installation that recorded a box settles it (instalacao, the session's
--     estacao.instalacao): its journal is the one that knows whether the label went out, and
--     two machines given the same terminal name never settle each other's boxes.
-- Written only by the trigger and the routine below; the station reads it.

CREATE TABLE vorda_pcp.lote_entrada_entrega (
  id_lote_entrada integer PRIMARY KEY
                  REFERENCES vorda_pcp.lote_entrada (id_lote_entrada) ON DELETE CASCADE,
  numero_caixa    varchar(30),
  nome_terminal   varchar(64),
  sessao          text NOT NULL,
  instalacao      text,
  transacao       bigint NOT NULL DEFAULT txid_current(),
  data_registro   timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
CREATE INDEX lote_entrada_entrega_sessao_ix ON vorda_pcp.lote_entrada_entrega (sessao);
CREATE INDEX lote_entrada_entrega_terminal_ix ON vorda_pcp.lote_entrada_entrega (nome_terminal);

CREATE FUNCTION vorda_pcp.lote_entrada_registra_entrega()
RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_sessao text := vorda.sessao_atual();
BEGIN
  -- The boxes this session recorded before this statement's transaction: settled.
  DELETE FROM vorda_pcp.lote_entrada_entrega e
   WHERE e.sessao = v_sessao
     AND e.transacao <> txid_current()
     AND NOT EXISTS (SELECT 1 FROM vorda_pcp.lote_entrada_sem_etiqueta s
                      WHERE s.id_lote_entrada = e.id_lote_entrada AND s.data_resolucao IS NULL);
  INSERT INTO vorda_pcp.lote_entrada_entrega (id_lote_entrada, numero_caixa, nome_terminal, sessao, instalacao)
  VALUES (NEW.id_lote_entrada, NEW.numero_caixa, NEW.nome_terminal, v_sessao,
          nullif(current_setting('estacao.instalacao', true), ''));
  RETURN NULL;
END $$;
CREATE TRIGGER lote_entrada_registra_entrega AFTER INSERT ON vorda_pcp.lote_entrada
  FOR EACH ROW WHEN (current_setting('estacao.registra_entrega', true) = '1')
  EXECUTE FUNCTION vorda_pcp.lote_entrada_registra_entrega();

-- Settles the pending boxes of a terminal that the installation p_instalacao recorded and
-- whose sessions no longer exist: a box in
-- p_entregues (its label reached the printer) is confirmed; any other is undone (its shelf
-- slot freed, the box deleted with p_motivo as the audit reason). Returns each box settled,
-- then the terminal's boxes still pending in live sessions (left to them); outra_sessao says
-- whether a box is of a session other than the caller's (one still alive is settled later).
CREATE FUNCTION vorda_pcp.reconcilia_entregas(p_nome_terminal text, p_entregues integer[], p_motivo text,
                                               p_instalacao text)
RETURNS TABLE (id_lote_entrada integer, numero_caixa varchar, confirmada boolean, outra_sessao boolean)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  r record;
BEGIN
  -- A fresh view of the sessions (pg_stat_activity is otherwise read once per transaction).
  PERFORM pg_stat_clear_snapshot();
  FOR r IN
    SELECT e.id_lote_entrada, e.numero_caixa
      FROM vorda_pcp.lote_entrada_entrega e
     WHERE e.nome_terminal IS NOT DISTINCT FROM p_nome_terminal
       AND e.instalacao IS NOT DISTINCT FROM nullif(p_instalacao, '')
       AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a
                        WHERE vorda.chave_sessao(a.pid, a.backend_start) = e.sessao)
     ORDER BY e.id_lote_entrada
       FOR UPDATE OF e SKIP LOCKED
  LOOP
    id_lote_entrada := r.id_lote_entrada;
    numero_caixa := r.numero_caixa;
    confirmada := r.id_lote_entrada = ANY (coalesce(p_entregues, '{}'));
    outra_sessao := true;
    IF confirmada THEN
      DELETE FROM vorda_pcp.lote_entrada_entrega x WHERE x.id_lote_entrada = r.id_lote_entrada;
    ELSE
      UPDATE vorda_pcp.item_prateleira SET id_lote_entrada = NULL WHERE item_prateleira.id_lote_entrada = r.id_lote_entrada;
      PERFORM set_config('pkg_lote_entrada.v_cancelando_impressao', '1', true),
              set_config('pkg_lote_entrada.v_motivo_nao_impressao', coalesce(p_motivo, ''), true);
      DELETE FROM vorda_pcp.lote_entrada l WHERE l.id_lote_entrada = r.id_lote_entrada;
      PERFORM set_config('pkg_lote_entrada.v_cancelando_impressao', '0', true),
              set_config('pkg_lote_entrada.v_motivo_nao_impressao', '', true);
    END IF;
    RETURN NEXT;
  END LOOP;
  -- The terminal's boxes still pending in live sessions (confirmada null): their journal
  -- entries are still needed.
  RETURN QUERY
    SELECT e.id_lote_entrada, e.numero_caixa, NULL::boolean, e.sessao <> vorda.sessao_atual()
      FROM vorda_pcp.lote_entrada_entrega e
     WHERE e.nome_terminal IS NOT DISTINCT FROM p_nome_terminal
       AND e.instalacao IS NOT DISTINCT FROM nullif(p_instalacao, '');
END $$;

GRANT SELECT ON vorda_pcp.lote_entrada_entrega TO vorda_user;
GRANT EXECUTE ON FUNCTION vorda_pcp.reconcilia_entregas(text, integer[], text, text) TO vorda_user;
