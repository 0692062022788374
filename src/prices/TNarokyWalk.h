#pragma once

#include "prices/TRozpisCen.h"

#include <QHash>
#include <QList>

// The cap of an imported entitlement on the orders of its period: walking the orders in their
// order, the subsidised pieces beyond the entitlement move to the full price. Pure.
class TNarokyWalk
{
public:
    struct TOrder
    {
        qint64 objednavkaId = 0;
        int kusuC1 = 0;
        int kusuC2 = 0;
    };

    // One imported entitlement: the boarders its symbol finds in its period, the days of the
    // period (day numbers as TRozpisCen::TOrder::day, both ends included) and its count.
    struct TEntitlement
    {
        qint64 importId = 0;
        qint64 firstDay = 0;
        qint64 lastDay = 0;
        int pocet = 0;
        QList<int> boarders;
    };

    // The orders whose split changes, with their new split; KusuC1 + KusuC2 stays.
    static QList<TOrder> Walk(int pocet, const QList<TOrder> &orders);

    // Caps the splits `orders` carry by every entitlement: its boarders' orders of its period
    // with pieces, in the order the entitlement is used up (date, course order, course, serving
    // point, order; the course order from `courseOrder` by course), walked as Walk does.
    static void Cap(const QList<TEntitlement> &entitlements, const QHash<int, int> &courseOrder,
                    QList<TRozpisCen::TOrder> &orders);
};
