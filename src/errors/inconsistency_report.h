#pragma once
// The printed list of accounting inconsistencies ("Relação Inconsistências Contabilização"):
// title, company and period, one line per inconsistency with its full description, and the
// footer with the issue date and the page number on every page. Printed on a QPrinter (the
// system printer or a PDF file).

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>

class QPainter;
class QPaintDevice;
class QPrinter;

namespace station {

class InconsistencyReport {
public:
    struct Row {
        QString empresa;     // CODIGO_EMPRESA
        QString especie;     // ESPECIE
        QString documento;   // DOCUMENTO
        QString descricao;   // the full DESCRICAO_ERRO
        QString data;        // DATA
        QString chave;       // CHAVE
    };

    enum class Part { Title, HeaderLabel, HeaderValue, ColumnTitle, Cell, Footer };
    struct Item {
        Part part;
        QRectF rect;
        QString text;
        int flags;
    };
    using Page = QVector<Item>;

    // The two header labels ("Empresa:" and "Período:" are followed by these).
    QString empresa;
    QString periodo;
    QVector<Row> rows;
    // Issue date of the footer (the moment of printing when invalid).
    QDateTime emissao;
    // Runs before the report prints (the window fills the header labels there).
    std::function<void()> beforePrint;

    static inline const QString kTitle = QStringLiteral("Relação Inconsistências Contabilização");
    static inline const QString kFooter = QStringLiteral("Vorda - Sistemas Corporativos - RB");

    // The pages laid out on `device` within `page` (device coordinates).
    QVector<Page> layout(QPaintDevice *device, const QRectF &page) const;
    // Prints every page; returns the number of pages.
    int print(QPrinter &printer);
    // Paints one laid-out page.
    void paintPage(QPainter &painter, const Page &page) const;
};

} // namespace station
