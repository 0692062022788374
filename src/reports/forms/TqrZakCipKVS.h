#pragma once

#include "reports/TReportDefinition.h"

// Chips sold and bought back per day ("Přehled vydaných čipů") with their sums.
TReportDefinition TqrZakCipKVS();
