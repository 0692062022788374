#pragma once

#include "reports/TReportDefinition.h"

// "Přehled nároků" of the payroll deductions: per group of boarders their entitlements and the
// pieces at price 1 and price 2 on two lines, with sums per group and for the report.
TReportDefinition PrehledNaroku();
