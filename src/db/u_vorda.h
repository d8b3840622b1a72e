#pragma once
// The shared database and text operations of the windows (unit U_VORDA). Each database
// operation runs its own short-lived query on "Data_Base" or on the connection it is given,
// and passes the database layer's error on unchanged unless said otherwise.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Query;
}

namespace station {

inline const QString kDataBase = QStringLiteral("Data_Base");

// Reads the host's "*BDE*" session rows (in n_value order) as "NAME=value" lines, without the
// "*BDE*" mark, and deletes them: a second call in the same session returns nothing.
QString LeParametrosSessao(const QString &connection = kDataBase);
// The server's clock.
QDateTime DataHoraServidor(const QString &connection = kDataBase);
// The database user of the session, upper case.
QString UsuarioAtual(const QString &connection = kDataBase);
// The company bound to the session.
int EmpresaAtual(const QString &connection = kDataBase);
// "<Todas>" for codes <= 0 (no query); otherwise the company's name in upper case, "" when absent.
QString NomeEmpresa(double codigo, const QString &connection = kDataBase);
// Next value of a sequence (name trimmed); any failure raises "Sequence <name> não existe!".
qint64 ProximoSequencial(const QString &sequence, const QString &connection = kDataBase);
// First column of the first row of
//   SELECT <resultColumn> FROM <table> WHERE <keyColumn> = :1 [AND (<condition>)]
// with the key bound as text; null when there is no row. Table and column names must be
// plain identifiers (optionally qualified); anything else raises an error before any query.
QVariant BuscaValor(const QString &table, const QString &resultColumn, const QString &keyColumn,
                    const QString &keyValue, const QString &condition = QString(),
                    const QString &connection = kDataBase);
// A column of the system configuration row; null when the table is empty.
QVariant ValorConfiguracao(const QString &column, const QString &connection = kDataBase);
// Empties / fills the session's value list under a key.
void ApagaClausulaIn(int chave, const QString &connection = kDataBase);
void InsereClausulaIn(int chave, const QVariant &valor, const QString &connection = kDataBase);
// Records the use of a label layout (server routine) on the named connection.
void RegistraUsoLayout(const QString &connection, double idLayout);
// The terminal's name (ClientName of a remote session, else the computer's name), upper case.
QString NomeEstacao();

// Switches named optional blocks of a query's SQL on or off.
void AtivaBlocosSQL(db::Query &query, const QStringList &blocks, bool enable);
QString AtivaBlocosSQL(const QString &sql, const QStringList &blocks, bool enable);
// Every occurrence of `old` replaced by `novo` (case-sensitive, left to right, not rescanned).
QString SubstituiTexto(const QString &text, const QString &old, const QString &novo);
// SubstituiTexto on each line of the query's SQL.
void SubstituiNoSQL(db::Query &query, const QString &old, const QString &novo);
// Hexadecimal digits to UTF-16 text, low byte first ("4100" -> "A").
QString HexParaTexto(const QString &hex);
// At most 22 characters after the first "=" (the first 22 characters when there is none).
QString ValorAposIgual(const QString &text);

// True for a plain SQL identifier, optionally qualified once ("schema.table").
bool isPlainIdentifier(const QString &name);

} // namespace station
