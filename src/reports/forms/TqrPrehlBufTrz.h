#pragma once

#include "reports/TReportDefinition.h"

// Buffet takings ("Přehled tržeb - zboží"): per day the items with rate, base, tax and price;
// then the sums per item with "Celkem". The day's text (field DatumTxt) is added before the
// layout.
TReportDefinition TqrPrehlBufTrz();
