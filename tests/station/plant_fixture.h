/*
 * Seeds the test database with one company, its terminal and scale, three production lines with
 * their processes, lots and an open order, then opens the shared connection "Data_Base" as the
 * test role. The constructor's steps run in a fixed order: the login role first, then the rows
 * that name its user, then the terminal name, and last the connection and the company selection.
 * Tests use the TestDatabase member `db` to change the plant and `connection` to query it as the
 * role.
 */
#pragma once
// A small plant for the login, station and dialog tests: one company, a terminal with one
// scale, three lines (deboning with processes and a running order, carcass rail without
// processes or order, offal for which the user's right holds 2), lots and the shared
// connection "Data_Base" logged in as a real role with a password.

#include "db/connection.h"
#include "support/test_database.h"

#include <QString>
#include <memory>

namespace testsupport {

class Plant {
public:
    // `role` logs in with `password`; its user name in the plant is role.toUpper().
    Plant(const QString &role, const QString &password)
        : m_role(role), m_password(password)
    {
        // The role must be able to log in before the connection at the end of the constructor
        // opens with its credentials.
        db.ensureLoginRole(role, password);
        // Every %1 in the script is this upper-cased name, so the user rows all name the same
        // user. These are usuario_empresa, funcionario, usuario_linha_producao,
        // parametro_usuario_estorno and parametro_lote_usuario.
        const QString user = role.toUpper();
        db.exec(QStringLiteral(R"SQL(
INSERT INTO vorda_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste');
INSERT INTO vorda_pec.parametros (codigo_empresa, habilitado_ue) VALUES (1, 1);
INSERT INTO vorda.config_vorda (arquivo_balanca, utiliza_rendimento, permite_data_abate_impres_etq) VALUES (NULL, NULL, 1);
INSERT INTO vorda.usuario_empresa (usuario, codigo_empresa) VALUES ('%1', 1);
INSERT INTO vorda_rh.funcionario (id_funcionario, nome, username, imprimir_etiqueta_desossa, imprimir_etiqueta_miudos,
       imprimir_etiqueta_tendal, imprimir_etiqueta_embutidos, imprimir_etiq_industrializado, utiliza_peso_padrao,
       permite_alterar_data_impressa)
VALUES (1, 'Operador', '%1', 1, 2, 1, NULL, 1, 1, 0);
INSERT INTO vorda_mat.tipo_movimentacao VALUES (101, 'Produção', 'PRD'), (102, 'Reprocessamento', 'REP');
INSERT INTO vorda_pcp.parametros (id_parametros, codigo_empresa, producao, reprocessamento, reclassificacao,
       hora_inicio_dia, impressao_automatica_producao, utiliza_controle_paradas, quantidade_max_etiq_multipla,
       producao_por_local)
VALUES (1, 1, 101, 102, NULL, '05:00', 1, 0, 50, 0);
INSERT INTO vorda_pcp.parametro_numero_etiqueta (id_parametro_numero_etiqueta, codigo_empresa, formato_numero_caixa, imprime_empresa)
VALUES (1, 1, '00000000', 1);
INSERT INTO vorda_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa, codigo_fabrica,
       informar_qtde_pecas, possui_etapas_producao, localiza_op_said_prod_codbarra, identifica_produto_produzir,
       permite_alt_dt_impres_sd_prd)
VALUES (1, 1, 'DESOSSA', 'D', 1, 101, 1, 1, 0, 'C', 1),
       (2, 1, 'TENDAL', 'T', 1, 102, 1, 0, 1, 'C', 0),
       (3, 1, 'MIUDOS', 'M', 1, 103, 0, 0, 0, 'B', 1);
INSERT INTO vorda_pcp.usuario_linha_producao (id_linha_producao, usuario) VALUES (1, '%1'), (2, '%1'), (3, '%1');
INSERT INTO vorda_pcp.processo (id_processo, descricao_processo) VALUES
  (1, 'CORTE'), (2, 'EMBALAGEM'), (3, 'AUTOMATICO'), (4, 'REFILE');
INSERT INTO vorda_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, sequencia,
       pesagem_entrada, pesagem_saida)
VALUES (1, 1, 2, 2, 'M', 'M'), (2, 1, 3, 1, 'A', 'A'), (3, 1, 4, 3, 'A', 'M'), (4, 1, 1, 1, 'M', 'M');
INSERT INTO vorda_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, descricao, situacao) VALUES (1001, 1, 'OP DESOSSA', 'A');
INSERT INTO vorda_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (1001, 'A');
INSERT INTO vorda_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, '%1', 'U', 'A');
INSERT INTO vorda_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'SIMULADOR', 'G');
INSERT INTO vorda_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, inicio_string, fim_string,
       terminal_sem_porta_serial, porta_impressora_1, tipo_leitor)
VALUES (1, 1, 'TERMINAL_TESTE', 'SIMULADOR', 2, 13, 0, 'LPT2', 'L');
INSERT INTO vorda_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca,
       descricao_balanca, padrao, comunicacao, ip, ip_porta)
VALUES (1, 1, 1, 'BALANCA TCP', 1, 'I', '127.0.0.1', 9);
INSERT INTO vorda_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, operacao, origem,
       valida_peso, valida_qtde_peca)
VALUES (1, 1, 1, 'PRODUCAO DESOSSA', 'PR', 'P', 1, 0),
       (2, 1, 2, 'PRODUCAO TENDAL', 'PR', 'T', 0, 1),
       (3, 1, 3, 'RECLASSIFICACAO DESOSSA', 'RC', 'P', 0, 0),
       (4, 1, 4, 'DESOSSA SEM USUARIO', 'PR', 'P', 0, 0),
       (5, 1, 0, 'LOTE ZERO DESOSSA', 'PR', 'P', 0, 0);
INSERT INTO vorda_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES (1, '%1'), (2, '%1'), (3, '%1'), (5, '%1');
)SQL").arg(user));
        // Set before the connection opens; the value matches the estacao column of the
        // parametro_balanca row inserted above.
        qputenv("ClientName", "TERMINAL_TESTE");
        connection = std::make_unique<db::Connection>(QStringLiteral("Data_Base"));
        // Opens as the test role with its password, not with the credentials `db` uses for the
        // setup script.
        connection->openWith(db.conninfoAs(role, password));
        // Selects company 1, the only company inserted above, on this session.
        connection->exec(QStringLiteral("select pkg_vorda.set_empresa(1)"));
    }

    QString role() const { return m_role; }
    QString password() const { return m_password; }

    // Declared before `connection`, so members are destroyed in reverse order and the connection
    // is closed before the database object goes away.
    TestDatabase db;
    // Owned by the fixture and destroyed with it; tests reset the whole Plant to drop it.
    std::unique_ptr<db::Connection> connection;

private:
    QString m_role;
    QString m_password;
};

} // namespace testsupport
