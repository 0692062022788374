#pragma once

#include <QString>

// An invoice's amount in Czech words, written together as the receipts write theirs, but for
// amounts of any size: "Jednostodvacettřitisícčtyřistapadesátšestkorun", "Dvamilionykorun".
// The receipts keep their own rule, which stops at 99 999.
QString InvoiceAmountInWords(double amount);
