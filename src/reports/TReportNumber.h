#pragma once

#include <QString>
#include <QVariant>

// A number as a report prints it: rounded to its format's decimals (half away from zero, on the
// value's shortest decimal text, so 2.675 is 2.68) and kept as a whole count of those decimals,
// so that totals add exactly what was printed.
struct TReportNumberFormat
{
    int decimals = 0;
    QString prefix; // "(" of a number in parentheses
    QString suffix; // " Kč", " %", ")"
    // Thousands set apart by a no-break space ("4 450,00"): a format written "#,##0.00".
    bool grouped = false;

    // Reads "0", "0.00", "0.0000", "0.00 Kč", "0 %", "(0)", "#,##0.00 Kč"; an empty format has
    // `decimals`.
    static TReportNumberFormat Parse(const QString &format, int defaultDecimals);
};

class TReportNumber
{
public:
    // The value in units of the last printed decimal; false in `ok` for NULL or no number.
    static qint64 ToUnits(const QVariant &value, int decimals, bool *ok = nullptr);
    static qint64 ToUnits(double value, int decimals);
    // The units with the program's decimal comma, thousands apart only in a grouped format.
    static QString Text(qint64 units, const TReportNumberFormat &format);
};
