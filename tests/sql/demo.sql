-- The demo plant loads into a fresh database and is usable end to end: orders started for
-- the production day, the terminal and its scales, rights of the demo users, layouts that
-- print, the station's main statements run against it.
\set QUIET on
\ir ../../sql/demo/100_plant.sql
\ir ../../sql/demo/150_layouts.sql
\ir ../../sql/demo/200_products.sql
\ir ../../sql/demo/300_production.sql
\ir ../../sql/demo/400_pallets.sql
\ir ../../sql/demo/400_prelabels.sql
\getenv dblink_conn SQLTEST_DBLINK_CONN
CREATE EXTENSION dblink;
SELECT set_config('sqltest.conn', :'dblink_conn', false);

-- Orders: every order is active, started ("Iniciada", working hours) and programmed for the
-- production day (05:00 start), visible in the current shift; every item is active.
DO $$
DECLARE
  o record;
  dia date := (LOCALTIMESTAMP(0) - interval '5 hours')::date;
BEGIN
  IF (SELECT count(*) FROM vorda_pcp.tabela_pcp) < 5 THEN
    RAISE EXCEPTION 'the demo needs an order per line';
  END IF;
  FOR o IN SELECT * FROM vorda_pcp.tabela_pcp LOOP
    IF o.situacao <> 'A' OR o.data_encerramento IS NOT NULL THEN
      RAISE EXCEPTION 'order % is not active', o.id_tabela_pcp;
    END IF;
    IF substr(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(o.id_tabela_pcp), 1, 30) <> 'Iniciada'
       OR pkg_historico_horas_tabela_pcp.situacao_historico(o.id_tabela_pcp) NOT IN ('A', 'S') THEN
      RAISE EXCEPTION 'order % is not started', o.id_tabela_pcp;
    END IF;
    IF o.data_programacao::date <> dia OR o.data_programacao > LOCALTIMESTAMP(0) THEN
      RAISE EXCEPTION 'order % is programmed for %, not for the production day %', o.id_tabela_pcp, o.data_programacao, dia;
    END IF;
    IF coalesce(pkg_linha_producao.visualizaopturno(o.id_tabela_pcp, o.id_linha_producao, 'I'), 1) <> 1 THEN
      RAISE EXCEPTION 'order % not visible in the current shift', o.id_tabela_pcp;
    END IF;
  END LOOP;
  IF EXISTS (SELECT 1 FROM vorda_pcp.item_tabela_pcp WHERE situacao <> 'A') THEN
    RAISE EXCEPTION 'an order item is not active';
  END IF;
  -- One line per process type, the deboning line with manual processes, a bar-code-only line,
  -- pallet items with an active layout.
  IF (SELECT string_agg(DISTINCT tipo_processo, '' ORDER BY tipo_processo) FROM vorda_pcp.linha_producao) <> 'DEIMT' THEN
    RAISE EXCEPTION 'lines of the five process types expected';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.linha_producao l JOIN vorda_pcp.linha_producao_processo p USING (id_linha_producao)
                  WHERE l.possui_etapas_producao = 1 AND p.pesagem_saida = 'M') THEN
    RAISE EXCEPTION 'no line with manually weighed processes';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.linha_producao
                  WHERE localiza_op_said_prod_codbarra = 0 AND identifica_produto_produzir = 'B') THEN
    RAISE EXCEPTION 'no bar-code-only line';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.item_tabela_pcp i JOIN vorda_ven.layout_exp l ON l.id_layout_exp = i.id_layout_etiqueta_pallet
                  WHERE i.imprime_etiqueta_pallet = 1 AND l.ativo = 1) THEN
    RAISE EXCEPTION 'no pallet item with an active pallet layout';
  END IF;
  -- A line with pre-labels: unused pre-labels of a product its running order produces, and an
  -- item whose pieces carry registered internal labels (22 digits) not yet in a box.
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.pre_etiqueta e
                   JOIN vorda_pcp.tabela_pcp t ON t.id_linha_producao = e.id_linha_producao AND t.situacao = 'A'
                   JOIN vorda_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
                                                   AND i.sequencial_produto = e.sequencial_produto
                  WHERE NOT EXISTS (SELECT 1 FROM vorda_pcp.producao_automatica a
                                     WHERE a.id_pre_etiqueta = e.id_pre_etiqueta AND a.id_lote_entrada IS NOT NULL)) THEN
    RAISE EXCEPTION 'no unused pre-label of a product in production';
  END IF;
  IF (SELECT count(*) FROM vorda_pcp.etiqueta_interna x
        JOIN vorda_pcp.item_tabela_pcp i USING (id_item_tabela_pcp)
        JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto AND p.exige_etiqueta_interna = 1
       WHERE x.id_lote_entrada IS NULL AND length(x.codigo_barra) = 22) < 3 THEN
    RAISE EXCEPTION 'fewer than three free internal labels of a product that requires them';
  END IF;
  -- Every line prints its factory code (the company appends it to box numbers).
  IF EXISTS (SELECT 1 FROM vorda_pcp.linha_producao WHERE codigo_fabrica IS NULL) THEN
    RAISE EXCEPTION 'a line without factory code';
  END IF;
  -- Every produced item: product with EAN-13, packaging, and an active layout.
  IF EXISTS (SELECT 1 FROM vorda_pcp.item_tabela_pcp i
               JOIN vorda_ven.produto p USING (sequencial_produto)
               JOIN vorda_mat.material m USING (codigo_material)
               LEFT JOIN vorda_ven.layout_exp l ON l.id_layout_exp = coalesce(i.id_layout_exp, m.id_layout_exp)
              WHERE p.id_embalagem IS NULL OR coalesce(l.ativo, 0) <> 1
                 OR NOT EXISTS (SELECT 1 FROM vorda_ven.produto_ean e
                                 WHERE e.sequencial_produto = p.sequencial_produto AND e.padrao = '13' AND e.codigo_empresa = 1)) THEN
    RAISE EXCEPTION 'an order item lacks EAN, packaging or an active layout';
  END IF;
  -- EAN-13 check digits are valid.
  IF EXISTS (SELECT 1 FROM vorda_ven.produto_ean
              WHERE (10 - (SELECT sum(substr(codigo_ean, g, 1)::int * CASE WHEN g % 2 = 0 THEN 3 ELSE 1 END)
                             FROM generate_series(1, 12) g) % 10) % 10 <> substr(codigo_ean, 13, 1)::int) THEN
    RAISE EXCEPTION 'an EAN-13 with a wrong check digit';
  END IF;
  -- Template layouts carry ZPL for the three resolutions.
  IF EXISTS (SELECT 1 FROM vorda_ven.layout_exp WHERE novo_layout = 1
                AND (coalesce(btrim(layout_etiqueta), '') = '' OR coalesce(btrim(layout_etiqueta_300dpi), '') = ''
                     OR coalesce(btrim(layout_etiqueta_600dpi), '') = '')) THEN
    RAISE EXCEPTION 'a template layout lacks a resolution';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vorda_ven.layout_exp WHERE coalesce(novo_layout, 0) <> 1 AND ativo = 1
                    AND EXISTS (SELECT 1 FROM vorda_ven.layout_exp_registro r WHERE r.id_layout_exp = layout_exp.id_layout_exp)) THEN
    RAISE EXCEPTION 'no record-and-field layout';
  END IF;
  -- Parameters the station refuses to open without.
  IF EXISTS (SELECT 1 FROM vorda_pcp.parametros WHERE producao IS NULL OR coalesce(dias_limite_producao, 0) = 0
                OR hora_inicio_dia IS NULL OR id_motivo_estorno IS NULL) THEN
    RAISE EXCEPTION 'production parameters incomplete';
  END IF;
END $$;

-- The terminal: TCP scale simulator and a serial scale, listed default first
-- (the station's scale list), printer port a file under out/.
DO $$
DECLARE s text;
BEGIN
  SELECT string_agg(coalesce(pb.porta, pb.ip || ':' || pb.ip_porta), ',' ORDER BY pb.padrao DESC NULLS FIRST)
    INTO s
    FROM vorda_pcp.parametro_balanca_item pb
    JOIN vorda_pcp.parametro_balanca p ON p.id_parametro_balanca = pb.id_parametro_balanca
    JOIN vorda_pcp.balanca b ON b.id_balanca = pb.id_balanca
   WHERE p.codigo_empresa = 1 AND p.estacao = 'TERMINAL01';
  IF s IS DISTINCT FROM '127.0.0.1:9100,COM1,COM2,COM3,COM4,COM5,COM6' THEN
    RAISE EXCEPTION 'scales of TERMINAL01: %', s;
  END IF;
  IF (SELECT porta_impressora_1 FROM vorda_pcp.parametro_balanca WHERE estacao = 'TERMINAL01') <> 'out/labels/TERMINAL01.prn' THEN
    RAISE EXCEPTION 'printer port of TERMINAL01';
  END IF;
  -- The default item (PADRAO null or 1) as the terminal-parameter loader selects it.
  IF (SELECT count(*) FROM vorda_pcp.parametro_balanca p
        LEFT JOIN vorda_pcp.parametro_balanca_item pbi ON pbi.id_parametro_balanca = p.id_parametro_balanca
        LEFT JOIN vorda_pcp.balanca b ON b.id_balanca = pbi.id_balanca
       WHERE p.estacao = 'TERMINAL01' AND p.codigo_empresa = 1 AND coalesce(pbi.padrao, 1) = 1) <> 1 THEN
    RAISE EXCEPTION 'the terminal needs exactly one default scale';
  END IF;
END $$;

-- The demo users log in with their passwords, become vorda_user, and see the lines their
-- rights allow (the login's line query).
DO $$
DECLARE
  n bigint;
  conn text := current_setting('sqltest.conn');
BEGIN
  conn := regexp_replace(conn, 'user=\S+', 'user=operador');
  conn := regexp_replace(conn, 'password=\S+', 'password=operador123');
  PERFORM dblink_connect('op', conn);
  PERFORM dblink_exec('op', 'SET ROLE vorda_user');
  PERFORM dblink_exec('op', 'INSERT INTO vorda.clausula_in (chave, caracter)
     SELECT 0, x FROM vorda_rh.funcionario f,
       LATERAL (VALUES (CASE WHEN imprimir_etiqueta_desossa = 1 THEN ''D'' END), (CASE WHEN imprimir_etiqueta_miudos = 1 THEN ''M'' END),
                       (CASE WHEN imprimir_etiqueta_tendal = 1 THEN ''T'' END), (CASE WHEN imprimir_etiqueta_embutidos = 1 THEN ''E'' END),
                       (CASE WHEN imprimir_etiq_industrializado = 1 THEN ''I'' END)) v(x)
      WHERE f.username = upper(session_user) AND x IS NOT NULL');
  SELECT c INTO n FROM dblink('op', $q$
    SELECT count(*) FROM vorda_pcp.linha_producao l
      JOIN vorda_fis.empresa e ON e.codigo_empresa = l.codigo_empresa
      JOIN vorda_pcp.usuario_linha_producao u ON u.id_linha_producao = l.id_linha_producao
     WHERE u.usuario = btrim(upper(session_user)) AND l.ativa = 1
       AND vorda.permissao_empresa(e.codigo_empresa) = 1 AND l.codigo_empresa = 1
       AND l.tipo_processo IN (SELECT caracter FROM vorda.clausula_in WHERE chave = 0)$q$) AS t(c bigint);
  IF n <> 6 THEN
    RAISE EXCEPTION 'operador sees % lines instead of 6', n;
  END IF;
  SELECT c INTO n FROM dblink('op', $q$SELECT count(*) FROM vorda_pcp.parametro_usuario_estorno
                                       WHERE upper(usuario) = upper(session_user) AND tipo_permissao_estorno = 'T'$q$) AS t(c bigint);
  IF n <> 1 THEN
    RAISE EXCEPTION 'operador should hold the reversal right for any box';
  END IF;
  PERFORM dblink_disconnect('op');
  IF NOT pg_has_role('supervisor', 'vorda_user', 'MEMBER') THEN
    RAISE EXCEPTION 'supervisor is not a member of vorda_user';
  END IF;
END $$;

-- A box issued as the label job records it (as the application role), placed on a shelf,
-- then its labels built from both layouts.
SET ROLE vorda_user;
SELECT pkg_vorda.set_empresa(1);
SELECT set_config('sqltest.caixa',
  to_char(nextval('vorda_pcp.sq_numero_caixa'), 'FM00000000') || to_char(101, 'FM000'), false);
INSERT INTO vorda_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,
       tipo_movimento, especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total,
       reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma,
       id_item_tabela_pcp, data_impressa, codigo_sif, id_linha_producao, id_ordem_venda, sequencial_pedido,
       nome_terminal, utiliza_processo_producao, id_processo, agruparprocesso)
VALUES (nextval('vorda_pcp.sq_lote_entrada'), current_setting('sqltest.caixa'),
        (LOCALTIMESTAMP(0) - interval '5 hours')::date, 1, 24.125, 101, 'PRD', 1,
        (LOCALTIMESTAMP(0) - interval '5 hours')::date + 30, 4, 1, 0.49, 0, 1, 0, 0.04, 0.45, 1001, 1, 10011,
        (LOCALTIMESTAMP(0) - interval '5 hours')::date, '4567', 1, 1, 1, 'TERMINAL01', 1, 1, 'CORTES');
SELECT pkg_prateleira.atualiza_prateleira('P', 1, current_setting('sqltest.caixa')) AS slot \gset
DO $$
DECLARE
  linhas text := '';
  r record;
  t text;
  faltando text;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM vorda_pcp.item_prateleira i JOIN vorda_pcp.lote_entrada l USING (id_lote_entrada)
                  WHERE l.numero_caixa = current_setting('sqltest.caixa') AND i.id_item_prateleira = 101) THEN
    RAISE EXCEPTION 'the first box of the contrafilé should take slot 101';
  END IF;
  -- Record-and-field layout: the fields as select-list expressions around the data query,
  -- fill/trim by record, as the label generator builds them.
  FOR r IN
    SELECT reg.ordem AS ordem_registro, reg.fixo, c.*
      FROM vorda_ven.layout_exp_campo c
      JOIN vorda_ven.layout_exp_registro reg USING (id_layout_exp_registro)
     WHERE reg.id_layout_exp = 1
     ORDER BY reg.ordem, c.ordem
  LOOP
    linhas := linhas || CASE WHEN linhas = '' THEN 'SELECT ' ELSE ', ' END ||
      CASE
        WHEN r.tipo NOT IN ('V', 'U') THEN
          CASE WHEN r.fixo = 1 AND coalesce(r.elimina_espaco_vazio, 0) <> 1 THEN format('RPAD(%L, %s)', r.conteudo, r.tamanho)
               WHEN coalesce(r.elimina_espaco_vazio, 0) = 1 THEN format('TRIM(%L)', r.conteudo)
               ELSE format('%L', r.conteudo) END
        WHEN r.formato IS NOT NULL AND r.formato LIKE 'DD%' THEN format('TRIM(TO_CHAR(%I, %L))', lower(r.conteudo), r.formato)
        WHEN r.formato IS NOT NULL THEN format('TRIM(TO_CHAR(%I, %L, %L))', lower(r.conteudo), r.formato, 'NLS_NUMERIC_CHARACTERS='',.''')
        ELSE format('TRIM(%I)', lower(r.conteudo)) END
      || ' AS X' || r.ordem_registro;
  END LOOP;
  SELECT replace(sql, ':NUMERO_CAIXA', quote_literal(current_setting('sqltest.caixa'))) INTO t
    FROM vorda_ven.layout_exp WHERE id_layout_exp = 1;
  EXECUTE 'SELECT concat_ws(''|'', VARIADIC ARRAY(SELECT x FROM json_each_text(row_to_json(q)) j(k, x))) FROM ('
          || linhas || ' FROM (' || t || ') d) q' INTO t;
  IF t IS NULL OR t NOT LIKE '%CONTRAFILE BOVINO RESFRIADO%' OR t NOT LIKE '%24,125%'
     OR t NOT LIKE '%' || current_setting('sqltest.caixa') || '%' OR t NOT LIKE '%^XA%' THEN
    RAISE EXCEPTION 'record-and-field label text: %', t;
  END IF;
  -- Template layouts: every placeholder names a column of the data query.
  FOR r IN SELECT * FROM vorda_ven.layout_exp WHERE novo_layout = 1 LOOP
    t := replace(replace(r.sql, ':NUMERO_CAIXA', quote_literal(current_setting('sqltest.caixa'))), ':ID_PALLET', '0');
    EXECUTE format('CREATE TEMP VIEW layout_%s AS %s', r.id_layout_exp, t);
    SELECT string_agg(p, ', ') INTO faltando
      FROM (SELECT DISTINCT (regexp_matches(r.layout_etiqueta || r.layout_etiqueta_300dpi || r.layout_etiqueta_600dpi,
                                           '<<(?:UNICODE )?([A-Z_0-9]+)>>', 'g'))[1] AS p) ph
     WHERE NOT EXISTS (SELECT 1 FROM information_schema.columns
                        WHERE table_name = 'layout_' || r.id_layout_exp AND upper(column_name) = ph.p);
    IF faltando IS NOT NULL THEN
      RAISE EXCEPTION 'template layout % has placeholders without columns: %', r.id_layout_exp, faltando;
    END IF;
  END LOOP;
  EXECUTE 'SELECT peso_liquido || ''/'' || peso_bruto || ''/'' || lote FROM layout_2' INTO t;
  IF t IS DISTINCT FROM '24,125/24,615/1' THEN
    RAISE EXCEPTION 'box template values: %', t;
  END IF;
END $$;

-- The box shows in the terminal's summary, newest first, and the order item's balance.
DO $$
DECLARE n integer;
BEGIN
  SELECT count(*) INTO n FROM vorda_pcp.lote_entrada l JOIN vorda_ven.produto p USING (sequencial_produto)
   WHERE l.id_tabela_pcp = 1001 AND l.nome_terminal = 'TERMINAL01';
  IF n <> 1 THEN RAISE EXCEPTION 'summary of the terminal: % boxes', n; END IF;
  IF pkg_tabela_pcp.encerra_ordem_producao(1001) <> 0 THEN
    RAISE EXCEPTION 'the deboning order must stay open';
  END IF;
  -- The packaging tare of the contrafilé for 4 pieces: box 0.450 + 0.050 + 4 x 0.010.
  IF vorda_ven.peso_bruto_produto(1, 0, 4, 1, 0) <> 0.540 THEN
    RAISE EXCEPTION 'packaging tare of the contrafilé: %', vorda_ven.peso_bruto_produto(1, 0, 4, 1, 0);
  END IF;
END $$;
RESET ROLE;
