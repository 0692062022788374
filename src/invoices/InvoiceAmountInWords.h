#pragma once

#include <QString>

// An invoice's amount in Czech words, as documents write it: the words apart, the numerals
// agreeing with the currency, for amounts of any size: "čtyři tisíce osm set korun českých",
// "jedna koruna česká a padesát haléřů", "minus dvě stě korun českých". The receipts keep their
// own rule (the words together, up to 99 999).
QString InvoiceAmountInWords(double amount);
