-- Companies.
CREATE TABLE vorda_fis.empresa (
  codigo_empresa     integer PRIMARY KEY CHECK (codigo_empresa > 0),
  razao_social       varchar(120) NOT NULL,
  nome_fantasia      varchar(80),
  cnpj               varchar(18),
  inscricao_estadual varchar(20),
  endereco           varchar(120),
  cidade             varchar(60),
  uf                 varchar(2),
  sif                varchar(10)            -- inspection registration printed on labels
);
