#include "reports/TarmoAmount.h"

#include "reports/TReportNumber.h"

#include <cmath>

double TarmoAmount(double amount, const TTarmoSettings &settings)
{
    const qint64 base = TReportNumber::ToUnits(settings.base, 4);
    if (base == 0)
        return 0;
    // amount and subsidy in ten-thousandths: their product divided by the base (also in
    // ten-thousandths) is the result in ten-thousandths; one more 10^4 gives whole units.
    const qint64 a = TReportNumber::ToUnits(amount, 4);
    const qint64 s = TReportNumber::ToUnits(settings.subsidy, 4);
    __int128 numerator = __int128(a) * s;
    __int128 denominator = __int128(base) * 10000;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const __int128 whole = numerator / denominator; // toward zero
    const __int128 rest = numerator % denominator;
    const bool negative = numerator < 0;
    const double exact = double(numerator) / double(denominator);
    switch (negative ? settings.negativeMode : settings.positiveMode) {
    case 0:
        return exact;
    case 1:
        if (rest == 0)
            return double(whole);
        return double(negative ? whole - 1 : whole + 1);
    case 2:
        return double(whole);
    case 3:
        // Half up, as the templates round: a negative value's fraction is below zero and so
        // it stays at its whole part.
        return !negative && 2 * rest >= denominator ? double(whole + 1) : double(whole);
    default:
        return 0;
    }
}
