/*
 * Holds the stop-control SQL and runs it through a connection that each ParadasProducao method
 * looks up by name on every call, mapping result rows into plain structs. The result of ordemAtiva
 * feeds insere. insere stores an open stop with the caller's start time and the session user, then
 * re-reads it by key. fecha later closes it, but only while it is still open. Categories and
 * reasons become tile lists read by column position. The two free functions turn the configured
 * idle minutes into a timer interval and elapsed seconds into chronometer text.
 */
#include "rules/stop_rules.h"

#include "db/connection.h"
#include "db/result.h"

#include <limits>


namespace station {

int intervaloOciosoMs(const QVariant &minutos)
{
    // Null, blank, zero, negative or unparsable text all give the default 30000 ms, since
    // unparsable text reads as 0.
    if (minutos.isNull() || minutos.toString().trimmed().isEmpty())
        return 30000;
    const double m = minutos.toDouble();
    if (m <= 0)
        return 30000;
    // For example, 1.5 minutes gives 90000 ms. Very large values are clamped to the int maximum
    // before the cast, so the conversion stays in range.
    return int(qMin(m * 60000.0, double(std::numeric_limits<int>::max())));
}

QString textoCronometro(qint64 segundos)
{
    if (segundos < 0)
        segundos = 0;
    // Hours do not wrap at 24: 90061 seconds gives 25:01:01. The width of 2 only pads, so a
    // hundred hours or more shows three hour digits.
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

// --- statements --------------------------------------------------------------------------------

namespace {

const QString kTempoOcioso = QStringLiteral(
    "SELECT /*PRG# 4902*/ TEMPO_OCIOSO_CTRL_PARADAS FROM VORDA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa");

// A stop is open while DATA_HORA_FINAL is null. The LEFT JOIN keeps stops whose line row is
// missing, with null descriptions. The max() picks a single alias when the terminal has several
// balance rows for the company. Ordering by start and then id keeps the order stable when two
// stops share a start.
const QString kParadasAbertas = QStringLiteral(
    "SELECT /*PRG# 4902*/ C.ID_CONTROLE_PARADA_PRODUCAO, C.ID_LINHA_PRODUCAO, C.ID_TABELA_PCP, C.ESTACAO_TRABALHO, "
    "       C.DATA_HORA_INICIO, C.OPERADOR, C.ORIGEM_PARADA, C.DATA_HORA_FINAL, C.ID_CATEGORIA_PARADA_MOTIVO, "
    "       L.DESCRICAO AS DESCRICAO_LINHA_PRODUCAO, "
    "       (SELECT max(B.NOME_ALIAS) FROM VORDA_PCP.PARAMETRO_BALANCA B "
    "         WHERE B.ESTACAO = C.ESTACAO_TRABALHO AND B.CODIGO_EMPRESA = L.CODIGO_EMPRESA) AS DESCRICAO_ESTACAO_TRABALHO "
    "  FROM VORDA_PCP.CONTROLE_PARADA_PRODUCAO C "
    "  LEFT JOIN VORDA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = C.ID_LINHA_PRODUCAO "
    " WHERE C.ESTACAO_TRABALHO = :estacao_trabalho AND C.DATA_HORA_FINAL IS NULL "
    " ORDER BY C.DATA_HORA_INICIO, C.ID_CONTROLE_PARADA_PRODUCAO");

// Has the same columns as the open-stop query minus the end and the reason. insere uses it to read
// back a freshly inserted stop.
const QString kParadaPorId = QStringLiteral(
    "SELECT /*PRG# 4902*/ C.ID_CONTROLE_PARADA_PRODUCAO, C.ID_LINHA_PRODUCAO, C.ID_TABELA_PCP, C.ESTACAO_TRABALHO, "
    "       C.DATA_HORA_INICIO, C.OPERADOR, C.ORIGEM_PARADA, L.DESCRICAO AS DESCRICAO_LINHA_PRODUCAO, "
    "       (SELECT max(B.NOME_ALIAS) FROM VORDA_PCP.PARAMETRO_BALANCA B "
    "         WHERE B.ESTACAO = C.ESTACAO_TRABALHO AND B.CODIGO_EMPRESA = L.CODIGO_EMPRESA) AS DESCRICAO_ESTACAO_TRABALHO "
    "  FROM VORDA_PCP.CONTROLE_PARADA_PRODUCAO C "
    "  LEFT JOIN VORDA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = C.ID_LINHA_PRODUCAO "
    " WHERE C.ID_CONTROLE_PARADA_PRODUCAO = :id");

// Boxes of this terminal on this line whose order is not closed: of the given order, or of
// today when none is given; newest production first.
const QString kOrdemAtivaSaida = QStringLiteral(
    "SELECT /*PRG# 4902*/ L.CODIGO_EMPRESA, E.ID_LINHA_PRODUCAO, E.ID_TABELA_PCP, L.DESCRICAO AS DESCRICAO_LINHA_PRODUCAO "
    "  FROM VORDA_PCP.LOTE_ENTRADA E "
    "  JOIN VORDA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = E.ID_TABELA_PCP "
    "  JOIN VORDA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = E.ID_LINHA_PRODUCAO "
    " WHERE E.NOME_TERMINAL = :nome_terminal AND E.ID_LINHA_PRODUCAO = :id_linha_producao "
    "   AND T.DATA_ENCERRAMENTO IS NULL "
    "   AND ((CAST(:id_tabela_pcp AS integer) > 0 AND E.ID_TABELA_PCP = CAST(:id_tabela_pcp AS integer)) "
    "        OR (CAST(:id_tabela_pcp AS integer) <= 0 AND CAST(E.DATA_PRODUCAO AS date) = CAST(LOCALTIMESTAMP(0) AS date))) "
    " ORDER BY E.DATA_PRODUCAO DESC, E.ID_LOTE_ENTRADA DESC LIMIT 1");

// The same search over the deboning weighings of the terminal.
const QString kOrdemAtivaEntrada = QStringLiteral(
    "SELECT /*PRG# 4902*/ L.CODIGO_EMPRESA, T.ID_LINHA_PRODUCAO, T.ID_TABELA_PCP, L.DESCRICAO AS DESCRICAO_LINHA_PRODUCAO "
    "  FROM VORDA_PEC.PESAGEM_DESOSSA W "
    "  JOIN VORDA_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = W.ID_ORDEM_PRODUCAO "
    "  JOIN VORDA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = OP.ID_TABELA_PCP "
    "  JOIN VORDA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO "
    " WHERE W.NOME_TERMINAL = :nome_terminal AND T.ID_LINHA_PRODUCAO = :id_linha_producao "
    "   AND T.DATA_ENCERRAMENTO IS NULL "
    "   AND ((CAST(:id_tabela_pcp AS integer) > 0 AND T.ID_TABELA_PCP = CAST(:id_tabela_pcp AS integer)) "
    "        OR (CAST(:id_tabela_pcp AS integer) <= 0 AND CAST(W.DATA_MOVIMENTO AS date) = CAST(LOCALTIMESTAMP(0) AS date))) "
    " ORDER BY W.DATA_MOVIMENTO DESC, W.ID_PESAGEM_DESOSSA DESC LIMIT 1");

// An aggregate with no GROUP BY returns one row even when nothing matches, and its value is then
// null. descricaoEstacao therefore gets empty text rather than no row.
const QString kDescricaoEstacao = QStringLiteral(
    "SELECT /*PRG# 4902*/ max(NOME_ALIAS) FROM VORDA_PCP.PARAMETRO_BALANCA "
    " WHERE ESTACAO = :estacao AND CODIGO_EMPRESA = :codigo_empresa");

// The key comes from the sequence and is handed back through RETURNING. The operator is the
// upper-cased database session user, not a value sent by the terminal.
const QString kInsereParada = QStringLiteral(
    "INSERT /*PRG# 4902*/ INTO VORDA_PCP.CONTROLE_PARADA_PRODUCAO (ID_CONTROLE_PARADA_PRODUCAO, ID_LINHA_PRODUCAO, "
    "       ID_TABELA_PCP, ESTACAO_TRABALHO, DATA_HORA_INICIO, OPERADOR, ORIGEM_PARADA) "
    "VALUES (nextval('vorda_pcp.sq_controle_parada_producao'), :id_linha_producao, :id_tabela_pcp, :estacao_trabalho, "
    "        :data_hora_inicio, upper(session_user), :origem_parada) "
    "RETURNING ID_CONTROLE_PARADA_PRODUCAO");

// Only the operator changes; the update does not check whether the stop is still open.
const QString kAtualizaOperador = QStringLiteral(
    "UPDATE /*PRG# 4902*/ VORDA_PCP.CONTROLE_PARADA_PRODUCAO SET OPERADOR = upper(session_user) "
    " WHERE ID_CONTROLE_PARADA_PRODUCAO = :id");

// The end never lies before the start (a start taken from a terminal ahead of the server).
const QString kFechaParada = QStringLiteral(
    "UPDATE /*PRG# 4902*/ VORDA_PCP.CONTROLE_PARADA_PRODUCAO "
    "   SET OPERADOR = upper(session_user), "
    "       DATA_HORA_FINAL = greatest(LOCALTIMESTAMP(0), DATA_HORA_INICIO), ID_CATEGORIA_PARADA_MOTIVO = :id_motivo "
    " WHERE ID_CONTROLE_PARADA_PRODUCAO = :id AND DATA_HORA_FINAL IS NULL "
    "RETURNING 1");

const QString kCategorias = QStringLiteral(
    "SELECT /*PRG# 4902*/ ID_CATEGORIA_PARADA, DESCRICAO FROM VORDA_PCP.CATEGORIA_PARADA ORDER BY DESCRICAO");

// SELECIONADO is a constant 0 column that the tile mapping never reads, since tiles takes only
// columns 0 and 1.
const QString kMotivos = QStringLiteral(
    "SELECT /*PRG# 4902*/ ID_CATEGORIA_PARADA_MOTIVO, DESCRICAO, 0 AS SELECIONADO "
    "  FROM VORDA_PCP.CATEGORIA_PARADA_MOTIVO WHERE ID_CATEGORIA_PARADA = :id_categoria_parada ORDER BY DESCRICAO");

// Reads row i by column name. A null id reads as 0 through toLongLong, and a null ORIGEM_PARADA
// reads as 0, not the struct's default of 1.
ParadaProducao paradaDaLinha(const db::Result &r, int i)
{
    ParadaProducao p;
    p.id = r.value(i, QStringLiteral("ID_CONTROLE_PARADA_PRODUCAO")).toLongLong();
    p.idLinhaProducao = r.value(i, QStringLiteral("ID_LINHA_PRODUCAO"));
    p.idTabelaPcp = r.value(i, QStringLiteral("ID_TABELA_PCP"));
    p.estacaoTrabalho = r.value(i, QStringLiteral("ESTACAO_TRABALHO")).toString();
    p.dataHoraInicio = r.value(i, QStringLiteral("DATA_HORA_INICIO")).toDateTime();
    p.operador = r.value(i, QStringLiteral("OPERADOR")).toString();
    p.origemParada = r.value(i, QStringLiteral("ORIGEM_PARADA")).toInt();
    p.descricaoLinhaProducao = r.value(i, QStringLiteral("DESCRICAO_LINHA_PRODUCAO")).toString();
    p.descricaoEstacaoTrabalho = r.value(i, QStringLiteral("DESCRICAO_ESTACAO_TRABALHO")).toString();
    return p;
}

// Maps by position, with column 0 as the id and column 1 as the description. An empty result gives
// an empty list.
QVector<TileParada> tiles(const db::Result &r)
{
    QVector<TileParada> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.append({r.value(i, 0).toLongLong(), r.value(i, 1).toString()});
    return out;
}

} // namespace

// Only the name is stored; the connection itself is looked up on each call.
ParadasProducao::ParadasProducao(const QString &connection) : m_connection(connection) {}

QVariant ParadasProducao::tempoOcioso(int codigoEmpresa) const
{
    const db::Result r = db::Connection::named(m_connection).execPrepared(kTempoOcioso,
                                                                          {{QStringLiteral("codigo_empresa"), codigoEmpresa}});
    // A company with no parameter row gives a null QVariant, which intervaloOciosoMs turns into
    // 30000 ms.
    return r.rowCount() == 0 ? QVariant() : r.value(0, 0);
}

QVector<ParadaProducao> ParadasProducao::abertas(const QString &estacao) const
{
    const db::Result r = db::Connection::named(m_connection).execPrepared(kParadasAbertas,
                                                                          {{QStringLiteral("estacao_trabalho"), estacao}});
    QVector<ParadaProducao> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.append(paradaDaLinha(r, i));
    return out;
}

OrdemAtiva ParadasProducao::ordemAtiva(TPrograma programa, const QString &estacao, const QVariant &idLinhaProducao,
                                       qint64 idTabelaPcp) const
{
    // The program picks the statement: SaidaProducao searches the terminal's boxes, and any other
    // program searches its deboning weighings. idTabelaPcp is cast in SQL, so 0 or a negative
    // value selects rows dated today by the database clock.
    const db::Result r = db::Connection::named(m_connection).execPrepared(
        programa == TPrograma::SaidaProducao ? kOrdemAtivaSaida : kOrdemAtivaEntrada,
        {{QStringLiteral("nome_terminal"), estacao},
         {QStringLiteral("id_linha_producao"), idLinhaProducao},
         {QStringLiteral("id_tabela_pcp"), idTabelaPcp}});
    OrdemAtiva o;
    // With no row, encontrada stays false and the other fields stay null. insere would then be
    // given null line and order ids.
    if (r.rowCount() == 0)
        return o;
    o.encontrada = true;
    o.codigoEmpresa = r.value(0, QStringLiteral("CODIGO_EMPRESA"));
    o.idLinhaProducao = r.value(0, QStringLiteral("ID_LINHA_PRODUCAO"));
    o.idTabelaPcp = r.value(0, QStringLiteral("ID_TABELA_PCP"));
    o.descricaoLinhaProducao = r.value(0, QStringLiteral("DESCRICAO_LINHA_PRODUCAO")).toString();
    return o;
}

QString ParadasProducao::descricaoEstacao(const QString &estacao, const QVariant &codigoEmpresa) const
{
    const db::Result r = db::Connection::named(m_connection).execPrepared(
        kDescricaoEstacao, {{QStringLiteral("estacao"), estacao}, {QStringLiteral("codigo_empresa"), codigoEmpresa}});
    return r.rowCount() == 0 ? QString() : r.value(0, 0).toString();
}

ParadaProducao ParadasProducao::insere(TPrograma programa, const QString &estacao, const QDateTime &inicio,
                                       const OrdemAtiva &ordem)
{
    db::Connection &c = db::Connection::named(m_connection);
    // ORIGEM_PARADA is 1 for SaidaProducao and 0 otherwise. The start is the caller's value, not
    // the database clock.
    const qint64 id = c.execPrepared(kInsereParada,
                                     {{QStringLiteral("id_linha_producao"), ordem.idLinhaProducao},
                                      {QStringLiteral("id_tabela_pcp"), ordem.idTabelaPcp},
                                      {QStringLiteral("estacao_trabalho"), estacao},
                                      {QStringLiteral("data_hora_inicio"), inicio},
                                      {QStringLiteral("origem_parada"), programa == TPrograma::SaidaProducao ? 1 : 0}})
                          .value(0, 0)
                          .toLongLong();
    // Both statements go through the same connection object. The re-read returns the stored
    // operator and the joined line and terminal descriptions, which the insert alone does not
    // return.
    const db::Result r = c.execPrepared(kParadaPorId, {{QStringLiteral("id"), id}});
    return paradaDaLinha(r, 0);
}

void ParadasProducao::atualizaOperador(qint64 id)
{
    db::Connection::named(m_connection).execPrepared(kAtualizaOperador, {{QStringLiteral("id"), id}});
}

bool ParadasProducao::fecha(qint64 id, qint64 idMotivo)
{
    // RETURNING 1 yields a row only when the update matched. An unknown id, or a stop already
    // closed, therefore gives false. The stored end is the later of the server time and the start.
    return db::Connection::named(m_connection)
               .execPrepared(kFechaParada, {{QStringLiteral("id"), id}, {QStringLiteral("id_motivo"), idMotivo}})
               .rowCount()
           > 0;
}

QVector<TileParada> ParadasProducao::categorias() const
{
    return tiles(db::Connection::named(m_connection).execPrepared(kCategorias));
}

QVector<TileParada> ParadasProducao::motivos(qint64 idCategoria) const
{
    // An unknown category gives an empty list.
    return tiles(db::Connection::named(m_connection).execPrepared(
        kMotivos, {{QStringLiteral("id_categoria_parada"), idCategoria}}));
}

namespace stop_msg {
const QString SemOrdemAtiva = QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa.");
const QString ErroInsercao = QStringLiteral("Erro na inserção da Parada!");
const QString MotivoObrigatorio = QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!");
const QString ErroGravacao = QStringLiteral("Erro ao gravar o motivo da parada!");
const QString ConfirmaLogoff = QStringLiteral("Confirma o Logoff da Aplicação?");
} // namespace stop_msg

} // namespace station
