#pragma once
// Label parameters: the named, typed values a layout's data query may use, taken from the
// label request. Record-and-field layouts bind them straight onto the data query; template
// layouts receive them as a list (TParametrosEtiquetaList) and bind them by name and type.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace labels {

// Data types given to a query parameter (tipoDados).
enum TipoDados : int { ftString = 1, ftInteger = 3, ftFloat = 6, ftDateTime = 11 };

struct TParametrosEtiqueta {
    QString nome;
    QVariant valor;      // invalid = null
    int tipoDados = ftString;
};
using PParametrosEtiqueta = TParametrosEtiqueta *;

// Owns its entries.
class TParametrosEtiquetaList {
public:
    int Add(const TParametrosEtiqueta &entry);
    PParametrosEtiqueta Get(int index) const;
    // First entry whose name equals `nome` ignoring letter case; nullptr when none.
    PParametrosEtiqueta GetParam(const QString &nome) const;
    int Count() const { return int(m_items.size()); }

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> m_items;
};

// The values of the label request that layouts can print (fields of the label request under
// their own names). Null values are invalid QVariants / invalid dates.
struct LabelValues {
    QVariant idLoteEntrada;
    QString numeroCaixa;
    QVariant idIdioma;
    QDateTime dataImpressa;
    QDateTime dataProducao;
    QDateTime dataValidade;
    double pesoLiquido = 0;
    double pesoBruto = 0;
    double numeroLote = 0;
    int qtdPC = 0;
    QString codigoProduto;
    double taraCaixa = 0;
    double taraEmbalagem = 0;
    double sequencialProduto = 0;
    double idLinhaProducao = 0;
    QVariant codigoEmpresa;
    QVariant codigoCliente;
    QString codigoFabricaCodBar;
    QVariant codigoProdutoSimilar;
    QVariant sequencialProdutoSimilar;
    QVariant idCarcacaPesagem;
    QString cracha;
    QVariant dataAbate;
    QVariant idPallet;
    QVariant idGancheira;
    int banda = 0;
    QString rastreabilidade;
    QVariant idTabelaPcp;
    QVariant idItemTabelaPcp;

    // Printing: the port and the layouts of the label.
    QString portaImpressora;
    double idLayoutImpressao = 0;
    double idLayoutImpressaoSecundaria = 0;
};

enum class LayoutKind { RecordField, Template };

// Whether `name` is a label parameter a layout of `kind` may use (ignoring letter case).
bool isLabelParameter(const QString &name, LayoutKind kind);
// Every label parameter name (upper case) known to layouts of `kind`.
QStringList labelParameterNames(LayoutKind kind);

// The value and data type of one label parameter for the request. Values that need the
// database (MAQUINA, CODIGO_EMPRESA/EMPRESA, EMPRESA_CONECTADA) are read on `connection`.
// Throws station::Error for a name that is not a parameter of `kind`.
TParametrosEtiqueta labelParameter(const QString &name, LayoutKind kind, const LabelValues &values,
                                   const QString &connection);

// The parameters a data query uses, in order of first use (upper case).
QStringList queryParameterNames(const QString &sql);

// The entries of a template layout's list: one for every label parameter `sql` uses.
void fillParameterList(TParametrosEtiquetaList &list, const QString &sql, const LabelValues &values,
                       const QString &connection);

// A value as text (messages and template fields, in the open station's forms): numbers
// shortest, dates dd/mm/yyyy[ hh:nn:ss], booleans True/False, null "".
QString valueText(const QVariant &v);
// An id as the messages write it: 12, not 12.0.
QString idText(double id);

} // namespace labels
