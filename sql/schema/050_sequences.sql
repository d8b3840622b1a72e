-- Sequences the station reads with nextval.
CREATE SEQUENCE vorda_pcp.sq_numero_caixa START 1;             -- box numbers
CREATE SEQUENCE vorda_pcp.sq_lote_entrada START 1;             -- box rows (id_lote_entrada)
CREATE SEQUENCE vorda_pcp.sq_lote_entrada_lote_abate START 1;  -- slaughter-lot shares of a box
CREATE SEQUENCE vorda_pcp.sq_producao_automatica START 1;      -- automated-production rows
CREATE SEQUENCE vorda_pcp.sq_pallet START 1;                   -- pallets
CREATE SEQUENCE vorda_pcp.sq_arquivos_grf_impressao START 1;   -- graphics-file print records
CREATE SEQUENCE vorda_pcp.sq_controle_parada_producao START 1; -- production stops
