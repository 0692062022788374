#pragma once

#include <QList>

// The cap of an imported entitlement on one boarder's orders of its period: walking the orders
// in their order, the subsidised pieces beyond the entitlement move to the full price. Pure.
class TNarokyWalk
{
public:
    struct TOrder
    {
        qint64 objednavkaId = 0;
        int kusuC1 = 0;
        int kusuC2 = 0;
    };

    // The orders whose split changes, with their new split; KusuC1 + KusuC2 stays.
    static QList<TOrder> Walk(int pocet, const QList<TOrder> &orders);
};
