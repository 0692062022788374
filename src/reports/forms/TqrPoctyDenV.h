#pragma once

#include "reports/TReportDefinition.h"

// Meal counts per day ("Počty jídel - dny"), then the course totals. The day is grouped by its
// text "d.M.yyyy" (field DatumTxt, added before the layout).
TReportDefinition TqrPoctyDenV();
