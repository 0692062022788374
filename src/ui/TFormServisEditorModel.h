/*
 * Stores the last result as a list of field names and a list of rows, with the column count taken
 * from the field names. Fields() and Rows() return read-only references to the model's own
 * storage, and the next SetResult replaces what they refer to.
 */
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

// The service editor's result grid: the field names and rows the worker sent back.
class TFormServisEditorModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetResult(const QStringList &fields, const QList<QVariantList> &rows);
    const QStringList &Fields() const { return m_fields; }
    const QList<QVariantList> &Rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    // Each inner list is one row ordered like m_fields; nothing checks rows against the field
    // count.
    QList<QVariantList> m_rows;
};
