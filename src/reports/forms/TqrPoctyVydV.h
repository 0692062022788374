#pragma once

#include "reports/TReportDefinition.h"

// Meal counts per dispensing point ("Počty jídel - výdejny"), then the course totals; two
// columns a page.
TReportDefinition TqrPoctyVydV();
