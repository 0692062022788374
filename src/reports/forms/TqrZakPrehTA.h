#pragma once

#include "reports/TReportDefinition.h"

// The customer overview ("Přehled"): per boarder the amount of his meals and the deduction made of
// it (field Tarmo, added before the layout by TarmoAmount); no filter text.
TReportDefinition TqrZakPrehTA();
