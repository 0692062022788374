#include "reports/TReportNumber.h"

#include "base/DecimalRounding.h"


TReportNumberFormat TReportNumberFormat::Parse(const QString &format, int defaultDecimals)
{
    TReportNumberFormat result;
    result.decimals = defaultDecimals;
    const qsizetype first = format.indexOf(QLatin1Char('0'));
    if (first < 0)
        return result;
    const qsizetype last = format.lastIndexOf(QLatin1Char('0'));
    // "#,##0.00": the digit places before the first zero ask for the thousands apart.
    qsizetype start = first;
    while (
        start > 0
        && (format.at(start - 1) == QLatin1Char('#') || format.at(start - 1) == QLatin1Char(',')))
        --start;
    result.grouped = start < first;
    result.prefix = format.left(start);
    result.suffix = format.mid(last + 1);
    const QString digits = format.mid(first, last - first + 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    result.decimals = point < 0 ? 0 : int(digits.size() - point - 1);
    return result;
}

qint64 TReportNumber::ToUnits(double value, int decimals)
{
    return RoundToUnits(value, decimals);
}

qint64 TReportNumber::ToUnits(const QVariant &value, int decimals, bool *ok)
{
    bool converted = false;
    double number = 0;
    if (!value.isNull() && value.isValid())
        number = value.toDouble(&converted);
    if (ok)
        *ok = converted;
    return converted ? ToUnits(number, decimals) : 0;
}

QString TReportNumber::Text(qint64 units, const TReportNumberFormat &format)
{
    const bool negative = units < 0;
    QString digits = QString::number(negative ? -units : units);
    QString text;
    if (format.decimals > 0)
        digits = digits.rightJustified(format.decimals + 1, QLatin1Char('0'));
    QString whole = digits.left(digits.size() - format.decimals);
    if (format.grouped)
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, QChar(0x00A0));
    text = format.decimals > 0 ? whole + QLatin1Char(',') + digits.right(format.decimals) : whole;
    if (negative)
        text.prepend(QLatin1Char('-'));
    return format.prefix + text + format.suffix;
}
