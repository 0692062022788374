#pragma once

#include "reports/TReportDefinition.h"

// The data set of the settlement page.
inline constexpr const char *RastSettlementDataSet = "Vyuctovani";

// The buffet settlement ("Vyúčtování"): per boarder his purchases, entitlement, subsidised goods,
// contribution and deduction with their sums, then on a new page the settlement by tax rate
// (data set "Vyuctovani", made by RastSettlement).
TReportDefinition TqrRast();
