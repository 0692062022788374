#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

class TADOQueryX;

// The rows of a query as a table for the grids: one column per field, titled with the field's
// name. Edits go through the query (move to the row, set the value, post), so they are written
// back to the row's table as any other edit.
class TQueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TQueryModel(TADOQueryX *query, QObject *parent = nullptr);

    TADOQueryX *Query() const { return m_query; }
    void SetEditable(bool editable) { m_editable = editable; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A column's own title, kept by field name so it survives re-opening the query.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    void SetTitle(const QString &field, const QString &title);
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The query's current record moved (its row from 0, -1 for none).
    void CurrentRowChanged(int row);

private:
    QPointer<TADOQueryX> m_query;
    QHash<QString, QString> m_titles;
    bool m_editable = false;
};
