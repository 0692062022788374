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

    // Reads "0", "0.00", "0.0000", "0.00 Kč", "0 %", "(0)"; an empty format has `decimals`.
    static TReportNumberFormat Parse(const QString &format, int defaultDecimals);
};

class TReportNumber
{
public:
    // The value in units of the last printed decimal; false in `ok` for NULL or no number.
    static qint64 ToUnits(const QVariant &value, int decimals, bool *ok = nullptr);
    static qint64 ToUnits(double value, int decimals);
    // The units with the program's decimal comma and no thousands separator.
    static QString Text(qint64 units, const TReportNumberFormat &format);
};
