/*
 * Caps an already computed subsidised split by imported entitlements. Cap indexes the orders by
 * boarder, then for each entitlement gathers its boarders' orders with pieces inside its day
 * range. It sorts them into use-up order and lets Walk move the subsidised pieces beyond the count
 * to the full price, writing the new split back into the caller's list. Entitlements are applied
 * in list order, so a later one sees the split an earlier one left.
 */
#include "TNarokyWalk.h"

#include <QSet>

#include <algorithm>
#include <tuple>

// Keeps a running sum of subsidised pieces and reports each order that pushes it past pocet. For
// example, with pocet 5 and kusuC1 of 3, 4 and 2, the sums are 3 (fits), then 7 (before 3, keep 2,
// two pieces move to price 2), then 9 (before 7, keep 0, both move). Orders without subsidised
// pieces are skipped and never reported.
QList<TNarokyWalk::TOrder> TNarokyWalk::Walk(int pocet, const QList<TOrder> &orders)
{
    QList<TOrder> changed;
    qint64 sum = 0;
    for (const TOrder &order : orders) {
        if (order.kusuC1 <= 0)
            continue;
        sum += order.kusuC1;
        if (sum <= pocet)
            continue;
        const qint64 before = sum - order.kusuC1;
        // The part of this order still inside the entitlement keeps its subsidy.
        const int keep = before < pocet ? int(pocet - before) : 0;
        changed << TOrder{order.objednavkaId, keep, order.kusuC2 + order.kusuC1 - keep};
    }
    return changed;
}

void TNarokyWalk::Cap(const QList<TEntitlement> &entitlements, const QHash<int, int> &courseOrder,
                      QList<TRozpisCen::TOrder> &orders)
{
    // Each boarder's orders once, not every order for every entitlement.
    QHash<int, QList<qsizetype>> byBoarder;
    for (qsizetype i = 0; i < orders.size(); ++i)
        byBoarder[orders.at(i).stravnikId].append(i);
    for (const TEntitlement &entitlement : entitlements) {
        // The set drops repeated boarders, so no order is collected twice for one entitlement.
        const QSet<int> boarders(entitlement.boarders.cbegin(), entitlement.boarders.cend());
        QList<qsizetype> walkOrder;
        for (int boarder : boarders) {
            for (qsizetype i : byBoarder.value(boarder)) {
                const TRozpisCen::TOrder &order = orders.at(i);
                if (order.kusu != 0 && order.day >= entitlement.firstDay
                    && order.day <= entitlement.lastDay)
                    walkOrder << i;
            }
        }
        // The order id comes last so that equal keys still sort the same way every time; a course
        // missing from courseOrder ranks as 0.
        const auto key = [&](qsizetype i) {
            const TRozpisCen::TOrder &o = orders.at(i);
            return std::make_tuple(o.day, courseOrder.value(o.chodId), o.chodId, o.vydejnaId,
                                   o.objednavkaId);
        };
        std::sort(walkOrder.begin(), walkOrder.end(),
                  [&](qsizetype a, qsizetype b) { return key(a) < key(b); });
        QList<TOrder> walk;
        walk.reserve(walkOrder.size());
        QHash<qint64, qsizetype> indexOf;
        for (qsizetype i : walkOrder) {
            const TRozpisCen::TOrder &o = orders.at(i);
            walk << TOrder{o.objednavkaId, o.kusuC1, o.kusuC2};
            indexOf.insert(o.objednavkaId, i);
        }
        for (const TOrder &changed : Walk(entitlement.pocet, walk)) {
            TRozpisCen::TOrder &order = orders[indexOf.value(changed.objednavkaId)];
            order.kusuC1 = changed.kusuC1;
            order.kusuC2 = changed.kusuC2;
        }
    }
}
