#pragma once

#include "reports/TReportDefinition.h"

// "Přehled objednávek" of the bulk order changes: date, boarder, course and pieces with their
// total; the caller fills the two heading texts under "Od :" and "Do :".
TReportDefinition TqrPrehledObj();
