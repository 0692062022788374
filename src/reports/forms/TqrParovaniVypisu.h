#pragma once

#include "reports/TReportDefinition.h"

// The imported bank statement items of the period grouped by their state ("Párování výpisu"):
// paired, not paired, not yet tried, each group with its total, then the total of all.
TReportDefinition TqrParovaniVypisu();
