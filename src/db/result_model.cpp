/*
 * Presents a Result as a flat table model for Qt views, through a map from model columns to result
 * columns. setResult() and setVisibleColumns() rebuild that map inside a model reset. Titles and
 * display masks are kept by upper-cased column name and looked up whenever headers and cells are
 * drawn. data() turns each value into text through displayText(), which applies masks to numbers
 * and dates, and aligns numbers to the right.
 */
#include "db/result_model.h"

#include "core/text.h"

#include <cmath>

namespace db {

ResultModel::ResultModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void ResultModel::setResult(const Result &result)
{
    beginResetModel();
    m_result = result;
    rebuildColumns();
    endResetModel();
}

void ResultModel::setTitle(const QString &column, const QString &title)
{
    m_titles.insert(column.toUpper(), title);
    // Only header text depends on titles, so a header signal over every visible column is enough;
    // with no columns there is no valid range to report.
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

void ResultModel::setDisplayFormat(const QString &column, const QString &mask)
{
    beginResetModel();
    m_formats.insert(column.toUpper(), mask);
    endResetModel();
}

void ResultModel::setVisibleColumns(const QStringList &columns)
{
    beginResetModel();
    m_visible = columns;
    rebuildColumns();
    endResetModel();
}

void ResultModel::rebuildColumns()
{
    m_columns.clear();
    if (m_visible.isEmpty()) {
        for (int c = 0; c < m_result.columnCount(); ++c)
            m_columns << c;
    } else {
        // Names that match no result column are dropped, so the model may show fewer columns than
        // listed; a name listed twice shows its column twice.
        for (const QString &name : m_visible) {
            const int c = m_result.columnIndex(name);
            if (c >= 0)
                m_columns << c;
        }
    }
}

int ResultModel::sourceColumn(int modelColumn) const
{
    return modelColumn >= 0 && modelColumn < m_columns.size() ? m_columns[modelColumn] : -1;
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_result.rowCount();
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString ResultModel::displayText(const QVariant &value, ColumnKind kind, const QString &mask)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (kind == ColumnKind::Number && value.canConvert<double>()) {
        // A grid shows even what a mask cannot format (a numeric NaN of the server).
        if (!mask.isEmpty() && std::isfinite(value.toDouble()))
            return txt::formatFloat(mask, value.toDouble());
        // Unmasked doubles go through txt::floatToStr; other numeric types, such as integers, keep
        // QVariant's own text.
        if (value.metaType().id() == QMetaType::Double)
            return txt::floatToStr(value.toDouble());
        return value.toString();
    }
    if (kind == ColumnKind::DateTime) {
        const QDateTime dt = value.toDateTime();
        return mask.isEmpty() ? txt::dateTimeToStr(dt) : txt::formatDateTime(mask, dt);
    }
    return value.toString();
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int c = sourceColumn(index.column());
    if (c < 0)
        return QVariant();
    const Column &col = m_result.columns().at(c);
    const QVariant v = m_result.value(index.row(), c);
    switch (role) {
    case Qt::DisplayRole:
        // The mask is looked up by the reported name in upper case, the same key setDisplayFormat
        // stores it under.
        return displayText(v, col.kind, m_formats.value(col.name.toUpper()));
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        return col.kind == ColumnKind::Number ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                              : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Row headers are numbered from 1 rather than from the zero-based section.
    if (orientation == Qt::Vertical)
        return section + 1;
    const int c = sourceColumn(section);
    if (c < 0)
        return QVariant();
    const QString name = m_result.columns().at(c).name;
    // Falls back to the reported name when no title was set for it.
    return m_titles.value(name.toUpper(), name);
}

} // namespace db
