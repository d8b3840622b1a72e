#pragma once
// Production stop control without windows: the stop records of a terminal, the active order a
// stop refers to, the idle time and the chronometer text.
// The stop's start and the chronometer are server times (see stops/idle_watch.h for the idle
// count), so a terminal whose clock differs from the server's still records the right times.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

namespace station {

// Which program runs the control.
enum class TPrograma { EntradaProducao, SaidaProducao };

// The idle timer's interval: the configured minutes in milliseconds, 30000 when null, 0 or
// negative.
int intervaloOciosoMs(const QVariant &minutos);
// Seconds as "hh:nn:ss" (hours keep counting past 24; negative shows 00:00:00).
QString textoCronometro(qint64 segundos);

// An open stop of the terminal (Q_ControleParadaProducao).
struct ParadaProducao {
    qint64 id = 0;
    QVariant idLinhaProducao, idTabelaPcp;
    QString estacaoTrabalho;
    QDateTime dataHoraInicio;
    QString operador;
    int origemParada = 1;
    QString descricaoLinhaProducao;
    QString descricaoEstacaoTrabalho;
};

// The order a stop refers to (the first row of the active-order search).
struct OrdemAtiva {
    bool encontrada = false;
    QVariant codigoEmpresa, idLinhaProducao, idTabelaPcp;
    QString descricaoLinhaProducao;
};

// A category or a reason tile.
struct TileParada {
    qint64 id = 0;
    QString descricao;
};

// The stop records on the named connection. Every statement commits by itself; errors are
// db::DbError.
class ParadasProducao {
public:
    explicit ParadasProducao(const QString &connection = QStringLiteral("Data_Base"));

    // The idle minutes of the company (null when unset).
    QVariant tempoOcioso(int codigoEmpresa) const;
    // The open stops of a terminal, oldest first.
    QVector<ParadaProducao> abertas(const QString &estacao) const;
    // The active order of the terminal on the line; `idTabelaPcp` > 0 restricts it to that
    // order, 0 to the boxes (or deboning weighings) of today.
    OrdemAtiva ordemAtiva(TPrograma programa, const QString &estacao, const QVariant &idLinhaProducao,
                          qint64 idTabelaPcp) const;
    // The terminal's NOME_ALIAS for the line's company.
    QString descricaoEstacao(const QString &estacao, const QVariant &codigoEmpresa) const;
    // Inserts an open stop (key from the sequence) and returns it as stored.
    ParadaProducao insere(TPrograma programa, const QString &estacao, const QDateTime &inicio,
                          const OrdemAtiva &ordem);
    // The operator of an open stop becomes the session's user.
    void atualizaOperador(qint64 id);
    // Closes an open stop at the server's time with the reason; false when it was no longer
    // open.
    bool fecha(qint64 id, qint64 idMotivo);
    QVector<TileParada> categorias() const;
    QVector<TileParada> motivos(qint64 idCategoria) const;

private:
    QString m_connection;
};

namespace stop_msg {
extern const QString SemOrdemAtiva;       // "ATENÇÃO! Não existe Ordem de Produção Ativa."
extern const QString ErroInsercao;        // "Erro na inserção da Parada!"
extern const QString MotivoObrigatorio;   // "ATENÇÃO! É obrigatório informar o motivo da parada!"
extern const QString ErroGravacao;        // "Erro ao gravar o motivo da parada!"
extern const QString ConfirmaLogoff;      // "Confirma o Logoff da Aplicação?"
} // namespace stop_msg

} // namespace station
