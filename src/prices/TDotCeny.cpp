#include "TDotCeny.h"

#include "TRozpisCen.h"
#include "base/SeatFiles.h"
#include "base/TProgram.h"
#include "data/TADOQueryTorvik.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"

#include <QCoreApplication>
#include <QSet>
#include <QElapsedTimer>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Rows per insert into the temporary table: large enough to spare round trips, well below the
// server's packet limit.
constexpr int kRowsPerInsert = 5000;
// How often the walk lets the window breathe and shows its counter.
constexpr qint64 kBreathMs = 100;
// How long a split waits for another seat's split of the month to finish.
constexpr int kLockWaitSeconds = 60;

QElapsedTimer &Clock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

// The columns of "RozpisCen1" the preparation reads, in this order.
enum TOrderColumn {
    ObjednavkaId,
    OrderStravnikId,
    Day,
    Mon,
    OrderChodId,
    VydejnaId,
    Kusu,
    KusuC1,
    KusuC2,
    OrderColumnCount
};

const QStringList &OrderColumns()
{
    static const QStringList columns
        = {u"Objednavka_id"_s, u"Stravnik_id"_s, u"Day"_s,    u"Mon"_s,   u"Chod_Id"_s,
           u"Vydejna_Id"_s,    u"Kusu"_s,        u"KusuC1"_s, u"KusuC2"_s};
    Q_ASSERT(columns.size() == OrderColumnCount);
    return columns;
}

// The columns of "RozpisCen1Ceny" the preparation reads, in this order.
enum TStretchColumn {
    StretchStravnikId,
    StretchChodId,
    Od,
    Do,
    Dm,
    PocetDot,
    TypChodu,
    PoradiChodu,
    DotChod,
    PocetKusuDo,
    StretchColumnCount
};

const QStringList &StretchColumns()
{
    static const QStringList columns
        = {u"Stravnik_id"_s, u"Chod_Id"_s,  u"Od"_s,          u"Do"_s,      u"DM"_s,
           u"PocetDot"_s,    u"TypChodu"_s, u"PoradiChodu"_s, u"DotChod"_s, u"PocetKusuDo"_s};
    Q_ASSERT(columns.size() == StretchColumnCount);
    return columns;
}

QList<TRozpisCen::TOrder> ReadOrders(const QList<qint64> &values)
{
    QList<TRozpisCen::TOrder> orders(values.size() / OrderColumnCount);
    const qint64 *v = values.constData();
    for (TRozpisCen::TOrder &order : orders) {
        order.objednavkaId = v[ObjednavkaId];
        order.stravnikId = int(v[OrderStravnikId]);
        order.day = v[Day];
        order.mon = v[Mon];
        order.chodId = int(v[OrderChodId]);
        order.vydejnaId = int(v[VydejnaId]);
        order.kusu = int(v[Kusu]);
        order.kusuC1 = int(v[KusuC1]);
        order.kusuC2 = int(v[KusuC2]);
        v += OrderColumnCount;
    }
    return orders;
}

QList<TRozpisCen::TStretch> ReadStretches(const QList<qint64> &values)
{
    QList<TRozpisCen::TStretch> stretches(values.size() / StretchColumnCount);
    const qint64 *v = values.constData();
    for (TRozpisCen::TStretch &stretch : stretches) {
        stretch.stravnikId = int(v[StretchStravnikId]);
        stretch.chodId = int(v[StretchChodId]);
        stretch.firstDay = v[Od];
        stretch.lastDay = v[Do];
        stretch.dm = int(v[Dm]);
        stretch.pocetDot = int(v[PocetDot]);
        stretch.typChodu = int(v[TypChodu]);
        stretch.poradiChodu = int(v[PoradiChodu]);
        stretch.dotChod = int(v[DotChod]);
        stretch.pocetKusuDo = int(v[PocetKusuDo]);
        v += StretchColumnCount;
    }
    return stretches;
}

} // namespace

TDotCeny::TProgressOn::TProgressOn()
    : m_was(TProgram::ShowProgress())
{
    TProgram::SetShowProgress(true);
}

TDotCeny::TProgressOn::~TProgressOn()
{
    TProgram::SetShowProgress(m_was);
}

TDotCeny::TDotCeny(const QString &mainSetFile)
    : m_mainSetFile(mainSetFile)
{}

void TDotCeny::Progress(const QString &text)
{
    if (m_onProgress && TProgram::ShowProgress())
        m_onProgress(text);
}

void TDotCeny::KeepResponsive(bool force)
{
    const qint64 now = Clock().elapsed();
    if (!force && now - m_lastBreath < kBreathMs)
        return;
    m_lastBreath = now;
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

QStringList TDotCeny::WriteStatements(const QList<TChange> &changes)
{
    QStringList statements = {
        u"DROP TEMPORARY TABLE IF EXISTS tmp_rozpiscen"_s,
        u"CREATE TEMPORARY TABLE tmp_rozpiscen (Objednavka_Id int NOT NULL PRIMARY KEY, "
        "Kusu int NOT NULL, KusuC1 int NOT NULL, KusuC2 int NOT NULL)"_s,
    };
    for (qsizetype from = 0; from < changes.size(); from += kRowsPerInsert) {
        const qsizetype to = qMin(changes.size(), from + kRowsPerInsert);
        QString insert
            = u"INSERT INTO tmp_rozpiscen (Objednavka_Id, Kusu, KusuC1, KusuC2) VALUES "_s;
        insert.reserve(insert.size() + (to - from) * 28);
        for (qsizetype i = from; i < to; ++i) {
            const TChange &c = changes.at(i);
            if (i > from)
                insert += u',';
            insert += FormatSql(u"(%0:d,%1:d,%2:d,%3:d)"_s,
                                {c.objednavkaId, c.kusu, c.kusuC1, c.kusuC2});
        }
        statements.append(insert);
    }
    // Only where the pieces are still those the split was computed for.
    statements.append(u"UPDATE tobjednavky o JOIN tmp_rozpiscen t "
                      "ON o.Objednavka_Id = t.Objednavka_Id AND o.Kusu = t.Kusu "
                      "SET o.KusuC1 = t.KusuC1, o.KusuC2 = t.KusuC2"_s);
    statements.append(u"DROP TEMPORARY TABLE tmp_rozpiscen"_s);
    return statements;
}

bool TDotCeny::HasMonthlyLimits()
{
    return OpenFmtInteger(u"SELECT COUNT(*) AS Pocet FROM tkategorie WHERE IFNULL(DM, 0) <> 0"_s,
                          u"Pocet"_s, {})
           > 0;
}

std::pair<QDate, QDate> TDotCeny::WidenedRange(const QDate &first, const QDate &last)
{
    if (!first.isValid() || !last.isValid() || first > last)
        return {first, last};
    const QDate monthStart(first.year(), first.month(), 1);
    const QDate monthEnd(last.year(), last.month(), last.daysInMonth());
    if ((first == monthStart && last == monthEnd) || !HasMonthlyLimits())
        return {first, last};
    return {monthStart, monthEnd};
}

qint64 TDotCeny::DayNumber(const QDate &date)
{
    // The server's TO_DAYS: day 1 is 1 January of the year 0.
    return date.toJulianDay() - 1721060;
}

QList<std::pair<QDate, QDate>> TDotCeny::Stretches(const QDate &first, const QDate &last,
                                                   const QList<TNarokyWalk::TEntitlement> &entitlements)
{
    QList<std::pair<QDate, QDate>> stretches;
    for (QDate from = first; from <= last;) {
        QDate to = qMin(QDate(from.year(), from.month(), from.daysInMonth()), last);
        // The next month joins while an entitlement runs on past this one's end: its orders are
        // capped in one walk.
        for (bool crossed = true; crossed && to < last;) {
            crossed = false;
            const qint64 end = DayNumber(to);
            for (const TNarokyWalk::TEntitlement &entitlement : entitlements) {
                if (entitlement.firstDay <= end && entitlement.lastDay > end) {
                    const QDate next = to.addDays(1);
                    to = qMin(QDate(next.year(), next.month(), next.daysInMonth()), last);
                    crossed = true;
                    break;
                }
            }
        }
        stretches.append({from, to});
        from = to.addDays(1);
    }
    return stretches;
}

bool TDotCeny::ReadEntitlements(const QString &boarderCondition, const QDate &first,
                                const QDate &last)
{
    enum { ImportId, Od, Do, OdDatum, DoDatum, Pocet, StravnikId, Columns };
    static const QStringList columns = {u"Import_id"_s, u"Od"_s,     u"Do"_s,         u"OdDatum"_s,
                                        u"DoDatum"_s,   u"Pocet"_s, u"Stravnik_id"_s};
    const QString file = m_mainSetFile.isEmpty() ? MainSetFileName() : m_mainSetFile;
    TADOQueryTorvik query(nullptr, u"RozpisCenNaroky"_s);
    query.DataSQL(file, u"SQLCommand"_s, 3, {TSqlFragment{boarderCondition}, first, last},
                  u"RozpisCenNaroky"_s);
    QList<qint64> values;
    if (!query.ReadIntegers(columns, values))
        return false;
    m_entitlements.clear();
    const auto date = [](qint64 yyyymmdd) {
        return QDate(int(yyyymmdd / 10000), int(yyyymmdd / 100 % 100), int(yyyymmdd % 100));
    };
    for (qsizetype row = 0; row + Columns <= values.size(); row += Columns) {
        const qint64 *v = values.constData() + row;
        if (m_entitlements.isEmpty() || m_entitlements.last().importId != v[ImportId]) {
            m_entitlements.append({v[ImportId], v[Od], v[Do], int(v[Pocet]), {}});
            m_entitlementFirst = m_entitlementFirst.isValid()
                                     ? qMin(m_entitlementFirst, date(v[OdDatum]))
                                     : date(v[OdDatum]);
            m_entitlementLast = qMax(m_entitlementLast, date(v[DoDatum]));
        }
        m_entitlements.last().boarders.append(int(v[StravnikId]));
    }
    return true;
}

bool TDotCeny::ReadEntitlementSpan(const QString &boarderCondition, QDate &first, QDate &last)
{
    bool ok = true;
    // An entitlement is used up over its whole period: the range takes in every period it
    // touches, and the months that widens it to, until nothing more is touched.
    m_entitlements.clear();
    while (ok && first <= last) {
        m_entitlementFirst = {};
        m_entitlementLast = {};
        ok = ReadEntitlements(boarderCondition, first, last);
        if (!ok || m_entitlements.isEmpty()
            || (m_entitlementFirst >= first && m_entitlementLast <= last))
            break;
        std::tie(first, last) = WidenedRange(qMin(first, m_entitlementFirst),
                                             qMax(last, m_entitlementLast));
    }
    if (ok && !m_entitlements.isEmpty())
        ok = ReadCourseOrder();
    return ok;
}

bool TDotCeny::ReadCourseOrder()
{
    TADOQueryX query(nullptr, u"RozpisCenPoradi"_s);
    if (!query.OpenText(u"SELECT Chod_Id, IFNULL(PoradiChodu, 0) AS PoradiChodu FROM tchody"_s))
        return false;
    QList<qint64> values;
    if (!query.ReadIntegers({u"Chod_Id"_s, u"PoradiChodu"_s}, values))
        return false;
    m_courseOrder.clear();
    for (qsizetype i = 0; i + 1 < values.size(); i += 2)
        m_courseOrder.insert(int(values.at(i)), int(values.at(i + 1)));
    return true;
}

bool TDotCeny::Prepare(int boarderId, const QDate &firstAsked, const QDate &lastAsked)
{
    if (m_busy || !firstAsked.isValid() || !lastAsked.isValid())
        return false;
    m_busy = true;
    m_changes.clear();
    m_stats = {};
    Progress(u"Rozpis..."_s);

    // A monthly allowance is counted from the month's first day: a range that cuts such a month
    // would start it afresh and give too many subsidised meals.
    auto [first, last] = WidenedRange(firstAsked, lastAsked);
    const QString condition
        = boarderId != 0 ? FormatSql(u"and (ts.stravnik_id = %0:d)"_s, {boarderId}) : QString();
    bool ok = ReadEntitlementSpan(condition, first, last);
    m_first = first;
    m_last = last;
    TDbConnection *connection = TDbConnection::ForCurrentThread();
    int index = 0;
    int count = 0;
    TRozpisCen walk;
    // A month at a time (the months of an entitlement together), each read and written under the
    // canteen's split lock and in its own transaction: no group crosses a month (a day or a month
    // of one boarder), a second seat's split of the same orders waits for this one, and a year
    // of a large canteen is never held in memory or in one transaction whole.
    if (ok) {
        for (const auto &[from, to] : Stretches(first, last, m_entitlements)) {
            ok = PrepareMonth(condition, from, to, walk, index, count, connection);
            if (!ok)
                break;
        }
    }
    if (ok && first > last)
        ok = PrepareMonth(condition, first, last, walk, index, count, connection);
    Progress(QString());
    m_busy = false;
    return ok;
}

bool TDotCeny::PrepareMonth(const QString &boarderCondition, const QDate &first,
                            const QDate &last, TRozpisCen &walk, int &index, int &count,
                            TDbConnection *connection)
{
    // One lock for the canteen: a split of one boarder must not interleave with a canteen-wide
    // one either, which would write a split computed from pieces read before the boarder's.
    TNamedLock lock(u"velimo_prices"_s, kLockWaitSeconds, connection);
    if (!lock.Held()) {
        ShowErrorFromAnyThread(u"Rozpis dotovaných cen právě provádí jiné pracoviště. Zkuste to prosím znovu."_s);
        return false;
    }
    // Read and written again whole when the server gave the write up for another seat's
    // (an order save meeting it): the walk starts from the state before this stretch.
    const qsizetype before = m_changes.size();
    const TRozpisCen walkBefore = walk;
    const int indexBefore = index;
    const int countBefore = count;
    const TStats statsBefore = m_stats;
    return TUnitOfWork::Run(
        [&] {
            m_changes.resize(before);
            walk = walkBefore;
            index = indexBefore;
            count = countBefore;
            m_stats = statsBefore;
            if (!Walk(boarderCondition, first, last, walk, index, count))
                return false;
            Progress(u"Posílání změn do DB"_s);
            return Write(connection, before);
        },
        connection);
}

bool TDotCeny::Walk(const QString &boarderCondition, const QDate &first, const QDate &last,
                    TRozpisCen &walk, int &index, int &count)
{
    const QString file = m_mainSetFile.isEmpty() ? MainSetFileName() : m_mainSetFile;
    const TFmtArgs args = {TSqlFragment{boarderCondition}, first, last};
    QList<qint64> values;
    TADOQueryTorvik stretchQuery(nullptr, u"RozpisCen1Ceny"_s);
    stretchQuery.DataSQL(file, u"SQLCommand"_s, 3, args, u"RozpisCen1Ceny"_s);
    if (!stretchQuery.ReadIntegers(StretchColumns(), values))
        return false;
    QList<TRozpisCen::TStretch> stretches = ReadStretches(values);
    values.clear();
    TADOQueryTorvik orderQuery(nullptr, u"RozpisCen1"_s);
    orderQuery.DataSQL(file, u"SQLCommand"_s, 3, args, u"RozpisCen1"_s);
    if (!orderQuery.ReadIntegers(OrderColumns(), values))
        return false;
    QList<TRozpisCen::TOrder> orders = ReadOrders(values);
    values = {};

    // The entitlements of these days and the orders of their boarders as read, charged or not:
    // the cap counts every subsidised piece they have.
    QList<TNarokyWalk::TEntitlement> entitlements;
    QSet<int> entitled;
    const qint64 firstDay = DayNumber(first), lastDay = DayNumber(last);
    for (const TNarokyWalk::TEntitlement &entitlement : std::as_const(m_entitlements)) {
        if (entitlement.firstDay <= lastDay && entitlement.lastDay >= firstDay) {
            entitlements.append(entitlement);
            entitled.unite(QSet<int>(entitlement.boarders.cbegin(), entitlement.boarders.cend()));
        }
    }
    QList<TRozpisCen::TOrder> entitledOrders;
    if (!entitled.isEmpty()) {
        for (const TRozpisCen::TOrder &order : std::as_const(orders))
            if (entitled.contains(order.stravnikId))
                entitledOrders.append(order);
    }
    QHash<qint64, TRozpisCen::TSplit> entitledSplits;

    TRozpisCen::Charge(orders, std::move(stretches));
    TRozpisCen::Order(orders);

    count += int(orders.size());
    m_stats.read += int(orders.size());
    for (const TRozpisCen::TOrder &order : orders) {
        const TRozpisCen::TSplit split = walk.Next(order);
        if (entitled.contains(order.stravnikId))
            entitledSplits.insert(order.objednavkaId, split);
        else if (split.kusuC1 != order.kusuC1 || split.kusuC2 != order.kusuC2)
            m_changes.append({order.objednavkaId, order.kusu, split.kusuC1, split.kusuC2});
        const bool lastRow = index == count - 1;
        if (lastRow || Clock().elapsed() - m_lastBreath >= kBreathMs) {
            Progress(FormatText(u"Příprava dotovaných cen %0:d / %1:d"_s, {index, count - 1}));
            KeepResponsive(true);
        }
        ++index;
    }
    if (!entitledOrders.isEmpty()) {
        // The split from the limits, then the cap on it; compared with what is stored.
        QList<TRozpisCen::TOrder> capped = entitledOrders;
        for (TRozpisCen::TOrder &order : capped) {
            const auto split = entitledSplits.constFind(order.objednavkaId);
            if (split != entitledSplits.cend()) {
                order.kusuC1 = split->kusuC1;
                order.kusuC2 = split->kusuC2;
            }
        }
        TNarokyWalk::Cap(entitlements, m_courseOrder, capped);
        for (qsizetype i = 0; i < capped.size(); ++i) {
            const TRozpisCen::TOrder &stored = entitledOrders.at(i);
            const TRozpisCen::TOrder &order = capped.at(i);
            if (order.kusuC1 != stored.kusuC1 || order.kusuC2 != stored.kusuC2)
                m_changes.append({order.objednavkaId, order.kusu, order.kusuC1, order.kusuC2});
        }
    }
    m_stats.changed = int(m_changes.size());
    return true;
}

bool TDotCeny::Write(TDbConnection *connection, qsizetype from)
{
    if (m_changes.size() <= from)
        return true;
    // No events are processed from here on: the transaction is open on a shared connection.
    TTransaction transaction(connection);
    if (!transaction.Active())
        return false;
    TADOQueryX query(nullptr, u"RozpisCen1Zapis"_s);
    query.SetConnection(connection);
    const QStringList statements = WriteStatements(m_changes.mid(from));
    for (int i = 0; i < statements.size(); ++i) {
        const int result = query.ExecText(statements.at(i));
        if (result < 0) {
            // The temporary table must not outlive a failed run on this connection.
            transaction.Rollback();
            query.ExecText(u"DROP TEMPORARY TABLE IF EXISTS tmp_rozpiscen"_s);
            return false;
        }
        if (statements.at(i).startsWith(u"UPDATE"_s))
            m_stats.written += result;
    }
    return transaction.Commit();
}
