#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QSqlQuery;

// Reads chosen columns of an executed statement as whole numbers straight from its ODBC
// statement, a block of rows per fetch into bound column arrays, so that the driver converts
// each value once and nothing is held per value: for results of a hundred thousand rows and
// more, where reading value by value costs more than the statement itself.
class OdbcIntegerReader
{
public:
    // Appends the values of `columns` (names, in any letter case) of every row to `values`, row
    // after row; NULL reads as 0. False with the driver's message when a column is missing or
    // the reading fails midway (`values` then holds what was read before).
    static bool Read(QSqlQuery &query, const QStringList &columns, QList<qint64> &values,
                     QString *error);
};
