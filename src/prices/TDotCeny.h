#pragma once

#include "prices/TNarokyWalk.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class TDbConnection;
class TRozpisCen;

// The subsidised-price preparation ("Příprava dotovaných cen"), one for the program: for the
// orders of a date range (one boarder's or everybody's) it decides how many pieces of each order
// are charged at price 1 and how many at price 2, and writes KusuC1 and KusuC2. It reads the
// orders (stored statement "RozpisCen1") and what they are charged by ("RozpisCen1Ceny") as
// plain numbers, pairs them, puts the charged orders in the walk's order, walks them with
// TRozpisCen and writes only the orders whose split changed, all at once from a temporary table,
// in one transaction; when none changed, nothing is sent.
//
// Between the read and the write another seat may change an order; the write leaves such an
// order alone (its Kusu is no longer the one read), and that seat's own save splits it again, so
// KusuC1 + KusuC2 = Kusu holds for every order written.
//
// Imported entitlements ("timport") cap the split: a boarder with one whose period overlaps the
// range is split over that whole period, from the limits as any other, and then his subsidised
// pieces beyond the entitlement move to the full price (TNarokyWalk) before anything is written,
// so every later split keeps the cap the import set.
class TDotCeny
{
public:
    // One order whose split is written: what was read of it and its new split.
    struct TChange
    {
        qint64 objednavkaId = 0;
        int kusu = 0;
        int kusuC1 = 0;
        int kusuC2 = 0;
    };

    struct TStats
    {
        int read = 0;    // orders to be charged
        int changed = 0; // of them, with a new split
        int written = 0; // of them, written (the others changed under us)
    };

    using TProgressEvent = std::function<void(const QString &)>;

    // Turns the program-wide progress flag on for a scope and restores it afterwards, for the
    // callers whose runs are long enough for a progress display.
    class TProgressOn
    {
    public:
        TProgressOn();
        ~TProgressOn();
        TProgressOn(const TProgressOn &) = delete;
        TProgressOn &operator=(const TProgressOn &) = delete;

    private:
        bool m_was;
    };

    // `mainSetFile`: the settings file with the stored statements (a name in the program folder
    // or a path); empty for the seat's MainSet.dat.
    explicit TDotCeny(const QString &mainSetFile = {});

    // Receives the progress texts while the program's progress flag is on; an empty text ends
    // the progress.
    void SetOnProgress(TProgressEvent event) { m_onProgress = std::move(event); }

    // Splits the orders of the boarder (0: every boarder) dated first to last, on the calling
    // thread's program connection, month by month: each month under the canteen's split lock (a
    // second seat's split waits for it) and written in its own transaction. A range that cuts a
    // month is widened to the whole month when a category counts its allowance by the month,
    // and to the whole period of an entitlement of the boarder (of any boarder for 0) it
    // overlaps; months an entitlement's period spans are split together.
    // False when a statement failed (the query component has shown why; the months before were
    // written), when another seat's split held the lock too long, or when a preparation is
    // already running on this object.
    bool Prepare(int boarderId, const QDate &first, const QDate &last);
    // The range the last preparation split (after widening).
    QDate LastFirst() const { return m_first; }
    QDate LastLast() const { return m_last; }
    // The range a preparation of first to last splits: whole months when a category has a
    // monthly allowance and the range cuts a month.
    static std::pair<QDate, QDate> WidenedRange(const QDate &first, const QDate &last);
    static bool HasMonthlyLimits();

    TStats LastStats() const { return m_stats; }
    // The orders the last preparation wrote, or tried to.
    const QList<TChange> &LastChanges() const { return m_changes; }
    bool Busy() const { return m_busy; }

    // The statements that write the changes: the temporary table, its filling in packets, the
    // one update that takes only the orders whose pieces are still the ones read, the clean-up.
    static QStringList WriteStatements(const QList<TChange> &changes);

    // The months of first to last, joined where an entitlement's period crosses from one into
    // the next (day numbers as TRozpisCen::TOrder::day).
    static QList<std::pair<QDate, QDate>> Stretches(const QDate &first, const QDate &last,
                                                    const QList<TNarokyWalk::TEntitlement> &entitlements);
    static qint64 DayNumber(const QDate &date);

    // The entitlements of the boarders `boarderCondition` selects that touch first to last,
    // first and last widened to their whole periods (and the months those reach); false when
    // a statement failed.
    bool ReadEntitlementSpan(const QString &boarderCondition, QDate &first, QDate &last);
    const QList<TNarokyWalk::TEntitlement> &Entitlements() const { return m_entitlements; }
    const QHash<int, int> &CourseOrder() const { return m_courseOrder; }

private:
    // Reads the entitlements overlapping first to last into m_entitlements.
    bool ReadEntitlements(const QString &boarderCondition, const QDate &first, const QDate &last);
    bool ReadCourseOrder();
    bool Walk(const QString &boarderCondition, const QDate &first, const QDate &last,
              TRozpisCen &walk, int &index, int &count);
    bool PrepareMonth(const QString &boarderCondition, const QDate &first, const QDate &last,
                      TRozpisCen &walk, int &index, int &count, TDbConnection *connection);
    // Writes the changes from `from` on in one transaction.
    bool Write(TDbConnection *connection, qsizetype from);
    void Progress(const QString &text);
    void KeepResponsive(bool force = false);

    QString m_mainSetFile;
    QList<TNarokyWalk::TEntitlement> m_entitlements;
    QDate m_entitlementFirst; // the span of m_entitlements' periods
    QDate m_entitlementLast;
    QHash<int, int> m_courseOrder;
    TProgressEvent m_onProgress;
    QList<TChange> m_changes;
    TStats m_stats;
    bool m_busy = false;
    QDate m_first;
    QDate m_last;
    qint64 m_lastBreath = 0;
};
