#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "TSoakModel.h"

class TSoakLedger;

// The rules the data must keep whatever the seats did, checked with the soak's own statements
// while the seats hold: every charged order split whole and as a fresh split would split it,
// every balance as the balance definition gives it, document and chip numbers unique (payment
// documents without holes), nothing that refers to a boarder, period, course or chip that does
// not exist, the cash desks equal to the sums of their rows, and every payment written once.
class TSoakChecks
{
public:
    TSoakChecks(const QString &mainSetFile, const TSoakLedger &ledger, TSoakModel &model,
                const QDate &first, const QDate &last);

    // The violations found, each a sentence; none when the data agree.
    QStringList Run();
    // Where the order row of the cell came from (its source and when it was written), for a
    // violation's message.
    static QString RowSource(const TSoakModel::TCell &cell);

private:
    void SplitWhole();
    void SplitFresh();
    void Balances();
    void DocumentNumbers();
    void DocumentNumbers(int methodId);
    void InvoiceNumbers();
    void ChipNumbers();
    void References();
    void CashDesks();
    void PaymentsOnce();
    void RefundsOnce();
    void OrdersAsWritten();
    void BalancesAsLedgered();
    // velimo ledger check: the payments agree with their documents.
    void LedgerProof();
    // Each row of the statement as one violation, its columns joined.
    void RowsAreViolations(const QString &what, const QString &statement);
    void Violation(const QString &text) { m_violations.append(text); }

    QString m_mainSetFile;
    const TSoakLedger &m_ledger;
    TSoakModel &m_model;
    QDate m_first;
    QDate m_last;
    QStringList m_violations;

public:
    // Boarders whose balance the last run could not work out (a cell a cut save left open).
    int Unsettled() const { return m_unsettled; }

private:
    int m_unsettled = 0;
};
