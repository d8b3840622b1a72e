-- The station's pallet steps, each one statement: opening the item's pallet, closing it and
-- reopening the previous one. The three take one transaction-scoped advisory lock per order
-- item, so two terminals filling a shared pallet never open two pallets of one item, never
-- both close the same pallet, and a terminal that finds a pallet opened by another one takes it.

CREATE SCHEMA IF NOT EXISTS pkg_pallet;

-- The lock of an item's pallets (held until the calling statement's transaction ends).
CREATE FUNCTION pkg_pallet.trava_item(p_id_item_tabela_pcp numeric)
RETURNS void LANGUAGE sql
AS $$ SELECT pg_advisory_xact_lock(4902, (abs(p_id_item_tabela_pcp) % 2147483647)::integer) $$;

-- The open pallet of an item (origin 'P'; for a distinct item only this terminal's), the
-- lowest id when there are several; null when there is none.
CREATE FUNCTION pkg_pallet.pallet_aberto(p_id_item_tabela_pcp numeric, p_nome_terminal text)
RETURNS integer LANGUAGE sql STABLE
AS $$
  SELECT p.id_pallet
    FROM vorda_pcp.pallet p
    JOIN vorda_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = p.id_item_tabela_pcp
   WHERE p.id_item_tabela_pcp = p_id_item_tabela_pcp AND p.origem = 'P' AND p.situacao = 'I'
     AND (COALESCE(i.pallet_distinto, 0) <> 1 OR p.nome_terminal = p_nome_terminal)
   ORDER BY p.id_pallet
   LIMIT 1
$$;

-- Opens a pallet for the item and returns its id; when the item already has an open pallet
-- (opened meanwhile by another terminal) that one is returned and nothing is inserted.
-- The product is looked up by its code (0 when not found).
CREATE FUNCTION pkg_pallet.abre_pallet(p_id_item_tabela_pcp numeric, p_nome_terminal text,
                                       p_codigo_produto numeric, p_codigo_almoxarifado numeric,
                                       p_desmontar_automatico numeric)
RETURNS integer LANGUAGE plpgsql
AS $$
DECLARE
  v_id integer;
  v_produto integer;
BEGIN
  PERFORM pkg_pallet.trava_item(p_id_item_tabela_pcp);
  v_id := pkg_pallet.pallet_aberto(p_id_item_tabela_pcp, p_nome_terminal);
  IF v_id IS NOT NULL THEN
    RETURN v_id;
  END IF;
  SELECT sequencial_produto INTO v_produto FROM vorda_ven.produto WHERE codigo_produto = p_codigo_produto;
  v_id := nextval('vorda_pcp.sq_pallet');
  INSERT INTO vorda_pcp.pallet (id_pallet, situacao, origem, id_item_tabela_pcp, nome_terminal, sequencial_produto,
         data_abertura, usuario_abertura, codigo_almoxarifado, desmontar_automatico, tipo,
         tara_pallet, tara_rack, tara_strech, tara_cantoneira,
         codigo_cliente, id_camara, id_ordem_venda, id_destino_abate)
  VALUES (v_id, 'I', 'P', p_id_item_tabela_pcp, p_nome_terminal, COALESCE(v_produto, 0),
          LOCALTIMESTAMP(0), btrim(upper(session_user)), p_codigo_almoxarifado, COALESCE(p_desmontar_automatico, 0), 'N',
          0, 0, 0, 0, NULL, NULL, NULL, NULL);
  RETURN v_id;
END $$;

-- Closes an open pallet: stores it at the address first when one is given (its chamber read
-- from the address), then marks it closed. Returns 1 when this call closed it, 0 when it was
-- no longer open (another terminal closed it first): that caller prints no label.
CREATE FUNCTION pkg_pallet.conclui_pallet(p_id_pallet numeric, p_id_endereco_almoxarifado numeric)
RETURNS integer LANGUAGE plpgsql
AS $$
DECLARE
  v_item integer;
  v_camara integer;
BEGIN
  SELECT id_item_tabela_pcp INTO v_item FROM vorda_pcp.pallet WHERE id_pallet = p_id_pallet;
  IF NOT FOUND THEN
    RETURN 0;
  END IF;
  PERFORM pkg_pallet.trava_item(v_item);
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.pallet WHERE id_pallet = p_id_pallet AND situacao = 'I') THEN
    RETURN 0;
  END IF;
  IF p_id_endereco_almoxarifado IS NOT NULL THEN
    SELECT id_camara INTO v_camara FROM vorda_mat.endereco_almoxarifado
     WHERE id_endereco_almoxarifado = p_id_endereco_almoxarifado;
    PERFORM pkg_pallet.alocar_pallet(p_id_pallet, p_id_endereco_almoxarifado, v_camara);
  END IF;
  UPDATE vorda_pcp.pallet SET situacao = 'C' WHERE id_pallet = p_id_pallet;
  RETURN 1;
END $$;

-- Reopens the previous pallet of an item in place of the current one: the current pallet
-- (when given and still open) is discarded, the previous one opened again. Refused when the
-- current pallet already holds boxes (they would be left on a discarded pallet), when the
-- previous one is not closed, or when the item has another open pallet (a terminal opened
-- one meanwhile): the item never has two open pallets.
CREATE FUNCTION pkg_pallet.reabre_pallet(p_id_pallet_atual numeric, p_id_pallet_anterior numeric,
                                         p_nome_terminal text)
RETURNS integer LANGUAGE plpgsql
AS $$
DECLARE
  v_item integer;
  v_situacao varchar(1);
  v_aberto integer;
BEGIN
  SELECT id_item_tabela_pcp INTO v_item FROM vorda_pcp.pallet WHERE id_pallet = p_id_pallet_anterior;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Pallet % não cadastrado!', p_id_pallet_anterior USING ERRCODE = 'no_data_found';
  END IF;
  PERFORM pkg_pallet.trava_item(v_item);
  SELECT situacao INTO v_situacao FROM vorda_pcp.pallet WHERE id_pallet = p_id_pallet_anterior;
  IF v_situacao <> 'C' THEN
    RAISE EXCEPTION 'O Pallet % não está encerrado e não pode ser reaberto!', p_id_pallet_anterior
      USING ERRCODE = 'check_violation';
  END IF;
  IF COALESCE(p_id_pallet_atual, 0) > 0 THEN
    IF EXISTS (SELECT 1 FROM vorda_pcp.lote_entrada WHERE id_pallet = p_id_pallet_atual) THEN
      RAISE EXCEPTION 'O Pallet % já possui caixas e não pode ser descartado!', p_id_pallet_atual
        USING ERRCODE = 'check_violation';
    END IF;
    UPDATE vorda_pcp.pallet SET situacao = 'E' WHERE id_pallet = p_id_pallet_atual AND situacao = 'I';
  END IF;
  v_aberto := pkg_pallet.pallet_aberto(v_item, p_nome_terminal);
  IF v_aberto IS NOT NULL THEN
    RAISE EXCEPTION 'O Pallet % está aberto para este item; o Pallet % não pode ser reaberto!', v_aberto,
      p_id_pallet_anterior USING ERRCODE = 'check_violation';
  END IF;
  UPDATE vorda_pcp.pallet SET situacao = 'I' WHERE id_pallet = p_id_pallet_anterior;
  RETURN 1;
END $$;

-- A box recorded for a station pallet that was closed meanwhile (another terminal closed the
-- shared pallet between this terminal's refresh and its box) goes on the item's open pallet
-- instead, so no box lands on a pallet whose label is already out. The shared lock waits for
-- a close or an opening of the item under way and lets boxes of the item go in side by side.
CREATE FUNCTION vorda_pcp.lote_entrada_pallet_aberto()
RETURNS trigger LANGUAGE plpgsql
AS $$
DECLARE
  v_item integer;
  v_situacao varchar(1);
  v_aberto integer;
BEGIN
  IF NEW.id_pallet IS NULL THEN
    RETURN NEW;
  END IF;
  SELECT id_item_tabela_pcp INTO v_item FROM vorda_pcp.pallet WHERE id_pallet = NEW.id_pallet AND origem = 'P';
  IF NOT FOUND OR v_item IS NULL THEN
    RETURN NEW;
  END IF;
  PERFORM pg_advisory_xact_lock_shared(4902, (abs(v_item) % 2147483647)::integer);
  SELECT situacao INTO v_situacao FROM vorda_pcp.pallet WHERE id_pallet = NEW.id_pallet;
  IF v_situacao <> 'I' THEN
    v_aberto := pkg_pallet.pallet_aberto(v_item, NEW.nome_terminal);
    IF v_aberto IS NOT NULL THEN
      NEW.id_pallet := v_aberto;
    END IF;
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER lote_entrada_pallet_aberto BEFORE INSERT ON vorda_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION vorda_pcp.lote_entrada_pallet_aberto();
