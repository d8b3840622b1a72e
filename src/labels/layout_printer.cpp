#include "labels/layout_printer.h"

#include "core/error.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/result.h"
#include "db/u_vorda.h"
#include "labels/code_page.h"
#include "labels/printer_output.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <libpq-fe.h>
#include <mutex>

namespace labels {

namespace {

const QString kCR = QStringLiteral("\r");

enum class DataKind { Number, DateTime, Text, None };

// Number, date-time (with time of day) and text columns print; others are left out.
DataKind dataKind(unsigned oid)
{
    switch (oid) {
    case 20: case 21: case 23: case 26: case 700: case 701: case 1700:
        return DataKind::Number;
    case 1114: case 1184:
        return DataKind::DateTime;
    case 18: case 19: case 25: case 1042: case 1043:
        return DataKind::Text;
    default:
        return DataKind::None;
    }
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// An SQL string literal; empty text is null, as the layouts were written for.
QString sqlLiteral(const QString &s)
{
    if (s.isEmpty())
        return QStringLiteral("NULL");
    QString out = s;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString sqlIdentifier(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString intOrNull(const QVariant &v)
{
    if (isNull(v))
        return QStringLiteral("NULL");
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? QString::number(n) : QStringLiteral("NULL");
}

const QString kLayoutSql = QStringLiteral(
    "SELECT ID_LAYOUT_EXP, DESCRICAO, SQL, ATIVO, COALESCE(NOVO_LAYOUT, 0) AS NOVO_LAYOUT "
    "FROM VORDA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :id_layout_exp");

const QString kFieldsSql = QStringLiteral(
    "SELECT c.TIPO, c.CONTEUDO, c.FORMATO, c.TAMANHO, c.ELIMINA_ESPACO_VAZIO, "
    "       r.ORDEM AS ORDEM_REGISTRO, r.FIXO "
    "  FROM VORDA_VEN.LAYOUT_EXP_CAMPO c "
    "  JOIN VORDA_VEN.LAYOUT_EXP_REGISTRO r ON r.ID_LAYOUT_EXP_REGISTRO = c.ID_LAYOUT_EXP_REGISTRO "
    " WHERE r.ID_LAYOUT_EXP = :id_layout_exp "
    " ORDER BY r.ORDEM, c.ORDEM");

// The print step's read: the layout (first row) and its fields in order (the rows after it)
// and, for a record-and-field layout, the record of its use (which printing one makes in any
// case), in one statement. USO counts the uses recorded (0 or 1). The use is bookkeeping: it
// waits for a locked layout row only :lock_timeout milliseconds (the setting lives as long as
// the statement's own transaction).
const QString kLayoutPrintSql = QStringLiteral(
    "WITH espera AS MATERIALIZED (SELECT set_config('lock_timeout', :lock_timeout, true) AS v), "
    "L AS ( "
    "  SELECT ID_LAYOUT_EXP, DESCRICAO, SQL, ATIVO, COALESCE(NOVO_LAYOUT, 0) AS NOVO_LAYOUT "
    "    FROM VORDA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :id_layout_exp), "
    "uso AS ( "
    "  SELECT pkg_layout_exp.setar_data_utilizacao(id_layout_exp => L.ID_LAYOUT_EXP) "
    "    FROM espera, L WHERE L.NOVO_LAYOUT <> 1 AND L.ID_LAYOUT_EXP <> 0) "
    "SELECT L.ID_LAYOUT_EXP, L.DESCRICAO, L.SQL, L.ATIVO, L.NOVO_LAYOUT, (SELECT count(*) FROM uso) AS USO, "
    "       NULL AS TIPO, NULL AS CONTEUDO, NULL AS FORMATO, NULL AS TAMANHO, NULL AS ELIMINA_ESPACO_VAZIO, "
    "       NULL AS ORDEM_REGISTRO, NULL AS FIXO, 0 AS LINHA, NULL AS ORDEM_CAMPO "
    "  FROM L "
    "UNION ALL "
    "SELECT NULL, NULL, NULL, NULL, NULL, NULL, "
    "       c.TIPO, c.CONTEUDO, c.FORMATO, c.TAMANHO, c.ELIMINA_ESPACO_VAZIO, r.ORDEM, r.FIXO, 1, c.ORDEM "
    "  FROM L "
    "  JOIN VORDA_VEN.LAYOUT_EXP_REGISTRO r ON r.ID_LAYOUT_EXP = L.ID_LAYOUT_EXP "
    "  JOIN VORDA_VEN.LAYOUT_EXP_CAMPO c ON c.ID_LAYOUT_EXP_REGISTRO = r.ID_LAYOUT_EXP_REGISTRO "
    " ORDER BY LINHA, ORDEM_REGISTRO, ORDEM_CAMPO");

const QString kTemplateSql = QStringLiteral(
    "SELECT SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI "
    "FROM VORDA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :id_layout_exp AND NOVO_LAYOUT = 1");

const QString kResolutionSql = QStringLiteral(
    "SELECT RESOLUCAO_IMPRESSORA_ZEBRA FROM VORDA_PCP.PARAMETRO_BALANCA "
    "WHERE CODIGO_EMPRESA = pkg_vorda.get_empresa() AND ESTACAO = :estacao");

// The layout's use with a short wait for its row (see RegistraUsoLayoutBreve).
const QString kRegistraUsoBreve = QStringLiteral(
    "WITH espera AS MATERIALIZED (SELECT set_config('lock_timeout', :lock_timeout, true) AS v) "
    "SELECT pkg_layout_exp.setar_data_utilizacao(id_layout_exp => :id_layout_exp) FROM espera");

// Converts a list entry to the value bound with its data type; false when it does not convert.
bool typedValue(const TParametrosEtiqueta &p, QVariant &out)
{
    if (isNull(p.valor)) {
        out = QVariant();
        return true;
    }
    bool ok = false;
    switch (p.tipoDados) {
    case ftString:
        out = p.valor.toString();
        return true;
    case ftInteger: {
        const qint64 n = p.valor.toLongLong(&ok);
        if (!ok) {
            const double d = p.valor.toDouble(&ok);
            ok = ok && d == qint64(d);
            out = qint64(d);
        } else {
            out = n;
        }
        return ok;
    }
    case ftFloat: {
        const double d = p.valor.toDouble(&ok);
        out = d;
        return ok;
    }
    case ftDateTime: {
        QDateTime dt;
        if (p.valor.metaType().id() == QMetaType::QDate)
            dt = p.valor.toDate().startOfDay();
        else if (p.valor.metaType().id() == QMetaType::QString)
            dt = txt::strToDateTime(p.valor.toString());
        else
            dt = p.valor.toDateTime();
        out = dt;
        return dt.isValid();
    }
    default:
        return false;
    }
}

} // namespace

QString errorText(const std::exception &e)
{
    if (const auto *se = dynamic_cast<const station::Error *>(&e))
        return se->message();
    if (const auto *de = dynamic_cast<const db::DbError *>(&e))
        return de->message();
    return QString::fromUtf8(e.what());
}

// --- record-and-field layouts -------------------------------------------------------------

QString MontaColunaCampo(const LayoutField &field, const db::Result &dataQuery, bool &unicode)
{
    const bool fixo = !isNull(field.fixo) && field.fixo.toDouble() == 1;
    const bool trim = !isNull(field.eliminaEspacoVazio) && field.eliminaEspacoVazio.toDouble() == 1;
    const bool column = field.tipo == u"V" || field.tipo == u"U";
    const QString t = intOrNull(field.tamanho);
    QString expr;
    if (!column) {
        const QString q = sqlLiteral(field.conteudo);
        expr = trim ? QStringLiteral("TRIM(%1)").arg(q)
                    : (fixo ? QStringLiteral("RPAD(%1, %2)").arg(q, t) : q);
    } else {
        const int index = dataQuery.columnIndex(field.conteudo);
        if (field.conteudo.isEmpty() || index < 0)
            throw station::Error(QStringLiteral("Coluna '%1' não encontrada no SQL do layout").arg(field.conteudo));
        const db::Column &col = dataQuery.columns().at(index);
        const QString c = sqlIdentifier(col.serverName);
        const QString f = sqlLiteral(isNull(field.formato) ? QString() : field.formato.toString());
        const QString nls = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");
        switch (dataKind(col.typeOid)) {
        case DataKind::Number: {
            const QString n = QStringLiteral("TO_CHAR(%1, %2, %3)").arg(c, f, nls);
            expr = trim ? QStringLiteral("TRIM(%1)").arg(n)
                        : (fixo ? QStringLiteral("RPAD(TRIM(%1), %2)").arg(n, t) : n);
            break;
        }
        case DataKind::DateTime: {
            const QString d = QStringLiteral("TO_CHAR(%1, %2)").arg(c, f);
            expr = trim ? QStringLiteral("TRIM(%1)").arg(d)
                        : (fixo ? QStringLiteral("RPAD(%1, %2)").arg(d, t) : d);
            break;
        }
        case DataKind::Text:
            expr = trim ? QStringLiteral("TRIM(%1)").arg(c)
                        : (fixo ? QStringLiteral("RPAD(%1, %2)").arg(c, t) : c);
            break;
        case DataKind::None:
            return QString();
        }
    }
    expr += QStringLiteral(" AS X") + QString::number(field.ordemRegistro);
    if (field.tipo == u"U") {
        expr += QStringLiteral("UNICODE");
        unicode = true;
    }
    return expr;
}

namespace {

// The columns of a data query as the server describes them, kept per session, statement
// text and parameter types: the print step builds its label statement from them without
// running the data query again for every label. A label statement that fails on a kept
// description is built again from a fresh run of the data query (the tables may have changed).
class DescriptionCache {
public:
    static QString key(const db::Connection &c, const QString &sql, const db::Params &params)
    {
        PGconn *h = c.handle();
        QString k = QString::fromUtf8(h ? PQdb(h) : "") + QChar(1) + QString::number(h ? PQbackendPID(h) : 0) + QChar(1)
                    + c.name() + QChar(1);
        for (const auto &p : params) {
            const QVariant &v = p.second;
            const bool semValor = isNull(v) || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
            k += QString::number(v.metaType().id()) + (semValor ? QLatin1Char('n') : QLatin1Char('v')) + QLatin1Char(';');
        }
        return k + QChar(1) + sql;
    }
    static bool find(const QString &k, QVector<db::Column> &out)
    {
        std::lock_guard<std::mutex> g(mutex());
        const auto it = map().constFind(k);
        if (it == map().constEnd())
            return false;
        out = *it;
        return true;
    }
    static void store(const QString &k, const QVector<db::Column> &columns)
    {
        std::lock_guard<std::mutex> g(mutex());
        if (map().size() >= 256)
            map().clear();
        map().insert(k, columns);
    }
    static void forget(const QString &k)
    {
        std::lock_guard<std::mutex> g(mutex());
        map().remove(k);
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QHash<QString, QVector<db::Column>> &map()
    {
        static auto *m = new QHash<QString, QVector<db::Column>>;   // lives until the process ends
        return *m;
    }
};

// A lost connection ends the step as it is: nothing is tried again on a new session.
bool lostConnection(const db::DbError &e)
{
    return e.sqlState().startsWith(QLatin1String("08"));
}

LayoutField fieldOf(const db::Result &rows, int r, int first)
{
    LayoutField f;
    f.tipo = rows.value(r, first).toString();
    f.conteudo = rows.value(r, first + 1).toString();
    f.formato = rows.value(r, first + 2);
    f.tamanho = rows.value(r, first + 3);
    f.eliminaEspacoVazio = rows.value(r, first + 4);
    f.ordemRegistro = rows.value(r, first + 5).toInt();
    f.fixo = rows.value(r, first + 6);
    return f;
}

// Renders a record-and-field layout. `fields`: the layout's fields already read (null: read
// them here, after the data query). `keptDescription`: the data query's description may come
// from the cache (outside a transaction only).
RecordFieldLabel renderRecordFieldWith(const QString &connection, double idLayout, const QString &sql,
                                       const LabelValues &values, const QVector<LayoutField> *fields,
                                       bool keptDescription)
{
    db::Connection &c = db::Connection::named(connection);
    // Every label parameter of the data query, bound by name with its type; a name outside
    // the table has no value and the query cannot run.
    db::Params params;
    for (const QString &name : queryParameterNames(sql))
        params.append({name, labelParameter(name, LayoutKind::RecordField, values, connection).valor});

    keptDescription = keptDescription && !c.inTransaction();
    const QString cacheKey = keptDescription ? DescriptionCache::key(c, sql, params) : QString();
    db::Result data;
    QVector<db::Column> columns;
    const bool described = keptDescription && DescriptionCache::find(cacheKey, columns);
    if (described) {
        data.setColumns(columns);
    } else {
        data = c.execPrepared(sql, params);
        if (keptDescription)
            DescriptionCache::store(cacheKey, data.columns());
    }
    // A kept description that no longer fits is thrown away and the label built anew from a
    // fresh run of the data query.
    const auto describeAnew = [&]() {
        DescriptionCache::forget(cacheKey);
        return renderRecordFieldWith(connection, idLayout, sql, values, fields, true);
    };
    QVector<LayoutField> read;
    if (!fields) {
        const db::Result rows = c.execPrepared(kFieldsSql, {{QStringLiteral("id_layout_exp"), idLayout}});
        for (int r = 0; r < rows.rowCount(); ++r)
            read.append(fieldOf(rows, r, 0));
        fields = &read;
    }

    RecordFieldLabel out;
    QString selectList;
    // With a kept description the label statement also reports the data type of every column
    // a field names (its base type, as the description gives it), so that a data query whose
    // columns changed type (a view redefined, a date become a time stamp) is seen at once.
    QStringList checked;
    QVector<unsigned> keptTypes;
    for (const LayoutField &f : *fields) {
        QString expr;
        try {
            expr = MontaColunaCampo(f, data, out.unicode);
        } catch (const station::Error &) {
            if (described)
                return describeAnew();   // a field names a column the kept description lacks
            throw;
        }
        if (described && (f.tipo == u"V" || f.tipo == u"U")) {
            const db::Column &col = data.columns().at(data.columnIndex(f.conteudo));
            if (!checked.contains(col.serverName)) {
                checked << col.serverName;
                keptTypes << col.typeOid;
            }
        }
        if (expr.isEmpty())
            continue;
        selectList += selectList.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(", ") + kCR;
        selectList += expr;
    }
    QString typeCheck;
    if (!checked.isEmpty()) {
        QStringList parts;
        for (const QString &name : checked)
            parts << QStringLiteral("(SELECT coalesce(nullif(t.typbasetype, 0), t.oid) FROM pg_catalog.pg_type t "
                                    "WHERE t.oid = pg_typeof(X.%1))").arg(sqlIdentifier(name));
        typeCheck = QStringLiteral("concat_ws(',', ") + parts.join(QStringLiteral(", ")) + QStringLiteral(") AS TIPOS_COLUNAS");
    }
    // PostgreSQL wants an alias on the wrapped query; the line break keeps a trailing
    // comment of the data query from swallowing the closing parenthesis.
    QString labelSql = selectList.isEmpty() ? QStringLiteral("SELECT NULL LINHA") : selectList;
    if (!typeCheck.isEmpty())
        labelSql += QStringLiteral(", ") + kCR + typeCheck;
    labelSql += QStringLiteral("   FROM (") + sql + QStringLiteral("\n) X");
    db::Result label;
    try {
        label = c.execPrepared(labelSql, params);
    } catch (const db::DbError &e) {
        if (!described || lostConnection(e))
            throw;
        // Built from a kept description: describe the data query anew and build again.
        return describeAnew();
    }
    if (!typeCheck.isEmpty() && label.rowCount() > 0) {
        QStringList kept;
        for (unsigned oid : keptTypes)
            kept << QString::number(oid);
        if (label.value(0, label.columns().size() - 1).toString() != kept.join(QLatin1Char(',')))
            return describeAnew();
    }
    const int printedColumns = int(label.columns().size()) - (typeCheck.isEmpty() ? 0 : 1);
    out.rows = label.rowCount();
    if (out.rows == 0) {
        QString m = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") + idText(idLayout)
                    + QStringLiteral(") ! Parametros: ");
        for (const auto &p : params)
            m += p.first + QStringLiteral(" = ") + valueText(p.second) + kCR;
        m += QStringLiteral("Total parametros: ") + QString::number(params.size());
        out.noRowsMessage = m;
        return out;
    }
    const QVector<db::Column> &cols = label.columns();
    for (int r = 0; r < label.rowCount(); ++r) {
        if (out.unicode) {
            for (int i = 0; i < printedColumns; ++i) {
                const QString v = label.value(r, i).toString();
                out.text += cols[i].name.contains(QLatin1String("UNICODE"), Qt::CaseInsensitive)
                    ? station::HexParaTexto(v) : v;
            }
            continue;
        }
        QString line;
        QString lineName;
        for (int i = 0; i < printedColumns; ++i) {
            const QString name = cols[i].name.section(QLatin1Char('_'), 0, 0);
            if (i > 0 && name != lineName) {
                out.lines << txt::trim(line);
                line.clear();
            }
            lineName = name;
            line += label.value(r, i).toString();
        }
        out.lines << txt::trim(line);
    }
    return out;
}

} // namespace

LayoutField layoutFieldOf(const db::Result &rows, int row, int first)
{
    return fieldOf(rows, row, first);
}

RecordFieldLabel renderRecordField(const QString &connection, double idLayout, const QString &sql,
                                   const LabelValues &values)
{
    return renderRecordFieldWith(connection, idLayout, sql, values, nullptr, false);
}

// --- template layouts ---------------------------------------------------------------------

QString fillTemplateRow(const QString &templ, const db::Result &data, int row)
{
    QString text = templ;
    const QVector<db::Column> &cols = data.columns();
    for (int i = 0; i < cols.size(); ++i) {
        const QString &n = cols[i].name;
        const QString plain = QStringLiteral("<<") + n + QStringLiteral(">>");
        if (text.contains(plain))
            text.replace(plain, valueText(data.value(row, i)), Qt::CaseInsensitive);
        const QString uni = QStringLiteral("<<UNICODE ") + n + QStringLiteral(">>");
        if (text.contains(uni))
            text.replace(uni, station::HexParaTexto(fromCodePage(toCodePage(valueText(data.value(row, i))))),
                         Qt::CaseInsensitive);
    }
    return text;
}

int fillTemplate(const TParametrosEtiquetaList &list, double idLayout, const QString &connection,
                 const std::function<void(const QString &text)> &perLabel, const QString &resolution,
                 const LayoutLido *lido)
{
    db::Connection &c = db::Connection::named(connection);
    const QString id = idText(idLayout);

    QString code = resolution;
    if (code.isEmpty()) {
        // The company bound to the session (EmpresaAtual), read in the same statement.
        const db::Result res = c.execPrepared(kResolutionSql, {{QStringLiteral("estacao"), station::NomeEstacao()}});
        code = res.isEmpty() ? QStringLiteral("1") : txt::trim(res.value(0, 0).toString());
    }

    // The data query and the texts per resolution code.
    QString sql;
    QStringList modelos;
    if (lido) {
        sql = lido->sql;
        modelos = lido->modelos;
    } else {
        const db::Result layout = c.execPrepared(kTemplateSql, {{QStringLiteral("id_layout_exp"), idLayout}});
        if (layout.isEmpty())
            throw station::Error(QStringLiteral("Layout Etiqueta (") + id + QStringLiteral(") não localizado. Por favor verifique."));
        sql = layout.value(0, 0).toString();
        for (int i = 0; i < 3; ++i)
            modelos << layout.value(0, 1 + i).toString();
    }
    if (txt::trim(sql).isEmpty())
        throw station::Error(QStringLiteral("O campo Comando SQL do Layout Etiqueta (") + id
                             + QStringLiteral(") está vazio. Por favor verifique."));
    QString templ;
    bool resolucaoValida = false;
    static const char *const dpi[] = {"203", "300", "600"};
    for (int i = 0; i < 3; ++i)
        if (code == QString::number(i + 1)) {
            resolucaoValida = true;
            templ = modelos.value(i);
            if (txt::trim(templ).isEmpty())
                throw station::Error(QStringLiteral("O campo Código ZPL %1 dpi do Layout Etiqueta (").arg(QLatin1String(dpi[i]))
                                     + id + QStringLiteral(") está vazio. Por favor verifique."));
        }
    // A terminal whose resolution is not set (or not one of the three) would get an empty
    // template: every label blank, the box without a label.
    if (!resolucaoValida)
        throw station::Error(QStringLiteral("Resolução da impressora Zebra (") + code
                             + QStringLiteral(") não parametrizada ou inválida para a estação ") + station::NomeEstacao()
                             + QStringLiteral(". Informe 1 (203 dpi), 2 (300 dpi) ou 3 (600 dpi). Layout Etiqueta (") + id
                             + QStringLiteral(")."));

    db::Params params;
    const QStringList names = queryParameterNames(sql);
    for (const QString &name : names)
        if (!list.GetParam(name))
            throw station::Error(QStringLiteral("Parâmetro (") + name + QStringLiteral(") informado no SQL do Layout de Etiqueta (")
                                 + id + QStringLiteral(") não previsto na Rotina de Impressão"));
    for (const QString &name : names) {
        const TParametrosEtiqueta *p = list.GetParam(name);
        QVariant v;
        if (!typedValue(*p, v))
            throw station::Error(QStringLiteral("Atenção Problemas no parâmetro ") + name + QStringLiteral(" com valor ")
                                 + valueText(p->valor) + QStringLiteral(" e tipo de dados ") + QString::number(p->tipoDados));
        params.append({name, v});
    }

    const db::Result data = c.execPrepared(sql, params);
    for (int r = 0; r < data.rowCount(); ++r) {
        const QString text = fillTemplateRow(templ, data, r);
        perLabel(text);
    }
    return data.rowCount();
}

bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList &list, const QString &porta, double idLayout,
                         const QString &connection, const std::function<void()> &entregue, TemplateOutcome *outcome,
                         const QString &resolution, const LayoutLido *lido)
{
    TemplateOutcome local;
    TemplateOutcome &out = outcome ? *outcome : local;
    bool registra = true;   // the use is given up for the rest of the rows once it failed
    bool chegou = false;
    const int rows = fillTemplate(list, idLayout, connection, [&](const QString &text) {
        bool reached = false;
        const auto avisa = [&] {
            if (reached && !chegou) {
                chegou = true;
                if (entregue)
                    entregue();
            }
        };
        try {
            EnviarImpressora(text, porta, &reached);
        } catch (...) {
            out.falhaEnvio = true;
            avisa();
            throw;
        }
        avisa();
        if (!txt::trim(text).isEmpty())
            ++out.textos;
        if (registra)
            registra = RegistraUsoLayoutBreve(connection, idLayout);
    }, resolution, lido);
    out.linhas = rows;
    return true;
}

int bookkeepingLockTimeoutMs()
{
    const qint64 ms = txt::strToIntDef(station::Settings::value(QStringLiteral("labels/bookkeeping_lock_timeout_ms")), 500);
    return int(qBound<qint64>(qint64(1), ms, qint64(60000)));
}

bool RegistraUsoLayoutBreve(const QString &connection, double idLayout)
{
    try {
        db::Connection::named(connection).execPrepared(
            kRegistraUsoBreve, {{QStringLiteral("lock_timeout"), QString::number(bookkeepingLockTimeoutMs())},
                                {QStringLiteral("id_layout_exp"), idLayout}});
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "layout" << idText(idLayout) << "printed; its use was not recorded:" << errorText(e);
        return false;
    }
}

QString mensagemEtiquetaVazia(double idLayout)
{
    return QStringLiteral("Etiqueta não impressa: o Layout (") + idText(idLayout)
           + QStringLiteral(") não gerou nenhum dado para a impressora. Verifique o Layout!");
}

// --- the print step of the label job -------------------------------------------------------

LayoutPrinter::LayoutPrinter(const QString &connection, const LabelValues &values, LabelJobSteps &steps)
    : m_connection(connection), m_values(values), m_steps(steps)
{
}

bool LayoutPrinter::ImprimeLayout(bool secundario)
{
    const double id = secundario ? m_values.idLayoutImpressaoSecundaria : m_values.idLayoutImpressao;
    if (secundario && id <= 0)
        return true;
    const auto naoExiste = [&] {
        m_steps.MostraMensagem(QStringLiteral("Verifique a existência do Layout Informado(") + idText(id)
                               + QStringLiteral(")!"), 20);
        throw LayoutNotFound();
    };
    if (!secundario && m_primarioLido) {
        if (!m_primario)
            naoExiste();
        const LayoutLido &l = *m_primario;
        const bool result = l.modelo ? printTemplate(l.sql, id, &l) : printRecordField(id, l.descricao, l.sql, l.ativo, &l.fields);
        etiquetaImpressa = result;
        Impressaodll = false;
        return result;
    }
    db::Connection &c = db::Connection::named(m_connection);
    // Layout, fields and use in one round trip; when that statement fails (the use cannot be
    // recorded: a locked layout row, say), the layout alone, and the fields while rendering.
    // The use is bookkeeping: it is not tried a second time and never fails the label.
    db::Result layout;
    bool combinada = true;
    try {
        layout = c.execPrepared(kLayoutPrintSql, {{QStringLiteral("lock_timeout"), QString::number(bookkeepingLockTimeoutMs())},
                                                  {QStringLiteral("id_layout_exp"), id}});
    } catch (const db::DbError &e) {
        if (c.inTransaction() || lostConnection(e))
            throw;
        qWarning().noquote() << "layout" << idText(id) << "read without recording its use:" << e.message();
        combinada = false;
        layout = c.execPrepared(kLayoutSql, {{QStringLiteral("id_layout_exp"), id}});
    }
    if (layout.isEmpty())
        naoExiste();
    const QString descricao = layout.value(0, 1).toString();
    const QString sql = layout.value(0, 2).toString();
    const int ativo = layout.value(0, 3).toInt();
    const bool template_ = layout.value(0, 4).toDouble() == 1;
    QVector<LayoutField> fields;
    if (combinada)
        for (int r = 1; r < layout.rowCount(); ++r)
            fields.append(fieldOf(layout, r, 6));
    const bool result = template_ ? printTemplate(sql, id)
                                  : printRecordField(id, descricao, sql, ativo, combinada ? &fields : nullptr);
    etiquetaImpressa = result;
    Impressaodll = false;
    return result;
}

void LayoutPrinter::marcaEntregue()
{
    if (entregue)
        return;
    entregue = true;
    m_steps.EtiquetaEntregue();
}

// A template layout: every row of its data query is one label. A label that reached the
// port (any byte of it) is delivered: the box stays, also when a later row fails. A layout
// that sent nothing undoes the box: "02-" when there was nothing to print (no row, only blank
// texts), "03-" when the label could not be built, "04-" when the port refused it.
bool LayoutPrinter::printTemplate(const QString &sql, double id, const LayoutLido *lido)
{
    QString failure;
    TemplateOutcome feito;
    TParametrosEtiquetaList list;
    try {
        fillParameterList(list, sql, m_values, m_connection);
        ImprimirEtiquetaZPL(list, m_values.portaImpressora, id, m_connection, [&] { marcaEntregue(); }, &feito,
                            lido ? m_resolucao : QString(), lido);
    } catch (const std::exception &e) {
        m_steps.MostraMensagem(errorText(e), 20);
        if (!entregue)
            failure = feito.falhaEnvio ? QStringLiteral("04-Falha na impressão") : QStringLiteral("03-") + errorText(e);
    }
    if (failure.isEmpty() && !entregue) {
        QString m;
        if (feito.linhas == 0) {
            const QStringList names = queryParameterNames(sql);
            m = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") + idText(id) + QStringLiteral(") ! Parametros: ");
            for (const QString &name : names) {
                const TParametrosEtiqueta *p = list.GetParam(name);
                m += name + QStringLiteral(" = ") + (p ? valueText(p->valor) : QString()) + kCR;
            }
            m += QStringLiteral("Total parametros: ") + QString::number(names.size());
        } else {
            m = mensagemEtiquetaVazia(id);
        }
        m_steps.MostraMensagem(m, 20);
        failure = QStringLiteral("02-") + m;
    }
    if (!failure.isEmpty()) {
        m_steps.DesfazEtiqueta(failure);
        return false;
    }
    return feito.linhas >= 0 && feito.textos > 0;
}

bool LayoutPrinter::printRecordField(double id, const QString &descricao, const QString &sql, int ativo,
                                     const QVector<LayoutField> *fields)
{
    QString failure;   // reason of the first failure
    QString file;
    QString unicodeText;
    const auto generalError = [&](const QString &error) {
        const QString m = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !") + kCR + idText(id)
                          + QStringLiteral(" - ") + descricao + QStringLiteral("!") + kCR + kCR + error;
        m_steps.MostraMensagem(m, 9);
        if (failure.isEmpty())
            failure = QStringLiteral("03-") + m;
    };

    try {
        file = createPrintFile(m_values.numeroCaixa);
        if (file.isEmpty())
            station::Abort();
        if (ativo == 0) {
            m_steps.MostraMensagem(QStringLiteral("O Layout Informado(") + idText(id)
                                   + QStringLiteral(") encontra-se inativo! Por favor, verifique!"), 20);
            station::Abort();
        }
        const RecordFieldLabel label = renderRecordFieldWith(m_connection, id, sql, m_values, fields, true);
        Impressaodll = label.unicode;
        if (label.rows == 0) {
            m_steps.MostraMensagem(label.noRowsMessage, 20);
            failure = QStringLiteral("02-") + label.noRowsMessage;
        } else if (label.unicode ? txt::trim(label.text).isEmpty() : label.lines.join(QString()).isEmpty()) {
            // Only empty lines (or a blank text): nothing would reach the printer.
            const QString m = mensagemEtiquetaVazia(id);
            m_steps.MostraMensagem(m, 20);
            failure = QStringLiteral("02-") + m;
        } else if (label.unicode) {
            unicodeText = label.text;
        } else {
            QByteArray bytes;
            for (const QString &line : label.lines)
                bytes += toCodePage(line) + QByteArrayLiteral("\r\n");
            // The file was created empty just now: written without truncating it, the file
            // system keeps it in memory until it is removed again.
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Append) || out.write(bytes) != bytes.size() || !out.flush())
                throw station::Error(out.errorString());
            out.close();
        }
    } catch (const std::exception &e) {
        generalError(errorText(e));
    }

    bool printed = false;
    if (failure.isEmpty()) {
        bool reached = false;
        if (Impressaodll) {
            // A printer that cannot take the text is a print failure like any other.
            try {
                EnviarImpressora(unicodeText, m_values.portaImpressora, &reached);
                printed = true;
            } catch (const std::exception &) {
            }
        } else {
            printed = EnviaArquivoPorta(file, m_values.portaImpressora,
                                        [this](const QString &t, int f) { m_steps.MostraMensagem(t, f); }, &reached);
        }
        if (reached)
            marcaEntregue();
        else if (printed) {
            // Reported as sent, yet nothing reached the port: the label is not out.
            const QString m = mensagemEtiquetaVazia(id);
            m_steps.MostraMensagem(m, 20);
            failure = QStringLiteral("02-") + m;
            printed = false;
        }
        if (!printed && !reached && failure.isEmpty())
            failure = QStringLiteral("04-Falha na impressão");
    }
    if (!file.isEmpty() && QFile::exists(file))
        QFile::remove(file);
    if (!failure.isEmpty())
        m_steps.DesfazEtiqueta(failure);
    return printed;
}

// --- rendering without a printer -------------------------------------------------------------

RenderedLayout renderLayout(const QString &connection, double idLayout, const LabelValues &values, const QString &resolution)
{
    db::Connection &c = db::Connection::named(connection);
    const db::Result layout = c.execPrepared(kLayoutSql, {{QStringLiteral("id_layout_exp"), idLayout}});
    if (layout.isEmpty())
        throw station::Error(QStringLiteral("Verifique a existência do Layout Informado(") + idText(idLayout)
                             + QStringLiteral(")!"));
    RenderedLayout out;
    out.descricao = layout.value(0, 1).toString();
    const QString sql = layout.value(0, 2).toString();
    out.templateLayout = layout.value(0, 4).toDouble() == 1;
    if (out.templateLayout) {
        TParametrosEtiquetaList list;
        fillParameterList(list, sql, values, connection);
        fillTemplate(list, idLayout, connection, [&](const QString &text) {
            if (!txt::trim(text).isEmpty())
                out.labels << (text + QStringLiteral("\r\n")).toUtf8();
        }, resolution);
        return out;
    }
    if (layout.value(0, 3).toInt() == 0)
        throw station::Error(QStringLiteral("O Layout Informado(") + idText(idLayout)
                             + QStringLiteral(") encontra-se inativo! Por favor, verifique!"));
    const RecordFieldLabel label = renderRecordField(connection, idLayout, sql, values);
    if (label.rows == 0)
        throw station::Error(label.noRowsMessage);
    if (label.unicode) {
        if (!txt::trim(label.text).isEmpty())
            out.labels << (label.text + QStringLiteral("\r\n")).toUtf8();
    } else {
        out.lines = label.lines;
        const QByteArray joined = toCodePage(label.lines.join(QString()));
        if (!joined.isEmpty())
            out.labels << joined + QByteArrayLiteral("\r\n");
    }
    return out;
}

} // namespace labels
