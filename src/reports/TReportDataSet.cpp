/*
 * Looks up a data set's fields by name without regard to case and reads cells, returning an
 * invalid QVariant for any row or field out of range.
 */
#include "reports/TReportDataSet.h"

int TReportDataSet::FieldIndex(const QString &field) const
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant TReportDataSet::Value(int row, int field) const
{
    if (field < 0 || row < 0 || row >= rows.size() || field >= rows.at(row).size())
        return {};
    return rows.at(row).at(field);
}
