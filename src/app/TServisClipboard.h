#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The texts the service editor puts on the clipboard from a result: INSERT statements that
// recreate its rows elsewhere, and one column as a comma text.
class TServisClipboard
{
public:
    // One "INSERT INTO table(a,b) VALUES('1','x');" line per row, lines joined with "\n". Field
    // names are backquoted when they are not plain identifiers; values are escaped in single
    // quotes, dates written yyyy-mm-dd, NULL as NULL. Nothing when the table name is not a plain
    // identifier (it goes into the statement as it stands).
    static std::optional<QString> InsertLines(const QString &table, const QStringList &fields,
                                              const QList<QVariantList> &rows);
    // The values of one column, from the first row to the last, as the grid shows them, in one
    // comma text.
    static QString ColumnText(const QList<QVariantList> &rows, int column);
    // A value as an SQL literal holds it: dates yyyy-mm-dd, decimals with a point; NULL empty.
    static QString SqlText(const QVariant &value);
    static bool IsPlainIdentifier(const QString &name);
};
