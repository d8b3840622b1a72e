#include "forms/key_preview.h"

#include "forms/guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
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
    watch(window);
}

// Nothing to remove on destruction: a destroyed filter drops out of the objects it watched.
KeyPreview::~KeyPreview() = default;

// The filter sits on the window and each of its widgets (a key goes to the focused widget
// first), and follows widgets as they are added and removed. Only this window's widgets pay
// for it: the cost of an event does not grow with the number of windows alive.
void KeyPreview::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QObject *child : widget->children())
        if (child->isWidgetType())
            watch(static_cast<QWidget *>(child));
}

void KeyPreview::unwatch(QWidget *widget)
{
    widget->removeEventFilter(this);
    for (QObject *child : widget->children())
        if (child->isWidgetType())
            unwatch(static_cast<QWidget *>(child));
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        childAdded(static_cast<QChildEvent *>(event)->child());
        return false;
    case QEvent::ChildRemoved:
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            unwatch(static_cast<QWidget *>(child));
        return false;
    case QEvent::KeyPress:
        return keyPress(watched, static_cast<QKeyEvent *>(event));
    default:
        return false;
    }
}

void KeyPreview::childAdded(QObject *child)
{
    if (child->isWidgetType())
        watch(static_cast<QWidget *>(child));
}

bool KeyPreview::keyPress(QObject *watched, QKeyEvent *event)
{
    if (!m_enabled || !m_window || !m_handler)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != m_window)
        return false;   // a window of its own (a pop-up, a child dialog) previews its keys itself
    // A key travels from the focused control up to its window; the window previews it once,
    // at its first stop.
    QWidget *focus = QApplication::focusWidget();
    const bool first = focus && focus->window() == m_window ? target == focus : target == m_window;
    if (!first)
        return false;
    return m_handler(event);
}

KeyPreview *installFormKeyPreview(QWidget *window, QObject *guardSender,
                                  std::function<bool(QKeyEvent *)> keyDown,
                                  std::function<bool(QKeyEvent *)> keyPress)
{
    return new KeyPreview(window, [guardSender, keyDown = std::move(keyDown),
                                   keyPress = std::move(keyPress)](QKeyEvent *e) {
        bool consumed = false;
        guard(guardSender, [&] {
            if (keyDown)
                consumed = keyDown(e);
            if (!consumed && keyPress && !e->text().isEmpty())
                consumed = keyPress(e);
        });
        return consumed;
    });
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
