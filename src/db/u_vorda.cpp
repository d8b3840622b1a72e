#include "db/u_vorda.h"

#include "core/error.h"
#include "core/text.h"
#include "db/query.h"

#include <QHostInfo>
#include <QLocale>
#include <QRegularExpression>

namespace station {

namespace {

db::Result run(const QString &connection, const QString &sql, const db::Params &params = {})
{
    return db::Connection::named(connection).exec(sql, params);
}

} // namespace

QString LeParametrosSessao(const QString &connection)
{
    db::Connection &c = db::Connection::named(connection);
    const db::Result rows = c.exec(QStringLiteral(
        "select * from vorda.vorda_session where name like '*BDE*%' order by n_value"));
    QStringList lines;
    const int name = rows.columnIndex(QStringLiteral("NAME"));
    const int value = rows.columnIndex(QStringLiteral("C_VALUE"));
    for (int r = 0; r < rows.rowCount(); ++r)
        lines << txt::replaceAll(rows.value(r, name).toString(), QStringLiteral("*BDE*"), QString())
                     + QLatin1Char('=') + rows.value(r, value).toString();
    c.exec(QStringLiteral("delete from vorda.vorda_session where name like '*BDE*%'"));
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QDateTime DataHoraServidor(const QString &connection)
{
    return run(connection, QStringLiteral("SELECT LOCALTIMESTAMP(0) \"Data\" FROM DUAL")).value(0, 0).toDateTime();
}

QString UsuarioAtual(const QString &connection)
{
    return run(connection, QStringLiteral("select upper(session_user) \"USER\" from dual")).value(0, 0).toString();
}

int EmpresaAtual(const QString &connection)
{
    return run(connection, QStringLiteral("SELECT pkg_vorda.get_empresa() EMPRESA FROM DUAL")).value(0, 0).toInt();
}

QString NomeEmpresa(double codigo, const QString &connection)
{
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    const db::Result r = run(connection,
        QStringLiteral("SELECT RAZAO_SOCIAL FROM VORDA_FIS.EMPRESA WHERE Codigo_Empresa = :codigo"),
        {{QStringLiteral("codigo"), codigo}});
    return r.isEmpty() ? QString() : r.value(0, 0).toString().toUpper();
}

qint64 ProximoSequencial(const QString &sequence, const QString &connection)
{
    const QString name = txt::trim(sequence);
    try {
        const db::Result r = run(connection, QStringLiteral("SELECT nextval(:sequencia::regclass) FROM DUAL"),
                                 {{QStringLiteral("sequencia"), name}});
        return r.value(0, 0).toLongLong();
    } catch (const std::exception &) {
        throw Error(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return re.match(name).hasMatch();
}

static void requireIdentifier(const QString &what, const QString &name)
{
    if (!isPlainIdentifier(name))
        throw Error(QStringLiteral("Nome de %1 inválido: \"%2\"").arg(what, name));
}

QVariant BuscaValor(const QString &table, const QString &resultColumn, const QString &keyColumn,
                    const QString &keyValue, const QString &condition, const QString &connection)
{
    requireIdentifier(QStringLiteral("tabela"), table);
    requireIdentifier(QStringLiteral("coluna"), resultColumn);
    requireIdentifier(QStringLiteral("coluna"), keyColumn);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :1").arg(resultColumn, table, keyColumn);
    if (!txt::trim(condition).isEmpty())
        sql += QStringLiteral("\nAND (") + condition + QLatin1Char(')');
    const db::Result r = run(connection, sql, {{QStringLiteral("1"), keyValue}});
    return r.isEmpty() ? QVariant() : r.value(0, 0);
}

QVariant ValorConfiguracao(const QString &column, const QString &connection)
{
    requireIdentifier(QStringLiteral("coluna"), column);
    const db::Result r = run(connection, QStringLiteral("SELECT %1 FROM VORDA.CONFIG_VORDA").arg(column));
    return r.isEmpty() ? QVariant() : r.value(0, 0);
}

void ApagaClausulaIn(int chave, const QString &connection)
{
    run(connection, QStringLiteral("DELETE FROM VORDA.CLAUSULA_IN WHERE CHAVE = :Chave"),
        {{QStringLiteral("Chave"), chave}});
}

void InsereClausulaIn(int chave, const QVariant &valor, const QString &connection)
{
    QString column;
    QString dados;
    QString placeholder = QStringLiteral(":DADOS");
    switch (valor.isNull() ? QMetaType::UnknownType : valor.metaType().id()) {
    case QMetaType::Short: case QMetaType::Int: case QMetaType::UChar:
        column = QStringLiteral("NUMERO");
        dados = QString::number(valor.toInt());
        break;
    case QMetaType::Float: case QMetaType::Double:
        column = QStringLiteral("NUMERO");
        dados = QString::number(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case QMetaType::QDate: case QMetaType::QDateTime:
        // Dates travel as text in the library's date format.
        column = QStringLiteral("DATA");
        dados = txt::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), valor.toDateTime());
        placeholder = QStringLiteral("to_timestamp(:DADOS, 'DD/MM/YYYY HH24:MI:SS')");
        break;
    case QMetaType::QString:
        column = QStringLiteral("CARACTER");
        dados = valor.toString();
        break;
    default:
        throw Error(QStringLiteral("Tipo de dado inválido!"));
    }
    run(connection,
        QStringLiteral("INSERT INTO VORDA.CLAUSULA_IN ( CHAVE , ") + column + QStringLiteral(" ) ")
            + QStringLiteral("VALUES ( :CHAVE , ") + placeholder + QStringLiteral(" )"),
        {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("DADOS"), dados}});
}

void RegistraUsoLayout(const QString &connection, double idLayout)
{
    run(connection, QStringLiteral("SELECT pkg_layout_exp.setar_data_utilizacao(id_layout_exp => :id_layout_exp)"),
        {{QStringLiteral("id_layout_exp"), idLayout}});
}

QString NomeEstacao()
{
    const QString raw = qEnvironmentVariable("ClientName");
    const QString trimmed = txt::trim(raw);
    QString name = raw;
    if (trimmed.isEmpty() || trimmed == QLatin1String("Console") || trimmed == QLatin1String("MS Sans Serif")
        || trimmed.size() < 4 || raw.contains(QLatin1Char('?')) || raw.contains(QChar(0x00FF))) {
        // The computer's name, read into a buffer of 16 characters.
        name = QHostInfo::localHostName().left(15);
    }
    return name.toUpper();
}

// --- SQL text operations --------------------------------------------------------------------

QString AtivaBlocosSQL(const QString &sql, const QStringList &blocks, bool enable)
{
    QString text = sql;
    for (const QString &block : blocks) {
        const QString activeStart = QStringLiteral("/*") + block + QStringLiteral("(I)*/");
        const QString activeEnd = QStringLiteral("/*") + block + QStringLiteral("(F)*/");
        const QString restStart = QStringLiteral("/*") + block + QStringLiteral("(R)");
        const QString restEnd = block + QStringLiteral("(R)*/");
        const QString &findStart = enable ? restStart : activeStart;
        const QString &findEnd = enable ? restEnd : activeEnd;
        const QString &putStart = enable ? activeStart : restStart;
        const QString &putEnd = enable ? activeEnd : restEnd;
        for (;;) {
            const qsizetype start = text.indexOf(findStart);
            if (start < 0)
                break;
            const qsizetype end = text.indexOf(findEnd, start + findStart.size());
            if (end < 0)
                break;
            const qsizetype stop = end + findEnd.size();
            QString inner = text.mid(start + findStart.size(), end - start - findStart.size());
            inner = enable ? txt::replaceAll(inner, QStringLiteral("::"), QStringLiteral(":"))
                           : txt::replaceAll(inner, QStringLiteral(":"), QStringLiteral("::"));
            text = text.left(start) + putStart + inner + putEnd + text.mid(stop);
        }
    }
    return text;
}

void AtivaBlocosSQL(db::Query &query, const QStringList &blocks, bool enable)
{
    query.setSql(AtivaBlocosSQL(query.sqlText(), blocks, enable));
}

QString SubstituiTexto(const QString &text, const QString &old, const QString &novo)
{
    return txt::replaceAll(text, old, novo);
}

void SubstituiNoSQL(db::Query &query, const QString &old, const QString &novo)
{
    QStringList lines = query.sql();
    for (QString &line : lines)
        line = SubstituiTexto(line, old, novo);
    query.setSql(lines.join(QLatin1Char('\n')));
}

QString HexParaTexto(const QString &hex)
{
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const int b = hex.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            break;
        bytes.append(char(b));
    }
    QString out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)));
    return out;
}

QString ValorAposIgual(const QString &text)
{
    const int p = txt::pos(QStringLiteral("="), text);
    return p > 0 ? txt::copy(text, p + 1, 22) : txt::copy(text, 1, 22);
}

} // namespace station
