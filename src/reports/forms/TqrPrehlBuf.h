#pragma once

#include "reports/TReportDefinition.h"

// Buffet orders ("Přehled objednávek"): per day, boarder and way of paying the items with their
// storage and selling prices and a total per group; then the sums per tax rate, on a new page
// when asked. The groups' texts (fields SkupinaTxt, DphTxt) are added before the layout.
TReportDefinition TqrPrehlBuf(bool sumOnNewPage);
