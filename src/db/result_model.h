#pragma once
// An item model over a query result, for grids and lookup lists. Columns show under their
// reported names unless a title is given; numbers and dates can carry a display mask.

#include "db/result.h"

#include <QAbstractTableModel>
#include <QHash>

namespace db {

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject *parent = nullptr);

    void setResult(const Result &result);
    const Result &result() const { return m_result; }

    // Title shown for a column (by reported name).
    void setTitle(const QString &column, const QString &title);
    // Display mask: number masks as "###,###,##0.000", date masks as "dd/mm/yyyy hh:nn".
    void setDisplayFormat(const QString &column, const QString &mask);
    // Only these columns, in this order (empty: all).
    void setVisibleColumns(const QStringList &columns);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Result column of a model column.
    int sourceColumn(int modelColumn) const;
    // Value of a named column in a row.
    QVariant value(int row, const QString &column) const { return m_result.value(row, column); }

    // Text of a value as the grid shows it.
    static QString displayText(const QVariant &value, ColumnKind kind, const QString &mask);

private:
    void rebuildColumns();

    Result m_result;
    QHash<QString, QString> m_titles;
    QHash<QString, QString> m_formats;
    QStringList m_visible;
    QVector<int> m_columns;
};

} // namespace db
