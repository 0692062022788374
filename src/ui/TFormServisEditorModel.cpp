/*
 * Backs the service editor's grid: SetResult swaps both lists inside a model reset so attached
 * views re-read every count. Cells and headers are produced only for the display role.
 */
#include "TFormServisEditorModel.h"

#include "data/TADOQueryX.h"

void TFormServisEditorModel::SetResult(const QStringList &fields, const QList<QVariantList> &rows)
{
    beginResetModel();
    m_fields = fields;
    m_rows = rows;
    endResetModel();
}

int TFormServisEditorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TFormServisEditorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TFormServisEditorModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // value() gives a null QVariant when a row is shorter than the field list, so that cell shows
    // ValueText of a null value instead of failing.
    return TADOQueryX::ValueText(m_rows.at(index.row()).value(index.column()));
}

QVariant TFormServisEditorModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_fields.value(section);
    // Vertical headers count from one: section 0 shows 1.
    return section + 1;
}
