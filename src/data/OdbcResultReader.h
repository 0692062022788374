#pragma once

#include "TQueryField.h"

#include <QList>
#include <QVariant>

class QSqlQuery;
class TDbConnection;

// Reads the whole result of an executed statement straight from its ODBC statement: the columns
// with their source tables and every row. Dates come as text, so a zero date stays a zero date
// (an invalid, non-null QDate or QDateTime) instead of turning into NULL; texts come back through
// the connection's text conversion.
class OdbcResultReader
{
public:
    // False with the driver's message when reading fails midway.
    static bool Read(QSqlQuery &query, const TDbConnection &connection,
                     QList<TQueryField> &fields, QList<QVariantList> &rows, QString *error);
    // The driver's message of the statement's last failure (one met past Qt, e.g. in a later
    // result of a packet of statements).
    static QString Diagnostic(QSqlQuery &query);
};
