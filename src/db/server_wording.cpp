// The Portuguese wording of server errors; see server_wording.h.

#include "db/server_wording.h"

#include <QRegularExpression>

namespace db {

namespace {

// One row of the table: an SQLSTATE code or class paired with the UTF-8 text shown to the
// operator.
struct Wording {
    const char *state;   // five characters: an exact code; two: a class
    const char *text;
};

// Exact codes first, then classes.
constexpr Wording kWordings[] = {
    {"57014", "O comando demorou mais que o tempo limite e foi cancelado pelo servidor de banco de dados. "
              "Tente novamente."},
    {"55P03", "O registro está em uso em outro terminal e a espera pela liberação terminou. Tente novamente."},
    {"40P01", "A operação entrou em conflito com a de outro terminal (impasse) e foi desfeita. Tente novamente."},
    {"40001", "A operação entrou em conflito com outra feita ao mesmo tempo e foi desfeita. Tente novamente."},
    {"53300", "O servidor de banco de dados atingiu o limite de conexões. Tente novamente em instantes ou "
              "avise o suporte."},
    {"53100", "O servidor de banco de dados está sem espaço em disco. Avise o suporte."},
    {"53200", "O servidor de banco de dados está sem memória. Tente novamente ou avise o suporte."},
    {"57P01", "A conexão com o banco de dados foi perdida: o servidor foi desligado pelo administrador."},
    {"57P02", "A conexão com o banco de dados foi perdida: o servidor foi reiniciado após uma falha."},
    {"57P03", "O servidor de banco de dados está iniciando ou sendo desligado e ainda não aceita conexões. "
              "Tente novamente em instantes."},
    {"57P05", "A sessão ficou sem uso por tempo demais e foi encerrada pelo servidor de banco de dados."},
    {"25P03", "A transação ficou parada por tempo demais e foi encerrada pelo servidor de banco de dados; "
              "nada do que ela fez foi gravado."},
    {"28P01", "Usuário ou senha do banco de dados inválidos."},
    {"28000", "O servidor de banco de dados recusou o acesso deste usuário."},
    {"08001", "Não foi possível conectar ao servidor de banco de dados."},
    {"08004", "O servidor de banco de dados recusou a conexão."},
    {"08", "A conexão com o banco de dados foi perdida."},
    {"53", "O servidor de banco de dados está sem recursos para atender. Tente novamente ou avise o suporte."},
    {"58", "O servidor de banco de dados teve uma falha de sistema (disco ou arquivo). Avise o suporte."},
    {"XX", "O servidor de banco de dados teve um erro interno. Avise o suporte."},
};

} // namespace

QString serverErrorWording(const QString &sqlState)
{
    // An SQLSTATE is five characters; anything else, an empty state included, gets no wording, and
    // the server's text is shown instead.
    if (sqlState.size() != 5)
        return QString();
    // Exact codes are tried in a pass of their own, so a code such as 53300 takes its own text
    // rather than that of class 53, whatever the table order.
    for (const Wording &w : kWordings)
        if (qstrlen(w.state) == 5 && sqlState == QLatin1String(w.state))
            return QString::fromUtf8(w.text);
    // Then the first two characters select a class: for example, 08006 has no exact row and falls
    // to the 08 row, while 42601 matches nothing and returns empty.
    for (const Wording &w : kWordings)
        if (qstrlen(w.state) == 2 && sqlState.startsWith(QLatin1String(w.state)))
            return QString::fromUtf8(w.text);
    return QString();
}

QString loginFailureState(const QString &libpqMessage)
{
    // Lower-cased once, so each phrase below matches whatever case libpq used.
    const QString m = libpqMessage.toLower();
    // The groups are checked in this order, so a message matching several takes the first:
    // connection limits win over startup text, which wins over password text.
    if (m.contains(QLatin1String("too many clients")) || m.contains(QLatin1String("too many connections"))
        || m.contains(QLatin1String("remaining connection slots are reserved")))
        return QStringLiteral("53300");
    if (m.contains(QLatin1String("the database system is starting up"))
        || m.contains(QLatin1String("the database system is shutting down"))
        || m.contains(QLatin1String("the database system is in recovery mode"))
        || m.contains(QLatin1String("the database system is not yet accepting connections")))
        return QStringLiteral("57P03");
    if (m.contains(QLatin1String("password authentication failed")))
        return QStringLiteral("28P01");
    // Any other login failure is reported as a failure to connect.
    return QStringLiteral("08001");
}

QString serverTextLine(const QString &text)
{
    // Static, so each pattern is compiled once for all calls.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression severity(QStringLiteral("^(FATAL|ERROR|ERRO|PANIC)\\s*:\\s*"));
    QString t = text;
    // Runs of whitespace, including the newlines and tabs of continuation lines, become one space
    // before trimming, so the severity prefix can be matched at the very start.
    t.replace(blanks, QStringLiteral(" "));
    t = t.trimmed();
    // Removes one leading severity word and its colon: for example, "ERROR: relation x does not
    // exist" becomes "relation x does not exist".
    t.remove(severity);
    return t;
}

} // namespace db
