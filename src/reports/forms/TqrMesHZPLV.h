#pragma once

#include "reports/TReportDefinition.h"

// The data sets of the "CELKEM" and "CELKEM (Kč)" lines.
inline constexpr const char *OverviewTotalDataSet = "PrehledCelkem";
inline constexpr const char *OverviewTaxTotalDataSet = "PrehledDPHCelkem";

// The period overview ("Přehled stravy"): per payment method the categories' courses with count,
// price, base, rate, tax and total; the sums per method and course with "CELKEM" (the totals of
// the first part, data set "PrehledCelkem"); the tax summary with "CELKEM (Kč)" (data set
// "PrehledDPHCelkem"). Both total lines are made by OverviewTotals.
TReportDefinition TqrMesHZPLV();
