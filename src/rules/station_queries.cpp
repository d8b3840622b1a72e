/*
 * Holds the SQL texts for the login, the station window and its small dialogs as fixed strings
 * with named parameters; only the lot search is built at run time. The line queries share two
 * macros: one for the line columns and one for the rights filter, which keeps only lines of the
 * company whose process type appears among the key 0 rows of VORDA.CLAUSULA_IN and that the
 * session user is linked to. Both macros are undefined at the end so they stay local to this file.
 */
#include "rules/station_queries.h"

namespace station::sql {

// The line columns the station reads from the current line.
#define LINE_COLUMNS                                                                               \
    "L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO, L.TIPO_PROCESSO, "                        \
    "L.CODIGO_ALMOXARIFADO_PRODUCAO, L.CODIGO_FABRICA, L.DESATIVAR_CONTROLE_PC_PRODUZ, "           \
    "L.PERMITE_SELECIONAR_OP, L.LOTE_ABATE_ETIQUETA_OP_DESTINO, L.INFORMAR_QTDE_PECAS, "           \
    "L.POSSUI_ETAPAS_PRODUCAO, L.LOCALIZA_OP_SAID_PROD_CODBARRA, L.IDENTIFICA_PRODUTO_PRODUZIR, "  \
    "L.PERMITE_ALT_DT_IMPRES_SD_PRD, L.ID_LAYOUT_ETQ_ENTRADA_DESOSSA, "                            \
    "L.UTILIZA_ESTEIRA_AUTOMATIZADA, L.OBRIGA_ORDEM_RECEBIMENTO_OP, L.UTILIZA_PRE_ETQ_QUANTIDADE, " \
    "COALESCE(L.PRE_ETIQUETA_SAIDA_PRODUCAO, 0) AS PRE_ETIQUETA_SAIDA_PRODUCAO, "                  \
    "L.FORNECEDOR_ESTEIRA_AUTOMAT, "                                                               \
    "COALESCE(L.PRE_ETIQUETA_IDALFANUMERICO, 0) AS PRE_ETIQUETA_IDALFANUMERICO "

// The lines the session's user may work on (rights in key 0 of the value list).
#define LINE_FILTER                                                                                \
    "  FROM VORDA_PCP.LINHA_PRODUCAO L "                                                           \
    "  JOIN VORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA "                           \
    "  JOIN VORDA_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO "      \
    "                                          AND U.USUARIO = btrim(upper(session_user)) "        \
    " WHERE VORDA.PERMISSAO_EMPRESA(L.CODIGO_EMPRESA) = 1 "                                        \
    "   AND L.CODIGO_EMPRESA = :codigo_empresa "                                                   \
    "   AND L.TIPO_PROCESSO IN (SELECT C.CARACTER FROM VORDA.CLAUSULA_IN C WHERE C.CHAVE = 0) "

// Matches username against upper(session_user) without upper-casing the column, so only rows
// stored in upper case match.
const QString Q_Direitos = QStringLiteral(
    "SELECT /*PRG# 4902*/ imprimir_etiqueta_desossa, imprimir_etiqueta_miudos, imprimir_etiqueta_tendal, "
    "       imprimir_etiqueta_embutidos, imprimir_etiq_industrializado "
    "  FROM VORDA_RH.FUNCIONARIO WHERE username = upper(session_user)");

// String-literal concatenation joins the macros; when key 0 holds no process types, the IN
// subquery is empty and no line is returned.
const QString Q_Linha = QStringLiteral(
    "SELECT /*PRG# 4902*/ " LINE_COLUMNS LINE_FILTER "   AND L.ATIVA = 1 ORDER BY L.DESCRICAO");

// Unlike Q_Linha it does not require L.ATIVA = 1 and has no ORDER BY, so the row order is not
// fixed.
const QString Q_LinhaPadrao = QStringLiteral(
    "SELECT /*PRG# 4902*/ L.id_linha_producao, L.tipo_processo " LINE_FILTER);

// Only processes with manual output weighing ('M'), in sequence order; any weighing letter other
// than 'A' is shown as 'Manual'.
const QString Q_Processo = QStringLiteral(
    "SELECT /*PRG# 4902*/ LP.ID_LINHA_PRODUCAO_PROCESSO, LP.ID_LINHA_PRODUCAO, LP.ID_PROCESSO, "
    "       P.DESCRICAO_PROCESSO, LP.SEQUENCIA, "
    "       CASE WHEN LP.PESAGEM_ENTRADA = 'A' THEN 'Automática' ELSE 'Manual' END AS PESAGEM_ENTRADA, "
    "       CASE WHEN LP.PESAGEM_SAIDA = 'A' THEN 'Automática' ELSE 'Manual' END AS PESAGEM_SAIDA, "
    "       LP.AGRUPAR, LP.IMPRIMIR_ETIQUETA, LP.CODIGO_ALMOXARIFADO "
    "  FROM VORDA_PCP.PROCESSO P "
    "  JOIN VORDA_PCP.LINHA_PRODUCAO_PROCESSO LP ON LP.ID_PROCESSO = P.ID_PROCESSO "
    " WHERE LP.ID_LINHA_PRODUCAO = :id_linha_producao AND LP.PESAGEM_SAIDA = 'M' "
    " ORDER BY LP.SEQUENCIA");

// The user match ignores case on both sides; no row comes back when the user has no reversal
// parameters for the company.
const QString Q_DireitosUsuarioEstorno = QStringLiteral(
    "SELECT /*PRG# 4902*/ codigo_empresa, tipo_permissao_estorno, forma_leitura, usuario "
    "  FROM vorda_pcp.parametro_usuario_estorno "
    " WHERE upper(usuario) = upper(session_user) AND codigo_empresa = :codigo_empresa");

// A null setting reads 0; a company with no PARAMETROS row returns no row at all.
const QString ProducaoPorLocal = QStringLiteral(
    "SELECT /*PRG# 4902*/ COALESCE(producao_por_local, 0) AS producao_por_local "
    "  FROM VORDA_PCP.PARAMETROS WHERE codigo_empresa = :codigo_empresa");

// May return several places, lowest id first, and only those linked to the session user through
// the company's parameters row.
const QString BuscaLocalProducao = QStringLiteral(
    "SELECT /*PRG# 4902*/ LP.id_local_producao "
    "  FROM VORDA_PCP.PARAMETROS P "
    "  JOIN vorda_pcp.local_producao_usuario LU ON LU.id_parametros = P.id_parametros "
    "                                          AND upper(LU.usuario) = upper(session_user) "
    "  JOIN VORDA_PCP.LOCAL_PRODUCAO LP ON LP.id_local_producao = LU.id_local_producao "
    " WHERE P.codigo_empresa = :codigo_empresa "
    " ORDER BY LP.id_local_producao");

// Sets only the first printer port; an id that matches no row updates nothing.
const QString GravaPortaImpressora = QStringLiteral(
    "UPDATE /*PRG# 4902*/ VORDA_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = :porta "
    " WHERE ID_PARAMETRO_BALANCA = :id_parametro_balanca");

// The username is compared exactly, so the caller must bind it in the case all_users stores.
const QString CodigoUsuario = QStringLiteral(
    "SELECT /*PRG# 4902*/ user_id FROM all_users WHERE username = :username");

// LIMIT 1 with no ORDER BY picks any one open order: situation 'A' or 'S', no closing date and an
// open history row. No row means the line has no running order.
const QString VerificaOrdemAtiva = QStringLiteral(
    "SELECT /*PRG# 4902*/ T.ID_TABELA_PCP "
    "  FROM VORDA_PCP.HISTORICO_HORAS_TABELA_PCP H "
    "  JOIN VORDA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = H.ID_TABELA_PCP "
    " WHERE H.SITUACAO IN ('A', 'S') AND T.ID_LINHA_PRODUCAO = :id_linha_producao "
    "   AND T.DATA_ENCERRAMENTO IS NULL AND H.DATA_FIM IS NULL "
    " LIMIT 1");

// Returns a single constant row and reads no table data.
const QString Dual = QStringLiteral("SELECT /*PRG# 4902*/ 1 FROM dual");

// The LEFT JOIN keeps the row when the PEC parameters are missing, with habilitado_ue read as 0. A
// null reversal time limit reads 5. hora_transacao is the server's local time as HH24:MI.
const QString Q_Parametros = QStringLiteral(
    "SELECT /*PRG# 4902*/ P.PRODUCAO, P.REPROCESSAMENTO, P.RECLASSIFICACAO, P.hora_inicio_dia, "
    "       to_char(LOCALTIMESTAMP(0), 'HH24:MI') AS hora_transacao, P.informar_layout_reprocesso, "
    "       P.impressao_automatica_producao, P.impressao_automatica_miudos, P.impressao_automatica_tendal, "
    "       P.utiliza_estocagem_producao, P.utiliza_estocagem_miudos, P.tara_carretilha, P.tara_gancheira, "
    "       P.desmontar_pallet_ler_etq_exp, COALESCE(PEC.habilitado_ue, 0) AS habilitado_ue, "
    "       P.utiliza_controle_paradas, P.id_motivo_estorno, "
    "       COALESCE(P.limite_tempo_estorno_etiqueta, 5) AS limite_tempo_estorno_etiqueta, "
    "       P.utiliza_coleta_amostra_lote, P.quantidade_segunda_via, P.confirmar_produto_saida_prod, "
    "       P.miudos, P.desossa, P.atualiza_tara_embalagem, P.tipo_mov_industrializado, "
    "       P.imprime_lote_abate_testeira "
    "  FROM VORDA_PCP.PARAMETROS P "
    "  LEFT JOIN VORDA_PEC.PARAMETROS PEC ON PEC.codigo_empresa = P.codigo_empresa "
    " WHERE P.codigo_empresa = :codigo_empresa");

// Compares upper(username) with the bound value as given, so :usuario must already be in upper
// case to match.
const QString DireitosFuncionario = QStringLiteral(
    "SELECT /*PRG# 4902*/ UTILIZA_PESO_PADRAO, PERMITE_ALTERAR_DATA_IMPRESSA, PERMITE_ALTERAR_LOTE_IMP_EQTA, "
    "       SOLICITA_SENHA_ALTERA_LOTE, PERMITE_REIMPRESSAO_ETIQUETAS, PERMITE_IMPRESSAO_2_VIA "
    "  FROM VORDA_RH.FUNCIONARIO WHERE upper(username) = :usuario");

// INDICE numbers the distinct port, IP port and IP combinations from 0, and items with equal
// values share one index. For example, items on ports A, A and B get 0, 0 and 1. Items with a null
// PADRAO come first, then those with the highest PADRAO.
const QString qryBalanca = QStringLiteral(
    "SELECT /*PRG# 4902*/ PB.DESCRICAO_BALANCA, PB.ID_BALANCA, PB.ID_PARAMETRO_BALANCA_ITEM, PB.PORTA, "
    "       PB.ID_PARAMETRO_BALANCA, "
    "       (dense_rank() OVER (ORDER BY PB.PORTA, PB.IP_PORTA, PB.IP) - 1) AS INDICE, "
    "       PB.PADRAO, P.CODIGO_EMPRESA, B.NOME_MODELO_BALANCA "
    "  FROM VORDA_PCP.PARAMETRO_BALANCA_ITEM PB "
    "  JOIN VORDA_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA "
    "  JOIN VORDA_PCP.BALANCA B ON B.ID_BALANCA = PB.ID_BALANCA "
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.ESTACAO = :nome_estacao "
    " ORDER BY PB.PADRAO DESC NULLS FIRST, PB.ID_PARAMETRO_BALANCA_ITEM");

// Produces one row per port, numbered from 0 in port order, each with the lowest item id on that
// port. For example, ports COM1 and COM2 give 0 and 1.
const QString Q_ListaBalanca = QStringLiteral(
    "SELECT /*PRG# 4902*/ (row_number() OVER (ORDER BY PB.PORTA) - 1) AS INDICE, PB.PORTA, "
    "       min(PB.ID_PARAMETRO_BALANCA_ITEM) AS ID_PARAMETRO_BALANCA_ITEM "
    "  FROM VORDA_PCP.PARAMETRO_BALANCA_ITEM PB "
    "  JOIN VORDA_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA "
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.ESTACAO = :nome_estacao "
    " GROUP BY PB.PORTA "
    " ORDER BY PB.PORTA");

// Returns every numbering column plus the company's sif; a company without numbering rows returns
// nothing.
const QString Q_ParametroNumeroEtiqueta = QStringLiteral(
    "SELECT /*PRG# 4902*/ N.*, E.sif "
    "  FROM vorda_pcp.parametro_numero_etiqueta N "
    "  JOIN VORDA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
    " WHERE N.codigo_empresa = :codigo_empresa");

// Counts only products of output terminals (TIPO = 'S') on the station's scale parameters; 0 means
// the terminal has none.
const QString TerminalPossuiProdutos = QStringLiteral(
    "SELECT /*PRG# 4902*/ count(*) AS quantidade "
    "  FROM VORDA_PCP.LINHA_PROC_TERMINAL_PRODUTO TP "
    "  JOIN VORDA_PCP.LINHA_PRODUCAO_PROC_TERMINAL PT "
    "    ON PT.ID_LINHA_PRODUCAO_PROC_TERMINAL = TP.ID_LINHA_PRODUCAO_PROC_TERMINAL AND PT.TIPO = 'S' "
    "  JOIN VORDA_PCP.PARAMETRO_BALANCA PB ON PB.ID_PARAMETRO_BALANCA = PT.ID_PARAMETRO_BALANCA "
    " WHERE PB.estacao = :estacao");

// A null maximum reads 0.
const QString QuantidadeMaximaEtiquetas = QStringLiteral(
    "SELECT /*PRG# 4902*/ COALESCE(QUANTIDADE_MAX_ETIQ_MULTIPLA, 0) AS QUANTIDADE_MAX_ETIQ_MULTIPLA "
    "  FROM VORDA_PCP.PARAMETROS WHERE codigo_empresa = :codigo_empresa");

// A lot only counts when the session user, trimmed and in upper case, is linked to it in
// PARAMETRO_LOTE_USUARIO.
const QString Q_ParametroLote = QStringLiteral(
    "SELECT /*PRG# 4902*/ PL.id_parametro_lote, PL.descricao, PL.valida_qtde_peca, PL.numero_lote, PL.valida_peso "
    "  FROM VORDA_PCP.PARAMETRO_LOTE PL "
    " WHERE PL.codigo_empresa = :codigo_empresa AND PL.numero_lote = :numero_lote "
    "   AND PL.origem = :origem AND PL.operacao = :operacao "
    "   AND EXISTS (SELECT 1 FROM VORDA_PCP.PARAMETRO_LOTE_USUARIO PU "
    "                WHERE PU.id_parametro_lote = PL.id_parametro_lote "
    "                  AND PU.usuario = btrim(upper(session_user)))");

// Produces a complete quoted SQL literal, for example d'agua becomes 'd''agua' and an empty text
// becomes ''.
QString textoLiteral(const QString &text)
{
    // Works on a copy because replace changes the string in place and the argument is const.
    QString quoted = text;
    // Doubling each quote keeps it inside the literal instead of ending it.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The company is written through QString::number, so it needs no quotes; origin and operation pass
// through textoLiteral.
QString PesquisaLote(int codigoEmpresa, const QString &origem, const QString &operacao)
{
    // The multi-argument arg fills %1, %2 and %3 in a single pass, so a percent sign inside an
    // inserted value is not replaced again. The quoted aliases become the dialog's column
    // headings.
    return QStringLiteral(
               "SELECT /*PRG# 4902*/ PL.Numero_Lote \"Número do Lote\", PL.DESCRICAO \"Descrição\"\n"
               "  FROM VORDA_PCP.PARAMETRO_LOTE PL\n"
               " WHERE PL.codigo_empresa = %1 AND PL.origem = %2 AND PL.operacao = %3\n"
               "   AND EXISTS (SELECT 1 FROM VORDA_PCP.PARAMETRO_LOTE_USUARIO PU\n"
               "                WHERE PU.id_parametro_lote = PL.id_parametro_lote\n"
               "                  AND PU.usuario LIKE btrim(upper(session_user)))")
        .arg(QString::number(codigoEmpresa), textoLiteral(origem), textoLiteral(operacao));
}

#undef LINE_COLUMNS
#undef LINE_FILTER

} // namespace station::sql
