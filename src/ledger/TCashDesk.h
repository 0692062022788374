#pragma once

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>

class TDbConnection;

// The cash desks as the ledger sees them: their row locks, the days a printed hand-over has
// closed, and which payment methods are cash.
class TCashDesk
{
public:
    // Locks the desk's row (desk 0: the desk with the lowest id) for the transaction open on the
    // connection (nullptr: the calling thread's), so the rows of one desk commit in the order of
    // their ids. False when the statement failed; `found` tells whether the desk exists.
    static bool LockDesk(int deskId, bool *found = nullptr, TDbConnection *connection = nullptr);
    // The refusal when a printed hand-over of the desk dated that day or later covers the date,
    // and a row would change what it says ("Pokladna … je k … uzavřena předávacím dokladem …."):
    // empty when the row may go; nothing when the statement failed. Read under the desk's lock.
    static std::optional<QString> ClosedBy(int deskId, const QDate &date,
                                           TDbConnection *connection = nullptr);
    // The desk's state just after the hand-over row of alias `h` (the state its document prints
    // as "Stav pokladny po odvodu"): the desk's cash rows dated before it, or on its day up to
    // it, the hand-over included. An SQL expression for a statement over `tplatby h`.
    static QString StateAfterHandOver();
    // Reads StateAfterHandOver of the row; nothing when the read failed or the row is gone.
    static std::optional<double> StateAfterHandOver(qint64 rowId,
                                                    TDbConnection *connection = nullptr);
    // The ids of the payment methods of the cash class; nothing when the read failed.
    static std::optional<QSet<int>> CashMethods(TDbConnection *connection = nullptr);
};
