#pragma once

#include "reports/TReportDefinition.h"

// Meal counts per category ("Počty jídel - kategorie"): per category its courses with the
// pieces and, once per course type, the type's pieces in parentheses; then the course totals.
// Two columns a page; no filter text.
TReportDefinition TqrPoctyKatV();
