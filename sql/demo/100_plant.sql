-- Demo plant (1 of 4): the company, system settings, database users of the demo and their
-- rights, production parameters, lines, processes, shifts, the demo terminal and its scales.
-- Loaded into station_demo after the schema. Dates are computed from the load time, so the
-- plant is valid on any day it is loaded.

-- Demo login roles (members of vorda_user). DEMO ONLY: the passwords below are the demo's
-- documented defaults, overridable by the environment variables STATION_DEMO_OPERADOR_PASSWORD
-- and STATION_DEMO_SUPERVISOR_PASSWORD when the demo database is built. Never load this file
-- into a production database.
\getenv demo_pw_operador STATION_DEMO_OPERADOR_PASSWORD
\getenv demo_pw_supervisor STATION_DEMO_SUPERVISOR_PASSWORD
\if :{?demo_pw_operador}
\else
\set demo_pw_operador operador123
\endif
\if :{?demo_pw_supervisor}
\else
\set demo_pw_supervisor supervisor123
\endif
SELECT set_config('demo.pw_operador', :'demo_pw_operador', false),
       set_config('demo.pw_supervisor', :'demo_pw_supervisor', false) \g /dev/null
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT * FROM (VALUES ('operador', current_setting('demo.pw_operador')),
                                 ('supervisor', current_setting('demo.pw_supervisor'))) AS t(nome, senha)
  LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r.nome) THEN
      EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE vorda_user', r.nome, r.senha);
    ELSE
      EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', r.nome, r.senha);
      IF NOT pg_has_role(r.nome, 'vorda_user', 'MEMBER') THEN
        EXECUTE format('GRANT vorda_user TO %I', r.nome);
      END IF;
    END IF;
  END LOOP;
END $$;
SELECT set_config('demo.pw_operador', '', false), set_config('demo.pw_supervisor', '', false) \g /dev/null

-- Company and system settings.
INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, cidade, uf, sif)
VALUES (1, 'Frigorífico Modelo Ltda', 'Frigorífico Modelo', '12.345.678/0001-90', 'Campo Grande', 'MS', '4567');
INSERT INTO vorda_pec.parametros (codigo_empresa, habilitado_ue) VALUES (1, 0);
INSERT INTO vorda.config_vorda (arquivo_balanca, utiliza_rendimento, permite_data_abate_impres_etq, utiliza_wf_producao)
VALUES (NULL, 0, 1, 0);
INSERT INTO vorda.usuario_empresa (usuario, codigo_empresa) VALUES ('OPERADOR', 1), ('SUPERVISOR', 1), ('STATION_ADMIN', 1);

INSERT INTO vorda_fin.cliente (codigo_cliente, razao_social) VALUES (1, 'Supermercados Bom Preço S.A.');
INSERT INTO vorda_pcp.contrato (id_contrato, descricao, codigo_cliente) VALUES (1, 'Contrato anual 2024', 1);

-- Staff and rights (1 grants).
INSERT INTO vorda_rh.funcionario (id_funcionario, nome, username, cracha,
       imprimir_etiqueta_desossa, imprimir_etiqueta_miudos, imprimir_etiqueta_tendal,
       imprimir_etiqueta_embutidos, imprimir_etiq_industrializado, utiliza_peso_padrao,
       permite_alterar_data_impressa, permite_alterar_lote_imp_eqta, solicita_senha_altera_lote,
       permite_reimpressao_etiquetas, permite_impressao_2_via)
VALUES (1, 'Operador de Produção', 'OPERADOR', '0001', 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0),
       (2, 'Supervisor de Produção', 'SUPERVISOR', '0002', 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1);

-- Stock movement types and the reasons of reversals and second copies.
INSERT INTO vorda_mat.tipo_movimentacao VALUES
  (101, 'Entrada por produção', 'PRD'), (102, 'Entrada por reprocessamento', 'REP'),
  (103, 'Entrada por reclassificação', 'RCL'), (104, 'Entrada de industrializados', 'IND');
INSERT INTO vorda_pcp.motivo_estorno_producao VALUES
  (1, 'Peso incorreto'), (2, 'Produto trocado'), (3, 'Etiqueta danificada'), (4, 'Caixa avariada');
INSERT INTO vorda_pcp.motivo_segunda_via VALUES
  (1, 'Etiqueta ilegível'), (2, 'Etiqueta rasgada'), (3, 'Reembalagem');

-- Warehouse addresses (pallet storage).
INSERT INTO vorda_mat.endereco_almoxarifado VALUES
  (1, 20, 1, 'Câmara 1 - Rua A - Posição 01'), (2, 20, 1, 'Câmara 1 - Rua A - Posição 02');
