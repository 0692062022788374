/*
 * Loads one boarder's month of orders, price stretches and entitlements, then answers price
 * questions by replaying the split in memory. Changed builds a hypothetical order list, and Cost
 * charges it, orders it, walks it with TRozpisCen, caps it with TNarokyWalk and sums the prices.
 * Next and Delta compare such runs against the stored orders. Every query starts from m_orders and
 * leaves it unchanged, so the results only mean something after a successful Load.
 */
#include "TOrderQuote.h"

#include "TDotCeny.h"
#include "base/SeatFiles.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"

using namespace Qt::StringLiterals;

namespace {

// Counts months without gaps: March 2024 gives 2024*12+2 = 24290, and each December and the
// following January differ by one.
qint64 MonthKey(const QDate &day)
{
    return qint64(day.year()) * 12 + day.month() - 1;
}

} // namespace

TOrderQuote::TOrderQuote(QString mainSetFile)
    : m_mainSetFile(std::move(mainSetFile))
{}

bool TOrderQuote::Load(int boarderId, const QDate &month)
{
    // Everything is cleared first, so a failed Load never leaves another boarder's or month's data
    // behind.
    m_boarderId = boarderId;
    m_orders.clear();
    m_stretches.clear();
    m_prices.clear();
    m_entitlements.clear();
    m_courseOrder.clear();
    QDate first(month.year(), month.month(), 1);
    QDate last = first.addDays(first.daysInMonth() - 1);
    const QString file = m_mainSetFile.isEmpty() ? MainSetFileName() : m_mainSetFile;
    const QString boarder = FormatSql(u"and (ts.stravnik_id = %0:d)"_s, {boarderId});
    // An entitlement's cap counts over its whole period: its months are read with this one.
    TDotCeny split(m_mainSetFile);
    // This may widen first and last to the whole periods of the boarder's entitlements, so both
    // statements below read all of those months.
    if (!split.ReadEntitlementSpan(boarder, first, last))
        return false;
    m_entitlements = split.Entitlements();
    m_courseOrder = split.CourseOrder();
    // Both statements take the same three arguments; the boarder condition is passed as an SQL
    // fragment, not as a value.
    const TFmtArgs args = {TSqlFragment{boarder}, first, last};
    TADOQueryTorvik stretches(nullptr, u"RozpisCen1Ceny"_s);
    if (!stretches.DataSQLOpen(file, u"SQLCommand"_s, 3, args, u"RozpisCen1Ceny"_s))
        return false;
    for (stretches.First(); !stretches.Eof(); stretches.Next()) {
        TRozpisCen::TStretch s;
        s.stravnikId = int(stretches.AsInteger(u"Stravnik_id"_s));
        s.chodId = int(stretches.AsInteger(u"Chod_Id"_s));
        s.firstDay = stretches.AsInteger(u"Od"_s);
        s.lastDay = stretches.AsInteger(u"Do"_s);
        s.dm = int(stretches.AsInteger(u"DM"_s));
        s.pocetDot = int(stretches.AsInteger(u"PocetDot"_s));
        s.typChodu = int(stretches.AsInteger(u"TypChodu"_s));
        s.poradiChodu = int(stretches.AsInteger(u"PoradiChodu"_s));
        s.dotChod = int(stretches.AsInteger(u"DotChod"_s));
        s.pocetKusuDo = int(stretches.AsInteger(u"PocetKusuDo"_s));
        m_stretches.append(s);
        // Each price row mirrors the stretch read from the same record.
        m_prices.append({s.chodId, s.firstDay, s.lastDay, stretches.AsFloat(u"Cena1"_s),
                         stretches.AsFloat(u"Cena2"_s)});
    }
    TADOQueryTorvik orders(nullptr, u"RozpisCen1"_s);
    if (!orders.DataSQLOpen(file, u"SQLCommand"_s, 3, args, u"RozpisCen1"_s))
        return false;
    for (orders.First(); !orders.Eof(); orders.Next()) {
        TRozpisCen::TOrder o;
        o.objednavkaId = orders.AsInteger(u"Objednavka_id"_s);
        o.stravnikId = int(orders.AsInteger(u"Stravnik_id"_s));
        o.day = orders.AsInteger(u"Day"_s);
        o.mon = orders.AsInteger(u"Mon"_s);
        o.chodId = int(orders.AsInteger(u"Chod_Id"_s));
        o.vydejnaId = int(orders.AsInteger(u"Vydejna_Id"_s));
        o.kusu = int(orders.AsInteger(u"Kusu"_s));
        o.kusuC1 = int(orders.AsInteger(u"KusuC1"_s));
        o.kusuC2 = int(orders.AsInteger(u"KusuC2"_s));
        m_orders.append(o);
    }
    return true;
}

const TOrderQuote::TPriceRow *TOrderQuote::PriceOf(int chodId, qint64 day) const
{
    for (const TPriceRow &row : m_prices) {
        if (row.chodId == chodId && row.firstDay <= day && day <= row.lastDay)
            return &row;
    }
    return nullptr;
}

// Takes the orders by value because it rewrites their split. It repeats the stored split's steps:
// charge, order, walk, then cap. An order with no price row on its day adds nothing to the cost.
double TOrderQuote::Cost(QList<TRozpisCen::TOrder> orders, qint64 watchedId,
                         TRozpisCen::TSplit *watched) const
{
    TRozpisCen::Charge(orders, m_stretches);
    TRozpisCen::Order(orders);
    TRozpisCen walk;
    for (TRozpisCen::TOrder &order : orders) {
        const TRozpisCen::TSplit split = walk.Next(order);
        order.kusuC1 = split.kusuC1;
        order.kusuC2 = split.kusuC2;
    }
    if (!m_entitlements.isEmpty())
        TNarokyWalk::Cap(m_entitlements, m_courseOrder, orders);
    double cost = 0;
    for (const TRozpisCen::TOrder &order : std::as_const(orders)) {
        if (watched && order.objednavkaId == watchedId)
            *watched = {order.kusuC1, order.kusuC2};
        if (const TPriceRow *price = PriceOf(order.chodId, order.day))
            cost += m_withoutSubsidies
                        ? (order.kusuC1 + order.kusuC2) * price->c1
                        : order.kusuC1 * price->c1 + order.kusuC2 * price->c2;
    }
    return cost;
}

QList<TRozpisCen::TOrder> TOrderQuote::Changed(const QList<TChange> &changes) const
{
    // A change is matched against this copy, so a second change for the same day, course and
    // serving point updates the order an earlier change appended.
    QList<TRozpisCen::TOrder> orders = m_orders;
    qint64 newId = 0;
    for (const TChange &change : changes) {
        const qint64 day = TDotCeny::DayNumber(change.day);
        auto found = std::find_if(orders.begin(), orders.end(), [&](const TRozpisCen::TOrder &o) {
            return o.day == day && o.chodId == change.courseId
                   && o.vydejnaId == change.servingPoint;
        });
        if (found != orders.end()) {
            // A stored order may be set to zero pieces here, which keeps it in the walk with
            // nothing to split.
            found->kusu = change.pieces;
            continue;
        }
        // New orders get negative ids -1, -2 and so on in change order. Their split is zero until
        // Cost walks them.
        if (change.pieces <= 0)
            continue;
        TRozpisCen::TOrder order;
        order.objednavkaId = --newId; // before every stored order of the same place in the walk
        order.stravnikId = m_boarderId;
        order.day = day;
        order.mon = MonthKey(change.day);
        order.chodId = change.courseId;
        order.vydejnaId = change.servingPoint;
        order.kusu = change.pieces;
        orders.append(order);
    }
    return orders;
}

double TOrderQuote::Delta(const QList<TChange> &changes) const
{
    // Both lists go through the same walk and cap. The difference therefore includes other orders
    // that the change pushes into or out of subsidy.
    return Cost(Changed(changes)) - Cost(m_orders);
}

TOrderQuote::TPrice TOrderQuote::Next(const QDate &date, int courseId, int servingPoint,
                                      const QList<TChange> &alongside) const
{
    TPrice price;
    const qint64 day = TDotCeny::DayNumber(date);
    const TPriceRow *row = PriceOf(courseId, day);
    if (!row)
        return price;
    price.charged = true;
    price.subsidised = row->c1;
    price.full = row->c2;
    for (const TRozpisCen::TStretch &s : m_stretches) {
        // When several stretches cover the day, the last one read decides.
        if (s.chodId == courseId && s.firstDay <= day && day <= s.lastDay) {
            price.subsidisable = s.dotChod != 0 && s.pocetDot > 0;
            price.byMonthCount = s.dm != 0;
        }
    }
    // One piece more than the day has now; the new piece is the last of its place in the walk.
    int pieces = 1;
    qint64 watchedId = 0;
    for (const TRozpisCen::TOrder &o : m_orders) {
        if (o.day == day && o.chodId == courseId && o.vydejnaId == servingPoint) {
            pieces += o.kusu;
            watchedId = o.objednavkaId;
        }
    }
    QList<TRozpisCen::TOrder> orders
        = Changed(QList<TChange>{{date, courseId, servingPoint, pieces}} + alongside);
    // With no stored order at the place, the added piece becomes a new order. Because the main
    // change is first in the list, Changed gives it id -1.
    if (watchedId == 0)
        watchedId = -1;
    TRozpisCen::TSplit split;
    Cost(orders, watchedId, &split);
    // The order's subsidised pieces grew with the piece added.
    int before = 0;
    // A stored order is compared with its current split, while a new order had no subsidised
    // pieces before. For example, a stored order of 2 pieces with 1 subsidised that stays at 1
    // subsidised with 3 pieces means the next piece is at full price.
    if (watchedId > 0) {
        TRozpisCen::TSplit now;
        Cost(m_orders, watchedId, &now);
        before = now.kusuC1;
    }
    price.nextSubsidised = split.kusuC1 > before;
    return price;
}

// The result is capped at the order's pieces, and the first matching stored order decides.
int TOrderQuote::StoredSubsidised(const QDate &date, int courseId, int servingPoint) const
{
    const qint64 day = TDotCeny::DayNumber(date);
    for (const TRozpisCen::TOrder &o : m_orders) {
        if (o.day == day && o.chodId == courseId && o.vydejnaId == servingPoint)
            return qMin(o.kusuC1, o.kusu);
    }
    return -1;
}
