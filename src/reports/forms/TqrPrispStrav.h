#pragma once

#include "reports/TReportDefinition.h"

// Contributions to meals ("Příspěvek na stravné"): per boarder and course the pieces and the
// contribution; the boarder's data once per boarder; the total of every row's contribution.
TReportDefinition TqrPrispStrav();
