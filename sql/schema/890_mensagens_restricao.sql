-- The operator's wording of the constraint violations the station can meet
-- (pkg_erro.mensagem_erro).
INSERT INTO vorda.mensagem_restricao (nome_restricao, mensagem, mensagem_exclusao) VALUES
  ('lote_entrada_numero_caixa_uk', 'Número de caixa já existe! Outra caixa já foi gravada com este número.', NULL),
  ('lote_entrada_sequencial_produto_fkey', 'Produto não cadastrado!', 'O produto possui caixas produzidas e não pode ser excluído!'),
  ('lote_entrada_id_tabela_pcp_fkey', 'Ordem de Produção não cadastrada!', 'A Ordem de Produção possui caixas produzidas e não pode ser excluída!'),
  ('lote_entrada_id_item_tabela_pcp_fkey', 'Item da Ordem de Produção não cadastrado!', 'O item da Ordem de Produção possui caixas produzidas e não pode ser excluído!'),
  ('lote_entrada_id_parametro_lote_fkey', 'Lote de produção não cadastrado!', 'O lote de produção possui caixas produzidas e não pode ser excluído!'),
  ('lote_entrada_id_linha_producao_fkey', 'Linha de produção não cadastrada!', 'A linha de produção possui caixas produzidas e não pode ser excluída!'),
  ('lote_entrada_id_pallet_fkey', 'Pallet não cadastrado!', 'O pallet possui caixas e não pode ser excluído!'),
  ('lote_entrada_lote_abate_uk', 'Lote de abate já informado para esta caixa!', NULL),
  ('lote_entrada_lote_abate_id_lote_abate_fkey', 'Lote de abate não cadastrado!', 'O lote de abate está vinculado a caixas e não pode ser excluído!'),
  ('item_prateleira_lote_entrada_uk', 'A caixa já ocupa uma posição de prateleira!', NULL),
  ('producao_automatica_pre_etiqueta_uk', 'Pré-etiqueta já utilizada em outra caixa!', NULL),
  ('historico_horas_tabela_pcp_aberto_uk', 'A Ordem de Produção já possui um período de horas em aberto!', NULL),
  ('estorno_lote_entrada_pendente_uk', 'O estorno desta etiqueta já foi encaminhado para aprovação!', NULL),
  ('parametro_balanca_codigo_empresa_estacao_key', 'Estação de trabalho já parametrizada para esta empresa!', NULL),
  ('etiqueta_interna_codigo_barra_key', 'Etiqueta interna já cadastrada!', NULL),
  ('produto_codigo_produto_key', 'Código de produto já cadastrado!', NULL),
  ('produto_ean_codigo_empresa_codigo_ean_key', 'Código EAN já cadastrado para outro produto desta empresa!', NULL),
  ('parametro_lote_codigo_empresa_numero_lote_key', 'Número de lote já cadastrado para esta empresa!', NULL);
