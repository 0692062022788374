/*
 * A grid that refuses to start an editor in the columns bound to fields named read-only, compared
 * without regard to case; the other columns edit as the base grid does.
 */
#include "TCiselnikGrid.h"

bool TCiselnikGrid::FieldReadOnly(int column) const
{
    const QList<TDBGridColumn> columns = Columns();
    return column >= 0 && column < columns.size()
           && m_readOnlyFields.contains(columns.at(column).field, Qt::CaseInsensitive);
}

bool TCiselnikGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Returning false without calling the base class leaves the cell unedited for every trigger,
    // typing included.
    if (index.isValid() && FieldReadOnly(index.column()))
        return false;
    return TDBGridX::edit(index, trigger, event);
}

#include "moc_TCiselnikGrid.cpp"
