#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The statements that write one row of a result back to its table: an insert of the changed
// columns, an update of the changed columns keyed by the table's primary key (or, for a table
// without one, by all the row's old values), and the delete of the row likewise. Values are
// written as escaped SQL literals.
class TRowStatements
{
public:
    struct TColumn
    {
        QString name;       // the column's name in its table
        QVariant oldValue;  // as read
        QVariant newValue;  // as edited
        bool changed = false;
        bool isBlob = false; // never part of a where clause
    };

    // The statement, or why there is none: `error` set when the row cannot be written,
    // both empty when there is nothing to write.
    struct TResult
    {
        QString statement;
        QString error;
    };

    static TResult Insert(const QString &table, const QList<TColumn> &columns);
    static TResult Update(const QString &table, const QList<TColumn> &columns,
                          const QStringList &keyColumns);
    static TResult Delete(const QString &table, const QList<TColumn> &columns,
                          const QStringList &keyColumns);

    // Reads `compared` of the row again by its key and locks it for the writing transaction.
    static TResult LockRow(const QString &table, const QList<TColumn> &compared,
                           const QList<TColumn> &columns, const QStringList &keyColumns);
    // Whether a value read again is the value read before (numbers within rounding noise).
    static bool SameValue(const QVariant &now, const QVariant &before);

    // A value as a literal of a MySQL statement: NULL, numbers, quoted dates and escaped texts.
    static QString Literal(const QVariant &value);
    // A column or table name between backquotes.
    static QString Quoted(const QString &name);

private:
    // "col = value AND ..." by the key columns, or by every old value when there is no key.
    static TResult Where(const QString &table, const QList<TColumn> &columns,
                         const QStringList &keyColumns, const QString &failure);
};
