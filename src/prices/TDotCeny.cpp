#include "TDotCeny.h"

#include "TRozpisCen.h"
#include "base/SeatFiles.h"
#include "base/TProgram.h"
#include "data/TADOQueryTorvik.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"

#include <QCoreApplication>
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
    const auto [first, last] = WidenedRange(firstAsked, lastAsked);
    m_first = first;
    m_last = last;
    TDbConnection *connection = TDbConnection::ForCurrentThread();
    const QString condition
        = boarderId != 0 ? FormatSql(u"and (ts.stravnik_id = %0:d)"_s, {boarderId}) : QString();
    bool ok = true;
    int index = 0;
    int count = 0;
    TRozpisCen walk;
    // A month at a time, each read and written under the canteen's split lock and in its own
    // transaction: no group crosses a month (a day or a month of one boarder), a second seat's
    // split of the same orders waits for this one, and a year of a large canteen is never held
    // in memory or in one transaction whole.
    for (QDate from = first; ok && from <= last;) {
        const QDate monthEnd(from.year(), from.month(), from.daysInMonth());
        const QDate to = qMin(monthEnd, last);
        ok = PrepareMonth(condition, from, to, walk, index, count, connection);
        from = to.addDays(1);
    }
    if (first > last)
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
    const qsizetype before = m_changes.size();
    if (!Walk(boarderCondition, first, last, walk, index, count))
        return false;
    Progress(u"Posílání změn do DB"_s);
    return Write(connection, before);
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
    TRozpisCen::Charge(orders, std::move(stretches));
    TRozpisCen::Order(orders);

    count += int(orders.size());
    m_stats.read += int(orders.size());
    for (const TRozpisCen::TOrder &order : orders) {
        const TRozpisCen::TSplit split = walk.Next(order);
        if (split.kusuC1 != order.kusuC1 || split.kusuC2 != order.kusuC2)
            m_changes.append({order.objednavkaId, order.kusu, split.kusuC1, split.kusuC2});
        const bool lastRow = index == count - 1;
        if (lastRow || Clock().elapsed() - m_lastBreath >= kBreathMs) {
            Progress(FormatText(u"Příprava dotovaných cen %0:d / %1:d"_s, {index, count - 1}));
            KeepResponsive(true);
        }
        ++index;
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
