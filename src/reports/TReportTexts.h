#pragma once

#include <QDateTime>
#include <QString>

// The texts one build of a report prints in its page header and footer; each build carries its
// own, so two reports built one after the other never share them.
struct TReportTexts
{
    QString dateFrom; // "d.M.yyyy"
    QString dateTo;
    QString filter;
    // The form's own addition to the filter text (the closure's balance condition).
    QString info;
    QString address;
    QDateTime printed; // invalid: the builder puts in the time of the build
    QString version; // empty: the builder puts in the program's window title

    // The filter text and the form's info, one under the other.
    QString FilterText() const;
};
