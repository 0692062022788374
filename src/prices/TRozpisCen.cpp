/*
 * Splits each boarder's ordered pieces into a subsidised count (price 1) and a full-price count
 * (price 2). Charge joins each order to the price stretch that covers its day and drops the orders
 * no stretch covers. Order then sorts the remaining orders into the walk's sequence. Next is
 * called once per order in that sequence and carries the group's and the course type's remaining
 * allowances from one call to the next, so the orders that come first use up the allowance.
 */
#include "TRozpisCen.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

namespace {

// The key that separates limit periods: the day for a daily limit (DM 0), and the month for any
// other DM value.
qint64 PeriodKey(const TRozpisCen::TOrder &order)
{
    return order.dm == 0 ? order.day : order.mon;
}

} // namespace

void TRozpisCen::Charge(QList<TOrder> &orders, QList<TStretch> stretches)
{
    auto startOf = [](const TStretch &s) { return std::tuple(s.stravnikId, s.chodId, s.firstDay); };
    std::sort(stretches.begin(), stretches.end(),
              [&](const TStretch &a, const TStretch &b) { return startOf(a) < startOf(b); });
    // Compacts the list in place. Kept orders are written from the front, and the write slot never
    // moves past the order being read, so no unread order is overwritten.
    TOrder *kept = orders.data();
    for (const TOrder &order : std::as_const(orders)) {
        // The last stretch of the boarder and course that starts by the order's day.
        const auto day = std::tuple(order.stravnikId, order.chodId, order.day);
        // Example: one boarder and course have stretches from day 10 to 19 and from day 20 to 29.
        // An order on day 25 finds the second stretch. An order on day 8 finds whatever comes
        // before the first stretch (another course, or nothing) and is dropped.
        const auto after = std::upper_bound(
            stretches.cbegin(), stretches.cend(), day,
            [&](const auto &key, const TStretch &s) { return key < startOf(s); });
        if (after == stretches.cbegin())
            continue;
        const TStretch &s = *std::prev(after);
        if (s.stravnikId != order.stravnikId || s.chodId != order.chodId || s.lastDay < order.day)
            continue;
        TOrder &charged = *kept++;
        charged = order;
        charged.dm = s.dm;
        charged.pocetDot = s.pocetDot;
        charged.typChodu = s.typChodu;
        charged.poradiChodu = s.poradiChodu;
        charged.dotChod = s.dotChod;
        charged.pocetKusuDo = s.pocetKusuDo;
    }
    orders.resize(kept - orders.data());
}

bool TRozpisCen::WalkOrder(const TOrder &a, const TOrder &b)
{
    // The order id comes last, so two orders with different ids never compare equal.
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
        // Finds the end of the current boarder's run and sorts that run alone. This gives the same
        // sequence as a full sort, because WalkOrder compares the boarder first.
        const auto to = std::upper_bound(from, orders.end(), *from, byBoarder);
        std::sort(from, to, WalkOrder);
        from = to;
    }
}

TRozpisCen::TSplit TRozpisCen::Next(const TOrder &order)
{
    const qint64 key = PeriodKey(order);
    // A new boarder or a new limit period opens a group, and both allowances restart from this
    // order's limits.
    if (key != m_lastKey || order.stravnikId != m_lastBoarder) {
        m_groupLimit = order.pocetDot;
        m_firstTypeLimit = order.pocetKusuDo;
        m_total = m_groupLimit;
        m_typeLeft = m_firstTypeLimit;
        m_lastType = order.typChodu;
        m_lastKey = key;
        m_lastBoarder = order.stravnikId;
    }
    // Within a group, each change of course type restarts the type allowance from that order's own
    // PocetKusuDo, while the group allowance keeps running down.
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
