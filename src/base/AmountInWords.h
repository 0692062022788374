#pragma once

#include <QString>

// Numbers and amounts written in Czech words, as receipts and payment orders print them.

// 0 to 99999 in words, written together ("jedentisícdvěstětřicetčtyři"); 0 gives "nula"; a
// number outside that range is returned as its decimal digits.
QString NumberInWords(qint64 number);
// "Jednostodvacetpětkorunpadesát": "-" for a negative amount, the crowns, "korun", the hellers
// when there are any; the first letter upper-cased.
QString AmountInWords(double amount);
