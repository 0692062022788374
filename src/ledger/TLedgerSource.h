#pragma once

#include <QString>

// The document a payment entry belongs to, stored with the entry (`tplatby.Doklad` and
// `Doklad_Id`). A desk entry stands alone; every other one is written, reversed and removed only
// with its document.
enum class TLedgerSource {
    Unknown = 0,     // a row written by another program, not classified yet
    Desk = 1,        // a payment taken at the desk; no document of its own
    BankItem = 2,    // a bank statement item (`timportplatby`)
    Invoice = 3,     // an invoice (`tfaktury`)
    CreditNote = 4,  // a credit note (`tfaktury`)
    Payroll = 5,     // a payroll booking (`tsrazky`)
    RefundBatch = 6, // a bank order batch (`tdavky`)
    Import = 7,      // an import of boarders or payments from another system
    HandOver = 8,    // a cash desk movement: money put in or handed over (`Stravnik_Id` 0)
};

namespace LedgerSource {

// The stored number back as a kind; Unknown for a number no kind has.
TLedgerSource FromNumber(int number);
// The kind in the operator's words, with its id: "výpis z banky (položka 12)".
QString Describe(TLedgerSource source, qint64 id);
// True for the kinds whose entries may be deleted alone in the journal.
bool StandsAlone(TLedgerSource source);

} // namespace LedgerSource
