#pragma once

#include "reports/TReportDefinition.h"

// "Odvod z pokladny", the hand-over document of a cash desk: the hand-over row (data set
// "Odvod1") under the period in the page header, and "Rozpis pohybů" with the six lines of the
// desk's state (data set "Odvod2": "TXT", "Castka").
TReportDefinition OdvodZPokladny();
