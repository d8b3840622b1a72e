/*
 * Lays out and prints the accounting-inconsistency list. layout() measures with the device's font
 * metrics and returns each page as a list of positioned text items: title, header labels and
 * values, column titles, wrapped cells and three footer fields. paintPage() draws those items and
 * underlines the column titles. print() runs beforePrint, starts the painter, lays the pages out
 * at printer resolution and paints them in order. Because layout() draws nothing, the pages are
 * known before painting starts.
 */
#include "errors/inconsistency_report.h"

#include "core/text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <stdexcept>

namespace station {

namespace {

struct ReportColumn {
    // `share` is the column's fraction of the page width. The six shares in kColumns add up to
    // 1.00.
    const char *title;
    qreal share;
    int align;
};

// Empresa, Espécie, Documento, Descrição, Data, Chave.
const ReportColumn kColumns[] = {
    {"Empresa", 0.08, Qt::AlignRight},
    {"Espécie", 0.08, Qt::AlignLeft},
    {"Documento", 0.13, Qt::AlignLeft},
    {"Descrição", 0.45, Qt::AlignLeft},
    {"Data", 0.14, Qt::AlignLeft},
    {"Chave", 0.12, Qt::AlignLeft},
};

QFont reportFont(int points, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

QFont fontOf(InconsistencyReport::Part part)
{
    switch (part) {
    case InconsistencyReport::Part::Title:
        return reportFont(14, true);
    case InconsistencyReport::Part::HeaderLabel:
    case InconsistencyReport::Part::ColumnTitle:
        return reportFont(9, true);
    case InconsistencyReport::Part::Footer:
        return reportFont(8, false);
    default:
        return reportFont(9, false);
    }
}

QStringList cellsOf(const InconsistencyReport::Row &r)
{
    // The order must match kColumns, because cells are paired with columns by index.
    return {r.empresa, r.especie, r.documento, r.descricao, r.data, r.chave};
}

} // namespace

QVector<InconsistencyReport::Page> InconsistencyReport::layout(QPaintDevice *device,
                                                               const QRectF &page) const
{
    const QFontMetricsF title(fontOf(Part::Title), device);
    const QFontMetricsF header(fontOf(Part::HeaderLabel), device);
    const QFontMetricsF cell(fontOf(Part::Cell), device);
    const QFontMetricsF footer(fontOf(Part::Footer), device);
    // Both values scale with the cell font; for example, a cell height of 50 device pixels gives a
    // gap of 15.
    const qreal gap = cell.height() * 0.3;
    const qreal pad = cell.averageCharWidth() * 0.5;

    // Column rectangles across the page width.
    QVector<QRectF> columns;
    qreal x = page.left();
    for (const ReportColumn &c : kColumns) {
        const qreal w = page.width() * c.share;
        // Only x and width matter here; each row sets its own y and height later.
        columns << QRectF(x, 0, w, 0);
        x += w;
    }

    const QString issued = txt::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                               emissao.isValid() ? emissao : QDateTime::currentDateTime());
    // The footer is reserved at the bottom of every page, and the body stops one gap above it.
    const qreal footerTop = page.bottom() - footer.height();
    const qreal bodyBottom = footerTop - gap;

    QVector<Page> pages;
    int rowIndex = 0;
    // A do-while, so an empty row list still yields one page with title, header and footer.
    do {
        Page p;
        qreal y = page.top();
        p.append({Part::Title, QRectF(page.left(), y, page.width(), title.height()), kTitle,
                  int(Qt::AlignHCenter | Qt::AlignVCenter)});
        y += title.height() + gap;
        const QString labels[] = {QStringLiteral("Empresa:"), QStringLiteral("Período:")};
        const QString values[] = {empresa, periodo};
        // The label column is as wide as the wider of the two labels, plus padding on both sides.
        const qreal labelWidth = qMax(header.horizontalAdvance(labels[0]), header.horizontalAdvance(labels[1]))
            + pad * 2;
        for (int i = 0; i < 2; ++i) {
            p.append({Part::HeaderLabel, QRectF(page.left(), y, labelWidth, header.height()), labels[i],
                      int(Qt::AlignLeft | Qt::AlignVCenter)});
            p.append({Part::HeaderValue,
                      QRectF(page.left() + labelWidth, y, page.width() - labelWidth, header.height()),
                      values[i], int(Qt::AlignLeft | Qt::AlignVCenter)});
            y += header.height();
        }
        y += gap;
        for (int c = 0; c < columns.size(); ++c) {
            const QRectF r(columns[c].left() + pad, y, columns[c].width() - 2 * pad, header.height());
            p.append({Part::ColumnTitle, r, QString::fromUtf8(kColumns[c].title),
                      int(kColumns[c].align | Qt::AlignVCenter)});
        }
        y += header.height() + gap;

        bool placed = false;
        while (rowIndex < rows.size()) {
            const QStringList cells = cellsOf(rows[rowIndex]);
            qreal height = cell.height();
            for (int c = 0; c < columns.size(); ++c) {
                // Measures each cell wrapped to its column's inner width with practically
                // unlimited height; the row's height is its tallest cell.
                const QRectF bound = cell.boundingRect(
                    QRectF(0, 0, columns[c].width() - 2 * pad, 1e6),
                    int(kColumns[c].align | Qt::TextWordWrap | Qt::TextWrapAnywhere), cells[c]);
                height = qMax(height, bound.height());
            }
            // A row taller than a whole page is cut at the page's end rather than never placed.
            if (y + height > bodyBottom && placed)
                break;
            // Cuts a row to the space left on the page. Example: 300 units left and a 900-unit row
            // give a 300-unit rectangle.
            height = qMin(height, bodyBottom - y);
            for (int c = 0; c < columns.size(); ++c) {
                const QRectF r(columns[c].left() + pad, y, columns[c].width() - 2 * pad, height);
                p.append({Part::Cell, r, cells[c], int(kColumns[c].align | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere)});
            }
            // Rows are separated by half a gap.
            y += height + gap * 0.5;
            placed = true;
            ++rowIndex;
        }

        const qreal third = page.width() / 3;
        p.append({Part::Footer, QRectF(page.left(), footerTop, third, footer.height()), kFooter,
                  int(Qt::AlignLeft | Qt::AlignVCenter)});
        p.append({Part::Footer, QRectF(page.left() + third, footerTop, third, footer.height()),
                  QStringLiteral("Emissão: ") + issued, int(Qt::AlignHCenter | Qt::AlignVCenter)});
        p.append({Part::Footer, QRectF(page.left() + 2 * third, footerTop, third, footer.height()),
                  QStringLiteral("Pag.: %1").arg(pages.size() + 1), int(Qt::AlignRight | Qt::AlignVCenter)});
        pages.append(p);
    } while (rowIndex < rows.size());
    return pages;
}

void InconsistencyReport::paintPage(QPainter &painter, const Page &page) const
{
    for (const Item &item : page) {
        painter.setFont(fontOf(item.part));
        painter.drawText(item.rect, item.flags, item.text);
        if (item.part == Part::ColumnTitle) {
            const qreal y = item.rect.bottom();
            // Underlines each column title along the bottom of its rectangle.
            painter.drawLine(QPointF(item.rect.left(), y), QPointF(item.rect.right(), y));
        }
    }
}

int InconsistencyReport::print(QPrinter &printer)
{
    // Runs before layout, so header values set there appear on the pages.
    if (beforePrint)
        beforePrint();
    QPainter painter;
    // Throws before any page is produced when the printer cannot be opened.
    if (!painter.begin(&printer))
        throw std::runtime_error("Não foi possível iniciar a impressão do relatório.");
    // Starts at (0,0) because a QPrinter painter's coordinates begin at the printable area, which
    // this size matches.
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const QVector<Page> pages = layout(&printer, page);
    for (int i = 0; i < pages.size(); ++i) {
        // A new page is started only between pages, never before the first.
        if (i > 0)
            printer.newPage();
        paintPage(painter, pages[i]);
    }
    painter.end();
    return int(pages.size());
}

} // namespace station
