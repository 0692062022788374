#pragma once

#include "TNarokyWalk.h"
#include "TRozpisCen.h"

#include <QHash>

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// What one boarder's orders of one month cost by the subsidised-price split before a change is
// saved: the price the next piece of a course would be charged at, and what a change adds to the
// month. It walks the split's own rules (TRozpisCen) over the month's orders as stored, with the
// change applied, and prices each piece by the price row that charges it, capped by the
// boarder's imported entitlements ("nároky") as the split caps them: the orders of an
// entitlement's whole period are walked, so a piece that uses up the last subsidised meal is
// quoted at the full price.
class TOrderQuote
{
public:
    explicit TOrderQuote(QString mainSetFile = {});

    // The stretches, prices and orders of the boarder's month; false when a statement failed.
    bool Load(int boarderId, const QDate &month);

    struct TPrice
    {
        bool charged = false; // a price row charges the course on the day
        double subsidised = 0; // price 1
        double full = 0;       // price 2
        // The next piece is subsidised by the walk as the month stands.
        bool nextSubsidised = false;
        // The limit is a count per month: the piece's price depends on the month's other orders.
        bool byMonthCount = false;
        // Both prices are the same, or the course is not subsidised: the price does not depend on
        // the other orders.
        bool Fixed() const { return subsidised == full || !subsidisable; }
        bool subsidisable = false;
    };
    // The subsidised pieces the stored split gave the order; -1 without an order.
    int StoredSubsidised(const QDate &day, int courseId, int servingPoint) const;

    // Pieces wanted of a course on a day at a serving point.
    struct TChange
    {
        QDate day;
        int courseId = 0;
        int servingPoint = 0;
        int pieces = 0;
    };
    // The price of one piece more of the course, with `alongside` applied too (the alternatives
    // of its slot cancelled by choosing it).
    TPrice Next(const QDate &day, int courseId, int servingPoint,
                const QList<TChange> &alongside = {}) const;
    // Work without subsidies ("bez dotace"): the account charges every piece at price 1, and
    // so does Delta.
    void SetWithoutSubsidies(bool without) { m_withoutSubsidies = without; }
    // What the month costs more (less when negative) with the changes applied.
    double Delta(const QList<TChange> &changes) const;

private:
    struct TPriceRow
    {
        int chodId = 0;
        qint64 firstDay = 0;
        qint64 lastDay = 0;
        double c1 = 0;
        double c2 = 0;
    };
    const TPriceRow *PriceOf(int chodId, qint64 day) const;
    // The month's cost of the orders, and the split of one of them (by id) when asked.
    double Cost(QList<TRozpisCen::TOrder> orders, qint64 watchedId = 0,
                TRozpisCen::TSplit *watched = nullptr) const;
    QList<TRozpisCen::TOrder> Changed(const QList<TChange> &changes) const;

    QString m_mainSetFile;
    bool m_withoutSubsidies = false;
    int m_boarderId = 0;
    QList<TRozpisCen::TOrder> m_orders;
    QList<TRozpisCen::TStretch> m_stretches;
    QList<TPriceRow> m_prices;
    QList<TNarokyWalk::TEntitlement> m_entitlements;
    QHash<int, int> m_courseOrder;
};
