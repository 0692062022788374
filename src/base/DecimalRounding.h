#pragma once

#include <QtGlobal>

// Amounts rounded as the operator reads them: half away from zero on the value's shortest
// decimal text, so 2.675 (stored as 2.67499999…) is 2.68 and 0.29 is 29 hellers, never 28.

// The value in units of its `decimals`-th decimal (hundredths for 2); 0 for no finite number.
qint64 RoundToUnits(double value, int decimals);
// The amount in whole hellers.
inline qint64 ToHellers(double amount)
{
    return RoundToUnits(amount, 2);
}
