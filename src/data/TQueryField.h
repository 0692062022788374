#pragma once

#include <QMetaType>
#include <QString>

// What a query knows of one column of its result.
struct TQueryField
{
    QString name;       // as the result names it (alias included)
    QString table;      // the table the column comes from, empty for computed columns
    QString baseName;   // the column's name in that table
    int sqlType = 0;    // the ODBC type
    QMetaType::Type type = QMetaType::QString;
    int size = 0;
    int decimals = 0;
    bool autoIncrement = false;
    bool nullable = true;

    bool IsText() const { return type == QMetaType::QString; }
    bool IsBlob() const { return type == QMetaType::QByteArray; }
};
