#pragma once

#include "reports/TReportDefinition.h"

// Variable symbols used by more than one boarder ("Duplicita var. symbolů"); two columns a page.
TReportDefinition TqrVSDupl();
