#pragma once

#include "reports/TReportDefinition.h"

// The data set of the income, expense and difference lines.
inline constexpr const char *PaymentSumsDataSet = "PlatbySoucty";

// The payments of the period ("Přehled plateb"), then the income, the expense and their
// difference (data set "PlatbySoucty", made by PaymentSums).
TReportDefinition TqrPrehledPlateb();
