#pragma once

#include "reports/TReportDefinition.h"

// The customer list of subsidised meals ("Přehled dotovaných jídel") with the sums of pieces,
// price and contribution.
TReportDefinition TqrZakDotKVS();
