#pragma once

#include "reports/TReportDefinition.h"

// The list of chips ("Seznam čipů") with their number; two columns a page, no period, address,
// filter or page footer.
TReportDefinition TqrSezCipu();
