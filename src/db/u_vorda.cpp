#include "db/u_vorda.h"

#include "core/error.h"
#include "core/text.h"
#include "db/query.h"

#include <QHostInfo>
#include <QLocale>
#include <QSet>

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
    // Reads the session rows whose names start with the *BDE* marker, in n_value order.
    const db::Result rows = c.exec(QStringLiteral(
        "select * from vorda.vorda_session where name like '*BDE*%' order by n_value"));
    QStringList lines;
    const int name = rows.columnIndex(QStringLiteral("NAME"));
    const int value = rows.columnIndex(QStringLiteral("C_VALUE"));
    // Each row becomes a NAME=C_VALUE line, with the marker removed from the name.
    for (int r = 0; r < rows.rowCount(); ++r)
        lines << txt::replaceAll(rows.value(r, name).toString(), QStringLiteral("*BDE*"), QString())
                     + QLatin1Char('=') + rows.value(r, value).toString();
    // The rows are deleted after reading, so a second call returns only what was written in
    // between; a trailing newline ends the last line.
    c.exec(QStringLiteral("delete from vorda.vorda_session where name like '*BDE*%'"));
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QDateTime DataHoraServidor(const QString &connection)
{
    // Only the first column of the first row is used; LOCALTIMESTAMP(0) drops fractional seconds.
    return run(connection, QStringLiteral("SELECT LOCALTIMESTAMP(0) \"Data\" FROM DUAL")).value(0, 0).toDateTime();
}

// Both are read once per server session (db::Connection::sessionValue).
QString UsuarioAtual(const QString &connection)
{
    return db::Connection::named(connection)
        .sessionValue(QStringLiteral("usuario"), [&connection] {
            return run(connection, QStringLiteral("select upper(session_user) \"USER\" from dual")).value(0, 0);
        })
        .toString();
}

int EmpresaAtual(const QString &connection)
{
    return db::Connection::named(connection)
        .sessionValue(QStringLiteral("empresa"), [&connection] {
            return run(connection, QStringLiteral("SELECT pkg_vorda.get_empresa() EMPRESA FROM DUAL")).value(0, 0);
        })
        .toInt();
}

QString NomeEmpresa(double codigo, const QString &connection)
{
    // Zero or a negative code stands for all companies and needs no query.
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    const db::Result r = run(connection,
        QStringLiteral("SELECT RAZAO_SOCIAL FROM VORDA_FIS.EMPRESA WHERE Codigo_Empresa = :codigo"),
        {{QStringLiteral("codigo"), codigo}});
    // An unknown code gives an empty name; a found one is upper-cased.
    return r.isEmpty() ? QString() : r.value(0, 0).toString().toUpper();
}

qint64 ProximoSequencial(const QString &sequence, const QString &connection)
{
    const QString name = txt::trim(sequence);
    // Any failure of the query, not only a missing sequence, is reported as the sequence not
    // existing.
    try {
        // The name is bound as text and cast to regclass on the server, so it may be
        // schema-qualified.
        const db::Result r = run(connection, QStringLiteral("SELECT nextval(:sequencia::regclass) FROM DUAL"),
                                 {{QStringLiteral("sequencia"), name}});
        return r.value(0, 0).toLongLong();
    } catch (const std::exception &) {
        throw Error(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

bool isPlainIdentifier(const QString &name)
{
    // What PostgreSQL reads as unquoted identifiers: a letter or "_", then letters, digits,
    // "_" or "$"; at most one qualifying dot.
    int parts = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'), start);
        const QStringView part = QStringView(name).mid(start, (dot < 0 ? name.size() : dot) - start);
        if (part.isEmpty())
            return false;
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar c = part.at(i);
            const char16_t u = c.unicode();
            const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_'
                                || (u >= 0x80 && c.isLetter());
            const bool more = (u >= u'0' && u <= u'9') || u == u'$';
            if (!letter && !(i > 0 && more))
                return false;
        }
        // For example, "vorda.config_vorda" passes in two parts, "a.b.c" fails when its third part
        // is counted, and "1abc" fails on its first character.
        if (++parts > 2)
            return false;
        if (dot < 0)
            return true;
        start = dot + 1;
    }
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
    // Only the key value is bound; the names are spliced as text after the identifier checks
    // above.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :1").arg(resultColumn, table, keyColumn);
    // A non-blank condition goes inside parentheses, so any OR terms in it stay grouped under the
    // key filter.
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
    // The key text is the same one InsereClausulaIn uses, so the remembered inserts for this key
    // are dropped along with the rows.
    db::Connection::named(connection).forgetSessionStatements(QStringLiteral("clausula_in:%1").arg(chave));
}

void InsereClausulaIn(int chave, const QVariant &valor, const QString &connection)
{
    QString column;
    QString dados;
    QString placeholder = QStringLiteral(":DADOS");
    // A null value of any type falls to the default branch and is refused.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.metaType().id()) {
    // Every accepted type is sent as text in DADOS; the type only chooses the column it lands in.
    case QMetaType::Short: case QMetaType::Int: case QMetaType::UChar:
        column = QStringLiteral("NUMERO");
        dados = QString::number(valor.toInt());
        break;
    case QMetaType::Float: case QMetaType::Double:
        column = QStringLiteral("NUMERO");
        // Shortest round-trip form, so 0.1 is sent as "0.1" rather than with trailing digits.
        dados = QString::number(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case QMetaType::QDate: case QMetaType::QDateTime:
        // Dates travel as text in the library's date format.
        column = QStringLiteral("DATA");
        dados = txt::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), valor.toDateTime());
        // Parsed back with an explicit to_timestamp pattern, so reading the text does not depend
        // on the server's date style.
        placeholder = QStringLiteral("to_timestamp(:DADOS, 'DD/MM/YYYY HH24:MI:SS')");
        break;
    case QMetaType::QString:
        column = QStringLiteral("CARACTER");
        dados = valor.toString();
        break;
    default:
        throw Error(QStringLiteral("Tipo de dado inválido!"));
    }
    // The rows belong to the server session: the connection writes them again on a new one.
    db::Connection::named(connection).runSessionStatement(
        QStringLiteral("clausula_in:%1").arg(chave),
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
    // A short value such as "PC1", or one holding '?', falls back to the host name.
    if (trimmed.isEmpty() || trimmed == QLatin1String("Console") || trimmed == QLatin1String("MS Sans Serif")
        || trimmed.size() < 4 || raw.contains(QLatin1Char('?')) || raw.contains(QChar(0x00FF))) {
        // The computer's name, read into a buffer of 16 characters.
        name = QHostInfo::localHostName().left(15);
    }
    // A ClientName that is kept keeps any surrounding blanks, since raw rather than trimmed is
    // returned.
    return name.toUpper();
}

// --- SQL text operations --------------------------------------------------------------------

namespace {

// One left-to-right pass over the text for every block at once. A block runs from its start
// mark to the first end mark of the same name after it; blocks may nest (the inner text of
// a nested block is converted once for each switched block around it). A block whose start
// has no end after it is left as it stands, and so are its later occurrences.
class BlockSwitcher {
public:
    BlockSwitcher(const QStringList &blocks, bool enable)
        : m_enable(enable), m_startTail(enable ? QStringLiteral("(R)") : QStringLiteral("(I)*/"))
    {
        for (const QString &b : blocks) {
            m_names.insert(b);
            m_longest = std::max(m_longest, b.size());
        }
    }

    QString run(QStringView text)
    {
        QString out;
        out.reserve(text.size() + text.size() / 8);
        qsizetype copied = 0;
        qsizetype i = 0;
        for (;;) {
            const qsizetype p = text.indexOf(u"/*", i);
            if (p < 0)
                break;
            i = p + 1;
            // The name ends at the first "(" (block names hold none).
            qsizetype paren = -1;
            // The '(' is searched only as far as just after the longest block name, so a distant
            // parenthesis is never taken for a mark.
            const qsizetype limit = std::min(text.size(), p + 2 + m_longest + 1);
            for (qsizetype k = p + 2; k < limit; ++k)
                if (text.at(k) == QLatin1Char('(')) {
                    paren = k;
                    break;
                }
            if (paren < 0 || !text.mid(paren).startsWith(m_startTail))
                continue;
            const QString name = text.mid(p + 2, paren - p - 2).toString();
            if (!m_names.contains(name) || m_stopped.contains(name))
                continue;
            const QString findEnd = m_enable ? name + QStringLiteral("(R)*/") : QStringLiteral("/*") + name + QStringLiteral("(F)*/");
            const qsizetype innerStart = paren + m_startTail.size();
            const qsizetype end = text.indexOf(findEnd, innerStart);
            if (end < 0) {
                m_stopped.insert(name);
                continue;
            }
            out += text.mid(copied, p - copied);
            // The inner text is switched first, recursively; its colons are then converted,
            // enabling turning :: into : and disabling turning : into ::.
            QString inner = run(text.mid(innerStart, end - innerStart));
            inner = m_enable ? txt::replaceAll(inner, QStringLiteral("::"), QStringLiteral(":"))
                             : txt::replaceAll(inner, QStringLiteral(":"), QStringLiteral("::"));
            if (m_enable)
                out += QStringLiteral("/*") + name + QStringLiteral("(I)*/") + inner + QStringLiteral("/*") + name + QStringLiteral("(F)*/");
            else
                out += QStringLiteral("/*") + name + QStringLiteral("(R)") + inner + name + QStringLiteral("(R)*/");
            // Scanning resumes after the end mark, so the inner marks already handled are not seen
            // again.
            i = copied = end + findEnd.size();
        }
        out += text.mid(copied);
        return out;
    }

private:
    bool m_enable;
    QString m_startTail;
    QSet<QString> m_names;
    QSet<QString> m_stopped;
    qsizetype m_longest = 0;
};

} // namespace

QString AtivaBlocosSQL(const QString &sql, const QStringList &blocks, bool enable)
{
    if (blocks.isEmpty())
        return sql;
    return BlockSwitcher(blocks, enable).run(sql);
}

void AtivaBlocosSQL(db::Query &query, const QStringList &blocks, bool enable)
{
    // The whole joined text is rewritten and set back, which closes the query through setSql().
    query.setSql(AtivaBlocosSQL(query.sqlText(), blocks, enable));
}

QString SubstituiTexto(const QString &text, const QString &old, const QString &novo)
{
    return txt::replaceAll(text, old, novo);
}

void SubstituiNoSQL(db::Query &query, const QString &old, const QString &novo)
{
    // Works on a copy of the lines and replaces line by line, so a match spanning a line break is
    // never found; setSql() then closes the query.
    QStringList lines = query.sql();
    for (QString &line : lines)
        line = SubstituiTexto(line, old, novo);
    query.setSql(lines.join(QLatin1Char('\n')));
}

QString HexParaTexto(const QString &hex)
{
    QByteArray bytes;
    // Reads two hex digits per byte and stops at the first pair that is not hex; an odd last digit
    // is ignored.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const int b = hex.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            break;
        bytes.append(char(b));
    }
    QString out;
    // Bytes are paired little-endian into UTF-16 units: "4100" gives the bytes 41 and 00 and so
    // the character 'A'. An odd last byte is dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)));
    return out;
}

QString ValorAposIgual(const QString &text)
{
    const int p = txt::pos(QStringLiteral("="), text);
    // A position above zero is taken as found, and the 22-character copy then starts just after
    // the '='; otherwise it starts from position 1.
    return p > 0 ? txt::copy(text, p + 1, 22) : txt::copy(text, 1, 22);
}

} // namespace station
