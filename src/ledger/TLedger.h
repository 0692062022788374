#pragma once

#include "TLedgerEntry.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class TDbConnection;
class TADOQueryX;
class TGenerator;

// The one gate through which payment rows (`tplatby`) are written, reversed and removed. It
// works inside the transaction its caller holds open on the connection, so an entry goes in or
// out together with the document it belongs to, and it enforces for every path alike:
// - a cash entry is never written, reversed or removed on or before a printed hand-over of its
//   desk (the desk's row locked first, so the hand-over and the entry commit in order);
// - every entry carries its source document and an operator;
// - a reversal is a counter-entry of exactly its entry's boarder and amount, linked to it
//   (`Storno_Id`, a unique key), never a second one;
// - an entry of a document is never deleted alone (DeleteRefusal names the way).
// A call that fails leaves the transaction for the caller to roll back: Refusal() then says in
// the operator's words why nothing may be written, Error() gives the server's words.
class TLedger
{
public:
    explicit TLedger(TDbConnection *connection = nullptr);
    // As the query component: a failed statement shows its error box unless turned off (by work
    // that reports the server's words itself); refusals are never shown, only returned.
    void SetShowErrors(bool show) { m_showErrors = show; }

    // The operator whose id entries without one carry: the logged-in operator of the program,
    // the resolved --operator of the command tool. Process-wide.
    static void SetOperatorSource(std::function<int()> source);
    static int Operator();

    // Writes the entries, several to a statement. False when a cash entry falls in a closed day
    // (nothing is written) or a statement failed.
    bool Post(const QList<TLedgerEntry> &entries);
    // Writes one entry; its id, 0 when refused or failed.
    qint64 Post(const TLedgerEntry &entry);

    // What counter-entries carry besides their entry's boarder, amount, method and kind.
    struct TReversal
    {
        QDate date;
        int deskId = 0;
        int operatorId = 0;
        QString number; // empty: the entry's own
        QString note;
        // The document the counter-entries belong to; Unknown: the reversed entry's own (a
        // credit note reverses an invoice's entries as a document of its own).
        TLedgerSource source = TLedgerSource::Unknown;
        qint64 sourceId = 0;
        qint64 invoiceId = -1; // -1: the entry's own
    };
    // Reverses each of the entries by a counter-entry linked to it. Refused (nothing written)
    // when an entry is missing, is a reversal itself or has been reversed already, or when a cash
    // counter-entry falls in a closed day. The number of counter-entries, -1 on failure.
    int Reverse(const QList<qint64> &entryIds, const TReversal &how);

    // Removes entries as their document is undone (never the journal's own delete of a document's
    // entry: see DeleteRefusal), with the counter-entries that reverse them. Refused for a cash
    // entry of a closed day. The number of rows removed, -1 on failure or refusal.
    int Remove(const QList<qint64> &entryIds);

    // A document of the entry printed once more (a receipt): its print count raised. The rows
    // changed: 0 when the entry is gone, -1 on failure.
    int MarkPrinted(qint64 entryId);
    // A hand-over document printed: under its desk's lock the desk is closed up to its day, and
    // the state it printed is kept with its first print, so the proof can tell later whether the
    // closed days still add up to it. False when the row is gone or a statement failed.
    bool MarkHandOverPrinted(qint64 handOverId);
    // New document numbers for the entries dated from the day on, in date order, taken from
    // their methods' counters; entries whose method numbers nothing keep theirs. The entries
    // renumbered, -1 on a failure (nothing changed: numbers and counters go in one transaction).
    int Renumber(const QDate &from, TGenerator &generator);

    // Empties the payments for a migration from the predecessor program, which starts the
    // canteen's books anew (its documents are emptied with them). False when it failed.
    bool EmptyForMigration();

    // Gives every entry without a recorded source the one its links name (bank item, invoice or
    // credit note, payroll booking, desk movement), else the desk, in one transaction; run
    // after every structure upgrade. False when a statement failed (its box has been shown).
    static bool ClassifySources();

    // Why the journal may not delete the entry on its own ("Platba patří k výpisu … – zrušte
    // spárování."); empty when it may; nothing when the entry could not be read. A missing entry
    // may be deleted (there is nothing to refuse).
    std::optional<QString> DeleteRefusal(qint64 entryId);

    // The entries of a document that stand (not reversed, not reversals).
    std::optional<QList<qint64>> StandingEntries(TLedgerSource source, qint64 sourceId);

    QString Refusal() const { return m_refusal; }
    QString Error() const { return m_error; }

private:
    bool Fail(const TADOQueryX &query);
    bool Refuse(const QString &refusal);
    // Locks each desk of cash entries and checks that none of them lands in a closed day.
    // `earliest` maps a desk to its entries' earliest date.
    bool DesksOpen(const QList<std::pair<int, QDate>> &cashDays);
    std::optional<bool> IsCash(int methodId);
    int OperatorOf(int operatorId) const;

    TDbConnection *m_connection = nullptr;
    bool m_showErrors = true;
    std::optional<QSet<int>> m_cashMethods;
    QSet<QString> m_checkedDays; // desk and date already checked under the desk's lock
    QString m_refusal;
    QString m_error;
};
