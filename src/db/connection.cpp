#include "db/connection.h"

#include "core/settings.h"
#include "db/query.h"
#include "db/sql_params.h"

#include <QDateTime>
#include <QLocale>
#include <QMutex>
#include <libpq-fe.h>

namespace db {

// --- DbError -----------------------------------------------------------------------------

DbError::DbError(const QString &message, const QString &sqlState, const QString &detail)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState), m_detail(detail)
{
}

// --- type OIDs used for binding and reading ---------------------------------------------

namespace oid {
constexpr Oid Bool = 16, Bytea = 17, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25,
              Oidt = 26, Float4 = 700, Float8 = 701, Bpchar = 1042, Varchar = 1043, Date = 1082,
              Time = 1083, Timestamp = 1114, TimestampTz = 1184, Numeric = 1700, Char = 18;
}

namespace {

QMutex registryMutex;
QHash<QString, Connection *> &registry()
{
    static QHash<QString, Connection *> r;
    return r;
}

ColumnKind kindOf(Oid type)
{
    switch (type) {
    case oid::Int2: case oid::Int4: case oid::Int8: case oid::Float4: case oid::Float8:
    case oid::Numeric: case oid::Oidt:
        return ColumnKind::Number;
    case oid::Date: case oid::Time: case oid::Timestamp: case oid::TimestampTz:
        return ColumnKind::DateTime;
    case oid::Text: case oid::Varchar: case oid::Bpchar: case oid::Name: case oid::Char:
        return ColumnKind::Text;
    default:
        return ColumnKind::Other;
    }
}

QVariant convert(Oid type, const char *raw, int length)
{
    switch (type) {
    case oid::Int2: case oid::Int4: case oid::Oidt:
        return QVariant(QByteArray::fromRawData(raw, length).toInt());
    case oid::Int8:
        return QVariant(QByteArray::fromRawData(raw, length).toLongLong());
    case oid::Float4: case oid::Float8: case oid::Numeric: {
        const QByteArray b(raw, length);
        if (b == "NaN")
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        return QVariant(b.toDouble());
    }
    case oid::Bool:
        return QVariant(length > 0 && raw[0] == 't');
    case oid::Date:
        return QVariant(QDateTime(QDate::fromString(QString::fromLatin1(raw, length), Qt::ISODate), QTime(0, 0)));
    case oid::Timestamp: {
        QString s = QString::fromLatin1(raw, length);
        return QVariant(QDateTime::fromString(s.replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs));
    }
    case oid::TimestampTz: {
        QString s = QString::fromLatin1(raw, length);
        s.replace(QLatin1Char(' '), QLatin1Char('T'));
        if (s.size() >= 3 && (s.at(s.size() - 3) == QLatin1Char('+') || s.at(s.size() - 3) == QLatin1Char('-')))
            s += QStringLiteral(":00");
        return QVariant(QDateTime::fromString(s, Qt::ISODateWithMs).toLocalTime());
    }
    case oid::Time:
        return QVariant(QDateTime(QDate(1899, 12, 30), QTime::fromString(QString::fromLatin1(raw, length), Qt::ISODateWithMs)));
    case oid::Bytea: {
        size_t n = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(raw), &n);
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default:
        return QVariant(QString::fromUtf8(raw, length));
    }
}

struct Bound {
    QVector<Oid> types;
    QVector<QByteArray> values;
    QVector<bool> nulls;
};

Bound bind(const QStringList &names, const Params &params)
{
    Bound b;
    for (const QString &name : names) {
        QVariant v;
        for (const auto &p : params)
            if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
                v = p.second;
                break;
            }
        Oid type = 0;
        QByteArray text;
        bool isNull = !v.isValid() || v.isNull();
        if (!isNull) {
            switch (v.metaType().id()) {
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
            case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
            {
                // integer when it fits (so routines taking integer accept it), bigint otherwise
                const qlonglong n = v.toLongLong();
                type = (n >= INT32_MIN && n <= INT32_MAX) ? oid::Int4 : oid::Int8;
                text = QByteArray::number(n);
            }
                break;
            case QMetaType::Double: case QMetaType::Float: {
                const double d = v.toDouble();
                type = oid::Numeric;
                text = std::isfinite(d) ? QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1() : QByteArray("NaN");
                break;
            }
            case QMetaType::Bool:
                type = oid::Bool;
                text = v.toBool() ? "t" : "f";
                break;
            case QMetaType::QDateTime:
                type = oid::Timestamp;
                text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
                break;
            case QMetaType::QDate:
                type = oid::Timestamp;
                text = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
                break;
            case QMetaType::QByteArray: {
                type = oid::Bytea;
                size_t n = 0;
                const QByteArray raw = v.toByteArray();
                unsigned char *esc = PQescapeByteaConn(nullptr, reinterpret_cast<const unsigned char *>(raw.constData()),
                                                       size_t(raw.size()), &n);
                text = QByteArray(reinterpret_cast<const char *>(esc));
                PQfreemem(esc);
                break;
            }
            default:
                type = 0; // text of unknown type: the server infers it from the context
                text = v.toString().toUtf8();
                break;
            }
        }
        b.types << type;
        b.values << text;
        b.nulls << isNull;
    }
    return b;
}

} // namespace

QString quoteConninfoValue(const QString &v)
{
    QString out = v;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// --- registry -----------------------------------------------------------------------------

Connection::Connection(const QString &name) : m_name(name)
{
    QMutexLocker lock(&registryMutex);
    registry().insert(name.toUpper(), this);
}

Connection::~Connection()
{
    try {
        close();
    } catch (...) {
    }
    QMutexLocker lock(&registryMutex);
    auto it = registry().find(m_name.toUpper());
    if (it != registry().end() && it.value() == this)
        registry().erase(it);
}

Connection *Connection::find(const QString &name)
{
    QMutexLocker lock(&registryMutex);
    return registry().value(name.toUpper(), nullptr);
}

Connection &Connection::named(const QString &name)
{
    Connection *c = find(name);
    if (!c)
        throw DbError(QStringLiteral("Banco de dados '%1' não encontrado").arg(name));
    return *c;
}

QString Connection::param(const QString &name) const
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &line : m_params)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return QString();
}

void Connection::setParam(const QString &name, const QString &value)
{
    const QString prefix = name + QLatin1Char('=');
    for (QString &line : m_params)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    m_params << prefix + value;
}

// --- opening and closing -------------------------------------------------------------------

void Connection::adopt(PGconn *handle)
{
    if (!handle)
        throw DbError(QStringLiteral("Conexão inválida: nenhum handle de banco de dados foi informado"));
    if (m_conn && m_owned)
        close();
    m_conn = handle;
    m_owned = false;
    m_prepared.clear();
    m_transactionDepth = 0;
}

void Connection::releaseHandle()
{
    if (!m_owned) {
        m_conn = nullptr;
        m_prepared.clear();
        m_transactionDepth = 0;
    }
}

QString Connection::directConninfo()
{
    using station::Settings;
    QStringList parts;
    const struct { const char *key; const char *option; } map[] = {
        {"database/host", "host"}, {"database/port", "port"}, {"database/name", "dbname"},
        {"database/user", "user"}, {"database/password", "password"}};
    for (const auto &m : map) {
        const QString v = Settings::value(QLatin1String(m.key));
        if (!v.isEmpty())
            parts << QLatin1String(m.option) + QLatin1Char('=') + quoteConninfoValue(v);
    }
    parts << QStringLiteral("application_name='saida_producao'");
    return parts.join(QLatin1Char(' '));
}

void Connection::open()
{
    openWith(directConninfo());
}

void Connection::openWith(const QString &conninfo)
{
    close();
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw DbError(QStringLiteral("Não foi possível conectar ao banco de dados: %1").arg(msg), QStringLiteral("08001"));
    }
    PQsetClientEncoding(c, "UTF8");
    m_conn = c;
    m_owned = true;
    m_prepared.clear();
    m_transactionDepth = 0;
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

void Connection::ensureOpen()
{
    if (!m_conn)
        open();
}

void Connection::close()
{
    closeQueries();
    if (m_conn && m_owned)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_owned = false;
    m_prepared.clear();
    m_transactionDepth = 0;
}

void Connection::registerQuery(Query *q)
{
    if (!m_queries.contains(q))
        m_queries << q;
}

void Connection::unregisterQuery(Query *q)
{
    m_queries.removeAll(q);
}

void Connection::closeQueries()
{
    const auto queries = m_queries;
    for (Query *q : queries)
        q->close();
    m_queries.clear();
}

// --- running statements ---------------------------------------------------------------------

void Connection::checkUsable()
{
    if (!m_conn)
        ensureOpen();
    if (PQstatus(m_conn) != CONNECTION_OK) {
        if (m_owned)
            PQreset(m_conn);
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw DbError(QStringLiteral("A conexão com o banco de dados foi perdida: %1")
                              .arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()),
                          QStringLiteral("08006"));
        m_prepared.clear();
    }
}

void Connection::raise(const QString &fallback, void *pgresult)
{
    PGresult *r = static_cast<PGresult *>(pgresult);
    QString message, state, detail;
    if (r) {
        message = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        state = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        detail = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL));
        if (message.isEmpty())
            message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    if (message.isEmpty())
        message = fallback;
    if (PQstatus(m_conn) != CONNECTION_OK) {
        message = QStringLiteral("A conexão com o banco de dados foi perdida: ") + message;
        if (state.isEmpty())
            state = QStringLiteral("08006");
    }
    throw DbError(message, state, detail);
}

Result Connection::exec(const QString &sql, const Params &params)
{
    return run(sql, params, false);
}

Result Connection::execPrepared(const QString &sql, const Params &params)
{
    return run(sql, params, true);
}

Result Connection::run(const QString &sql, const Params &params, bool prepared)
{
    checkUsable();
    const ParsedSql parsed = parseNamedParams(sql);
    const Bound b = bind(parsed.names, params);
    const int n = int(parsed.names.size());
    QVector<const char *> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = b.nulls[i] ? nullptr : b.values[i].constData();
    const QByteArray text = parsed.text.toUtf8();

    PGresult *r = nullptr;
    if (prepared) {
        QString key = parsed.text;
        for (Oid t : b.types)
            key += QLatin1Char(';') + QString::number(t);
        QString stmt = m_prepared.value(key);
        if (stmt.isEmpty()) {
            stmt = QStringLiteral("station_%1").arg(m_prepared.size() + 1);
            PGresult *p = PQprepare(m_conn, stmt.toLatin1().constData(), text.constData(), n, b.types.constData());
            if (!p || PQresultStatus(p) != PGRES_COMMAND_OK)
                raise(QStringLiteral("Falha ao preparar o comando"), p);
            PQclear(p);
            m_prepared.insert(key, stmt);
        }
        r = PQexecPrepared(m_conn, stmt.toLatin1().constData(), n, values.constData(), nullptr, nullptr, 0);
    } else {
        r = PQexecParams(m_conn, text.constData(), n, b.types.constData(), values.constData(), nullptr, nullptr, 0);
    }
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        raise(QStringLiteral("Falha ao executar o comando"), r);

    Result result;
    const int cols = PQnfields(r);
    QVector<Column> columns(cols);
    QVector<Oid> types(cols);
    for (int c = 0; c < cols; ++c) {
        const QString server = QString::fromUtf8(PQfname(r, c));
        types[c] = PQftype(r, c);
        columns[c] = Column{Result::reportedName(server), server, kindOf(types[c]), types[c]};
    }
    result.setColumns(columns);
    const int rows = PQntuples(r);
    for (int row = 0; row < rows; ++row) {
        QVector<QVariant> values(cols);
        for (int c = 0; c < cols; ++c)
            if (!PQgetisnull(r, row, c))
                values[c] = convert(types[c], PQgetvalue(r, row, c), PQgetlength(r, row, c));
        result.appendRow(std::move(values));
    }
    const char *affected = PQcmdTuples(r);
    result.setRowsAffected(affected && *affected ? QByteArray(affected).toLongLong() : 0);
    PQclear(r);
    return result;
}

// --- transactions ---------------------------------------------------------------------------

void Connection::begin()
{
    if (m_transactionDepth == 0)
        exec(QStringLiteral("BEGIN"));
    else
        exec(QStringLiteral("SAVEPOINT station_sp%1").arg(m_transactionDepth));
    ++m_transactionDepth;
}

void Connection::commit()
{
    if (m_transactionDepth <= 0)
        return;
    --m_transactionDepth;
    if (m_transactionDepth == 0)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE SAVEPOINT station_sp%1").arg(m_transactionDepth));
}

void Connection::rollback()
{
    if (m_transactionDepth <= 0)
        return;
    --m_transactionDepth;
    if (m_transactionDepth == 0)
        exec(QStringLiteral("ROLLBACK"));
    else
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT station_sp%1").arg(m_transactionDepth));
}

// --- background connections -----------------------------------------------------------------

SessionIdentity Connection::identity()
{
    checkUsable();
    SessionIdentity id;
    PQconninfoOption *opts = PQconninfo(m_conn);
    QStringList parts;
    for (PQconninfoOption *o = opts; o && o->keyword; ++o) {
        if (o->val && *o->val)
            parts << QString::fromLatin1(o->keyword) + QLatin1Char('=') + quoteConninfoValue(QString::fromUtf8(o->val));
    }
    PQconninfoFree(opts);
    id.conninfo = parts.join(QLatin1Char(' '));
    const Result r = exec(QStringLiteral(
        "SELECT CASE WHEN current_user <> session_user THEN current_user::text END AS role, "
        "pkg_vorda.get_empresa() AS empresa"));
    if (r.rowCount() > 0) {
        id.role = r.value(0, 0).toString();
        id.company = r.value(0, 1);
    }
    return id;
}

std::unique_ptr<Connection> Connection::openLike(const QString &name, const SessionIdentity &identity)
{
    auto c = std::make_unique<Connection>(name);
    c->openWith(identity.conninfo);
    if (!identity.role.isEmpty())
        c->exec(QStringLiteral("SELECT set_config('role', :role, false)"), {{QStringLiteral("role"), identity.role}});
    if (identity.company.isValid() && !identity.company.isNull())
        c->exec(QStringLiteral("SELECT pkg_vorda.set_empresa(:empresa)"),
                {{QStringLiteral("empresa"), identity.company.toLongLong()}});
    return c;
}

} // namespace db
