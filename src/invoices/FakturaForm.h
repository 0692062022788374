#pragma once

#include "reports/TReportDefinition.h"

#include <QString>

// The invoice print, A4 portrait: the head with the issuer, the payer, the symbols and dates
// (data set "Faktura"), the lines ("FakturaUdaje"), the VAT recapitulation ("FakturaDPH", left
// out for an issuer who is no VAT payer), the amount due in figures and words, and from a new
// page the attachment per boarder ("FakturaPriloha"). The computed fields of the head (title,
// addresses, period, total, words, issued by) are filled by TTiskFaktury.
// `kind` replaces the title's "Faktura - daňový doklad" (a credit note's); `note` stands under
// the footer text.
TReportDefinition FakturaForm(const QString &cislo, bool platceDph, const QString &kind = {},
                              const QString &note = {});
