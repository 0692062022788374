#pragma once

#include "reports/TReportDefinition.h"

// The data set of the statement's credit, debit and difference lines.
inline constexpr const char *StatementSumsDataSet = "VypisSoucty";

// The imported bank statement items of the period ("Bankovní výpis") with their state and the
// boarder each paid, then the credits, the debits and their difference ("VypisSoucty").
TReportDefinition TqrVypisBanky();
