-- Demo plant (4 of 4): production parameters, lines, processes, the demo terminal and its
-- scales, production lots, orders started for the current production day, slaughter lots,
-- shelves, pre-labels and stop reasons.

-- The production day starts at 05:00: before that hour it is still the previous day.
CREATE FUNCTION pg_temp.dia_producao() RETURNS timestamp(0) LANGUAGE sql STABLE
AS $$ SELECT (LOCALTIMESTAMP(0) - interval '5 hours')::date::timestamp(0) $$;

INSERT INTO vorda_pcp.parametros (id_parametros, codigo_empresa, producao, reprocessamento, reclassificacao,
       tipo_mov_industrializado, hora_inicio_dia, informar_layout_reprocesso,
       impressao_automatica_producao, impressao_automatica_miudos, impressao_automatica_tendal,
       utiliza_estocagem_producao, utiliza_estocagem_miudos, tara_carretilha, tara_gancheira,
       desmontar_pallet_ler_etq_exp, utiliza_controle_paradas, tempo_ocioso_ctrl_paradas,
       id_motivo_estorno, limite_tempo_estorno_etiqueta, utiliza_coleta_amostra_lote,
       quantidade_segunda_via, quantidade_max_etiq_multipla, confirmar_produto_saida_prod,
       producao_por_local, layout_pallet_homogeneo, dias_limite_producao, utiliza_controle_producao,
       miudos, desossa, atualiza_tara_embalagem, imprime_lote_abate_testeira)
VALUES (1, 1, 101, 102, 103, 104, '05:00', 0,
        0, 0, 0,
        1, 0, 1.500, 0.800,
        0, 1, 60,
        1, 900, 1,
        2, 10, 0,
        0, 3, 2, 1,
        1, 1, 0, 0);

-- Box numbers: eight digits followed by the line's factory code.
INSERT INTO vorda_pcp.parametro_numero_etiqueta (id_parametro_numero_etiqueta, codigo_empresa, formato_numero_caixa, imprime_empresa)
VALUES (1, 1, '00000000', 1);
-- Box bar codes of 11 characters: the box number (8) followed by the factory code (3).
INSERT INTO vorda_pcp.parametro_codigo_barras (id_parametro_codigo_barras, campo_chave, descricao)
VALUES (1, 11, 'Número da caixa com código de fábrica');
INSERT INTO vorda_pcp.item_parametro_codigo_barras VALUES
  (1, 1, 'NUMERO_CAIXA', 1, 8), (2, 1, 'CODIGO_FABRICA', 9, 3);

-- Lines: D with processes, M identifying products by bar code only, T bone-in, E with pallet
-- items, I processed goods.
INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa,
       codigo_almoxarifado_producao, codigo_fabrica, desativar_controle_pc_produz, permite_selecionar_op,
       lote_abate_etiqueta_op_destino, informar_qtde_pecas, possui_etapas_producao,
       localiza_op_said_prod_codbarra, identifica_produto_produzir, permite_alt_dt_impres_sd_prd,
       utiliza_esteira_automatizada, obriga_ordem_recebimento_op, utiliza_pre_etq_quantidade,
       pre_etiqueta_saida_producao, pre_etiqueta_idalfanumerico)
VALUES
  (1, 1, 'DESOSSA - SALA DE CORTES', 'D', 1, 20, 101, 0, 1, 0, 1, 1, 0, 'C', 1, 0, 0, 0, 0, 0),
  (2, 1, 'MIUDOS - CODIGO DE BARRAS', 'M', 1, 21, 102, 0, 0, 0, 0, 0, 0, 'B', 1, 0, 0, 0, 0, 0),
  (3, 1, 'TENDAL - CARNE COM OSSO', 'T', 1, 22, 103, 0, 0, 0, 1, 0, 0, 'C', 1, 0, 0, 0, 0, 0),
  (4, 1, 'EMBUTIDOS - PALLETS', 'E', 1, 23, 104, 0, 0, 0, 1, 0, 0, 'C', 1, 0, 0, 0, 0, 0),
  (5, 1, 'INDUSTRIALIZADOS', 'I', 1, 24, 105, 0, 0, 0, 1, 0, 0, 'C', 1, 0, 0, 0, 0, 0);

INSERT INTO vorda_pcp.usuario_linha_producao (id_linha_producao, usuario)
SELECT l, u FROM generate_series(1, 5) l, unnest(ARRAY['OPERADOR', 'SUPERVISOR', 'STATION_ADMIN']) u;

INSERT INTO vorda_pcp.processo (id_processo, descricao_processo) VALUES
  (1, 'CORTE E REFILE'), (2, 'EMBALAGEM A VACUO'), (3, 'DESOSSA AUTOMATICA');
INSERT INTO vorda_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo,
       sequencia, pesagem_entrada, pesagem_saida, agrupar, imprimir_etiqueta, codigo_almoxarifado)
VALUES (1, 1, 1, 1, 'M', 'M', 'CORTES', 1, 20),
       (2, 1, 2, 2, 'M', 'M', 'CORTES', 1, 20),
       (3, 1, 3, 3, 'A', 'A', NULL, 0, 20);

-- Production lots, by origin letter and operation, with their users.
INSERT INTO vorda_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, operacao, origem,
       valida_peso, valida_qtde_peca, sobra_producao, amostra, retorno_materia_prima)
VALUES (1, 1, 1, 'PRODUCAO DESOSSA', 'PR', 'P', 1, 0, 0, 0, 0),
       (2, 1, 2, 'PRODUCAO MIUDOS', 'PR', 'M', 0, 0, 0, 0, 0),
       (3, 1, 3, 'PRODUCAO TENDAL', 'PR', 'T', 0, 0, 0, 0, 0),
       (4, 1, 4, 'PRODUCAO EMBUTIDOS', 'PR', 'E', 0, 1, 0, 0, 0),
       (5, 1, 5, 'PRODUCAO INDUSTRIALIZADOS', 'PR', 'I', 0, 0, 0, 0, 0),
       (6, 1, 6, 'RECLASSIFICACAO DESOSSA', 'RC', 'P', 0, 0, 0, 0, 0),
       (7, 1, 7, 'SOBRA DE PRODUCAO DESOSSA', 'PR', 'P', 0, 0, 1, 0, 0);
INSERT INTO vorda_pcp.parametro_lote_usuario (id_parametro_lote, usuario)
SELECT l, u FROM generate_series(1, 7) l, unnest(ARRAY['OPERADOR', 'SUPERVISOR', 'STATION_ADMIN']) u;

-- Reversal rights: the operator and the supervisor may reverse any box.
INSERT INTO vorda_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'OPERADOR', 'T', 'A'), (1, 'SUPERVISOR', 'T', 'A'), (1, 'STATION_ADMIN', 'T', 'A');

-- The demo terminal TERMINAL01. Label printer: the file out/labels/TERMINAL01.prn, relative
-- to the folder the demo runs in. Scales:
--   item 1 (default) the scale simulator on 127.0.0.1:9100, read by the configurable frame
--          parser. Frame: STX (code 2), the stability character ("E" stable, anything else
--          unstable), six digits of weight with three implied decimals, CR (code 13);
--          e.g. STX "E012345" CR is 12.345 kg. A TCP packet reaches the parser without its
--          start character, so the positions count from the stability character (1) and the
--          weight (2).
--   item 2 a TOLEDO indicator on the serial port COM1 (9600 8N1), read by the Toledo routine:
--          the continuous output STX, SWA, SWB, SWC, six weight digits, six tare digits, CR and
--          a checksum; "0" in SWB is a stable gross weight, "8" the same in motion, any other
--          status word is read by its bits (net, negative, out of range, motion).
--   items 3 to 7, one for each other kind of indicator, as a plant engineer sets them (README,
--          "Connecting a real indicator"); scale-sim plays each (--model prix, lider,
--          libratek, wt3000, digitron; --pty for a serial port).
INSERT INTO vorda_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES
  (1, 'SIMULADOR TCP', 'G'), (2, 'TOLEDO', NULL), (3, 'PRIX', 'G'), (4, 'LIDER', NULL), (5, 'LIBRATEK', NULL),
  (6, 'DIGITRON', NULL);
INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, nome_alias, balanca,
       sleep, caracter_estab, caracter_zerada, utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao,
       tamanho_string, numero_decimais, inicio_string, fim_string, posicoes_peso, posicoes_estab,
       quantidade_verificacao_peso, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo,
       tipo_leitor, usa_spool_impressao_etiqueta, terminal_sem_porta_serial, utiliza_rfid,
       porta_impressora_1, resolucao_impressora_zebra, terminal_dif, trocar_prod_balanca_zerada)
VALUES (1, 1, 'TERMINAL01', 'TERMINAL 01 - SALA DE CORTES', 'SIMULADOR TCP',
        0, 'E', 'O', 1, 1,
        6, 3, 2, 13, 3, 2,
        3, 9600, 8, 1, 'NENHUM', 'NENHUM',
        'L', 0, 0, 0,
        'out/labels/TERMINAL01.prn', '1', 0, 0);
INSERT INTO vorda_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca,
       descricao_balanca, padrao, comunicacao, ip, ip_porta, detectar_porta_serial, comando_leitura_balanca,
       protocolo_captura_peso, tamanho_buffer, porta, caracter_estab, utiliza_estabilizacao_balanca,
       tamanho_string, numero_decimais, inicio_string, fim_string, posicoes_peso, posicoes_estab,
       bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo)
VALUES (1, 1, 1, 'BALANCA TCP (SIMULADOR)', 1, 'I', '127.0.0.1', 9100, 0, NULL,
        0, 0, NULL, 'E', 1, 6, 3, 2, 13, 2, 1, NULL, NULL, NULL, NULL, NULL),
       (2, 1, 2, 'BALANCA SERIAL COM1', 0, 'S', NULL, NULL, 0, NULL,
        0, 0, 'COM1', '0', 1, 6, 3, 2, 13, 3, 2, 9600, 8, 1, 'NENHUM', 'NENHUM');
UPDATE vorda_pcp.parametro_balanca_item SET caracter_zerada = '8' WHERE id_parametro_balanca_item = 2;
-- A polled indicator (Prix-type) on COM2: F5 sends ENQ (code 5), the answer STX ddddd ETX is read
-- by the configurable parser (weight at 2, five digits, three decimals); IIIII, NNNNN and
-- SSSSS (in motion, negative, overload) are shown and never confirmable.
INSERT INTO vorda_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca,
       descricao_balanca, padrao, comunicacao, porta, detectar_porta_serial, comando_leitura_balanca,
       protocolo_captura_peso, tamanho_buffer, caracter_estab, caracter_zerada, utiliza_estabilizacao_balanca,
       tamanho_string, numero_decimais, inicio_string, fim_string, posicoes_peso, posicoes_estab,
       bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo)
VALUES (3, 1, 3, 'BALANCA PRIX COM2 (CONSULTADA)', 0, 'S', 'COM2', 0, 5,
        1, 0, NULL, NULL, 1, 5, 3, 2, 3, 2, 0, 9600, 8, 1, 'NENHUM', 'NENHUM'),
-- Lider: SOH, the weight with its point, a blank, E stable or I unstable, STX; 2400 8N1.
       (4, 1, 4, 'BALANCA LIDER COM3', 0, 'S', 'COM3', 0, NULL,
        0, 0, 'E', 'I', 1, 6, 0, 1, 2, 0, 0, 2400, 8, 1, 'NENHUM', 'NENHUM'),
-- LibraTek WT1000 style: "0,001.234,000.000,001.234" CR LF (0 stable, 1 unstable; gross,
-- tare, net); no start character, LF ends the frame.
       (5, 1, 5, 'BALANCA LIBRATEK WT1000 COM4', 0, 'S', 'COM4', 0, NULL,
        0, 0, '0', NULL, 1, 7, 3, 0, 10, 0, 0, 9600, 8, 1, 'NENHUM', 'NENHUM'),
-- LibraTek WT3000 style: "ST,GS,+   0.298  kg" CR LF, read by the same routine.
       (6, 1, 5, 'BALANCA LIBRATEK WT3000 COM5', 0, 'S', 'COM5', 0, NULL,
        0, 0, NULL, NULL, 1, 7, 3, 0, 10, 0, 0, 9600, 8, 1, 'NENHUM', 'NENHUM'),
-- Digitron: the status byte (E when stable), six characters of weight with its point, CR;
-- positions count from the first byte.
       (7, 1, 6, 'BALANCA DIGITRON COM6', 0, 'S', 'COM6', 0, NULL,
        0, 0, 'E', 'I', 1, 6, 3, 0, 13, 2, 1, 9600, 8, 1, 'NENHUM', 'NENHUM');

-- The terminal produces the deboning cuts on the line's two manual processes.
INSERT INTO vorda_pcp.linha_producao_proc_terminal (id_linha_producao_proc_terminal, id_linha_producao_processo,
       id_parametro_balanca, tipo)
VALUES (1, 1, 1, 'S'), (2, 2, 1, 'S');
INSERT INTO vorda_pcp.linha_proc_terminal_produto (id_linha_proc_terminal_produto, id_linha_producao_proc_terminal,
       sequencial_produto)
VALUES (1, 1, 1), (2, 1, 2), (3, 2, 3);

-- Slaughter destinations, a sales order, slaughter lots of the previous day.
INSERT INTO vorda_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino,
       modelo_rastreabilidade, utiliza_controle_peca, data_producao_data_abate, lote_abate_testeira,
       exige_etiqueta_interna)
VALUES (1, 'MERCADO INTERNO', 1, 'D', 'N', 0, 0, 1, 0),
       (2, 'EXPORTACAO UNIAO EUROPEIA', 0, 'E', 'S', 0, 0, 1, 0);
INSERT INTO vorda_ven.ordem_venda (id_ordem_venda, codigo_empresa, codigo_cliente, id_destino_abate)
VALUES (1, 1, 1, 1);
INSERT INTO vorda_pec.lote_abate (id_lote_abate, codigo_empresa, numero_lote, sequencia, data_abate, quantidade_animais)
SELECT s, 1, 9000 + s, s, pg_temp.dia_producao() - interval '1 day', 40 FROM generate_series(1, 3) s;

-- Orders of the production day, one per line, each started (open working-hours period).
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, operacao, origem,
       prioridade, data_programacao, id_contrato)
VALUES (1001, 1, 'OP DESOSSA - CORTES DO DIA', 'A', 'P', 'P', 1, pg_temp.dia_producao(), 1),
       (1002, 2, 'OP MIUDOS DO DIA', 'A', 'P', 'M', 1, pg_temp.dia_producao(), NULL),
       (1003, 3, 'OP TENDAL DO DIA', 'A', 'P', 'T', 1, pg_temp.dia_producao(), NULL),
       (1004, 4, 'OP EMBUTIDOS DO DIA', 'A', 'P', 'E', 1, pg_temp.dia_producao(), NULL),
       (1005, 5, 'OP INDUSTRIALIZADOS DO DIA', 'A', 'P', 'I', 1, pg_temp.dia_producao(), NULL);
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio)
SELECT id_tabela_pcp, 'A', least(LOCALTIMESTAMP(0), pg_temp.dia_producao() + interval '5 hours')
  FROM vorda_pcp.tabela_pcp;

INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, id_processo, quantidade_produzir, tolerancia, id_layout_exp, id_layout_exp_secundario,
       id_idioma, imprime_etiqueta_pallet, id_layout_etiqueta_pallet, quantidade_produzida_pallet,
       unidade_produzida_pallet, pallet_distinto, enderecar_automaticamente, id_endereco_almoxarifado,
       qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_parametro_lote,
       id_ordem_venda, sequencial_pedido, dias_validade)
VALUES
  -- deboning: cuts on process 1, vacuum-packed picanha on process 2
  (10011, 1001, 1, 'A', 1, 1, 2000, 5, 2, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 2, 6, 18, 30, 1, 1, 1, 30),
  (10012, 1001, 2, 'A', 2, 1, 1500, 5, 1, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 2, 4, 15, 28, 1, 1, 2, 30),
  (10013, 1001, 3, 'A', 3, 2, 600, 5, NULL, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 6, 10, 9, 15, 1, NULL, NULL, 30),
  (10014, 1001, 4, 'A', 4, 1, 800, 5, NULL, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 0, 0, 0, 0, 1, NULL, NULL, 30),
  -- offal
  (10021, 1002, 5, 'A', 1, NULL, 400, 5, NULL, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 0, 0, 0, 0, 2, NULL, NULL, 365),
  (10022, 1002, 6, 'A', 2, NULL, 300, 5, NULL, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 0, 0, 0, 0, 2, NULL, NULL, 365),
  -- carcass rail
  (10031, 1003, 7, 'A', 1, NULL, 3000, 5, NULL, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 1, 1, 0, 0, 3, NULL, NULL, 10),
  -- sausages on pallets of 10 boxes, stored automatically
  (10041, 1004, 8, 'A', 1, NULL, 200, 5, 2, NULL, 1, 1, 3, 10, 'C', 0, 1, 1, 10, 10, 0, 0, 4, NULL, NULL, 60),
  -- processed goods
  (10051, 1005, 9, 'A', 1, NULL, 150, 5, NULL, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 0, 0, 0, 0, 5, NULL, NULL, 180),
  -- a second product on the bone-in, sausage and processed lines
  (10032, 1003, 10, 'A', 2, NULL, 2000, 5, NULL, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 1, 1, 0, 0, 3, NULL, NULL, 10),
  (10042, 1004, 11, 'A', 2, NULL, 300, 5, 2, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 0, 0, 0, 0, 4, NULL, NULL, 60),
  (10052, 1005, 12, 'A', 2, NULL, 100, 5, NULL, NULL, 1, 0, NULL, 0, 'C', 0, 0, NULL, 0, 0, 0, 0, 5, NULL, NULL, 180);

-- A second deboning order of the day, of lower priority, for an export customer: the line
-- lets the operator choose between the two orders of a product.
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao, operacao, origem,
       prioridade, data_programacao, id_contrato)
VALUES (1006, 1, 'OP DESOSSA - EXPORTACAO', 'A', 'P', 'P', 2, pg_temp.dia_producao(), NULL);
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio)
VALUES (1006, 'A', least(LOCALTIMESTAMP(0), pg_temp.dia_producao() + interval '5 hours'));
INSERT INTO vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, id_processo, quantidade_produzir, tolerancia, id_layout_exp, id_idioma,
       qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_parametro_lote, dias_validade)
VALUES (10061, 1006, 1, 'A', 1, 1, 1000, 5, 2, 1, 2, 6, 20, 30, 1, 30),
       (10062, 1006, 2, 'A', 2, 1, 800, 5, 1, 1, 2, 4, 15, 28, 1, 30);

-- Deboning input of the day: a production order that consumed the slaughter lots.
INSERT INTO vorda_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, descricao)
VALUES (1, 1001, 'ENTRADA DESOSSA - LOTES DO DIA ANTERIOR');
INSERT INTO vorda_pcp.ordem_producao_lote (id_ordem_producao, id_lote_abate) VALUES (1, 1), (1, 2), (1, 3);
INSERT INTO vorda_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, id_lote_abate,
       peso, data_movimento, nome_terminal)
SELECT s, 1, 7, 1 + (s % 3), 90 + s, pg_temp.dia_producao() + interval '5 hours', 'TERMINAL00'
  FROM generate_series(1, 12) s;

-- Shelves: two aisles with shelf 1 reserved for the contrafilé, one general shelf.
INSERT INTO vorda_pcp.prateleira (id_prateleira, corredor, numero_prateleira, sequencial_produto) VALUES
  (1, 1, 1, 1), (2, 2, 1, 1), (3, 3, 2, NULL);
INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, nivel, posicao)
SELECT 100 + s, 1, s, (s - 1) / 2 + 1, (s - 1) % 2 + 1 FROM generate_series(1, 4) s;
INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, nivel, posicao)
SELECT 200 + s, 2, s + 4, (s - 1) / 2 + 1, (s - 1) % 2 + 1 FROM generate_series(1, 4) s;
INSERT INTO vorda_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, nivel, posicao)
SELECT 300 + s, 3, s, (s - 1) / 3 + 1, (s - 1) % 3 + 1 FROM generate_series(1, 6) s;

-- Pre-labels printed at boxing for the picanha (product 1003, 8 pieces each).
INSERT INTO vorda_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, sequencial_produto, id_linha_producao, pecas,
       amostra, data_coleta_amostra, id_tabela_pcp)
VALUES (45, 'PA00045', 3, 1, 8, 'N', NULL, 1001),
       (46, 'PA00046', 3, 1, 8, 'N', NULL, 0),
       (47, 'PA00047', 3, 1, 8, 'S', NULL, 0);

-- Production stop categories and reasons.
INSERT INTO vorda_pcp.categoria_parada (id_categoria_parada, descricao) VALUES
  (1, 'MANUTENCAO'), (2, 'PROCESSO'), (3, 'PESSOAL');
INSERT INTO vorda_pcp.categoria_parada_motivo (id_categoria_parada_motivo, id_categoria_parada, descricao) VALUES
  (1, 1, 'QUEBRA DE EQUIPAMENTO'), (2, 1, 'MANUTENCAO PREVENTIVA'), (3, 1, 'FALTA DE ENERGIA'),
  (4, 2, 'FALTA DE MATERIA-PRIMA'), (5, 2, 'LIMPEZA'), (6, 2, 'TROCA DE PRODUTO'),
  (7, 3, 'INTERVALO'), (8, 3, 'TROCA DE TURNO');
