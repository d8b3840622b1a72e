-- One box of the label job in one statement: the box number (when the job draws it), the
-- checks that read the server (the order, the lot, the order item and the server's clock for
-- the expiry date), the box row and the use of its primary layout, in the statement's own
-- transaction. The job words every message itself from what this returns; it checks the
-- request's own values (pieces, weights, tares, limits) before the call and says whether one
-- of them failed (p_falha_local): then nothing is recorded.
--
-- The box row is the one the job inserts otherwise, column for column; the delivery record
-- of 910 applies as to any box of the job's session. An error of the insert does not end the
-- statement: it comes back in erro_estado / erro_texto / erro_detalhe (nothing recorded).
--
-- The layout: the job holds each layout it printed with its fingerprint (impressao): the
-- layout row's own columns (with a template layout's texts) and the xmin of every record and
-- field row it reads. The layout
-- row itself cannot be fingerprinted by its xmin: recording its use rewrites it at every box.
-- A template layout's row also gives the printer resolution of the terminal p_estacao
-- (resolucao_lida false: the terminal has no such row), read at every box.
-- When p_impressao_layout is the current fingerprint, the layout row comes back without its
-- texts (lido false) and no field rows follow; otherwise with them (lido true). A layout row
-- without a fingerprint: the layout does not exist. No layout row at all: the label failed a
-- check or its box was not recorded, or no layout was asked for. The use (date and user of the last print, record-and-
-- field layouts only) is bookkeeping: it waits at most p_lock_timeout_ms for the layout row
-- and a failure only sets uso false with its text in uso_erro.
--
-- Rows: linha 0 the box (always first), 1 the layout, 2 its fields in print order.
-- concluida false: nothing was done (a box number format this routine does not write, or
-- a line without a number format row); the job then takes its step-by-step road.

CREATE FUNCTION vorda_pcp.grava_caixa_etiqueta(
  p_valida boolean,
  p_tendal boolean,
  p_falha_local boolean,
  p_grava boolean,
  p_sorteia_numero boolean,
  p_numero_caixa text,
  p_id_tabela_pcp numeric,
  p_numero_lote numeric,
  p_id_item_tabela_pcp numeric,
  p_codigo_produto text,
  p_validade timestamp,
  -- the box row
  p_data_producao timestamp,
  p_sequencial_produto numeric,
  p_peso numeric,
  p_tipo_movimento numeric,
  p_especie_movimento text,
  p_id_parametro_lote numeric,
  p_data_validade timestamp,
  p_quantidade numeric,
  p_tipo_embalagem numeric,
  p_tara_total numeric,
  p_reimpressao numeric,
  p_producao numeric,
  p_reprocessamento numeric,
  p_tara_embalagem numeric,
  p_tara_caixa numeric,
  p_id_idioma numeric,
  p_data_impressa timestamp,
  p_data_abate timestamp,
  p_id_lote_anterior numeric,
  p_data_congelamento timestamp,
  p_sexo text,
  p_codigo_sif text,
  p_id_local_producao numeric,
  p_id_linha_producao numeric,
  p_id_ordem_venda numeric,
  p_sequencial_pedido numeric,
  p_id_pallet numeric,
  p_nome_terminal text,
  p_peso_padrao_real numeric,
  p_id_processo numeric,
  p_agruparprocesso text,
  p_utiliza_processo_producao numeric,
  p_qtde_vara numeric,
  p_id_recipiente_industrial numeric,
  p_tara_total_vara numeric,
  p_peso_recipiente numeric,
  p_id_recepcao_origem numeric,
  p_id_rastreio_origem numeric,
  -- the primary layout
  p_id_layout numeric,
  p_impressao_layout text,
  p_registra_uso boolean,
  p_lock_timeout_ms integer,
  p_estacao text)
RETURNS TABLE (
  agora timestamp, ordem boolean, lote boolean, item boolean, situacao text, produzida numeric,
  numero text, fabrica integer, id_caixa integer, erro_estado text, erro_texto text, erro_detalhe text,
  concluida boolean, linha integer,
  impressao text, lido boolean, descricao text, sql text, ativo numeric, novo_layout numeric, uso boolean, uso_erro text,
  tipo text, conteudo text, formato text, tamanho integer, elimina_espaco_vazio numeric, ordem_registro integer, fixo numeric,
  layout_etiqueta text, layout_etiqueta_300dpi text, layout_etiqueta_600dpi text, resolucao text, resolucao_lida boolean)
LANGUAGE plpgsql SECURITY INVOKER
AS $$
#variable_conflict use_column
DECLARE
  v_formato text;
  v_imprime numeric;
  v_linha boolean;
  v_valido boolean;
  v_existe boolean;
  v_impressao text;
  v_descricao text;
  v_sql text;
  v_ativo numeric;
  v_novo numeric;
  v_modelos text[];
  v_espera text;
  f record;
BEGIN
  concluida := true;
  linha := 0;
  numero := nullif(p_numero_caixa, '');

  -- The box number: the next of the sequence in the company's format (zeros only here),
  -- with the line's factory code when the company prints it.
  IF p_sorteia_numero THEN
    SELECT L.codigo_fabrica, coalesce(nullif(N.formato_numero_caixa, ''), '00000000'), N.imprime_empresa, true
      INTO fabrica, v_formato, v_imprime, v_linha
      FROM vorda_pcp.linha_producao L
      LEFT JOIN vorda_pcp.parametro_numero_etiqueta N ON N.codigo_empresa = L.codigo_empresa
     WHERE L.id_linha_producao = p_id_linha_producao;
    IF NOT coalesce(v_linha, false) THEN
      numero := NULL;   -- no such line: no number
    ELSIF v_formato !~ '^0+$' THEN
      concluida := false;
      RETURN NEXT;
      RETURN;
    ELSE
      numero := nextval('vorda_pcp.sq_numero_caixa')::text;
      numero := lpad(numero, greatest(length(v_formato), length(numero)), '0');
      IF v_imprime = 1 THEN
        numero := numero || lpad(coalesce(fabrica, 0)::text, greatest(3, length(coalesce(fabrica, 0)::text)), '0');
      END IF;
    END IF;
  END IF;

  -- The checks that read the server.
  agora := LOCALTIMESTAMP(0);
  v_valido := NOT p_falha_local;
  IF p_valida THEN
    ordem := EXISTS (SELECT 1 FROM vorda_pcp.tabela_pcp T WHERE T.id_tabela_pcp = p_id_tabela_pcp);
    lote := EXISTS (SELECT 1 FROM vorda_pcp.parametro_lote PL WHERE PL.numero_lote = p_numero_lote);
    SELECT true, I.situacao, I.quantidade_produzida INTO item, situacao, produzida
      FROM vorda_pcp.item_tabela_pcp I
      JOIN vorda_ven.produto P ON P.sequencial_produto = I.sequencial_produto
     WHERE I.id_item_tabela_pcp = p_id_item_tabela_pcp AND P.codigo_produto::text = p_codigo_produto;
    item := coalesce(item, false);
    IF NOT p_tendal THEN
      v_valido := v_valido AND ordem AND lote
                  AND NOT (item AND (situacao IN ('P', 'C') OR coalesce(produzida, 0) > 0));
    END IF;
    v_valido := v_valido AND p_validade IS NOT NULL AND p_validade >= agora;
  END IF;

  IF v_valido AND p_grava THEN
    BEGIN
      INSERT INTO vorda_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,
        tipo_movimento, especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total,
        reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma,
        id_item_tabela_pcp, data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo, codigo_sif,
        id_local_producao, id_linha_producao, id_ordem_venda, sequencial_pedido, id_pallet, nome_terminal,
        peso_padrao_real, id_processo, agruparprocesso, utiliza_processo_producao, qtde_vara,
        id_recipiente_industrial, tara_total_vara, peso_recipiente, id_recepcao_origem, id_rastreio_origem)
      VALUES (nextval('vorda_pcp.sq_lote_entrada'), numero, p_data_producao, p_sequencial_produto, p_peso,
        p_tipo_movimento, p_especie_movimento, p_id_parametro_lote, p_data_validade, p_quantidade, p_tipo_embalagem,
        p_tara_total, p_reimpressao, p_producao, p_reprocessamento, p_tara_embalagem, p_tara_caixa, p_id_tabela_pcp,
        p_id_idioma, p_id_item_tabela_pcp, p_data_impressa, p_data_abate, p_id_lote_anterior, p_data_congelamento,
        p_sexo, p_codigo_sif, p_id_local_producao, p_id_linha_producao, p_id_ordem_venda, p_sequencial_pedido,
        p_id_pallet, p_nome_terminal, p_peso_padrao_real, p_id_processo, p_agruparprocesso,
        p_utiliza_processo_producao, p_qtde_vara, p_id_recipiente_industrial, p_tara_total_vara, p_peso_recipiente,
        p_id_recepcao_origem, p_id_rastreio_origem)
      RETURNING id_lote_entrada INTO id_caixa;
    EXCEPTION WHEN OTHERS THEN
      GET STACKED DIAGNOSTICS erro_estado = RETURNED_SQLSTATE, erro_texto = MESSAGE_TEXT,
                              erro_detalhe = PG_EXCEPTION_DETAIL;
      v_valido := false;   -- nothing recorded: no layout either
    END;
  END IF;
  RETURN NEXT;

  IF NOT v_valido OR p_id_layout IS NULL THEN
    RETURN;
  END IF;

  -- The primary layout, against the job's fingerprint.
  SELECT true, L.descricao, L.sql, L.ativo, coalesce(L.novo_layout, 0),
         ARRAY[L.layout_etiqueta, L.layout_etiqueta_300dpi, L.layout_etiqueta_600dpi],
         md5(concat(quote_nullable(L.descricao), ',', quote_nullable(L.sql), ',', quote_nullable(L.ativo), ',',
                    quote_nullable(coalesce(L.novo_layout, 0)), ',', quote_nullable(L.layout_etiqueta), ',',
                    quote_nullable(L.layout_etiqueta_300dpi), ',', quote_nullable(L.layout_etiqueta_600dpi), ',',
                    (SELECT string_agg(concat(r.id_layout_exp_registro, ':', r.xmin::text, ':',
                                              c.id_layout_exp_campo, ':', c.xmin::text), ','
                                       ORDER BY r.ordem, c.ordem, c.id_layout_exp_campo)
                       FROM vorda_ven.layout_exp_registro r
                       JOIN vorda_ven.layout_exp_campo c ON c.id_layout_exp_registro = r.id_layout_exp_registro
                      WHERE r.id_layout_exp = L.id_layout_exp)))
    INTO v_existe, v_descricao, v_sql, v_ativo, v_novo, v_modelos, v_impressao
    FROM vorda_ven.layout_exp L
   WHERE L.id_layout_exp = p_id_layout;

  agora := NULL; ordem := NULL; lote := NULL; item := NULL; situacao := NULL; produzida := NULL;
  numero := NULL; fabrica := NULL; id_caixa := NULL; erro_estado := NULL; erro_texto := NULL; erro_detalhe := NULL;
  linha := 1;
  IF NOT coalesce(v_existe, false) THEN
    RETURN NEXT;   -- impressao null: no such layout
    RETURN;
  END IF;
  impressao := v_impressao;
  lido := v_impressao IS DISTINCT FROM p_impressao_layout;
  IF lido THEN
    descricao := v_descricao;
    sql := v_sql;
    ativo := v_ativo;
    novo_layout := v_novo;
    IF v_novo = 1 THEN
      layout_etiqueta := v_modelos[1];
      layout_etiqueta_300dpi := v_modelos[2];
      layout_etiqueta_600dpi := v_modelos[3];
    END IF;
  END IF;
  -- A template layout: the printer resolution of the terminal, read at every box.
  IF v_novo = 1 THEN
    SELECT true, B.resolucao_impressora_zebra::text INTO resolucao_lida, resolucao
      FROM vorda_pcp.parametro_balanca B
     WHERE B.codigo_empresa = pkg_vorda.get_empresa() AND B.estacao = p_estacao
     LIMIT 1;
    resolucao_lida := coalesce(resolucao_lida, false);
  END IF;
  uso := false;
  IF p_registra_uso AND v_novo <> 1 AND p_id_layout <> 0 THEN
    BEGIN
      v_espera := current_setting('lock_timeout');
      PERFORM set_config('lock_timeout', greatest(coalesce(p_lock_timeout_ms, 500), 1)::text, true);
      PERFORM pkg_layout_exp.setar_data_utilizacao(id_layout_exp => p_id_layout);
      PERFORM set_config('lock_timeout', v_espera, true);
      uso := true;
    EXCEPTION WHEN OTHERS THEN
      uso_erro := SQLERRM;   -- the setting goes back with the sub-block
    END;
  END IF;
  RETURN NEXT;

  IF lido THEN
    impressao := NULL; lido := NULL; descricao := NULL; sql := NULL; ativo := NULL; novo_layout := NULL;
    uso := NULL; uso_erro := NULL; layout_etiqueta := NULL; layout_etiqueta_300dpi := NULL;
    layout_etiqueta_600dpi := NULL; resolucao := NULL; resolucao_lida := NULL;
    linha := 2;
    FOR f IN
      SELECT c.tipo, c.conteudo, c.formato, c.tamanho, c.elimina_espaco_vazio, r.ordem AS ordem_registro, r.fixo
        FROM vorda_ven.layout_exp_registro r
        JOIN vorda_ven.layout_exp_campo c ON c.id_layout_exp_registro = r.id_layout_exp_registro
       WHERE r.id_layout_exp = p_id_layout
       ORDER BY r.ordem, c.ordem
    LOOP
      tipo := f.tipo; conteudo := f.conteudo; formato := f.formato; tamanho := f.tamanho;
      elimina_espaco_vazio := f.elimina_espaco_vazio; ordem_registro := f.ordem_registro; fixo := f.fixo;
      RETURN NEXT;
    END LOOP;
  END IF;
END $$;

GRANT EXECUTE ON FUNCTION vorda_pcp.grava_caixa_etiqueta TO vorda_user;
