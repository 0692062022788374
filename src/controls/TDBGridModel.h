#pragma once

#include "data/TADOQueryX.h"

#include <QAbstractProxyModel>
#include <QList>
#include <QPointer>

#include <functional>

class TQueryModel;

// One column of the data grid: the field it shows (empty for none), its title, width in pixels
// and visibility. A column titled "C" shows the record number.
struct TDBGridColumn
{
    QString field;
    QString title;
    int width = 0; // 0: not yet sized
    bool visible = true;
    int decimals = -1; // an amount's places ("100,00"); -1: the value as read
    // The text shown for a stored code (a state's name for its number); none: the value as read.
    std::function<QString(const QVariant &value)> text = nullptr;

    bool IsRecordNumber() const;
};

// The query's rows as the data grid's columns arrange them: each grid column maps to the
// query field of its name. Without columns of its own (the default) the grid shows every field
// of each result under the field's name.
class TDBGridModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit TDBGridModel(QObject *parent = nullptr);
    ~TDBGridModel() override;

    void SetQuery(TADOQueryX *query);
    TADOQueryX *Query() const { return m_query; }
    TQueryModel *QueryModel() const { return m_queryModel; }

    QList<TDBGridColumn> Columns() const { return m_columns; }
    const TDBGridColumn &Column(int column) const;
    void SetColumns(const QList<TDBGridColumn> &columns);
    // Back to one column per field of the result.
    void SetDefaultColumns();
    bool Customized() const { return m_customized; }
    // Width and visibility change without a reset; the grid applies them to its header.
    void SetColumnWidth(int column, int width);
    void SetColumnVisible(int column, bool visible);
    // The query's field index for a grid column, -1 when it shows no field.
    int FieldIndex(int column) const { return m_fieldIndex.value(column, -1); }
    // The column's text in a row, as the grid shows it.
    QString DisplayText(int row, int column) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void RebuildDefaultColumns();
    void MapFields();

    QPointer<TADOQueryX> m_query;
    TQueryModel *m_queryModel = nullptr;
    QList<TDBGridColumn> m_columns;
    QList<int> m_fieldIndex;
    bool m_customized = false;
};
