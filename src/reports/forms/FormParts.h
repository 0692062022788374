#pragma once

#include "reports/TReportDataSet.h"
#include "reports/TReportDefinition.h"

#include <QHash>

// Small pieces the catalogue's forms share: columns by kind, and values a form adds to its data
// sets before the layout (joined keys, group texts, summary lines), so the engine prints them as
// plain rows.

TReportColumn TextColumn(const QString &heading, const QString &field, double widthMm);
// A number right-aligned in `format` ("0", "0.00", "(0)", "0 %"…).
TReportColumn NumberColumn(const QString &heading, const QString &field, const QString &format,
                           double widthMm, TTotalKind total = TTotalKind::None);
TReportColumn DateColumn(const QString &heading, const QString &field, double widthMm);

// Positioned items of a form-like part, in millimetres from the band's top left.
TReportItem ItemLabel(double x, double y, double w, const QString &text, bool bold = false);
TReportItem ItemField(double x, double y, double w, const QString &field, bool bold = false,
                      TColumnType type = TColumnType::Text, const QString &format = {});

// Adds `field` to every row: the texts of `fields` joined by `separator` (a key of several
// fields for a repeated value, or a group's header text).
void AddJoinedField(TReportDataSet &set, const QString &field, const QStringList &fields,
                    const QString &separator);
// Adds `field`: the date of `dateField` as "d.M.yyyy", empty when it is no date.
void AddDateText(TReportDataSet &set, const QString &field, const QString &dateField);

// The sum of a field in hellers-exact decimals: each value rounded to `decimals` first, as the
// form prints it.
double PrintedSum(const TReportDataSet &set, const QString &field, int decimals);

// A data set of labelled lines ("Příjmy :", 100.0), fields "Popis" and the value fields.
TReportDataSet LabelledLines(const QStringList &valueFields,
                             const QVector<QPair<QString, QVector<QVariant>>> &lines);
