#include "db/connection.h"

#include "core/settings.h"
#include "core/text.h"
#include "db/query.h"
#include "db/server_wording.h"
#include "db/sql_params.h"

#include <QDateTime>
#include <QDebug>
#include <QDeadlineTimer>
#include <QLocale>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <future>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <utility>

namespace db {

// --- DbError -----------------------------------------------------------------------------

DbError::DbError(const QString &message, const QString &sqlState, const QString &detail, const QString &serverText)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState), m_detail(detail),
      m_serverText(serverText)
{
}

DbError DbError::fromServer(const QString &serverMessage, const QString &sqlState, const QString &detail)
{
    const QString wording = serverErrorWording(sqlState);
    if (wording.isEmpty())
        return DbError(serverMessage, sqlState, detail);
    return DbError(wording, sqlState, detail, serverTextLine(serverMessage));
}

// --- type OIDs used for binding and reading ---------------------------------------------

namespace oid {
constexpr Oid Bool = 16, Bytea = 17, Char = 18, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25,
              Oidt = 26, Json = 114, Xml = 142, Float4 = 700, Float8 = 701, Unknown = 705, Bpchar = 1042,
              Varchar = 1043, Date = 1082, Time = 1083, Timestamp = 1114, TimestampTz = 1184,
              Interval = 1186, TimeTz = 1266, Numeric = 1700, Void = 2278, Uuid = 2950, Jsonb = 3802;
}

namespace {

QMutex registryMutex;
QHash<QString, Connection *> &registry()
{
    static QHash<QString, Connection *> r;
    return r;
}

// Prepared-statement names are unique for the life of the process and differ between two
// loads of the library, so a server session that outlives a connection object (the host's)
// never sees a name twice.
std::atomic<quint64> g_statementCounter{0};
const QByteArray &loadTag()
{
    static const QByteArray tag = QByteArray::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFull, 36);
    return tag;
}

// A login to a server that let a wait run out takes only this step per use of the connection
// (it goes on at the next use), so a silent server never holds the caller for long.
constexpr int kSilentServerStepMs = 250;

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

// --- binary result values ------------------------------------------------------------------

quint16 be16(const char *p) { return quint16((quint8(p[0]) << 8) | quint8(p[1])); }
quint32 be32(const char *p) { return (quint32(be16(p)) << 16) | be16(p + 2); }
quint64 be64(const char *p) { return (quint64(be32(p)) << 32) | be32(p + 4); }

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

const QDate &pgEpochDate()
{
    static const QDate d(2000, 1, 1);
    return d;
}

// Microseconds since 2000-01-01 00:00 as a wall-clock date-time (no time zone arithmetic).
QDateTime wallClock(qint64 us)
{
    if (us == std::numeric_limits<qint64>::max() || us == std::numeric_limits<qint64>::min())
        return QDateTime();   // infinity
    constexpr qint64 day = 86400LL * 1000000LL;
    const qint64 days = floorDiv(us, day);
    const qint64 rest = us - days * day;
    return QDateTime(pgEpochDate().addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest / 1000)));
}

QString timeText(qint64 us)
{
    const bool negative = us < 0;
    quint64 u = negative ? quint64(-(us + 1)) + 1 : quint64(us);
    const quint64 hours = u / 3600000000ULL;
    u %= 3600000000ULL;
    QString out = QStringLiteral("%1%2:%3:%4")
                      .arg(negative ? QStringLiteral("-") : QString())
                      .arg(hours, 2, 10, QLatin1Char('0'))
                      .arg(u / 60000000ULL, 2, 10, QLatin1Char('0'))
                      .arg((u / 1000000ULL) % 60, 2, 10, QLatin1Char('0'));
    if (const quint64 fraction = u % 1000000ULL) {
        QString f = QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        out += QLatin1Char('.') + f;
    }
    return out;
}

// An interval in PostgreSQL's "postgres" style ("1 year 2 mons 3 days 04:05:06").
QString intervalText(qint64 us, qint32 days, qint32 months)
{
    QStringList parts;
    auto unit = [&](qint64 n, const char *singular, const char *plural) {
        if (n != 0)
            parts << QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? singular : plural);
    };
    unit(months / 12, "year", "years");
    unit(months % 12, "mon", "mons");
    unit(days, "day", "days");
    if (us != 0 || parts.isEmpty())
        parts << timeText(us);
    return parts.join(QLatin1Char(' '));
}

QString numericText(const char *p, int length, bool *ok)
{
    *ok = length >= 8;
    if (!*ok)
        return QString();
    const int ndigits = qint16(be16(p));
    const int weight = qint16(be16(p + 2));
    const quint16 sign = be16(p + 4);
    if (sign == 0xC000)
        return QStringLiteral("NaN");
    if (sign == 0xD000)
        return QStringLiteral("inf");
    if (sign == 0xF000)
        return QStringLiteral("-inf");
    *ok = ndigits >= 0 && length >= 8 + 2 * ndigits;
    if (!*ok || ndigits == 0)
        return QStringLiteral("0");
    QString digits;
    digits.reserve(ndigits * 4 + 8);
    if (sign == 0x4000)
        digits += QLatin1Char('-');
    for (int i = 0; i < ndigits; ++i)
        digits += QStringLiteral("%1").arg(be16(p + 8 + 2 * i), 4, 10, QLatin1Char('0'));
    return digits + QLatin1Char('e') + QString::number((weight + 1 - ndigits) * 4);
}

QString uuidText(const char *p)
{
    const QString hex = QString::fromLatin1(QByteArray(p, 16).toHex());
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-')
           + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20);
}

std::optional<QVariant> decode(Oid type, const char *raw, int length);

// Text of one element of an array, as PostgreSQL writes it inside {...}.
std::optional<QString> elementText(Oid type, const char *raw, int length)
{
    const std::optional<QVariant> v = decode(type, raw, length);
    if (!v)
        return std::nullopt;
    QString text;
    switch (v->metaType().id()) {
    case QMetaType::Bool: text = v->toBool() ? QStringLiteral("t") : QStringLiteral("f"); break;
    case QMetaType::Double: text = QString::number(v->toDouble(), 'g', QLocale::FloatingPointShortest); break;
    case QMetaType::QDateTime:
        text = type == oid::Date ? v->toDateTime().toString(QStringLiteral("yyyy-MM-dd"))
                                 : v->toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        break;
    case QMetaType::QByteArray: text = QStringLiteral("\\x") + QString::fromLatin1(v->toByteArray().toHex()); break;
    default: text = v->toString(); break;
    }
    static const QString special = QStringLiteral("{},\"\\ ");
    bool quote = text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
    for (QChar c : std::as_const(text))
        quote = quote || special.contains(c) || c.isSpace();
    if (!quote)
        return text;
    QString out = QStringLiteral("\"");
    for (QChar c : std::as_const(text)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// A one-dimensional or nested array in PostgreSQL's text form ("{1,2,NULL}").
std::optional<QVariant> arrayText(const char *p, int length)
{
    if (length < 12)
        return std::nullopt;
    const int ndim = int(be32(p));
    const Oid element = be32(p + 8);
    if (ndim < 0 || ndim > 6 || length < 12 + 8 * ndim)
        return std::nullopt;
    if (ndim == 0)
        return QVariant(QStringLiteral("{}"));
    QVector<int> dims(ndim);
    qint64 total = 1;
    for (int d = 0; d < ndim; ++d) {
        dims[d] = int(be32(p + 12 + 8 * d));
        total *= dims[d];
    }
    const char *q = p + 12 + 8 * ndim;
    const char *end = p + length;
    QStringList items;
    for (qint64 i = 0; i < total; ++i) {
        if (end - q < 4)
            return std::nullopt;
        const int n = int(be32(q));
        q += 4;
        if (n < 0) {
            items << QStringLiteral("NULL");
            continue;
        }
        if (end - q < n)
            return std::nullopt;
        const std::optional<QString> t = elementText(element, q, n);
        if (!t)
            return std::nullopt;
        items << *t;
        q += n;
    }
    // Group the flat items by dimension, innermost first.
    for (int d = ndim - 1; d >= 0; --d) {
        QStringList grouped;
        for (qsizetype i = 0; i < items.size(); i += dims[d])
            grouped << QLatin1Char('{') + items.mid(i, dims[d]).join(QLatin1Char(',')) + QLatin1Char('}');
        items = grouped;
    }
    return QVariant(items.join(QLatin1Char(',')));
}

bool isArrayOf(Oid type)
{
    switch (type) {
    case 1000: case 1001: case 1002: case 1003: case 1005: case 1007: case 1009: case 1014: case 1015:
    case 1016: case 1021: case 1022: case 1028: case 1115: case 1182: case 1183: case 1185: case 1187:
    case 1231: case 1270: case 2951: case 199: case 143: case 3807:
        return true;
    default:
        return false;
    }
}

// A value in PostgreSQL's binary format; nothing for a type the station does not read.
std::optional<QVariant> decode(Oid type, const char *raw, int length)
{
    auto need = [&](int n) { return length == n; };
    switch (type) {
    case oid::Bool:
        return need(1) ? std::optional<QVariant>(QVariant(raw[0] != 0)) : std::nullopt;
    case oid::Int2:
        return need(2) ? std::optional<QVariant>(QVariant(int(qint16(be16(raw))))) : std::nullopt;
    case oid::Int4:
        return need(4) ? std::optional<QVariant>(QVariant(int(qint32(be32(raw))))) : std::nullopt;
    case oid::Oidt: {
        if (!need(4))
            return std::nullopt;
        const quint32 v = be32(raw);
        return v <= quint32(INT32_MAX) ? QVariant(int(v)) : QVariant(qlonglong(v));
    }
    case oid::Int8:
        return need(8) ? std::optional<QVariant>(QVariant(qlonglong(qint64(be64(raw))))) : std::nullopt;
    case oid::Float4: {
        if (!need(4))
            return std::nullopt;
        const quint32 bits = be32(raw);
        float f;
        std::memcpy(&f, &bits, 4);
        if (!std::isfinite(f))
            return QVariant(double(f));
        // The shortest text that reads back as this float, as a double (0.1f -> 0.1).
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, f).ptr;
        return QVariant(QByteArray(text, int(end - text)).toDouble());
    }
    case oid::Float8: {
        if (!need(8))
            return std::nullopt;
        const quint64 bits = be64(raw);
        double d;
        std::memcpy(&d, &bits, 8);
        return QVariant(d);
    }
    case oid::Numeric: {
        bool ok = false;
        const QString text = numericText(raw, length, &ok);
        if (!ok)
            return std::nullopt;
        if (text == QLatin1String("NaN"))
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (text == QLatin1String("inf") || text == QLatin1String("-inf"))
            return QVariant(text.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                              : std::numeric_limits<double>::infinity());
        return QVariant(text.toLatin1().toDouble());
    }
    case oid::Text: case oid::Varchar: case oid::Bpchar: case oid::Name: case oid::Char:
    case oid::Json: case oid::Xml: case oid::Unknown:
        return QVariant(QString::fromUtf8(raw, length));
    case oid::Jsonb:
        return length >= 1 ? std::optional<QVariant>(QVariant(QString::fromUtf8(raw + 1, length - 1))) : std::nullopt;
    case oid::Void:
        return QVariant(QString());
    case oid::Bytea:
        return QVariant(QByteArray(raw, length));
    case oid::Date: {
        if (!need(4))
            return std::nullopt;
        const qint32 days = qint32(be32(raw));
        if (days == INT32_MAX || days == INT32_MIN)
            return QVariant(QDateTime());   // infinity
        return QVariant(QDateTime(pgEpochDate().addDays(days), QTime(0, 0)));
    }
    case oid::Time:
        if (!need(8))
            return std::nullopt;
        return QVariant(QDateTime(QDate(1899, 12, 30), QTime::fromMSecsSinceStartOfDay(int(qint64(be64(raw)) / 1000))));
    case oid::TimeTz: {
        if (!need(12))
            return std::nullopt;
        const qint32 west = qint32(be32(raw + 8));   // seconds west of UTC
        const qint32 east = -west;
        const qint32 a = std::abs(east);
        QString zone = QStringLiteral("%1%2").arg(east < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(a / 3600, 2, 10, QLatin1Char('0'));
        if (a % 3600)
            zone += QStringLiteral(":%1").arg((a % 3600) / 60, 2, 10, QLatin1Char('0'));
        return QVariant(timeText(qint64(be64(raw))) + zone);
    }
    case oid::Timestamp:
        return need(8) ? std::optional<QVariant>(QVariant(wallClock(qint64(be64(raw))))) : std::nullopt;
    case oid::TimestampTz: {
        if (!need(8))
            return std::nullopt;
        const qint64 us = qint64(be64(raw));
        if (us == std::numeric_limits<qint64>::max() || us == std::numeric_limits<qint64>::min())
            return QVariant(QDateTime());
        constexpr qint64 epochOffsetMs = 946684800000LL;   // 2000-01-01 since 1970-01-01, UTC
        return QVariant(QDateTime::fromMSecsSinceEpoch(floorDiv(us, 1000) + epochOffsetMs, Qt::UTC).toLocalTime());
    }
    case oid::Interval:
        if (!need(16))
            return std::nullopt;
        return QVariant(intervalText(qint64(be64(raw)), qint32(be32(raw + 8)), qint32(be32(raw + 12))));
    case oid::Uuid:
        return need(16) ? std::optional<QVariant>(QVariant(uuidText(raw))) : std::nullopt;
    default:
        if (isArrayOf(type))
            return arrayText(raw, length);
        return std::nullopt;
    }
}

} // namespace

// --- parameters ----------------------------------------------------------------------------

// Parameter values as libpq takes them.
struct BoundValues {
    QVector<Oid> types;
    QVector<QByteArray> values;
    QVector<int> lengths;
    QVector<int> formats;
    QVector<bool> nulls;
};

namespace {

QByteArray checkedText(const QString &name, const QString &text)
{
    if (text.contains(QChar(0)))
        throw DbError(QStringLiteral("O valor do parâmetro \"%1\" contém o caractere nulo (código 0), "
                                     "que o banco de dados não aceita em textos.").arg(name),
                      QStringLiteral("22021"));
    return text.toUtf8();
}

// A parameter's name as the table of bind() keys it: case-folded (names written in lower
// case, as most are, are used as they are).
QString foldedName(const QString &name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return name.toCaseFolded();
    }
    return name;
}

BoundValues bind(const QStringList &names, const Params &params)
{
    BoundValues b;
    // Each name takes the first parameter of that name in any case. Many names over many
    // parameters (a statement made of several look-ups) find theirs by a table of the
    // parameters' case-folded names, each kept at its first occurrence.
    QHash<QString, int> first;
    const bool byTable = names.size() * params.size() > 256;
    if (byTable)
        for (int i = 0; i < params.size(); ++i) {
            const QString folded = foldedName(params.at(i).first);
            if (!first.contains(folded))
                first.insert(folded, i);
        }
    for (const QString &name : names) {
        QVariant v;
        if (byTable) {
            const auto at = first.constFind(foldedName(name));
            if (at != first.constEnd())
                v = params.at(at.value()).second;
        } else {
            v = param(params, name);
        }
        Oid type = 0;
        QByteArray text;
        int format = 0;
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
            case QMetaType::QByteArray:
                // The bytes themselves, in binary format.
                type = oid::Bytea;
                text = v.toByteArray();
                format = 1;
                break;
            case QMetaType::QString: {
                // Empty text is null, as everywhere in this system.
                const QString s = v.toString();
                isNull = s.isEmpty();
                text = checkedText(name, s);
                break;
            }
            default:
                type = 0; // text of unknown type: the server infers it from the context
                text = checkedText(name, v.toString());
                break;
            }
        }
        b.types << type;
        b.values << text;
        b.lengths << int(text.size());
        b.formats << format;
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

// --- one thread at a time -------------------------------------------------------------------

// Debug builds assert that no two threads use one connection at once; the same thread may
// re-enter (afterConnect runs statements while the connection opens).
class Connection::UseCheck {
public:
    explicit UseCheck(Connection &c)
#ifndef QT_NO_DEBUG
        : m_c(c)
    {
        void *self = QThread::currentThreadId();
        void *expected = nullptr;
        if (m_c.m_user.compare_exchange_strong(expected, self))
            m_outer = true;
        else
            Q_ASSERT_X(expected == self, "db::Connection", "a connection is used by one thread at a time");
    }
    ~UseCheck()
    {
        if (m_outer)
            m_c.m_user.store(nullptr);
    }

private:
    Connection &m_c;
    bool m_outer = false;
#else
    {
        Q_UNUSED(c);
    }
#endif
};

// --- registry -----------------------------------------------------------------------------

Connection::Connection(const QString &name) : m_name(name)
{
    bool ok = false;
    const int seconds = station::Settings::value(QStringLiteral("database/statement_timeout")).toInt(&ok);
    if (ok && seconds >= 0)
        m_statementTimeoutMs = seconds * 1000;
    const int answerWait = station::Settings::value(QStringLiteral("database/window_wait_ms")).toInt(&ok);
    if (ok && answerWait >= 0)
        m_answerWaitMs = answerWait;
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

void Connection::resetSessionState()
{
    forgetSessionValues();
    m_handleConninfo.clear();
    m_prepared.clear();
    m_transactionDepth = 0;
    m_transactionLost = false;
    m_lostCause.clear();
    m_lostServerText.clear();
    m_sessionRestored = true;
    m_role.clear();
    m_company = QVariant();
    m_backendPid = m_conn ? PQbackendPID(m_conn) : 0;
    m_sessionStatements.clear();
    m_abandoned = false;
    m_serverSilent = false;
    m_reconnecting = false;
    m_sessionGeneration.fetch_add(1, std::memory_order_relaxed);
}

void Connection::adopt(PGconn *handle)
{
    UseCheck use(*this);
    if (!handle)
        throw DbError(QStringLiteral("Conexão inválida: nenhum handle de banco de dados foi informado"));
    if (m_conn && m_owned)
        close();
    else if (m_conn)
        dropPreparedStatements();
    m_conn = handle;
    m_owned = false;
    resetSessionState();
}

void Connection::releaseHandle()
{
    UseCheck use(*this);
    if (!m_owned) {
        dropPreparedStatements();
        m_conn = nullptr;
        resetSessionState();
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
    // Several servers (a primary and its standbys): the login takes one that accepts writes.
    QString attrs = Settings::value(QStringLiteral("database/target_session_attrs")).trimmed();
    if (attrs.isEmpty() && Settings::value(QStringLiteral("database/host")).contains(QLatin1Char(',')))
        attrs = QStringLiteral("read-write");
    if (!attrs.isEmpty())
        parts << QStringLiteral("target_session_attrs=") + quoteConninfoValue(attrs);
    parts << QStringLiteral("application_name='saida_producao'");
    return withBoundedWaits(parts.join(QLatin1Char(' ')));
}

QString Connection::withBoundedWaits(const QString &conninfo)
{
    // A URI conninfo carries its own options; only key=value text can take defaults in front.
    if (conninfo.startsWith(QLatin1String("postgres://")) || conninfo.startsWith(QLatin1String("postgresql://")))
        return conninfo;
    bool ok = false;
    int connectTimeout = station::Settings::value(QStringLiteral("database/connect_timeout")).toInt(&ok);
    if (!ok || connectTimeout <= 0)
        connectTimeout = 10;
    // Options given later in a conninfo win, so the caller's own choices stay. The TCP user
    // timeout ends a connection whose sent data the server's machine no longer acknowledges
    // (a network path that drops packets), which keepalives alone do not notice while a
    // statement is out.
    return QStringLiteral("connect_timeout=%1 keepalives=1 keepalives_idle=30 keepalives_interval=10 "
                          "keepalives_count=3 tcp_user_timeout=15000 ")
               .arg(connectTimeout)
        + conninfo;
}

void Connection::open()
{
    openWith(directConninfo());
}

void Connection::openWith(const QString &conninfo)
{
    UseCheck use(*this);
    close();
    PGconn *c = PQconnectdb(withBoundedWaits(conninfo).toUtf8().constData());
    m_roundTrips.fetch_add(1, std::memory_order_relaxed);
    if (PQstatus(c) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        // Worded by what libpq's text tells (a failed login has no SQLSTATE); the state stays
        // 08001 for every failed login.
        throw DbError(serverErrorWording(loginFailureState(msg)), QStringLiteral("08001"), QString(),
                      serverTextLine(msg));
    }
    PQsetClientEncoding(c, "UTF8");
    m_conn = c;
    m_owned = true;
    resetSessionState();
    if (afterConnect) {
        m_restoring = true;
        try {
            afterConnect(*this);
        } catch (...) {
            m_restoring = false;
            close();
            throw;
        }
        m_restoring = false;
    }
}

void Connection::ensureOpen()
{
    if (!m_conn)
        open();
}

void Connection::dropPreparedStatements()
{
    // The host's session outlives this connection: leave no statements of the station behind.
    if (m_conn && !m_prepared.isEmpty() && PQstatus(m_conn) == CONNECTION_OK
        && PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
        QStringList sql;
        for (const QString &name : std::as_const(m_prepared))
            sql << QStringLiteral("DEALLOCATE ") + name;
        try {
            PQclear(static_cast<PGresult *>(control(sql.join(QStringLiteral("; ")))));
        } catch (...) {
        }
    }
    m_prepared.clear();
}

void Connection::close()
{
    UseCheck use(*this);
    closeQueries();
    // Answers not read yet go with the handle.
    m_thenPending.clear();
    m_behindNext.clear();
    if (m_conn && m_owned)
        PQfinish(m_conn);
    else
        dropPreparedStatements();
    m_conn = nullptr;
    m_owned = false;
    resetSessionState();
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

// --- the session's role and company -------------------------------------------------------------

QVariant Connection::sessionValue(const QString &key, const std::function<QVariant()> &read)
{
    {
        UseCheck use(*this);
        checkUsable();   // notices a new server session (no round trip)
        const auto kept = m_sessionValues.constFind(key);
        if (kept != m_sessionValues.constEnd())
            return kept.value();
    }
    const quint64 generation = m_sessionValuesGeneration;
    const QVariant value = read();
    // Kept only when the session did not change meanwhile.
    if (generation == m_sessionValuesGeneration)
        m_sessionValues.insert(key, value);
    return value;
}

void Connection::forgetSessionValues()
{
    m_sessionValues.clear();
    ++m_sessionValuesGeneration;
}

void Connection::setRole(const QString &role)
{
    forgetSessionValues();
    exec(QStringLiteral("SELECT set_config('role', :role, false)"), {{QStringLiteral("role"), role}});
    m_role = role;
}

void Connection::setCompany(double company)
{
    forgetSessionValues();
    exec(QStringLiteral("SELECT pkg_vorda.set_empresa(:empresa)"), {{QStringLiteral("empresa"), company}});
    m_company = company;
}

void Connection::restoreSession()
{
    const QString role = m_role;
    const QVariant company = m_company;
    m_restoring = true;
    try {
        // A handle adopted from the host got its login settings from the host; a new session
        // of it still needs the station's role, company and session rows.
        if (afterConnect && m_owned)
            afterConnect(*this);
        if (!role.isEmpty() && (role != m_role || !m_owned))
            setRole(role);
        if (company.isValid() && (company != m_company || !m_owned))
            setCompany(company.toDouble());
        replaySessionStatements();
    } catch (const DbError &e) {
        m_restoring = false;
        m_role = role;
        m_company = company;
        throw DbError(QStringLiteral("A conexão com o banco de dados foi restabelecida, mas a sessão não pôde ser "
                                     "restaurada: %1").arg(e.message()),
                      QStringLiteral("08006"), e.detail());
    } catch (...) {
        m_restoring = false;
        m_role = role;
        m_company = company;
        throw;
    }
    m_restoring = false;
    m_sessionRestored = true;
    m_sessionGeneration.fetch_add(1, std::memory_order_relaxed);
}

void Connection::replaySessionStatements()
{
    const auto statements = m_sessionStatements;
    for (const SessionStatement &s : statements)
        run(s.sql, s.params, false);
}

Result Connection::runSessionStatement(const QString &group, const QString &sql, const Params &params)
{
    Result r = exec(sql, params);
    m_sessionStatements.append({group, sql, params});
    return r;
}

void Connection::forgetSessionStatements(const QString &group)
{
    m_sessionStatements.removeIf([&group](const SessionStatement &s) { return s.group == group; });
}

void Connection::noticeLostServer()
{
    // A server that went away leaves the socket readable (its last message, then the end of
    // the stream): reading what is there tells a lost connection without sending anything.
    for (int i = 0; i < 8 && m_conn && PQstatus(m_conn) == CONNECTION_OK && !PQisBusy(m_conn); ++i) {
        pollfd p{PQsocket(m_conn), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !PQconsumeInput(m_conn))
            break;
    }
}

void Connection::checkSession()
{
    UseCheck use(*this);
    settleThen();
    if (!m_conn || m_transactionDepth > 0)
        return;
    if (!m_reconnecting && !m_abandoned)
        noticeLostServer();
    if (PQstatus(m_conn) != CONNECTION_OK && !m_owned)
        return;   // the host's handle: the host reconnects it
    if (!m_reconnecting && !m_abandoned && PQstatus(m_conn) == CONNECTION_OK && PQbackendPID(m_conn) == m_backendPid
        && m_sessionRestored)
        return;
    // A server known to be silent holds the caller only a short step (see reconnect).
    checkUsable();
}

// --- running statements ---------------------------------------------------------------------

void Connection::markTransactionLost(const QString &cause)
{
    if (m_transactionDepth > 0 && !m_transactionLost) {
        m_transactionLost = true;
        m_lostCause = cause;
    }
}

void Connection::raiseTransactionLost(const QString &cause, const QString &state)
{
    markTransactionLost(cause);
    QString message = QStringLiteral("A transação foi desfeita; nada do que ela fez foi gravado.");
    if (!m_lostCause.isEmpty())
        message += QLatin1Char(' ') + m_lostCause;
    throw DbError(message, state, QString(), m_lostServerText);
}

namespace {
bool waitReadable(int socket, const QDeadlineTimer &deadline);
}

void Connection::settleAbandonedStatement()
{
    // The answer of the statement left out on the host's handle: read it when it has come
    // (waiting only a short step for it), so the handle is the host's and the station's again.
    if (PQstatus(m_conn) == CONNECTION_OK && PQbackendPID(m_conn) == m_backendPid) {
        const QDeadlineTimer step(kSilentServerStepMs);
        for (;;) {
            if (!PQisBusy(m_conn)) {
                PGresult *r = PQgetResult(m_conn);
                if (!r)
                    break;
                PQclear(r);
                continue;
            }
            if (!waitReadable(PQsocket(m_conn), step) || !PQconsumeInput(m_conn))
                break;
        }
        if (PQstatus(m_conn) == CONNECTION_OK && PQisBusy(m_conn))
            throw DbError(serverErrorWording(QStringLiteral("08006")), QStringLiteral("08006"), QString(),
                          serverTextLine(QStringLiteral("the server has not answered the last statement yet")));
    }
    // Answered (the same session goes on: what the station holds is read again), broken or
    // reconnected by the host (the checks below).
    m_abandoned = false;
    m_serverSilent = false;
    if (PQstatus(m_conn) == CONNECTION_OK && PQbackendPID(m_conn) == m_backendPid) {
        m_sessionRestored = true;
        m_sessionGeneration.fetch_add(1, std::memory_order_relaxed);
    }
}

bool Connection::reconnect(int waitMs)
{
    // A login in steps (PQresetStart/PQresetPoll) that waits at most `waitMs` here; one the
    // server does not answer goes on at the next use, until the connect timeout gives it up.
    if (!m_reconnecting) {
        int connectTimeout = 0;
        PQconninfoOption *opts = PQconninfo(m_conn);
        for (PQconninfoOption *o = opts; o && o->keyword; ++o)
            if (o->val && std::strcmp(o->keyword, "connect_timeout") == 0)
                connectTimeout = std::atoi(o->val);
        PQconninfoFree(opts);
        if (connectTimeout <= 0)
            connectTimeout = 10;
        m_roundTrips.fetch_add(1, std::memory_order_relaxed);
        if (!PQresetStart(m_conn))
            return false;
        m_reconnecting = true;
        m_reconnectEndMs = QDeadlineTimer(std::max(connectTimeout, 2) * 1000).deadline();
        m_reconnectPoll = int(PGRES_POLLING_WRITING);
    }
    QDeadlineTimer attempt;
    attempt.setDeadline(m_reconnectEndMs);
    const QDeadlineTimer here(waitMs < 0 ? attempt.remainingTime() : std::min<qint64>(waitMs, attempt.remainingTime()));
    for (;;) {
        if (m_reconnectPoll == int(PGRES_POLLING_OK) || m_reconnectPoll == int(PGRES_POLLING_FAILED)) {
            m_reconnecting = false;
            return m_reconnectPoll == int(PGRES_POLLING_OK);
        }
        const bool reading = m_reconnectPoll == int(PGRES_POLLING_READING);
        // While the server is known to be silent, a wait for it is only a short step; once it
        // answers, the rest of the wait is its own.
        const qint64 left = here.remainingTime();
        const qint64 step = m_serverSilent ? std::min<qint64>(left, kSilentServerStepMs) : left;
        pollfd p{PQsocket(m_conn), short(reading ? POLLIN : POLLOUT), 0};
        const int rc = p.fd < 0 ? 1 : ::poll(&p, 1, int(std::max<qint64>(step, 0)));
        if (rc == 0 || (rc < 0 && errno != EINTR)) {
            if (attempt.hasExpired()) {
                m_reconnecting = false;   // given up: the next use starts anew
                return false;
            }
            return false;   // goes on at the next use
        }
        if (rc < 0)
            continue;
        if (reading)
            m_serverSilent = false;
        m_reconnectPoll = int(PQresetPoll(m_conn));
    }
}

void Connection::checkUsable()
{
    settleThen();
    if (!m_conn)
        ensureOpen();
    if (m_restoring)
        return;
    const QString lost = QStringLiteral("A conexão com o banco de dados foi perdida");
    if (m_abandoned)
        settleAbandonedStatement();
    // A server that restarted since the last statement: log in again now rather than fail
    // the next statement.
    if (!m_reconnecting)
        noticeLostServer();
    if (m_reconnecting || PQstatus(m_conn) != CONNECTION_OK) {
        markTransactionLost(lost + QLatin1Char('.'));
        if (!m_owned)
            throw DbError(lost + QLatin1Char('.'), QStringLiteral("08006"), QString(),
                          serverTextLine(QString::fromUtf8(PQerrorMessage(m_conn))));
        if (m_transactionLost && !m_reconnecting)
            m_lostServerText = serverTextLine(QString::fromUtf8(PQerrorMessage(m_conn)));
        m_prepared.clear();
        forgetSessionValues();
        m_sessionRestored = false;
        // A login waits as long as an answer (a short statement timeout is about the statement).
        const int wait = m_answerWaitMs > 0 ? m_answerWaitMs : (m_statementTimeoutMs > 0 ? m_statementTimeoutMs : -1);
        if (!reconnect(wait))
            throw DbError(lost + QLatin1Char('.'), QStringLiteral("08006"), QString(),
                          serverTextLine(m_reconnecting ? QStringLiteral("the server has not answered the login yet")
                                                        : QString::fromUtf8(PQerrorMessage(m_conn))));
        m_serverSilent = false;
        PQsetClientEncoding(m_conn, "UTF8");
        m_backendPid = PQbackendPID(m_conn);
    }
    if (PQbackendPID(m_conn) != m_backendPid) {
        // The host reconnected its handle: a new server session without our statements.
        markTransactionLost(lost + QLatin1Char('.'));
        m_prepared.clear();
        forgetSessionValues();
        m_backendPid = PQbackendPID(m_conn);
        m_sessionRestored = false;
    }
    if (!m_sessionRestored)
        restoreSession();
    if (m_transactionLost)
        raiseTransactionLost(QString(), QStringLiteral("08007"));
    if (m_transactionDepth > 0 && PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        raiseTransactionLost(QStringLiteral("A transação foi encerrada fora da estação."));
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
    // 57P01..57P03: the server ends the session (administrator, shutdown, crash).
    if (PQstatus(m_conn) != CONNECTION_OK || state.startsWith(QLatin1String("57P0"))) {
        QString wording = serverErrorWording(state);
        if (!state.startsWith(QLatin1String("57P0")))
            wording = serverErrorWording(QStringLiteral("08006"));
        if (state.isEmpty() || !state.startsWith(QLatin1String("08")))
            state = QStringLiteral("08006");
        markTransactionLost(QStringLiteral("A conexão com o banco de dados foi perdida."));
        throw DbError(wording, state, detail, serverTextLine(message));
    }
    throw DbError::fromServer(message, state, detail);
}

namespace {

// A statement that may change the session's role, user or company (the kept session values).
bool changesSession(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("set_empresa|set_config\\s*\\(\\s*'role'|\\b(set|reset)\\s+(role|session)\\b|\\breset\\s+all\\b"
                       "|\\bdiscard\\s+all\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return sql.contains(re);
}

// Waits until the socket can be read or the deadline passes; false on time out.
bool waitReadable(int socket, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{socket, POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        const int rc = ::poll(&p, 1, left < 0 ? -1 : int(std::min<qint64>(left, INT32_MAX)));
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
        if (errno != EINTR)
            return true;   // let libpq report the socket's trouble
    }
}

// Asks the server to cancel the running statement. PQcancel opens a connection of its own
// and can block as long as the server does not answer, so it runs on a thread of its own
// that owns everything it touches. The future is ready once the server took the request.
std::future<void> requestCancel(PGconn *conn)
{
    PGcancel *cancel = PQgetCancel(conn);
    if (!cancel)
        return {};
    auto taken = std::make_shared<std::promise<void>>();
    std::future<void> f = taken->get_future();
    try {
        std::thread([cancel, taken] {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
            taken->set_value();
        }).detach();
    } catch (...) {
        PQfreeCancel(cancel);
        return {};
    }
    return f;
}

bool failed(PGresult *r)
{
    const ExecStatusType s = PQresultStatus(r);
    return s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK && s != PGRES_EMPTY_QUERY;
}

// The tables of a prepared statement changed shape since it was prepared (a view redefined
// with other column types): "cached plan must not change result type", SQLSTATE 0A000, in any
// server language.
const QLatin1String kReshapedState("0A000");

bool reshapedSincePrepared(PGresult *r)
{
    return failed(r) && QLatin1String(PQresultErrorField(r, PG_DIAG_SQLSTATE)) == kReshapedState;
}

} // namespace

// The wait for one answer: the shorter of the statement timeout and the answer wait, then a
// cancel with its own short wait.
struct Connection::AnswerWait {
    explicit AnswerWait(int ms) : bound(ms), deadline(ms > 0 ? QDeadlineTimer(ms) : QDeadlineTimer(QDeadlineTimer::Forever)) {}
    int bound;
    QDeadlineTimer deadline;
    bool cancelled = false;
    bool silent = false;
    std::future<void> cancel;
    // Waits until libpq holds a whole message (or the connection failed); false when the
    // server answered neither the statement nor its cancel in time.
    bool input(PGconn *conn)
    {
        while (PQisBusy(conn)) {
            if (!waitReadable(PQsocket(conn), deadline)) {
                if (!cancelled) {
                    cancelled = true;
                    cancel = requestCancel(conn);
                    deadline = QDeadlineTimer(kCancelWaitMs);
                    continue;
                }
                silent = true;   // not even the cancel was answered
                return false;
            }
            if (!PQconsumeInput(conn))
                break;
        }
        return true;
    }
};

int Connection::answerBound() const
{
    int bound = m_statementTimeoutMs;
    if (m_answerWaitMs > 0 && (bound <= 0 || m_answerWaitMs < bound))
        bound = m_answerWaitMs;
    return bound;
}

void *Connection::exchange(const std::function<int()> &send)
{
    settleThen();
    m_roundTrips.fetch_add(1, std::memory_order_relaxed);
    if (!send())
        raise(QStringLiteral("Falha ao enviar o comando"), nullptr);
    AnswerWait wait(answerBound());
    PGresult *kept = nullptr;
    while (wait.input(m_conn)) {
        PGresult *r = PQgetResult(m_conn);
        if (!r)
            break;
        keepAnswer(kept, r);
        if (PQstatus(m_conn) != CONNECTION_OK)
            break;
    }
    return endAnswer(wait, kept);
}

void Connection::keepAnswer(PGresult *&kept, PGresult *r)
{
    // The first failure wins; otherwise the last result.
    if (!kept || !failed(kept)) {
        PQclear(kept);
        kept = r;
    } else {
        PQclear(r);
    }
}

void Connection::giveUpSocket()
{
    // The server's backend sees the end of the stream as soon as it runs again; the next use
    // logs in anew.
    ::shutdown(PQsocket(m_conn), SHUT_RDWR);
    PQconsumeInput(m_conn);
}

void *Connection::endAnswer(AnswerWait &wait, PGresult *kept)
{
    // A statement that ended while its cancel was on the way: the next one is sent only once
    // the server took the cancel, else a request it takes later could cancel that next
    // statement. A connection of its own then gives the session up after this answer (the
    // next use logs in anew); the host's handle goes on.
    if (wait.cancelled && !wait.silent && wait.cancel.valid() && m_owned && PQstatus(m_conn) == CONNECTION_OK
        && wait.cancel.wait_for(std::chrono::milliseconds(std::max<qint64>(wait.deadline.remainingTime(), 500)))
               != std::future_status::ready) {
        giveUpSocket();
    }
    const QString seconds = txt::segundos(wait.bound / 1000.0);
    if (wait.silent) {
        PQclear(kept);
        loseSilentSession(seconds);
    }
    if (wait.cancelled && kept && failed(kept)
        && QByteArray(PQresultErrorField(kept, PG_DIAG_SQLSTATE)) == "57014") {
        PQclear(kept);
        throw DbError(QStringLiteral("O comando excedeu o tempo limite de %1 e foi cancelado.").arg(seconds),
                      QStringLiteral("57014"));
    }
    if (!kept)
        raise(QStringLiteral("Falha ao executar o comando"), nullptr);
    return kept;
}

void Connection::loseSilentSession(const QString &seconds)
{
    // The server answered neither the statement nor its cancel: the session is given up.
    m_serverSilent = true;
    markTransactionLost(QStringLiteral("A conexão com o banco de dados foi perdida."));
    forgetSessionValues();
    if (m_owned) {
        // The server's backend sees the end of the stream as soon as it runs again, and ends
        // (its open transaction undone); the next use logs in anew.
        giveUpSocket();
    } else {
        // The host's handle stays open with the statement out; the station leaves it alone
        // until the answer has come or the host reconnected it.
        m_abandoned = true;
    }
    m_sessionRestored = false;
    throw DbError(serverErrorWording(QStringLiteral("08006")) + QStringLiteral(" O servidor de banco de dados não "
                                                                              "respondeu em %1.").arg(seconds),
                  QStringLiteral("08006"));
}

void *Connection::control(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    return exchange([&] { return PQsendQuery(m_conn, text.constData()); });
}

void Connection::commandOk(void *pgresult, const QString &fallback)
{
    PGresult *r = static_cast<PGresult *>(pgresult);
    if (failed(r))
        raise(fallback, r);
    PQclear(r);
}

Result Connection::exec(const QString &sql, const Params &params)
{
    return run(sql, params, false);
}

Result Connection::execPrepared(const QString &sql, const Params &params)
{
    return run(sql, params, true);
}

// A statement ready to send: its text with $n parameters and its values bound.
struct Connection::Ready {
    QString text;
    QByteArray utf8;
    QString key;   // its prepared statement's key: the text and the parameter types
    BoundValues b;
    QVector<const char *> values;
    int count() const { return int(values.size()); }
};

Connection::Ready Connection::ready(const QString &sql, const Params &params)
{
    if (sql.contains(QChar(0)))
        throw DbError(QStringLiteral("O comando contém o caractere nulo (código 0)."), QStringLiteral("22021"));
    // The same statements come back box after box: their conversion is kept per thread (a
    // bounded number of texts).
    struct Converted {
        ParsedSql parsed;
        QByteArray utf8;
        QVector<Oid> types;   // the parameter types it was last bound with, and its key then
        QString key;
    };
    static thread_local QHash<QString, Converted> convertidos;
    auto kept = convertidos.find(sql);
    if (kept == convertidos.end()) {
        if (convertidos.size() >= 512)
            convertidos.clear();
        Converted c{parseNamedParams(sql), {}, {}, {}};
        c.utf8 = c.parsed.text.toUtf8();
        kept = convertidos.insert(sql, c);
    }
    const ParsedSql &parsed = kept->parsed;
    Ready s;
    s.b = bind(parsed.names, params);
    s.text = parsed.text;
    s.utf8 = kept->utf8;
    // The text with its parameter types names the prepared statement; the same types as the
    // last time (box after box) give the same key without writing it again.
    if (kept->key.isEmpty() || kept->types != s.b.types) {
        QString key = s.text;
        for (Oid t : s.b.types)
            key += QLatin1Char(';') + QString::number(t);
        kept->types = s.b.types;
        kept->key = key;
    }
    s.key = kept->key;
    const int n = int(parsed.names.size());
    s.values.resize(n);
    for (int i = 0; i < n; ++i)
        s.values[i] = s.b.nulls[i] ? nullptr : s.b.values[i].constData();
    return s;
}

void Connection::traceStatement(const QString &sql)
{
    // STATION_SQL_TRACE=1: each statement's text (never its values) on the debug output, to
    // see what a benchmark's round trips are.
    static const bool trace = qEnvironmentVariableIsSet("STATION_SQL_TRACE");
    if (trace)
        qDebug().noquote() << "sql" << m_name << QString(sql).simplified().left(160);
}

QString Connection::prepare(const Ready &s)
{
    QString stmt = m_prepared.value(s.key);
    if (stmt.isEmpty()) {
        stmt = QStringLiteral("station_%1_%2")
                   .arg(QLatin1String(loadTag()))
                   .arg(g_statementCounter.fetch_add(1, std::memory_order_relaxed) + 1);
        const QByteArray name = stmt.toLatin1();
        commandOk(exchange([&] { return PQsendPrepare(m_conn, name.constData(), s.utf8.constData(), s.count(), s.b.types.constData()); }),
                  QStringLiteral("Falha ao preparar o comando"));
        m_prepared.insert(s.key, stmt);
    }
    return stmt;
}

namespace {
constexpr int kBinaryResults = 1;
} // namespace

Result Connection::run(const QString &sql, const Params &params, bool prepared)
{
    UseCheck use(*this);
    // Statements queued by sendBehindNext() go behind this one.
    if (const QVector<Statement> then = takeBehindNext(); !then.isEmpty()) {
        if (prepared)
            return execPreparedThen(sql, params, then);
        return runOneThen(sql, params, false, then);
    }
    const Ready s = ready(sql, params);
    checkUsable();
    if (changesSession(s.text))
        forgetSessionValues();
    traceStatement(sql);

    PGresult *r = nullptr;
    if (prepared) {
        for (int attempt = 1;; ++attempt) {
            const QByteArray name = prepare(s).toLatin1();
            r = static_cast<PGresult *>(exchange([&] {
                return PQsendQueryPrepared(m_conn, name.constData(), s.count(), s.values.constData(), s.b.lengths.constData(),
                                           s.b.formats.constData(), kBinaryResults);
            }));
            // Reshaped since it was prepared: outside a transaction it is prepared anew, once.
            if (attempt == 1 && m_transactionDepth == 0 && reshapedSincePrepared(r)) {
                PQclear(r);
                r = nullptr;
                forgetPrepared(s.key);
                continue;
            }
            break;
        }
    } else {
        r = static_cast<PGresult *>(exchange([&] {
            return PQsendQueryParams(m_conn, s.utf8.constData(), s.count(), s.b.types.constData(), s.values.constData(),
                                     s.b.lengths.constData(), s.b.formats.constData(), kBinaryResults);
        }));
    }
    return result(r);
}

void Connection::forgetPrepared(const QString &key)
{
    const QString stmt = m_prepared.take(key);
    if (!stmt.isEmpty())
        PQclear(static_cast<PGresult *>(control(QStringLiteral("DEALLOCATE ") + stmt)));
}

Result Connection::result(void *pgresult)
{
    PGresult *r = static_cast<PGresult *>(pgresult);
    if (failed(r))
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
        for (int c = 0; c < cols; ++c) {
            if (PQgetisnull(r, row, c))
                continue;
            std::optional<QVariant> v = decode(types[c], PQgetvalue(r, row, c), PQgetlength(r, row, c));
            if (!v) {
                const QString column = columns[c].serverName;
                PQclear(r);
                throw DbError(QStringLiteral("A coluna \"%1\" tem um tipo de dado (oid %2) que a estação não lê; "
                                             "converta-a para texto no comando.")
                                  .arg(column)
                                  .arg(types[c]),
                              QStringLiteral("0A000"));
            }
            values[c] = std::move(*v);
        }
        result.appendRow(std::move(values));
    }
    const char *affected = PQcmdTuples(r);
    result.setRowsAffected(affected && *affected ? QByteArray(affected).toLongLong() : 0);
    PQclear(r);
    return result;
}

// --- statements sent behind another ----------------------------------------------------------

void Connection::sendBehindNext(const QVector<Statement> &then)
{
    UseCheck use(*this);
    settleThen();
    m_then.clear();
    m_behindNext = then;
}

QVector<Connection::Statement> Connection::takeBehindNext()
{
    if (m_behindNext.isEmpty() || m_transactionDepth > 0 || m_restoring)
        return {};
    return std::exchange(m_behindNext, {});
}

void Connection::runThen(const QVector<Statement> &then)
{
    for (const Statement &t : then) {
        ThenAnswer a;
        try {
            ScopedStatementTimeout limit(*this, t.answerWaitMs);
            a.result = run(t.sql, t.params, true);
        } catch (const DbError &e) {
            a.error = e;
        }
        m_then.append(a);
    }
}

Result Connection::runOneThen(const QString &sql, const Params &params, bool prepared, const QVector<Statement> &then)
{
    // The others run also when the first fails; its error is thrown after them.
    std::optional<Result> first;
    std::optional<DbError> failure;
    try {
        first = run(sql, params, prepared);
    } catch (const DbError &e) {
        failure = e;
    }
    runThen(then);
    if (failure)
        throw *failure;
    return std::move(*first);
}

Result Connection::execPreparedThen(const QString &sql, const Params &params, const QVector<Statement> &then)
{
    UseCheck use(*this);
    settleThen();
    m_then.clear();
    m_behindNext.clear();
    // Inside a transaction, or on the host's handle, one after another as before.
    checkUsable();
    if (then.isEmpty() || m_transactionDepth > 0 || !m_owned)
        return runOneThen(sql, params, true, then);
    const Ready first = ready(sql, params);
    if (changesSession(first.text))
        forgetSessionValues();
    const QByteArray firstName = prepare(first).toLatin1();   // a round trip of its own only the first time
    // A statement behind it that cannot be bound or prepared keeps its error and stays out of
    // the message: it never holds up the first.
    m_then.resize(then.size());
    QVector<Ready> behind;
    QVector<QByteArray> names;
    QVector<Pending> pending;
    for (int i = 0; i < then.size(); ++i) {
        try {
            Ready s = ready(then.at(i).sql, then.at(i).params);
            if (changesSession(s.text))
                forgetSessionValues();
            names.append(prepare(s).toLatin1());
            pending.append({i, s.key, then.at(i).answerWaitMs});
            behind.append(std::move(s));
        } catch (const DbError &e) {
            m_then[i].error = e;
        }
    }
    traceStatement(sql);
    for (const Statement &t : then)
        traceStatement(t.sql);
    // One message: each statement with a sync of its own (its own transaction: a failing one
    // leaves the others).
    m_roundTrips.fetch_add(1, std::memory_order_relaxed);
    auto send = [this](const QByteArray &name, const Ready &s) {
        return PQsendQueryPrepared(m_conn, name.constData(), s.count(), s.values.constData(), s.b.lengths.constData(),
                                   s.b.formats.constData(), kBinaryResults)
                   == 1
               && PQpipelineSync(m_conn) == 1;
    };
    bool sent = PQenterPipelineMode(m_conn) == 1 && send(firstName, first);
    for (int i = 0; sent && i < behind.size(); ++i)
        sent = send(names.at(i), behind.at(i));
    if (!sent) {
        // Nothing can be read back for what was not sent: the connection is given up and
        // logs in again on its next use.
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        giveUpSocket();
        throw DbError(serverErrorWording(QStringLiteral("08006")), QStringLiteral("08006"), QString(), serverTextLine(why));
    }
    m_thenPending = pending;
    PGresult *answer = static_cast<PGresult *>(pipelineAnswer());
    if (m_thenPending.isEmpty())
        leavePipeline();
    // The statement's tables changed shape since it was prepared: prepared anew and run
    // again, as run() does (the statements behind it are read first).
    if (reshapedSincePrepared(answer)) {
        PQclear(answer);
        forgetPrepared(first.key);
        return run(sql, params, true);
    }
    return result(answer);
}

void *Connection::pipelineAnswer()
{
    // One statement's result, the end of its results and its sync.
    AnswerWait wait(answerBound());
    PGresult *kept = nullptr;
    int ends = 0;
    while (wait.input(m_conn) && PQstatus(m_conn) == CONNECTION_OK) {
        PGresult *r = PQgetResult(m_conn);
        if (!r) {
            if (++ends > 2)
                break;   // nothing more is coming
            continue;
        }
        ends = 0;
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        keepAnswer(kept, r);
    }
    if (!kept && !wait.silent && PQstatus(m_conn) == CONNECTION_OK)
        kept = PQmakeEmptyPGresult(m_conn, PGRES_FATAL_ERROR);
    return endAnswer(wait, kept);
}

void Connection::leavePipeline()
{
    m_thenPending.clear();
    if (m_conn && PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF && !PQexitPipelineMode(m_conn))
        giveUpSocket();   // answers left that could not be read
}

void Connection::settleThen()
{
    if (m_thenPending.isEmpty())
        return;
    // Read in order; once one cannot be read, neither can those after it.
    const QVector<Pending> pending = std::exchange(m_thenPending, {});
    std::optional<DbError> lost;
    QStringList reshaped;
    for (const Pending &p : pending) {
        ThenAnswer &a = m_then[p.index];
        if (lost) {
            a.error = *lost;
            continue;
        }
        try {
            ScopedStatementTimeout limit(*this, p.answerWaitMs);
            a.result = result(pipelineAnswer());
        } catch (const DbError &e) {
            a.error = e;
            if (!m_conn || PQstatus(m_conn) != CONNECTION_OK || m_serverSilent)
                lost = e;
            // Prepared before its tables changed shape: prepared anew when it comes again.
            if (e.sqlState() == kReshapedState)
                reshaped << p.key;
        }
    }
    leavePipeline();
    if (lost)
        return;
    for (const QString &key : std::as_const(reshaped)) {
        try {
            forgetPrepared(key);
        } catch (const DbError &) {
            // The next use meets whatever went wrong; the statement is forgotten here anyway.
        }
    }
}

Result Connection::takeThen(int i)
{
    UseCheck use(*this);
    settleThen();
    // Queued behind a statement that has not come: run now.
    runThen(takeBehindNext());
    if (i < 0 || i >= m_then.size() || m_then.at(i).taken)
        throw DbError(QStringLiteral("Não há resposta guardada para este comando."));
    ThenAnswer &a = m_then[i];
    a.taken = true;
    if (a.error)
        throw *a.error;
    return std::move(a.result);
}

// --- transactions ---------------------------------------------------------------------------

void Connection::begin()
{
    UseCheck use(*this);
    checkUsable();
    if (m_transactionDepth == 0) {
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            throw DbError(QStringLiteral("Já existe uma transação aberta nesta sessão do banco de dados."),
                          QStringLiteral("25001"));
        commandOk(control(QStringLiteral("BEGIN")), QStringLiteral("Falha ao iniciar a transação"));
    } else {
        commandOk(control(QStringLiteral("SAVEPOINT station_sp%1").arg(m_transactionDepth)),
                  QStringLiteral("Falha ao iniciar a transação"));
    }
    ++m_transactionDepth;
}

void Connection::commit()
{
    UseCheck use(*this);
    if (m_transactionDepth <= 0)
        return;
    checkUsable();
    if (m_transactionDepth == 1) {
        PGresult *r = static_cast<PGresult *>(control(QStringLiteral("COMMIT")));
        if (failed(r)) {
            // The server ended the transaction without committing it.
            try {
                raise(QStringLiteral("Falha ao gravar a transação"), r);
            } catch (const DbError &e) {
                raiseTransactionLost(e.message(), e.sqlState().isEmpty() ? QStringLiteral("40000") : e.sqlState());
            }
        }
        // COMMIT of a failed transaction answers ROLLBACK.
        const bool committed = QByteArray(PQcmdStatus(r)) == "COMMIT";
        PQclear(r);
        if (!committed)
            raiseTransactionLost(QStringLiteral("Um comando da transação falhou antes da gravação."));
        m_transactionDepth = 0;
        return;
    }
    commandOk(control(QStringLiteral("RELEASE SAVEPOINT station_sp%1").arg(m_transactionDepth - 1)),
              QStringLiteral("Falha ao gravar a transação"));
    --m_transactionDepth;
}

void Connection::rollback()
{
    UseCheck use(*this);
    if (m_transactionDepth <= 0)
        return;
    --m_transactionDepth;
    if (m_transactionLost) {
        // Nothing left on the server to undo; the scopes only close.
        if (m_transactionDepth == 0) {
            m_transactionLost = false;
            m_lostCause.clear();
            m_lostServerText.clear();
            if (m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
                PQclear(static_cast<PGresult *>(control(QStringLiteral("ROLLBACK"))));
        }
        return;
    }
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        // Gone with the connection.
        if (m_transactionDepth > 0) {
            m_transactionLost = true;
            m_lostCause = QStringLiteral("A conexão com o banco de dados foi perdida.");
        }
        return;
    }
    if (m_transactionDepth == 0) {
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            commandOk(control(QStringLiteral("ROLLBACK")), QStringLiteral("Falha ao desfazer a transação"));
        return;
    }
    try {
        const QString sp = QStringLiteral("station_sp%1").arg(m_transactionDepth);
        commandOk(control(QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1").arg(sp)),
                  QStringLiteral("Falha ao desfazer a transação"));
    } catch (const DbError &e) {
        // The savepoint could not be restored: the whole transaction goes.
        m_transactionLost = true;
        m_lostCause = e.message();
        if (m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
            try {
                PQclear(static_cast<PGresult *>(control(QStringLiteral("ROLLBACK"))));
            } catch (...) {
            }
        }
        throw;
    }
}

// --- background connections -----------------------------------------------------------------

SessionIdentity Connection::identity()
{
    UseCheck use(*this);
    checkUsable();
    SessionIdentity id;
    // A handle's options stay what they were at its login (a reset logs in with the same ones):
    // read once a handle.
    if (m_handleConninfo.isEmpty()) {
        PQconninfoOption *opts = PQconninfo(m_conn);
        QStringList parts;
        for (PQconninfoOption *o = opts; o && o->keyword; ++o) {
            if (o->val && *o->val)
                parts << QString::fromLatin1(o->keyword) + QLatin1Char('=') + quoteConninfoValue(QString::fromUtf8(o->val));
        }
        PQconninfoFree(opts);
        m_handleConninfo = parts.join(QLatin1Char(' '));
    }
    id.conninfo = m_handleConninfo;
    id.statementTimeoutMs = m_statementTimeoutMs;
    id.answerWaitMs = m_answerWaitMs;
    const QVariantList kept = sessionValue(QStringLiteral("identity"), [this] {
                                  const Result r = exec(QStringLiteral(
                                      "SELECT CASE WHEN current_user <> session_user THEN current_user::text END AS role, "
                                      "pkg_vorda.get_empresa() AS empresa"));
                                  return r.rowCount() > 0 ? QVariant(QVariantList{r.value(0, 0), r.value(0, 1)})
                                                          : QVariant(QVariantList{});
                              }).toList();
    if (kept.size() == 2) {
        id.role = kept.at(0).toString();
        id.company = kept.at(1);
    }
    return id;
}

std::unique_ptr<Connection> Connection::openLike(const QString &name, const SessionIdentity &identity,
                                                const std::function<void(Connection &)> &afterConnect)
{
    auto c = std::make_unique<Connection>(name);
    if (identity.statementTimeoutMs > 0)
        c->setStatementTimeout(identity.statementTimeoutMs);
    if (identity.answerWaitMs >= 0)
        c->setAnswerWait(identity.answerWaitMs);
    c->afterConnect = afterConnect;
    // The login waits about as long as a statement's answer (libpq counts whole seconds, at
    // least 2); later options of a conninfo win.
    QString conninfo = identity.conninfo;
    if (c->answerWait() > 0 && !conninfo.contains(QLatin1String("://")))
        conninfo += QStringLiteral(" connect_timeout=%1").arg(std::max(2, (c->answerWait() + 999) / 1000));
    c->openWith(conninfo);
    if (!identity.role.isEmpty())
        c->setRole(identity.role);
    if (identity.company.isValid() && !identity.company.isNull())
        c->setCompany(identity.company.toDouble());
    return c;
}

} // namespace db
