#pragma once

#include "reports/TReportDefinition.h"

// Daily cash states ("Denní stavy"): per day the opening state, income and expense by kind, the
// day's movements and the closing state.
TReportDefinition TqrDenniStavy();
