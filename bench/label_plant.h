#pragma once
// The small plant the label-job benchmarks issue boxes in (bench_label_job, the N-terminal
// benchmark and its label-station processes): company 1, line 1 (deboning, factory code 7),
// order 41 item 42 of product 501 (code 1001), lot 1, a ten-digit box number with the factory
// code, and layout 1 (records and fields). Each benchmark adds its own shelves.

#include "labels/label_job.h"

#include <QDateTime>
#include <QString>

namespace benchplant {

inline const char *const kLabelPlant = R"(
            insert into vorda_fis.empresa (codigo_empresa, razao_social, sif) values (1, 'Frigorífico Modelo Ltda', '4567')
              on conflict do nothing;
            insert into vorda_ven.produto (sequencial_produto, codigo_produto, descricao) values (501, 1001, 'Picanha');
            insert into vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, codigo_fabrica)
              values (1, 1, 'Desossa', 'D', 7);
            insert into vorda_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao) values (1, 1, 1, 'Lote');
            insert into vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, data_programacao)
              values (41, 1, 'OP', LOCALTIMESTAMP(0));
            insert into vorda_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir)
              values (42, 41, 501, 1000000);
            insert into vorda_pcp.parametro_numero_etiqueta (id_parametro_numero_etiqueta, codigo_empresa, formato_numero_caixa,
              imprime_empresa) values (1, 1, '0000000000', 1);
            insert into vorda_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql) values
             (1, 'Registros e campos', 1, 0,
              'SELECT e.razao_social, CAST(:NUMERO_CAIXA AS varchar) AS numero_caixa, CAST(:PESO AS numeric) AS peso
                 FROM vorda_fis.empresa e WHERE e.codigo_empresa = 1');
            insert into vorda_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) values
              (11, 1, 1, 0), (12, 1, 2, 0), (13, 1, 3, 0);
            insert into vorda_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, formato,
                   tamanho, elimina_espaco_vazio) values
              (101, 11, 1, 'C', '^XA', NULL, NULL, 1),
              (102, 12, 1, 'C', '^FO20,25^FD', NULL, NULL, 1), (103, 12, 2, 'V', 'RAZAO_SOCIAL', NULL, 60, 1),
              (104, 12, 3, 'V', 'NUMERO_CAIXA', NULL, 12, 0), (105, 12, 4, 'V', 'PESO', 'FM99990D000', 10, 1),
              (106, 13, 1, 'C', '^XZ', NULL, NULL, 1);
        )";

// One box of product 1001 on order 41 at `port`, checked, recorded, shelved on a product shelf
// and printed with layout 1; the job draws its number.
inline labels::TEtiqueta labelRequest(const QString &terminal, const QString &port)
{
    labels::TEtiqueta e;
    e.geraLoteEntrada = true;
    e.validaTesteira = true;
    e.imprimeTesteira = true;
    e.atualizaPrateleira = true;
    e.tipoPrateleira = QStringLiteral("P");
    e.qtdEtiquetas = 1;
    e.origemProcessoLinha = QStringLiteral("P");
    e.sequencialProduto = 501;
    e.codigoProduto = QStringLiteral("1001");
    e.portaImpressora = port;
    e.qtdPC = 5;
    e.validaTara = true;
    e.tara = 0.5;
    e.validaPeso = true;
    e.pesoLiquido = 10.25;
    e.dataProducao = QDateTime::currentDateTime();
    e.dataImpressa = e.dataProducao;
    e.dataValidade = e.dataProducao.addDays(30);
    e.numeroLote = 1;
    e.idParametroLote = 1;
    e.idTabelaPcp = 41;
    e.idItemTabelaPcp = 42;
    e.idLinhaProducao = 1;
    e.codigoEmpresa = 1;
    e.nomeTerminal = terminal;
    e.idLayoutImpressao = 1;
    return e;
}

} // namespace benchplant
