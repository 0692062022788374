#include "TRozpisCen.h"

#include <algorithm>
#include <tuple>

namespace {

qint64 PeriodKey(const TRozpisCen::TOrder &order)
{
    return order.dm == 0 ? order.day : order.mon;
}

} // namespace

bool TRozpisCen::WalkOrder(const TOrder &a, const TOrder &b)
{
    return std::tuple(a.stravnikId, PeriodKey(a), a.typChodu, a.day, a.poradiChodu, a.chodId,
                      a.vydejnaId, a.objednavkaId)
           < std::tuple(b.stravnikId, PeriodKey(b), b.typChodu, b.day, b.poradiChodu, b.chodId,
                        b.vydejnaId, b.objednavkaId);
}

void TRozpisCen::Order(QList<TOrder> &orders)
{
    auto byBoarder = [](const TOrder &a, const TOrder &b) { return a.stravnikId < b.stravnikId; };
    if (!std::is_sorted(orders.begin(), orders.end(), byBoarder)) {
        std::sort(orders.begin(), orders.end(), WalkOrder);
        return;
    }
    for (auto from = orders.begin(); from != orders.end();) {
        const auto to = std::upper_bound(from, orders.end(), *from, byBoarder);
        std::sort(from, to, WalkOrder);
        from = to;
    }
}

TRozpisCen::TSplit TRozpisCen::Next(const TOrder &order)
{
    const qint64 key = PeriodKey(order);
    if (key != m_lastKey || order.stravnikId != m_lastBoarder) {
        m_groupLimit = order.pocetDot;
        m_firstTypeLimit = order.pocetKusuDo;
        m_total = m_groupLimit;
        m_typeLeft = m_firstTypeLimit;
        m_lastType = order.typChodu;
        m_lastKey = key;
        m_lastBoarder = order.stravnikId;
    }
    if (order.typChodu != m_lastType) {
        m_typeLeft = order.pocetKusuDo;
        m_lastType = order.typChodu;
    }

    const int pieces = order.kusu;
    // A limit typed below zero, or pieces below zero, must not give a negative subsidised count
    // (the full-price count would then exceed the order): the subsidy stays within 0 and the
    // pieces.
    auto clamp = [pieces](int c1) { return std::clamp(c1, 0, std::max(pieces, 0)); };
    TSplit split;
    if (order.dotChod != 1) {
        split.kusuC1 = 0;
    } else if (pieces <= m_total) {
        if (m_typeLeft == 0 && m_firstTypeLimit == 0) {
            split.kusuC1 = 0;
        } else {
            split.kusuC1 = clamp(std::min(pieces, m_typeLeft));
            m_typeLeft -= split.kusuC1;
        }
        m_total -= split.kusuC1;
    } else {
        if (m_total == 0 && m_groupLimit == 0)
            split.kusuC1 = 0;
        else
            split.kusuC1 = clamp(std::min(m_total, m_typeLeft));
        m_total = 0;
    }
    split.kusuC2 = pieces - split.kusuC1;
    return split;
}
