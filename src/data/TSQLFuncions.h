#pragma once

#include <QString>

// Single values read with one statement on the program connection (one object for the whole
// program). Each opens a temporary query, reads and frees it; a failing statement shows its error
// box and gives the empty value.
class TSQLFuncions
{
public:
    // Every value of the column at `column` (from 0) as one comma text (see CommaText).
    QString ColumnCommaText(const QString &sql, int column = 0) const;
    // The text of the first field of the first row.
    QString FirstText(const QString &sql) const;
    qint64 FieldInteger(const QString &sql, const QString &field) const;
    bool FieldIsNull(const QString &sql, const QString &field) const;
    // Empty when the result has no such field.
    QString FieldText(const QString &sql, const QString &field) const;
};
