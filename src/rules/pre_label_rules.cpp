/*
 * Implements the pre-label reading rules as plain functions over strings and numbers. A read code
 * is cut into product, pre-label number and alphanumeric id at fixed positions. The confirm
 * button's state and the other-order refusal are derived from numbers parsed out of the fields.
 * The reader's messages and its SQL statements are kept as constants; nothing here opens a
 * connection, and the statements are only texts the caller binds and runs.
 */
#include "rules/pre_label_rules.h"

#include "core/text.h"

namespace station {

CodigoPreEtiqueta decodificaPreEtiqueta(const QString &codigo)
{
    CodigoPreEtiqueta c;
    c.produto = txt::copy(codigo, 1, 9);
    c.numeroCaixa = txt::copy(codigo, 10, 10);
    // idAlfa is cut from numeroCaixa, not from the whole code, so characters 3 to 9 of the
    // pre-label number are characters 12 to 18 of the code as read.
    c.idAlfa = txt::copy(c.numeroCaixa, 3, 7).trimmed();
    return c;
}

qint64 numeroOuZero(const QString &texto)
{
    bool ok = false;
    // The text is trimmed before parsing, so " 0042 " gives 42; any text that is not a whole
    // number, such as "12a" or an empty field, fails and gives 0, so 0 also stands for "not a
    // number".
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

bool confirmaPreEtiquetaHabilitado(const QString &produto, const QString &numeroCaixa, const QString &qtdePecas)
{
    // A blank product or a piece count of "0" both disable the button; the pre-label number only
    // needs one non-blank character and is not required to be numeric.
    return !numeroCaixa.trimmed().isEmpty() && numeroOuZero(produto) > 0 && numeroOuZero(qtdePecas) > 0;
}

bool preEtiquetaDeOutraOrdem(qint64 ordemPreEtiqueta, qint64 ordemEstacao)
{
    // An order of 0 means the pre-label belongs to no order (PreEtiqueta turns a null
    // ID_TABELA_PCP into 0), so such a pre-label is never refused here.
    return ordemPreEtiqueta != 0 && ordemPreEtiqueta != ordemEstacao;
}

namespace prelabel_msg {
const QString PesagemInativa = QStringLiteral("Atenção! Pesagem não esta ativa! ");
const QString CaixaNaoExiste = QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)");
const QString AmostraNaoColetada = QStringLiteral(
    "Operação não permitida! Essa etiqueta ainda não foi apontada no Controle de Coleta de Amostra!");
const QString CaixaUtilizada = QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
const QString QuantidadeZero = QStringLiteral("A quantidade de peças não pode ser zero.");
const QString LeituraNaoRealizada = QStringLiteral("A leitura da Pré-Etiqueta não foi realizada.");
const QString QuantidadeNaoLida = QStringLiteral("A leitura da etiqueta de quantidade de peças não foi realizada.");

QString outraOrdem(qint64 ordem)
{
    return QStringLiteral("Operação não permitida! Pré Etiqueta pertente a OP ") + QString::number(ordem);
}
} // namespace prelabel_msg

namespace prelabel_sql {
const QString PorIdAlfa = QStringLiteral(
    "SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO, E.ID_PRE_ETIQUETA "
    "  FROM VORDA_PCP.PRE_ETIQUETA E "
    "  JOIN VORDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO "
    " WHERE E.ID_ALFA = :id_alfa");

// ID_TABELA_PCP and UTILIZA_PRE_PESAGEM come back as 0 instead of null, so the reader can compare
// them as numbers, as preEtiquetaDeOutraOrdem does with the order.
const QString PreEtiqueta = QStringLiteral(
    "SELECT /*PRG# 4902*/ E.ID_PRE_ETIQUETA, E.ID_ALFA, E.SEQUENCIAL_PRODUTO, E.ID_LINHA_PRODUCAO, E.PECAS, "
    "       E.AMOSTRA, E.DATA_COLETA_AMOSTRA, COALESCE(E.ID_TABELA_PCP, 0) AS ID_TABELA_PCP, "
    "       P.CODIGO_PRODUTO, COALESCE(P.UTILIZA_PRE_PESAGEM, 0) AS UTILIZA_PRE_PESAGEM "
    "  FROM VORDA_PCP.PRE_ETIQUETA E "
    "  JOIN VORDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO "
    " WHERE E.ID_PRE_ETIQUETA = :id_pre_etiqueta AND P.CODIGO_PRODUTO = :codigo_produto");

const QString PreEtiquetaUtilizada = QStringLiteral(
    "SELECT /*PRG# 4902*/ 1 FROM VORDA_PCP.PRODUCAO_AUTOMATICA "
    " WHERE ID_PRE_ETIQUETA = :id_pre_etiqueta AND ID_LOTE_ENTRADA IS NOT NULL LIMIT 1");
} // namespace prelabel_sql

} // namespace station
