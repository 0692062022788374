/*
 * Each method opens a TADOQueryX for one statement, reads one value or one column of every row,
 * and drops the query when it returns. A statement that does not open gives the type's empty
 * value: empty text, 0, or true for the null test. FirstText, FieldInteger, FieldIsNull and
 * FieldText also give that value for a result with no row.
 */
#include "TSQLFuncions.h"

#include "TADOQueryX.h"
#include "base/TextRoutines.h"

#include <QStringList>

QString TSQLFuncions::ColumnCommaText(const QString &sql, int column) const
{
    TADOQueryX query;
    // A column index outside 0 to FieldCount()-1 gives empty text instead of reading past the row.
    if (!query.OpenText(sql) || column < 0 || column >= query.FieldCount())
        return {};
    QStringList items;
    for (const QVariantList &row : query.Rows())
        items.append(TADOQueryX::ValueText(row.at(column)));
    return CommaText(items);
}

QString TSQLFuncions::FirstText(const QString &sql) const
{
    TADOQueryX query;
    if (!query.OpenText(sql) || !query.HasRecords() || query.FieldCount() == 0)
        return {};
    return TADOQueryX::ValueText(query.Value(0));
}

qint64 TSQLFuncions::FieldInteger(const QString &sql, const QString &field) const
{
    TADOQueryX query;
    if (!query.OpenText(sql) || !query.HasRecords())
        return 0;
    return query.AsInt64(field);
}

bool TSQLFuncions::FieldIsNull(const QString &sql, const QString &field) const
{
    TADOQueryX query;
    if (!query.OpenText(sql) || !query.HasRecords())
        return true;
    return query.IsNull(field);
}

QString TSQLFuncions::FieldText(const QString &sql, const QString &field) const
{
    TADOQueryX query;
    if (!query.OpenText(sql) || !query.HasRecords() || !query.FieldExists(field))
        return {};
    return query.AsString(field);
}
