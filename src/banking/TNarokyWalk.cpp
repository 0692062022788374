#include "TNarokyWalk.h"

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
