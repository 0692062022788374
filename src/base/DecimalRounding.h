#pragma once

#include <QString>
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

// Whole hellers as an exact amount text with two decimals after `separator` ("-12,05").
QString HellersText(qint64 hellers, QChar separator);
// Whole hellers as Czech writes an amount for people to read: decimal comma, thousands set apart
// by a no-break space ("4 450,00", "-1 234 567,05").
QString CzechAmountText(qint64 hellers);
// The same with the currency: "4 450,00 Kč".
QString CzechMoneyText(qint64 hellers);

// The number rounded by one of the program's rounding modes, as the text templates' macro "O"
// and the payroll deductions use them: 0 as is, 1 away from zero (-0,45 gives -1, never +1),
// 2 toward zero, 3 half up (a negative number stays at its whole part); any other mode gives 0.
double RoundByMode(double number, int mode);
