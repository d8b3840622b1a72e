// label-render: shows the printer text a layout produces, without a printer.
//
//   label-render --conninfo "host=... dbname=... user=..." --layout 2 --box 000000123
//   label-render --conninfo ... --layout 1 --param NUMERO_CAIXA=000000123 --param PESO=12.5
//   label-render --conninfo ... --layout 2 --sample --resolution 3 --output label.zpl
//
// The label parameters come from a recorded box (--box), from --param NAME=VALUE (numbers with
// ".", dates as dd/mm/yyyy[ hh:nn:ss]) or, with --sample, from a sample box and pallet made
// inside a transaction that is rolled back (nothing stays in the database). The text written is
// exactly what the port would receive; a template layout gives one label per data row. The
// terminal's resolution is read as the station reads it (for --terminal, default the
// ClientName/computer name) unless --resolution gives it.

#include "core/error.h"
#include "core/text.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "labels/label_parameters.h"
#include "labels/layout_printer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

using labels::LabelValues;

namespace {

// Reads a --param value as a double. Surrounding blanks are dropped and only the point is a
// decimal separator, so "12.5" gives 12.5 while "12,5" throws station::Error, which main reports
// with exit code 1. The result comes back as a QVariant, so callers can store it as it is or
// convert it to double or int.
QVariant numberValue(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok)
        throw station::Error(QStringLiteral("not a number: %1").arg(text));
    return d;
}

// The station's own date reader is tried first. Only when it gives an invalid value is the text
// read as an ISO 8601 date-time. A text that neither reads throws, and the message holds both the
// text as typed and the expected form.
QDateTime dateValue(const QString &text)
{
    QDateTime dt = txt::strToDateTime(text.trimmed());
    if (!dt.isValid())
        dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!dt.isValid())
        throw station::Error(QStringLiteral("not a date: %1 (dd/mm/yyyy[ hh:nn:ss])").arg(text));
    return dt;
}

// Writes one --param into the matching LabelValues field. The name is trimmed and upper-cased, so
// "peso" and " PESO " both set the net weight. Some fields take two names: PESO/PESO_LIQUIDO,
// DATA_PRODUCAO/DATA and CODIGO_EMPRESA/EMPRESA. Text fields keep the value untouched; number and
// date fields go through numberValue and dateValue and may throw. QUANTIDADE and BANDA are
// truncated to int, so "6.9" gives 6. An unknown name throws with the name as typed.
void setParameter(LabelValues &v, const QString &name, const QString &value)
{
    const QString n = name.trimmed().toUpper();
    if (n == u"ID_LOTE_ENTRADA") v.idLoteEntrada = numberValue(value);
    else if (n == u"NUMERO_CAIXA") v.numeroCaixa = value;
    else if (n == u"ID_IDIOMA") v.idIdioma = numberValue(value);
    else if (n == u"DATA_IMPRESSA") v.dataImpressa = dateValue(value);
    else if (n == u"DATA_PRODUCAO" || n == u"DATA") v.dataProducao = dateValue(value);
    else if (n == u"PESO" || n == u"PESO_LIQUIDO") v.pesoLiquido = numberValue(value).toDouble();
    else if (n == u"NUMERO_LOTE") v.numeroLote = numberValue(value).toDouble();
    else if (n == u"DATA_VALIDADE") v.dataValidade = dateValue(value);
    else if (n == u"QUANTIDADE") v.qtdPC = int(numberValue(value).toDouble());
    else if (n == u"CODIGO_PRODUTO") v.codigoProduto = value;
    else if (n == u"TARA_CAIXA") v.taraCaixa = numberValue(value).toDouble();
    else if (n == u"TARA_EMBALAGEM") v.taraEmbalagem = numberValue(value).toDouble();
    else if (n == u"PESO_BRUTO") v.pesoBruto = numberValue(value).toDouble();
    else if (n == u"SEQUENCIAL_PRODUTO") v.sequencialProduto = numberValue(value).toDouble();
    else if (n == u"ID_LINHA_PRODUCAO") v.idLinhaProducao = numberValue(value).toDouble();
    else if (n == u"CODIGO_EMPRESA" || n == u"EMPRESA") v.codigoEmpresa = numberValue(value);
    else if (n == u"CLIENTE") v.codigoCliente = numberValue(value);
    else if (n == u"CODIGO_FABRICA") v.codigoFabricaCodBar = value;
    else if (n == u"PRODUTO_SIMILAR") v.codigoProdutoSimilar = value;
    else if (n == u"SEQUENCIAL_PRODUTO_SIMILAR") v.sequencialProdutoSimilar = numberValue(value);
    else if (n == u"ID_CARCACA_PESAGEM") v.idCarcacaPesagem = numberValue(value);
    else if (n == u"CRACHA") v.cracha = value;
    else if (n == u"DATA_ABATE") v.dataAbate = dateValue(value);
    else if (n == u"ID_PALLET") v.idPallet = numberValue(value);
    else if (n == u"ID_GANCHEIRA") v.idGancheira = numberValue(value);
    else if (n == u"BANDA") v.banda = int(numberValue(value).toDouble());
    else if (n == u"RASTREABILIDADE") v.rastreabilidade = value;
    else if (n == u"ID_TABELA_PCP") v.idTabelaPcp = numberValue(value);
    else if (n == u"ID_ITEM_TABELA_PCP") v.idItemTabelaPcp = numberValue(value);
    else
        throw station::Error(QStringLiteral("unknown label parameter: %1").arg(name));
}

// The label parameters of a recorded box.
bool loadBox(db::Connection &c, LabelValues &v, const QString &numero)
{
    // Looks the box up by its number and fills the fields from the first row by column index, so
    // this SELECT's column order and the indices below must change together. The product join is
    // inner, so a box whose product row is missing yields no row and counts as not recorded. The
    // line and lot-parameter joins are left joins. Gross weight is net plus total tare: the sample
    // box gives 12.345 + 0.655 = 13.000.
    const db::Result r = c.exec(QStringLiteral(
        "SELECT l.id_lote_entrada, l.numero_caixa, l.id_idioma, l.data_impressa, l.data_producao, l.peso,"
        "       pl.numero_lote, l.data_validade, l.quantidade, p.codigo_produto, l.tara_caixa, l.tara_embalagem,"
        "       l.peso + COALESCE(l.tara_total, 0) AS peso_bruto, l.sequencial_produto, l.id_linha_producao,"
        "       lp.codigo_empresa, l.data_abate, l.id_pallet, l.id_tabela_pcp, l.id_item_tabela_pcp"
        "  FROM vorda_pcp.lote_entrada l"
        "  JOIN vorda_ven.produto p ON p.sequencial_produto = l.sequencial_produto"
        "  LEFT JOIN vorda_pcp.linha_producao lp ON lp.id_linha_producao = l.id_linha_producao"
        "  LEFT JOIN vorda_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote"
        " WHERE l.numero_caixa = :numero_caixa"), {{QStringLiteral("numero_caixa"), numero}});
    // main turns false into a "box ... is not recorded" error.
    if (r.isEmpty())
        return false;
    v.idLoteEntrada = r.value(0, 0);
    v.numeroCaixa = r.value(0, 1).toString();
    v.idIdioma = r.value(0, 2);
    v.dataImpressa = r.value(0, 3).toDateTime();
    v.dataProducao = r.value(0, 4).toDateTime();
    v.pesoLiquido = r.value(0, 5).toDouble();
    v.numeroLote = r.value(0, 6).toDouble();
    v.dataValidade = r.value(0, 7).toDateTime();
    v.qtdPC = r.value(0, 8).toInt();
    v.codigoProduto = r.value(0, 9).toString();
    v.taraCaixa = r.value(0, 10).toDouble();
    v.taraEmbalagem = r.value(0, 11).toDouble();
    v.pesoBruto = r.value(0, 12).toDouble();
    v.sequencialProduto = r.value(0, 13).toDouble();
    v.idLinhaProducao = r.value(0, 14).toDouble();
    // Replaces the company main read from pkg_vorda.get_empresa() with the company of the box's
    // line.
    v.codigoEmpresa = r.value(0, 15);
    v.dataAbate = r.value(0, 16);
    v.idPallet = r.value(0, 17);
    v.idTabelaPcp = r.value(0, 18);
    v.idItemTabelaPcp = r.value(0, 19);
    return true;
}

// A sample box (and its pallet) of the first order item, inside the open transaction.
QString makeSample(db::Connection &c)
{
    // One statement does all the inserts. `it` takes the order item with the lowest id together
    // with its order's line. `pa` inserts a pallet for that item, numbered from the sequence. The
    // box row then links to that pallet with fixed weight, quantity and tare, production time now
    // with seconds dropped, and validity 90 days later. With no order item, `it` is empty, nothing
    // is inserted and RETURNING yields no row, which throws below.
    const db::Result r = c.exec(QStringLiteral(
        "WITH it AS (SELECT i.id_item_tabela_pcp, i.id_tabela_pcp, i.sequencial_produto, i.id_parametro_lote,"
        "                   t.id_linha_producao"
        "              FROM vorda_pcp.item_tabela_pcp i JOIN vorda_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"
        "             ORDER BY i.id_item_tabela_pcp LIMIT 1),"
        "     pa AS (INSERT INTO vorda_pcp.pallet (id_pallet, id_item_tabela_pcp, sequencial_produto)"
        "            SELECT nextval('vorda_pcp.sq_pallet'), id_item_tabela_pcp, sequencial_produto FROM it"
        "            RETURNING id_pallet)"
        " INSERT INTO vorda_pcp.lote_entrada (numero_caixa, data_producao, sequencial_produto, peso, id_tabela_pcp,"
        "        id_item_tabela_pcp, id_linha_producao, id_parametro_lote, quantidade, tara_total, data_validade, id_pallet)"
        " SELECT '999000001', LOCALTIMESTAMP(0), it.sequencial_produto, 12.345, it.id_tabela_pcp, it.id_item_tabela_pcp,"
        "        it.id_linha_producao, it.id_parametro_lote, 6, 0.655, LOCALTIMESTAMP(0) + interval '90 days', pa.id_pallet"
        "   FROM it, pa RETURNING numero_caixa"));
    if (r.isEmpty())
        throw station::Error(QStringLiteral("the database has no order item for a sample box"));
    // Returns the fixed box number, which main then loads through loadBox like any recorded box.
    return r.value(0, 0).toString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("label-render"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the printer text of a label layout, without a printer."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("conninfo"), QStringLiteral("libpq connection string (password from ~/.pgpass)."),
                      QStringLiteral("conninfo")});
    parser.addOption({QStringLiteral("layout"), QStringLiteral("Layout id (VORDA_VEN.LAYOUT_EXP)."), QStringLiteral("id")});
    parser.addOption({QStringLiteral("box"), QStringLiteral("Box number of a recorded box."), QStringLiteral("number")});
    parser.addOption({QStringLiteral("param"), QStringLiteral("A label parameter NAME=VALUE (repeatable)."),
                      QStringLiteral("name=value")});
    parser.addOption({QStringLiteral("sample"), QStringLiteral("A sample box and pallet, rolled back afterwards.")});
    parser.addOption({QStringLiteral("terminal"), QStringLiteral("Terminal name (default ClientName or the computer's)."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("resolution"), QStringLiteral("Printer resolution code: 1 203 dpi, 2 300 dpi, 3 600 dpi."),
                      QStringLiteral("code")});
    parser.addOption({QStringLiteral("lines"), QStringLiteral("Record-and-field layouts: the print-file lines instead.")});
    parser.addOption({QStringLiteral("output"), QStringLiteral("Write to this file instead of standard output."),
                      QStringLiteral("file")});
    parser.process(app);

    // Missing required options exit with 2, the usage code; failures once the connection is tried
    // exit with 1.
    if (!parser.isSet(QStringLiteral("conninfo")) || !parser.isSet(QStringLiteral("layout"))) {
        std::fprintf(stderr, "label-render: --conninfo and --layout are required (see --help)\n");
        return 2;
    }
    // ClientName is set before connecting, so the terminal lookup made while rendering sees the
    // chosen name; without --terminal the environment's value stays.
    if (parser.isSet(QStringLiteral("terminal")))
        qputenv("ClientName", parser.value(QStringLiteral("terminal")).toLocal8Bit());
    bool idOk = false;
    // The layout id is read as a double, the type handed to renderLayout, so "2" and "2.0" name
    // the same layout and "x" exits with 2.
    const double layoutId = parser.value(QStringLiteral("layout")).toDouble(&idOk);
    if (!idOk) {
        std::fprintf(stderr, "label-render: --layout takes a number\n");
        return 2;
    }
    try {
        db::Connection c(QStringLiteral("Data_Base"));
        c.openWith(parser.value(QStringLiteral("conninfo")));
        // Declared after the connection, so it is destroyed first, on return or on a thrown error,
        // while the connection is still open.
        db::Transaction transaction(c);   // rolled back: nothing rendered here stays
        LabelValues v;
        // Read from the database before anything else, so parameters given without a box still
        // carry a company code.
        v.codigoEmpresa = c.exec(QStringLiteral("SELECT pkg_vorda.get_empresa() FROM dual")).value(0, 0);
        QString box = parser.value(QStringLiteral("box"));
        // --sample wins over --box: the sample's number replaces whatever --box gave.
        if (parser.isSet(QStringLiteral("sample")))
            box = makeSample(c);
        // With neither --box nor --sample the box stays empty, and the labels see only the company
        // code and the --param values.
        if (!box.isEmpty() && !loadBox(c, v, box))
            throw station::Error(QStringLiteral("box %1 is not recorded").arg(box));
        // Parameters apply after the box is loaded, so --param overrides a recorded value, and a
        // later NAME overrides an earlier one with the same name.
        for (const QString &p : parser.values(QStringLiteral("param"))) {
            // The split is at the first '=': "PESO=1=2" hands "1=2" to PESO and fails as a number.
            // "=5" (eq 0) and a text with no '=' (eq -1) are both rejected.
            const int eq = int(p.indexOf(QLatin1Char('=')));
            if (eq <= 0)
                throw station::Error(QStringLiteral("--param takes NAME=VALUE: %1").arg(p));
            setParameter(v, p.left(eq), p.mid(eq + 1));
        }
        // Without --resolution an empty text is passed; the resolution then comes from the
        // terminal.
        const labels::RenderedLayout r = labels::renderLayout(c.name(), layoutId, v, parser.value(QStringLiteral("resolution")));
        QByteArray out;
        // --lines applies only to layouts that are not templates; a template layout writes its
        // labels back to back, whatever the option says.
        if (parser.isSet(QStringLiteral("lines")) && !r.templateLayout)
            out = r.lines.join(QLatin1Char('\n')).toUtf8() + '\n';
        else
            for (const QByteArray &label : r.labels)
                out += label;
        // The file is truncated and must take every byte; a short or failed write throws with the
        // file's own error text.
        if (parser.isSet(QStringLiteral("output"))) {
            QFile f(parser.value(QStringLiteral("output")));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
                throw station::Error(QStringLiteral("cannot write %1: %2").arg(f.fileName(), f.errorString()));
        } else {
            // fwrite sends the bytes unchanged with no newline added, so the output matches what
            // the port would receive.
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        }
        // A layout that sends nothing is only a warning on standard error; the exit code stays 0.
        if (r.labels.isEmpty())
            std::fprintf(stderr, "label-render: layout %s sends nothing for these parameters\n",
                         qPrintable(labels::idText(layoutId)));
        return 0;
    } catch (const std::exception &e) {
        // Any std::exception is printed through labels::errorText and exits with 1. The
        // transaction and connection were unwound when the try block was left.
        std::fprintf(stderr, "label-render: %s\n", qPrintable(labels::errorText(e)));
        return 1;
    }
}
