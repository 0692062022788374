#pragma once

#include "reports/TBuiltReport.h"
#include "reports/TReportTexts.h"

#include <QString>

// Writes a built report's sheet rows as an XLSX workbook of one sheet: title, period and filter
// rows, the heading row bold with the panes frozen under it, group and total rows bold, every
// cell typed by its column's declared type.
class TXlsxWriter
{
public:
    static constexpr qsizetype MaxRows = 1048576;

    // The sheet's name: the title cut to 31 characters without the characters a sheet name
    // cannot hold.
    static QString SheetName(const QString &title);
    // Through a temporary file beside the target, which replaces it only when whole. Empty on
    // success, else the operator's message (nothing is written then).
    static QString Write(const TBuiltReport &report, const TReportTexts &texts,
                         const QString &fileName);
};
