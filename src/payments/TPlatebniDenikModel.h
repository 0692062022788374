#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

// The journal's rows as a table: the columns in the journal's order, the dates and amounts
// written as the operator reads them, the raw value under Qt::UserRole.
class TPlatebniDenikModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TPlatebniDenikModel(QObject *parent = nullptr);

    // The rows of the journal statement with its field names; replaces what was shown.
    void SetRows(const QStringList &fields, QList<QVariantList> rows);
    // The row's value of a field of the statement.
    QVariant Value(int row, const QString &field) const;
    // The row holding the payment; -1 when none does.
    int RowOf(qint64 paymentId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    QList<int> m_columnField; // the statement's field of each column, -1 when absent
    QList<QVariantList> m_rows;
};
