#pragma once

#include "reports/TReportBuilder.h"
#include "reports/TReportDataSet.h"
#include "reports/TReportDefinition.h"

// "Uzávěrka strávníků": per boarder and course the pieces and the prescription, and once per
// boarder his transfer, prescription total, payment and balance, which alone make the totals.
TReportDefinition TqrUzaverkaV();

// The field of the closure's rows that holds a row's order calendar.
inline constexpr const char *ClosureMemoField = "Rozpis";

// The order calendars of the closure, one text per boarder and course (keyed by stravnik_id and
// chod_id), from the rows of "RozpisObjUzav" ordered by boarder, course, course order, year,
// month and day: a line per course order and month ("5.2007 - o,o,S,o,…", one entry per day of
// the month, the course's text on its days); a day outside the month is left out.
QHash<QPair<qint64, qint64>, QString> ClosureCalendars(const TReportDataSet &rozpis);
// Adds the calendar field to the closure's rows; a row without orders of its course gets none.
void AddClosureCalendars(TReportDataSet &closure, const TReportDataSet &rozpis);

// Builds the closure of the period: "Uzaverka" with the clause (the filter lists' clause and the
// balance limit, as SQL), and with the calendar on "RozpisObjUzav" for its memos. None when a
// statement failed.
std::optional<TBuiltReport> BuildClosure(TReportBuilder &builder, const QDate &from,
                                         const QDate &to, const QString &clause, bool calendar,
                                         const TReportTexts &texts);
