#include "reports/TarmoAmount.h"

#include "base/DecimalRounding.h"
#include "reports/TReportNumber.h"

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
    // The exact quotient's whole part and fraction apart, so that a whole result stays whole
    // for the rounding.
    const __int128 whole = numerator / denominator; // toward zero
    const __int128 rest = numerator % denominator;
    const double exact = double(whole) + double(rest) / double(denominator);
    const int mode = numerator < 0 ? settings.negativeMode : settings.positiveMode;
    return RoundByMode(exact, mode);
}
