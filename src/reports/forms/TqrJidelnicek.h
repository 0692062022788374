#pragma once

#include "reports/TReportDefinition.h"

// The data set of the allergen legend, added before the layout.
inline constexpr const char *AllergenLegendDataSet = "Alergeny";

// The menu ("Jídelníček") of the period: by week and day the courses with their meals and
// allergen numbers (the week and day texts TydenTxt and DenTxt are added before the layout),
// then the legend of the fourteen allergens.
TReportDefinition TqrJidelnicek();
