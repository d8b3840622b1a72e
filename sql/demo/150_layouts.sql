-- Demo plant (2 of 4): label layouts and graphics packages.
--   1  record-and-field layout: each record is one line of ZPL built from constants and
--      formatted fields of the data query
--   2  template layout: the box label in ZPL for 203, 300 and 600 dpi
--   3  template layout: the pallet label
--   4  record-and-field layout with a unicode field (the description as hexadecimal UTF-16),
--      sent as UTF-8 text
-- The data queries select the recorded box by its number (:NUMERO_CAIXA) or the pallet
-- (:ID_PALLET); values are formatted in SQL so that the labels do not depend on the terminal's
-- regional settings.

INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, id_idioma, sql)
VALUES (1, 'Caixa - registros e campos', 1, 0, 1,
$sql$SELECT p.codigo_produto, p.descricao, l.numero_caixa, l.peso, l.tara_total, l.quantidade,
       l.data_producao, l.data_validade, e.sif, e.razao_social, pl.numero_lote
  FROM vorda_pcp.lote_entrada l
  JOIN vorda_ven.produto p ON p.sequencial_produto = l.sequencial_produto
  JOIN vorda_pcp.linha_producao lp ON lp.id_linha_producao = l.id_linha_producao
  JOIN vorda_fis.empresa e ON e.codigo_empresa = lp.codigo_empresa
  LEFT JOIN vorda_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote
 WHERE l.numero_caixa = CAST(:NUMERO_CAIXA AS varchar)$sql$);

INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES
  (101, 1, 1, 0), (102, 1, 2, 0), (103, 1, 3, 0), (104, 1, 4, 0), (105, 1, 5, 0),
  (106, 1, 6, 0), (107, 1, 7, 0), (108, 1, 8, 1), (109, 1, 9, 0);
INSERT INTO vorda_ven.layout_exp_campo
  (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio) VALUES
  -- print files are written in the Windows-1252 code page (^CI27)
  (1001, 101, 1, 'início', 'C', '^XA^CI27^PW812^LL609', NULL, NULL, 1),
  (1011, 102, 1, 'empresa', 'C', '^FO30,20^A0N,28,28^FD', NULL, NULL, 1),
  (1012, 102, 2, 'razão social', 'V', 'RAZAO_SOCIAL', NULL, 60, 1),
  (1013, 102, 3, 'fim', 'C', '^FS', NULL, NULL, 1),
  (1021, 103, 1, 'produto', 'C', '^FO30,70^A0N,40,40^FD', NULL, NULL, 1),
  (1022, 103, 2, 'código', 'V', 'CODIGO_PRODUTO', '00000000', 8, 1),
  (1023, 103, 3, 'separador', 'C', ' - ', NULL, NULL, 0),
  (1024, 103, 4, 'descrição', 'V', 'DESCRICAO', NULL, 40, 1),
  (1025, 103, 5, 'fim', 'C', '^FS', NULL, NULL, 1),
  (1031, 104, 1, 'peso', 'C', '^FO30,140^A0N,60,60^FDPeso Liq.: ', NULL, NULL, 0),
  (1032, 104, 2, 'peso líquido', 'V', 'PESO', 'FM9990D000', 10, 1),
  (1033, 104, 3, 'unidade', 'C', ' kg^FS', NULL, NULL, 0),
  (1041, 105, 1, 'tara', 'C', '^FO30,220^A0N,30,30^FDTara: ', NULL, NULL, 0),
  (1042, 105, 2, 'tara total', 'V', 'TARA_TOTAL', 'FM990D000', 8, 1),
  (1043, 105, 3, 'peças', 'C', ' kg   Peças: ', NULL, NULL, 0),
  (1044, 105, 4, 'quantidade', 'V', 'QUANTIDADE', 'FM990', 4, 1),
  (1045, 105, 5, 'fim', 'C', '^FS', NULL, NULL, 1),
  (1051, 106, 1, 'datas', 'C', '^FO30,270^A0N,30,30^FDProd.: ', NULL, NULL, 0),
  (1052, 106, 2, 'produção', 'V', 'DATA_PRODUCAO', 'DD/MM/YYYY', 10, 1),
  (1053, 106, 3, 'validade', 'C', '  Val.: ', NULL, NULL, 0),
  (1054, 106, 4, 'data validade', 'V', 'DATA_VALIDADE', 'DD/MM/YYYY', 10, 1),
  (1055, 106, 5, 'fim', 'C', '^FS', NULL, NULL, 1),
  (1061, 107, 1, 'sif', 'C', '^FO30,320^A0N,30,30^FDSIF ', NULL, NULL, 0),
  (1062, 107, 2, 'sif', 'V', 'SIF', NULL, 6, 1),
  (1063, 107, 3, 'lote', 'C', '  Lote: ', NULL, NULL, 0),
  (1064, 107, 4, 'lote', 'V', 'NUMERO_LOTE', 'FM0000', 4, 1),
  (1065, 107, 5, 'fim', 'C', '^FS', NULL, NULL, 1),
  (1071, 108, 1, 'código de barras', 'C', '^FO30,380^BY3^BCN,120,Y,N,N^FD', NULL, 30, 1),
  (1072, 108, 2, 'número da caixa', 'V', 'NUMERO_CAIXA', NULL, 12, 1),
  (1073, 108, 3, 'fim', 'C', '^FS', NULL, 3, 1),
  (1081, 109, 1, 'fim', 'C', '^XZ', NULL, NULL, 1);

INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, id_idioma, sql,
       layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)
VALUES (2, 'Caixa - ZPL', 1, 1, 1,
$sql$SELECT lpad(p.codigo_produto::text, 8, '0') AS codigo_produto, p.descricao,
       l.numero_caixa,
       to_char(l.peso, 'FM999990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS peso_liquido,
       to_char(l.peso + l.tara_total, 'FM999990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS peso_bruto,
       to_char(l.tara_total, 'FM990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS tara,
       l.quantidade::text AS pecas,
       to_char(l.data_producao, 'DD/MM/YYYY') AS data_producao,
       to_char(l.data_validade, 'DD/MM/YYYY') AS data_validade,
       e.razao_social, e.sif, coalesce(pl.numero_lote::text, '') AS lote
  FROM vorda_pcp.lote_entrada l
  JOIN vorda_ven.produto p ON p.sequencial_produto = l.sequencial_produto
  JOIN vorda_pcp.linha_producao lp ON lp.id_linha_producao = l.id_linha_producao
  JOIN vorda_fis.empresa e ON e.codigo_empresa = lp.codigo_empresa
  LEFT JOIN vorda_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote
 WHERE l.numero_caixa = CAST(:NUMERO_CAIXA AS varchar)$sql$,
-- 203 dpi, 4 x 3 inches
$zpl$^XA^CI28^PW812^LL609
^FO20,20^XGR:LOGO.GRF,1,1^FS
^FO140,25^A0N,30,30^FD<<RAZAO_SOCIAL>>^FS
^FO20,90^A0N,40,40^FD<<CODIGO_PRODUTO>> - <<DESCRICAO>>^FS
^FO20,150^A0N,70,70^FDPeso Liq.: <<PESO_LIQUIDO>> kg^FS
^FO20,235^A0N,30,30^FDBruto: <<PESO_BRUTO>> kg  Tara: <<TARA>> kg  Pecas: <<PECAS>>^FS
^FO20,280^A0N,30,30^FDProd.: <<DATA_PRODUCAO>>  Val.: <<DATA_VALIDADE>>  Lote: <<LOTE>>^FS
^FO20,320^A0N,30,30^FDSIF <<SIF>>^FS
^FO20,370^BY3^BCN,150,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$zpl$,
-- 300 dpi
$zpl$^XA^CI28^PW1218^LL914
^FO30,30^XGR:LOGO.GRF,1,1^FS
^FO210,38^A0N,45,45^FD<<RAZAO_SOCIAL>>^FS
^FO30,135^A0N,60,60^FD<<CODIGO_PRODUTO>> - <<DESCRICAO>>^FS
^FO30,225^A0N,105,105^FDPeso Liq.: <<PESO_LIQUIDO>> kg^FS
^FO30,352^A0N,45,45^FDBruto: <<PESO_BRUTO>> kg  Tara: <<TARA>> kg  Pecas: <<PECAS>>^FS
^FO30,420^A0N,45,45^FDProd.: <<DATA_PRODUCAO>>  Val.: <<DATA_VALIDADE>>  Lote: <<LOTE>>^FS
^FO30,480^A0N,45,45^FDSIF <<SIF>>^FS
^FO30,555^BY4^BCN,225,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$zpl$,
-- 600 dpi
$zpl$^XA^CI28^PW2436^LL1828
^FO60,60^XGR:LOGO.GRF,2,2^FS
^FO420,75^A0N,90,90^FD<<RAZAO_SOCIAL>>^FS
^FO60,270^A0N,120,120^FD<<CODIGO_PRODUTO>> - <<DESCRICAO>>^FS
^FO60,450^A0N,210,210^FDPeso Liq.: <<PESO_LIQUIDO>> kg^FS
^FO60,705^A0N,90,90^FDBruto: <<PESO_BRUTO>> kg  Tara: <<TARA>> kg  Pecas: <<PECAS>>^FS
^FO60,840^A0N,90,90^FDProd.: <<DATA_PRODUCAO>>  Val.: <<DATA_VALIDADE>>  Lote: <<LOTE>>^FS
^FO60,960^A0N,90,90^FDSIF <<SIF>>^FS
^FO60,1110^BY8^BCN,450,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$zpl$);

INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, id_idioma, sql,
       layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)
VALUES (3, 'Pallet homogêneo - ZPL', 1, 1, 1,
$sql$SELECT lpad(pa.id_pallet::text, 9, '0') AS numero_pallet,
       lpad(p.codigo_produto::text, 8, '0') AS codigo_produto, p.descricao,
       count(l.id_lote_entrada)::text AS caixas,
       to_char(coalesce(sum(l.peso), 0), 'FM999G990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS peso_liquido,
       to_char(pa.data_abertura, 'DD/MM/YYYY') AS data_abertura
  FROM vorda_pcp.pallet pa
  JOIN vorda_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = pa.id_item_tabela_pcp
  JOIN vorda_ven.produto p ON p.sequencial_produto = i.sequencial_produto
  LEFT JOIN vorda_pcp.lote_entrada l ON l.id_pallet = pa.id_pallet
 WHERE pa.id_pallet = CAST(:ID_PALLET AS integer)
 GROUP BY pa.id_pallet, p.codigo_produto, p.descricao, pa.data_abertura$sql$,
$zpl$^XA^CI28^PW812^LL1218
^FO20,20^A0N,60,60^FDPALLET <<NUMERO_PALLET>>^FS
^FO20,100^A0N,40,40^FD<<CODIGO_PRODUTO>> - <<DESCRICAO>>^FS
^FO20,170^A0N,50,50^FDCaixas: <<CAIXAS>>  Peso: <<PESO_LIQUIDO>> kg^FS
^FO20,240^A0N,30,30^FDAbertura: <<DATA_ABERTURA>>^FS
^FO20,300^BY3^BCN,200,Y,N,N^FD<<NUMERO_PALLET>>^FS
^XZ$zpl$,
$zpl$^XA^CI28^PW1218^LL1827
^FO30,30^A0N,90,90^FDPALLET <<NUMERO_PALLET>>^FS
^FO30,150^A0N,60,60^FD<<CODIGO_PRODUTO>> - <<DESCRICAO>>^FS
^FO30,255^A0N,75,75^FDCaixas: <<CAIXAS>>  Peso: <<PESO_LIQUIDO>> kg^FS
^FO30,360^A0N,45,45^FDAbertura: <<DATA_ABERTURA>>^FS
^FO30,450^BY4^BCN,300,Y,N,N^FD<<NUMERO_PALLET>>^FS
^XZ$zpl$,
$zpl$^XA^CI28^PW2436^LL3654
^FO60,60^A0N,180,180^FDPALLET <<NUMERO_PALLET>>^FS
^FO60,300^A0N,120,120^FD<<CODIGO_PRODUTO>> - <<DESCRICAO>>^FS
^FO60,510^A0N,150,150^FDCaixas: <<CAIXAS>>  Peso: <<PESO_LIQUIDO>> kg^FS
^FO60,720^A0N,90,90^FDAbertura: <<DATA_ABERTURA>>^FS
^FO60,900^BY8^BCN,600,Y,N,N^FD<<NUMERO_PALLET>>^FS
^XZ$zpl$);

INSERT INTO vorda_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, id_idioma, sql)
VALUES (4, 'Caixa - descrição em unicode', 1, 0, 1,
$sql$SELECT (SELECT string_agg(lpad(to_hex(ascii(s.ch) % 256), 2, '0') || lpad(to_hex(ascii(s.ch) / 256), 2, '0'), ''
                           ORDER BY s.n)
          FROM regexp_split_to_table(p.descricao, '') WITH ORDINALITY AS s(ch, n)) AS descricao,
       l.numero_caixa, l.peso
  FROM vorda_pcp.lote_entrada l
  JOIN vorda_ven.produto p ON p.sequencial_produto = l.sequencial_produto
 WHERE l.numero_caixa = CAST(:NUMERO_CAIXA AS varchar)$sql$);
INSERT INTO vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES
  (401, 4, 1, 0), (402, 4, 2, 0), (403, 4, 3, 0), (404, 4, 4, 0);
INSERT INTO vorda_ven.layout_exp_campo
  (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, conteudo, formato, tamanho, elimina_espaco_vazio) VALUES
  (4001, 401, 1, 'início', 'C', '^XA^CI28^PW812^LL406', NULL, NULL, 1),
  (4011, 402, 1, 'descrição', 'C', '^FO30,30^A0N,40,40^FD', NULL, NULL, 1),
  (4012, 402, 2, 'descrição unicode', 'U', 'DESCRICAO', NULL, NULL, 1),
  (4013, 402, 3, 'fim', 'C', '^FS', NULL, NULL, 1),
  (4021, 403, 1, 'caixa', 'C', '^FO30,100^A0N,30,30^FDCaixa ', NULL, NULL, 0),
  (4022, 403, 2, 'número', 'V', 'NUMERO_CAIXA', NULL, NULL, 1),
  (4023, 403, 3, 'peso', 'C', '  Peso Liq.: ', NULL, NULL, 0),
  (4024, 403, 4, 'peso líquido', 'V', 'PESO', 'FM9990D000', NULL, 1),
  (4025, 403, 5, 'fim', 'C', ' kg^FS', NULL, NULL, 0),
  (4031, 404, 1, 'fim', 'C', '^XZ', NULL, NULL, 1);

-- Graphics package with the company logo (a 16 x 16 dot image), needed by the box template.
INSERT INTO vorda_pcp.pacote_grf (id_pacote_grf, descricao) VALUES (1, 'Logotipo Frigorífico Modelo');
INSERT INTO vorda_pcp.arquivos_grf (id_arquivos_grf, id_pacote_grf, nome_arquivo, arquivo) VALUES
  (1, 1, 'LOGO.GRF',
   '~DGR:LOGO.GRF,00032,002,FFFFC003A005900989118421824181818181824184218811900AA005C003FFFF');
INSERT INTO vorda_ven.layout_exp_grf (id_layout_exp, id_pacote_grf) VALUES (2, 1);
