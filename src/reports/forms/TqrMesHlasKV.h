#pragma once

#include "reports/TReportDefinition.h"

// The overview per category ("Přehled podle kategorií"): per category and course the pieces and
// the prescription, and once per category its transfer, prescription total, payment and balance,
// which alone make the totals.
TReportDefinition TqrMesHlasKV();
