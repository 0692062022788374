#pragma once

#include "reports/TBuiltReport.h"

#include <QChar>
#include <QString>

// Writes a built report as a table a spreadsheet can sum: each part under its own heading row,
// one line per detail row with the keys of the groups it stands in as columns of their own, the
// first column "Řádek" naming the row: "položka", "součet" (a group's with its keys), "poznámka";
// values printed once per run stay once. Group header lines add no line of their own: their keys
// are on every row.
class TCsvWriter
{
public:
    enum class TEncoding { Utf8, Cp1250 };
    struct TOptions
    {
        // UTF-8 with a byte-order mark, which spreadsheets need to read it as UTF-8; CP1250 for
        // older ones.
        TEncoding encoding = TEncoding::Utf8;
        // A semicolon and decimal commas as Czech spreadsheets expect; with a comma the numbers
        // take a decimal point.
        QChar separator = u';';
    };

    // The lines, joined by CR LF.
    static QString Text(const TBuiltReport &report, const TOptions &options);
    // Through a temporary file that replaces the target only when whole. Empty on success, else
    // the operator's message.
    static QString Write(const TBuiltReport &report, const QString &fileName,
                         const TOptions &options);
    // One field as written: quoted when it holds the separator, a quote or a line break; a text
    // a spreadsheet would take for a formula (= + - @ at the start) gets an apostrophe first.
    static QString Field(const QString &text, QChar separator, bool isText = true);
};
