#include "base/DecimalRounding.h"

#include <QLocale>
#include <QString>

#include <cmath>

qint64 RoundToUnits(double value, int decimals)
{
    if (!std::isfinite(value))
        return 0;
    // The shortest text that reads back as the value is what the operator means.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    const bool roundUp = fraction.size() > decimals && fraction.at(decimals) >= QLatin1Char('5');
    fraction = fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    qint64 units = (whole + fraction).toLongLong();
    if (roundUp)
        ++units;
    return negative ? -units : units;
}

double RoundByMode(double number, int mode)
{
    const double whole = std::trunc(number);
    const bool fractional = number != whole;
    switch (mode) {
    case 0:
        return number;
    case 1:
        // Away from zero for both signs, the mirror of mode 2. "Integer part + 1" taken
        // literally would turn -0,45 into +1: a deduction would become a payment.
        if (!fractional)
            return number;
        return number < 0 ? whole - 1 : whole + 1;
    case 2:
        return whole;
    case 3:
        // A negative number's fractional part is negative, so it stays at its integer part.
        return number - whole >= 0.5 ? whole + 1 : whole;
    default:
        return 0;
    }
}

QString HellersText(qint64 hellers, QChar separator)
{
    const qint64 magnitude = hellers < 0 ? -hellers : hellers;
    return (hellers < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100)
           + separator + QString::number(magnitude % 100).rightJustified(2, u'0');
}

QString CzechAmountText(qint64 hellers)
{
    QString crowns = QString::number(hellers < 0 ? -(hellers / 100) : hellers / 100);
    for (qsizetype at = crowns.size() - 3; at > 0; at -= 3)
        crowns.insert(at, QChar(0x00A0));
    const qint64 fraction = hellers < 0 ? -(hellers % 100) : hellers % 100;
    return (hellers < 0 ? QStringLiteral("-") : QString()) + crowns + u','
           + QString::number(fraction).rightJustified(2, u'0');
}

QString CzechMoneyText(qint64 hellers)
{
    return CzechAmountText(hellers) + QStringLiteral(" Kč");
}
