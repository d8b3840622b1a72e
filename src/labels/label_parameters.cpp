/*
 * Resolves the label parameters that a layout's data query names into typed values taken from a
 * LabelValues, using one table of names, types and template-only flags. findDef matches a name
 * against that table ignoring case and hides template-only names from record-and-field layouts.
 * labelParameter builds an entry from the table's own spelling of the name and the value valueOf
 * picks for it. fillParameterList walks a query's parameters in order and adds each known one to a
 * template layout's list. MAQUINA and the company values are looked up on the given connection
 * when they are resolved.
 */
#include "labels/label_parameters.h"

#include "core/error.h"
#include "core/text.h"
#include "db/sql_params.h"
#include "db/u_vorda.h"

#include <cmath>

namespace labels {

namespace {

// name is the upper-case spelling that valueOf compares against; type is the TipoDados given to
// the parameter; templateOnly keeps the name from record-and-field layouts.
struct ParameterDef {
    const char *name;
    int type;
    bool templateOnly;
};

// labelParameterNames lists names in this order. Each name here needs a matching branch in
// valueOf, or it resolves to null. Four names are template-only: DATA, RASTREABILIDADE,
// ID_TABELA_PCP and ID_ITEM_TABELA_PCP.
constexpr ParameterDef kParameters[] = {
    {"ID_LOTE_ENTRADA", ftFloat, false},
    {"NUMERO_CAIXA", ftString, false},
    {"ID_IDIOMA", ftFloat, false},
    {"MAQUINA", ftString, false},
    {"DATA_IMPRESSA", ftDateTime, false},
    {"DATA_PRODUCAO", ftDateTime, false},
    {"DATA", ftDateTime, true},
    {"PESO", ftFloat, false},
    {"NUMERO_LOTE", ftFloat, false},
    {"DATA_VALIDADE", ftDateTime, false},
    {"QUANTIDADE", ftFloat, false},
    {"CODIGO_PRODUTO", ftString, false},
    {"TARA_CAIXA", ftFloat, false},
    {"TARA_EMBALAGEM", ftFloat, false},
    {"PESO_BRUTO", ftFloat, false},
    {"PESO_LIQUIDO", ftFloat, false},
    {"SEQUENCIAL_PRODUTO", ftFloat, false},
    {"CODIGO_EMPRESA", ftFloat, false},
    {"EMPRESA", ftFloat, false},
    {"CLIENTE", ftFloat, false},
    {"CODIGO_FABRICA", ftString, false},
    {"PRODUTO_SIMILAR", ftString, false},
    {"SEQUENCIAL_PRODUTO_SIMILAR", ftFloat, false},
    {"ID_CARCACA_PESAGEM", ftFloat, false},
    {"CRACHA", ftString, false},
    {"DATA_ABATE", ftDateTime, false},
    {"EMPRESA_CONECTADA", ftFloat, false},
    {"ID_PALLET", ftFloat, false},
    {"ID_GANCHEIRA", ftFloat, false},
    {"BANDA", ftInteger, false},
    {"RASTREABILIDADE", ftString, true},
    {"ID_TABELA_PCP", ftFloat, true},
    {"ID_ITEM_TABELA_PCP", ftFloat, true},
};

// The first case-insensitive match decides the result. For example, "data" asked for a RecordField
// layout gives nullptr rather than a later entry.
const ParameterDef *findDef(const QString &name, LayoutKind kind)
{
    for (const ParameterDef &d : kParameters)
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0)
            return (d.templateOnly && kind != LayoutKind::Template) ? nullptr : &d;
    return nullptr;
}

// Null, invalid or non-numeric values become an invalid QVariant, which means null. A numeric
// string such as "12" becomes the double 12.
QVariant number(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

// An empty string prints as null, not as "".
QVariant text(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant dateTime(const QDateTime &dt)
{
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QVariant dateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? QVariant(dt) : QVariant();
}

// Company of the request's line; the request's company when the line is 0 (and, for
// record-and-field layouts, when the line's company is not found).
QVariant lineCompany(const LabelValues &v, LayoutKind kind, const QString &connection)
{
    if (v.idLinhaProducao == 0)
        return number(v.codigoEmpresa);
    const QVariant found = station::BuscaValor(QStringLiteral("VORDA_PCP.LINHA_PRODUCAO"),
                                               QStringLiteral("CODIGO_EMPRESA"),
                                               QStringLiteral("ID_LINHA_PRODUCAO"), idText(v.idLinhaProducao),
                                               QString(), connection);
    if ((!found.isValid() || found.isNull()) && kind == LayoutKind::RecordField)
        return number(v.codigoEmpresa);
    return number(found);
}

// upper must be the table's exact spelling, which labelParameter passes from def->name; any other
// case falls through to null. DATA shares DATA_PRODUCAO's value, PESO shares PESO_LIQUIDO's, and
// EMPRESA shares CODIGO_EMPRESA's.
QVariant valueOf(const QString &upper, LayoutKind kind, const LabelValues &v, const QString &connection)
{
    if (upper == u"ID_LOTE_ENTRADA") return number(v.idLoteEntrada);
    if (upper == u"NUMERO_CAIXA") return text(v.numeroCaixa);
    if (upper == u"ID_IDIOMA") return number(v.idIdioma);
    if (upper == u"MAQUINA") {
        const QVariant id = station::BuscaValor(QStringLiteral("VORDA_PCP.PARAMETRO_BALANCA"),
                                                QStringLiteral("ID_PARAMETRO_BALANCA"), QStringLiteral("ESTACAO"),
                                                station::NomeEstacao().toUpper(), QString(), connection);
        // Prints, as text, the scale-parameter id found for this station's upper-cased name; it is
        // null when the station has none.
        return (id.isValid() && !id.isNull()) ? QVariant(id.toString()) : QVariant();
    }
    if (upper == u"DATA_IMPRESSA") return dateTime(v.dataImpressa);
    if (upper == u"DATA_PRODUCAO" || upper == u"DATA") return dateTime(v.dataProducao);
    // Plain doubles and ints are returned as they stand, so a zero weight prints as 0 rather than
    // null.
    if (upper == u"PESO" || upper == u"PESO_LIQUIDO") return v.pesoLiquido;
    if (upper == u"NUMERO_LOTE") return v.numeroLote;
    if (upper == u"DATA_VALIDADE") {
        if (!v.dataValidade.isValid())
            return QVariant();
        // A record-and-field layout binds the expiry date without its time of day.
        return kind == LayoutKind::RecordField ? QVariant(v.dataValidade.date()) : QVariant(v.dataValidade);
    }
    if (upper == u"QUANTIDADE") return double(v.qtdPC);
    if (upper == u"CODIGO_PRODUTO") return text(v.codigoProduto);
    if (upper == u"TARA_CAIXA") return v.taraCaixa;
    if (upper == u"TARA_EMBALAGEM") return v.taraEmbalagem;
    if (upper == u"PESO_BRUTO") return v.pesoBruto;
    if (upper == u"SEQUENCIAL_PRODUTO") return v.sequencialProduto;
    if (upper == u"CODIGO_EMPRESA" || upper == u"EMPRESA") return lineCompany(v, kind, connection);
    if (upper == u"CLIENTE") return number(v.codigoCliente);
    if (upper == u"CODIGO_FABRICA") return text(v.codigoFabricaCodBar);
    // A null similar product stays null, and an empty one also becomes null through text().
    if (upper == u"PRODUTO_SIMILAR") return v.codigoProdutoSimilar.isNull() ? QVariant() : text(v.codigoProdutoSimilar.toString());
    if (upper == u"SEQUENCIAL_PRODUTO_SIMILAR") return number(v.sequencialProdutoSimilar);
    if (upper == u"ID_CARCACA_PESAGEM") return number(v.idCarcacaPesagem);
    if (upper == u"CRACHA") return text(v.cracha);
    if (upper == u"DATA_ABATE") return dateTime(v.dataAbate);
    // Uses the connection's company, whatever company the request holds.
    if (upper == u"EMPRESA_CONECTADA") return double(station::EmpresaAtual(connection));
    if (upper == u"ID_PALLET") return number(v.idPallet);
    if (upper == u"ID_GANCHEIRA") return number(v.idGancheira);
    if (upper == u"BANDA") return v.banda;
    if (upper == u"RASTREABILIDADE") return text(v.rastreabilidade);
    if (upper == u"ID_TABELA_PCP") return number(v.idTabelaPcp);
    if (upper == u"ID_ITEM_TABELA_PCP") return number(v.idItemTabelaPcp);
    return QVariant();
}

} // namespace

// Each entry is copied into its own heap cell. Pointers returned by Get and GetParam therefore
// stay valid across later Adds while the list lives. The return value is the new index.
int TParametrosEtiquetaList::Add(const TParametrosEtiqueta &entry)
{
    m_items.push_back(std::make_unique<TParametrosEtiqueta>(entry));
    return int(m_items.size()) - 1;
}

// An index outside 0..Count()-1 gives nullptr.
PParametrosEtiqueta TParametrosEtiquetaList::Get(int index) const
{
    return (index >= 0 && index < int(m_items.size())) ? m_items[size_t(index)].get() : nullptr;
}

PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const QString &nome) const
{
    for (const auto &p : m_items)
        if (p->nome.compare(nome, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

bool isLabelParameter(const QString &name, LayoutKind kind)
{
    return findDef(name, kind) != nullptr;
}

QStringList labelParameterNames(LayoutKind kind)
{
    QStringList names;
    for (const ParameterDef &d : kParameters)
        if (!d.templateOnly || kind == LayoutKind::Template)
            names << QLatin1String(d.name);
    return names;
}

TParametrosEtiqueta labelParameter(const QString &name, LayoutKind kind, const LabelValues &values,
                                   const QString &connection)
{
    const ParameterDef *def = findDef(name, kind);
    // Throws for an unknown name and for a template-only name asked for a record-and-field layout.
    // The message quotes the name as the caller gave it.
    if (!def)
        throw station::Error(QStringLiteral("Nenhum valor para o parâmetro '%1'").arg(name));
    TParametrosEtiqueta p;
    // Stores the table's spelling, so "peso" becomes "PESO", the form valueOf compares against.
    p.nome = QLatin1String(def->name);
    p.tipoDados = def->type;
    p.valor = valueOf(p.nome, kind, values, connection);
    return p;
}

QStringList queryParameterNames(const QString &sql)
{
    return db::parseNamedParams(sql).names;
}

void fillParameterList(TParametrosEtiquetaList &list, const QString &sql, const LabelValues &values,
                       const QString &connection)
{
    // Always asks with LayoutKind::Template, so template-only names are included. Names that are
    // not label parameters are skipped, and a name already in the list, in any letter case, is not
    // added twice.
    for (const QString &name : queryParameterNames(sql))
        if (isLabelParameter(name, LayoutKind::Template) && !list.GetParam(name))
            list.Add(labelParameter(name, LayoutKind::Template, values, connection));
}

QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // Double and float go through floatToStr; int, string and any other type fall to toString.
    switch (v.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float:
        return txt::floatToStr(v.toDouble());
    case QMetaType::QDateTime:
        return txt::dateTimeToStr(v.toDateTime());
    case QMetaType::QDate:
        return txt::dateToStr(v.toDate());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

QString idText(double id)
{
    // Whole values below 1e15 in magnitude print through qint64, which keeps them exact. For
    // example, 12.0 gives "12" and -3.0 gives "-3". Fractions, NaN, infinities and larger values
    // go to floatToStr.
    if (std::isfinite(id) && id == std::floor(id) && std::fabs(id) < 1e15)
        return QString::number(qint64(id));
    return txt::floatToStr(id);
}

} // namespace labels
