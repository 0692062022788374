#pragma once

#include "reports/TReportDefinition.h"

// The data set of the requests, one row per boarder who lacks money, made from the closure's
// rows ("Uzaverka") and the canteen's account ("VyzvaUcet").
inline constexpr const char *PaymentRequestDataSet = "Vyzva";

// "Výzva k platbě": for each boarder whose balance after the period's orders is below zero, the
// amount missing with the canteen's account, his variable symbol and the "QR Platba" code, to be
// cut apart and handed out (four to a page).
TReportDefinition TqrVyzvaKPlatbe();
// The requests from the closure's rows and the canteen's row; without a valid account of the
// canteen the rows carry no code and say so.
TReportDataSet PaymentRequests(const TReportDataSet &closure, const TReportDataSet &canteen);
