#pragma once

#include "TLedgerSource.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// One payment row as the ledger writes it: a boarder's credit (positive) or charge (negative),
// or a desk movement (boarder 0), with the document it belongs to.
struct TLedgerEntry
{
    qint64 boarderId = 0;
    QDate date;
    QTime time; // invalid: the time of writing
    qint64 hellers = 0;
    int methodId = 0;
    int kindId = 0;
    int deskId = 0;
    int operatorId = 0; // 0: the operator the ledger was told of (TLedger::SetOperator)
    QString number;     // the document number printed on the receipt
    QString note;
    std::optional<double> balanceBefore; // the boarder's balance shown when it was taken
    TLedgerSource source = TLedgerSource::Desk;
    qint64 sourceId = 0;
    // The links older readers follow: the statement item and the invoice.
    qint64 bankItemId = 0;
    qint64 invoiceId = 0;
    // An invoice's periods of orders and of VAT.
    QDate orderedFrom;
    QDate orderedTo;
    QDate vatFrom;
    QDate vatTo;
};
