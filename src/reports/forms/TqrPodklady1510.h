#pragma once

#include "reports/TReportDefinition.h"

// Boarders per category and per class ("Podklady"), each part with its total.
TReportDefinition TqrPodklady1510();
