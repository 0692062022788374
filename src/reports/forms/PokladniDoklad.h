#pragma once

#include "reports/TReportDefinition.h"

// "Pokladní doklad", the receipt of one payment: the canteen, the payment, the boarder, the
// amount in figures and words and the balance before it (data set "Uctenka", with the words in
// its field "Slovy"); the order schedule under "Rozpis objednávek od - do :" when the payment
// covers a range of days (data sets "RozpisObjOd", one row with "OdDo", and "RozpisObj", one
// row per line "Radek"); the signature.
TReportDefinition PokladniDoklad();
