#pragma once

#include "reports/TReportDataSet.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Writes the rows of a data set as a delimited text file in the program's code page, lines
// ended by CR LF, the headings first when there are any; no file when there is no line.
class TDataExports
{
public:
    QStringList Headings;

    // `fields` limits and orders the columns (empty: all); `decimals` gives a number field its
    // scale ("12.50"). Returns the operator's message on a failure, else empty. The file is
    // written whole through a temporary file, or not at all.
    QString Export(const TReportDataSet &set, const QString &fileName, QChar delimiter,
                   const QStringList &fields = {}, const QHash<QString, int> &decimals = {}) const;

    // A field's text: whole numbers as they are, a scaled number with its decimals, other
    // numbers in their shortest form up to 15 digits, dates "d.M.yyyy", NULL empty; every
    // "," becomes ".".
    static QString FieldText(const QVariant &value, int decimals = -1);
    // The items joined by the delimiter; an item with a blank, a control character, a double
    // quote or the delimiter is quoted, its quotes doubled.
    static QString DelimitedText(const QStringList &items, QChar delimiter);
};
