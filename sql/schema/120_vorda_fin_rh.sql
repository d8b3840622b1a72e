-- Clients and staff.

CREATE TABLE vorda_fin.cliente (
  codigo_cliente integer PRIMARY KEY,
  razao_social   varchar(120) NOT NULL,
  nome_fantasia  varchar(80),
  cnpj_cpf       varchar(18)
);

-- Staff with their rights in the production station (user names in upper case; 1 grants).
CREATE TABLE vorda_rh.funcionario (
  id_funcionario                integer PRIMARY KEY,
  nome                          varchar(100) NOT NULL,
  username                      varchar(128) UNIQUE CHECK (username = upper(username)),
  cracha                        varchar(20),
  imprimir_etiqueta_desossa     numeric(1) DEFAULT 0,
  imprimir_etiqueta_miudos      numeric(1) DEFAULT 0,
  imprimir_etiqueta_tendal      numeric(1) DEFAULT 0,
  imprimir_etiqueta_embutidos   numeric(1) DEFAULT 0,
  imprimir_etiq_industrializado numeric(1) DEFAULT 0,
  utiliza_peso_padrao           numeric(1) DEFAULT 0,
  permite_alterar_data_impressa numeric(1) DEFAULT 0,
  permite_alterar_lote_imp_eqta numeric(1) DEFAULT 0,
  solicita_senha_altera_lote    numeric(1) DEFAULT 0,
  permite_reimpressao_etiquetas numeric(1) DEFAULT 0,
  permite_impressao_2_via       numeric(1) DEFAULT 0
);
