#include "forms/key_preview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace station {

namespace {
const char *const kComponentGrid = "stationComponentGrid";

QAbstractItemView *viewOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *v = qobject_cast<QAbstractItemView *>(p))
            return v;
        if (p->isWindow())
            break;
    }
    return nullptr;
}
} // namespace

KeyPreview::KeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_enabled || !m_window || !m_handler)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != m_window)
        return false;
    // A key travels from the focused control up to its window; the window previews it once,
    // at its first stop.
    QWidget *focus = QApplication::focusWidget();
    const bool first = focus && focus->window() == m_window ? target == focus : target == m_window;
    if (!first)
        return false;
    return m_handler(static_cast<QKeyEvent *>(event));
}

void markComponentGrid(QWidget *view)
{
    view->setProperty(kComponentGrid, true);
}

QWidget *dataGridOf(QWidget *focused)
{
    QAbstractItemView *v = viewOf(focused);
    if (auto *table = qobject_cast<QTableView *>(v))
        return table->property(kComponentGrid).toBool() ? nullptr : table;
    return nullptr;
}

bool isComponentGridCell(QWidget *focused)
{
    QAbstractItemView *v = viewOf(focused);
    return v && (v->property(kComponentGrid).toBool() || !qobject_cast<QTableView *>(v));
}

bool isMultiLineText(QWidget *focused)
{
    return qobject_cast<QPlainTextEdit *>(focused) || qobject_cast<QTextEdit *>(focused);
}

void moveGridColumn(QWidget *grid)
{
    auto *table = qobject_cast<QTableView *>(grid);
    if (!table || !table->model())
        return;
    QAbstractItemModel *model = table->model();
    const int columns = model->columnCount(table->rootIndex());
    if (columns == 0)
        return;
    QModelIndex current = table->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (model->rowCount(table->rootIndex()) == 0)
        return;
    // Visible columns in display order.
    QVector<int> visible;
    QHeaderView *header = table->horizontalHeader();
    for (int visual = 0; visual < columns; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!table->isColumnHidden(logical))
            visible << logical;
    }
    if (visible.isEmpty())
        return;
    const int at = current.isValid() ? int(visible.indexOf(current.column())) : -1;
    const int next = (at < 0 || at + 1 >= visible.size()) ? visible.first() : visible.at(at + 1);
    table->setCurrentIndex(model->index(row, next, table->rootIndex()));
}

} // namespace station
