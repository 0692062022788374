/*
 * Builds the order grid for one boarder, month and serving point, and turns the edited cells into
 * SQL that writes them. Load reads the boarder's category and makes a column for each course
 * priced for it in the month. It then reads the month's orders and places each in a (column, day)
 * cell, or in the unplaced list when its course has no column. CellText, OrderAt and OrderedDays
 * read that state. WriteStatements compares a TObjednavkyList of typed changes with the loaded
 * cells. Save runs those statements in one transaction, then the price split on a background
 * thread, then the saved-orders event; Load must come first because the statements use the loaded
 * boarder, serving point and month.
 */
#include "TObjednavky.h"

#include "TOrderEvents.h"
#include "base/TCanteenClock.h"
#include "data/TBackgroundWork.h"
#include "prices/TDotCeny.h"
#include "data/TADOQueryX.h"
#include "data/TTransaction.h"
#include "parents/TNoticeSpool.h"
#include "data/TUnitOfWork.h"
#include "data/TFormat.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Days never exceed 31, so they fit below 64 and keys stay distinct: column 2, day 5 gives 2 × 64
// + 5 = 133.
qint64 CellKey(int column, int day)
{
    return qint64(column) * 64 + day;
}

} // namespace

TObjednavky::TObjednavky(const QString &mainSetFile)
    : m_mainSetFile(mainSetFile)
{}

QDate TObjednavky::PeriodDate(int monthIndex, int year)
{
    // monthIndex counts from 0, so index 0 gives the first day of the year's first month.
    return QDate(year, monthIndex + 1, 1);
}

int TObjednavky::CategoryOf(int boarderId, const QDate &first, const QDate &last)
{
    TADOQueryX query(nullptr, u"GetStravKategID_fn"_s);
    // A period overlaps when it starts on or before last and ends on or after first, with NULL or
    // zero dates leaving that end open; the earliest start wins, ties going to the lower row id,
    // and a failed query or no period gives 0.
    if (!query.OpenFormat(
            u"SELECT Kategorie_ID FROM tstravnici WHERE (Stravnik_Id = %0:d) AND ((PlatnostOd <= "
            "\"%1:s\") OR (PlatnostOd IS NULL) OR (PlatnostOd = \"0000-00-00\")) AND ((PlatnostDo "
            ">= \"%2:s\") OR (PlatnostDo IS NULL) OR (PlatnostDo = \"0000-00-00\")) ORDER BY "
            "PlatnostOd, Stravnici_Id LIMIT 1"_s,
            {boarderId, last, first})
        || !query.HasRecords())
        return 0;
    return query.AsInteger(u"Kategorie_ID"_s);
}

QString TObjednavky::RowHeader(const QDate &day)
{
    // The Czech locale supplies the day names; the format is the unpadded day of the month and the
    // short weekday.
    return QLocale(QLocale::Czech).toString(day, u"d. ddd"_s);
}

bool TObjednavky::DayEditable(int view, bool right9, bool right38, const QDate &day,
                              const QDate &today)
{
    if (view == NotCollected || !right9)
        return false;
    if (right38)
        return true;
    // Months are compared as year × 12 + month so that a change of year orders correctly: December
    // of year y gives 12y + 12 and January of the next year 12y + 13.
    const int month = day.year() * 12 + day.month();
    const int current = today.year() * 12 + today.month();
    if (month != current)
        return month > current;
    // In the current month, today and later days stay editable.
    return day >= today;
}

int TObjednavky::DefaultServingPoint(int boarderId)
{
    TADOQueryX query(nullptr, u"WebVydejna"_s);
    if (!query.OpenFormat(u"SELECT DefaultVydejna FROM tstravnicistat WHERE Stravnik_Id = %0:d"_s,
                          {boarderId})
        || !query.HasRecords())
        return 1;
    const int point = query.AsInteger(u"DefaultVydejna"_s);
    // A zero or negative stored point is treated as unset.
    return point > 0 ? point : 1;
}

QString TObjednavky::BoarderLockName(int boarderId)
{
    return u"velimo_web_order_%1"_s.arg(boarderId);
}

QString TObjednavky::CourseCondition() const
{
    // Both Load queries append this condition; its leading AND joins their WHERE clauses.
    return m_showHidden ? QString() : u" AND (tchody.ZobrazitChod = 1)"_s;
}

bool TObjednavky::Load(int boarderId, int servingPoint, const QDate &month, bool showHidden)
{
    m_boarderId = boarderId;
    m_servingPoint = servingPoint;
    m_showHidden = showHidden;
    // The month is normalised to its first and last day, whatever day of `month` was passed.
    m_first = QDate(month.year(), month.month(), 1);
    m_last = m_first.addDays(m_first.daysInMonth() - 1);
    // All earlier state is cleared first, so a query failing below leaves no data from the
    // previous month mixed in.
    m_columns.clear();
    m_orders.clear();
    m_cells.clear();
    m_unplaced.clear();

    // A course has a column when one of its price rows for the category overlaps the month; a
    // NULL or zero date leaves that end open.
    const int category = CategoryOf(boarderId, m_first, m_last);
    // Grouping by course gives one column per course even when several of its price rows overlap
    // the month; columns follow the course order, then the course id.
    TADOQueryX courses(nullptr, u"QueryChody"_s);
    if (!courses.OpenFormat(
            u"SELECT tchody.PoradiChodu AS PorCh, tcenik.Chod_ID AS Chod_IDCe, tchody.ZkratkaChodu "
            "AS Zkr FROM tcenik JOIN tchody ON tchody.Chod_ID = tcenik.Chod_ID WHERE "
            "(tcenik.Kategorie_Id = %0:d) AND ((tcenik.PlatnostCenyDo >= \"%1:s\") OR "
            "(tcenik.PlatnostCenyDo IS NULL) OR (tcenik.PlatnostCenyDo = \"0000-00-00\")) AND "
            "((tcenik.PlatnostCenyOd <= \"%2:s\") OR (tcenik.PlatnostCenyOd IS NULL) OR "
            "(tcenik.PlatnostCenyOd = \"0000-00-00\"))%3:s GROUP BY tcenik.Chod_ID, "
            "tchody.PoradiChodu, tchody.ZkratkaChodu ORDER BY PorCh, Chod_IDCe"_s,
            {category, m_first, m_last, TSqlFragment{CourseCondition()}}))
        return false;
    QHash<int, int> columnOf;
    for (courses.First(); !courses.Eof(); courses.Next()) {
        const int courseId = courses.AsInteger(u"Chod_IDCe"_s);
        columnOf.insert(courseId, int(m_columns.size()));
        m_columns.append({courseId, courses.AsString(u"Zkr"_s)});
    }

    // The orders of the serving point, and zero orders of every serving point.
    TADOQueryX orders(nullptr, u"QueryObj_in"_s);
    if (!orders.OpenFormat(
            u"SELECT tobjednavky.Objednavka_Id, tobjednavky.Datum, tobjednavky.Chod_Id, "
            "tobjednavky.Vydejna_Id, tobjednavky.Kusu, tobjednavky.VydanoKusu, tchody.ChodTxt, "
            "tchody.ZkratkaChodu FROM tobjednavky LEFT JOIN tchody ON (tobjednavky.Chod_Id = "
            "tchody.Chod_Id) WHERE (Stravnik_Id = %0:d) AND ((Vydejna_Id = %1:d) OR (Kusu = 0)) "
            "AND (Datum BETWEEN \"%2:s\" AND \"%3:s\")%4:s ORDER BY tchody.PoradiChodu, "
            "tobjednavky.Datum, tobjednavky.Vydejna_Id"_s,
            {boarderId, servingPoint, m_first, m_last, TSqlFragment{CourseCondition()}}))
        return false;
    for (orders.First(); !orders.Eof(); orders.Next()) {
        TOrder order;
        order.id = orders.AsInt64(u"Objednavka_Id"_s);
        order.day = orders.AsDate(u"Datum"_s);
        order.courseId = orders.AsInteger(u"Chod_Id"_s);
        order.servingPoint = orders.AsInteger(u"Vydejna_Id"_s);
        order.kusu = orders.AsInteger(u"Kusu"_s);
        order.vydano = orders.AsInteger(u"VydanoKusu"_s);
        // The course's full text is preferred, with the short name as the fallback.
        order.courseName = orders.AsStringDef(u"ChodTxt"_s, orders.AsString(u"ZkratkaChodu"_s));
        // The index is taken before the append, so it points at the order just added.
        const qsizetype index = m_orders.size();
        m_orders.append(order);
        const auto column = columnOf.constFind(order.courseId);
        // An order whose course has no column this month is kept for Unplaced rather than dropped.
        if (column == columnOf.constEnd()) {
            m_unplaced.append(index);
            continue;
        }
        // The serving point's own order wins over a zero order of another one.
        const qint64 key = CellKey(*column, order.day.day());
        const auto taken = m_cells.constFind(key);
        // A later row replaces an earlier one in the cell, except when the earlier row is this
        // point's own order and the later one comes from another point; between two zero orders of
        // other points, the last one read is shown.
        if (taken != m_cells.constEnd() && m_orders.at(*taken).servingPoint == servingPoint
            && order.servingPoint != servingPoint)
            continue;
        m_cells.insert(key, index);
    }
    return true;
}

const TObjednavky::TOrder *TObjednavky::OrderAt(int column, int day) const
{
    const auto found = m_cells.constFind(CellKey(column, day));
    // The pointer points into m_orders and is only meant to be used until the next Load clears it.
    return found == m_cells.constEnd() ? nullptr : &m_orders.at(*found);
}

QString TObjednavky::CellText(int column, int day, int view) const
{
    const TOrder *order = OrderAt(column, day);
    if (!order)
        return u"0"_s;
    // A zero order shows * in every view, before the view's number is chosen.
    if (order->kusu == 0)
        return u"*"_s;
    switch (view) {
    case Dispensed:
        return QString::number(order->vydano);
    case NotCollected:
        // Example: 3 ordered and 1 dispensed shows 2.
        return QString::number(order->kusu - order->vydano);
    default:
        return QString::number(order->kusu);
    }
}

QStringList TObjednavky::Unplaced() const
{
    QStringList texts;
    for (const qsizetype index : m_unplaced) {
        const TOrder &order = m_orders.at(index);
        // Each text gives the course name, the day as day.month. and the pieces.
        texts.append(u"%1 %2: %3 ks"_s.arg(order.courseName, order.day.toString(u"d.M."_s),
                                           QString::number(order.kusu)));
    }
    return texts;
}

QList<QDate> TObjednavky::OrderedDays(const TObjednavkyList &changes, int view) const
{
    QList<QDate> days;
    // Only the ordered view orders pieces; the other views give an empty list.
    if (view != Ordered)
        return days;
    for (int day = 1; day <= Days(); ++day)
        for (int column = 0; column < m_columns.size(); ++column)
            if (changes.Value(column, day) > 0) {
                days.append(m_first.addDays(day - 1));
                break;
            }
    return days;
}

QList<TOrderQuote::TChange> TObjednavky::QuotedChanges(const TObjednavkyList &changes) const
{
    QList<TOrderQuote::TChange> quoted;
    for (int column = 0; column < m_columns.size(); ++column)
        for (int day = 1; day <= Days(); ++day)
            if (const int value = changes.Value(column, day); value != TObjednavkyList::Unchanged)
                quoted.append({m_first.addDays(day - 1), m_columns.at(column).courseId,
                               m_servingPoint, qMax(value, 0)});
    return quoted;
}

QStringList TObjednavky::WriteStatements(const TObjednavkyList &changes, int view) const
{
    QStringList statements;
    // Nothing is written on the not-collected view.
    if (view == NotCollected)
        return statements;
    // When ordered and dispensed, by the canteen's clock.
    const QDateTime stamp = TCanteenClock::Now();
    const QDate today = stamp.date();
    const QString now = stamp.time().toString(u"HH:mm:ss"_s);
    for (int column = 0; column < m_columns.size(); ++column) {
        const int courseId = m_columns.at(column).courseId;
        for (int day = 1; day <= Days(); ++day) {
            const int value = changes.Value(column, day);
            if (value == TObjednavkyList::Unchanged)
                continue;
            const QDate date = m_first.addDays(day - 1);
            const TOrder *order = OrderAt(column, day);
            // Cancelling an empty cell writes nothing. On the ordered view the row is deleted by
            // boarder, day, course and serving point; on the dispensed view only its dispensed
            // count is reset, by its id.
            if (value == TObjednavkyList::Cancelled) {
                if (!order)
                    continue;
                if (view == Ordered)
                    statements.append(FormatSql(
                        u"DELETE FROM tobjednavky WHERE (Stravnik_Id = %0:d) AND (Datum = "
                        "\"%1:s\") AND (Chod_Id = %2:d) AND (Vydejna_Id = %3:d)"_s,
                        {m_boarderId, date, courseId, m_servingPoint}));
                else
                    statements.append(FormatSql(
                        u"UPDATE tobjednavky SET VydanoKusu = 0 WHERE Objednavka_Id = %0:d"_s,
                        {order->id}));
                continue;
            }
            // Unchanged and Cancelled were handled above, so value here is ZeroOrder, which writes
            // 0 pieces, or a positive typed count.
            const int pieces = value == TObjednavkyList::ZeroOrder ? 0 : value;
            // With a source set, ZdrojObj_Id is written too; without it, the column is left to the
            // table's default. On the dispensed view, both ordered and dispensed get the count and
            // the first and last dispensing get the current time, while an existing row changes
            // only its dispensed count, serving point and last dispensing.
            if (view == Ordered && m_source > 0)
                statements.append(FormatSql(
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, DatumObj, CasObj, Kusu, "
                    "Chod_Id, Vydejna_Id, ZdrojObj_Id) VALUES (%0:d, \"%1:s\", '%6:s', "
                    "'%7:s', %2:d, %3:d, %4:d, %5:d) ON DUPLICATE KEY UPDATE DatumObj = "
                    "'%6:s', CasObj = '%7:s', Kusu = %2:d, Vydejna_Id = %4:d, "
                    "ZdrojObj_Id = %5:d"_s,
                    {m_boarderId, date, pieces, courseId, m_servingPoint, m_source, today, now}));
            else if (view == Ordered)
                statements.append(FormatSql(
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, DatumObj, CasObj, Kusu, "
                    u"Chod_Id, "
                    "Vydejna_Id) VALUES (%0:d, \"%1:s\", '%5:s', '%6:s', %2:d, %3:d, %4:d) "
                    "ON DUPLICATE KEY UPDATE DatumObj = '%5:s', CasObj = '%6:s', Kusu = "
                    "%2:d, "
                    "Vydejna_Id = %4:d"_s,
                    {m_boarderId, date, pieces, courseId, m_servingPoint, today, now}));
            else
                statements.append(FormatSql(
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, DatumObj, CasObj, "
                    "VydejPrvniDatum, VydejPrvniCas, VydejPosledniDatum, VydejPosledniCas, Kusu, "
                    "VydanoKusu, Chod_Id, Vydejna_Id) VALUES (%0:d, \"%1:s\", '%5:s', "
                    "'%6:s', "
                    "'%5:s', '%6:s', '%5:s', '%6:s', %2:d, %2:d, %3:d, %4:d) ON "
                    "DUPLICATE KEY UPDATE DatumObj = '%5:s', CasObj = '%6:s', VydanoKusu = "
                    "%2:d, Vydejna_Id = %4:d, VydejPosledniDatum = '%5:s', VydejPosledniCas = "
                    "'%6:s'"_s,
                    {m_boarderId, date, pieces, courseId, m_servingPoint, today, now}));
        }
    }
    return statements;
}

int TObjednavky::Save(TObjednavkyList &changes, int view, TOrderEvents *events)
{
    // The changes are cleared whether or not the write succeeds; an empty statement list returns 0
    // with no split and no event.
    const QStringList statements = WriteStatements(changes, view);
    changes.Clear();
    if (statements.isEmpty())
        return 0;
    TADOQueryX query(nullptr, u"QueryZapis"_s);
    // The changes of one save stand or fall together, and a deadlock with another seat writing
    // the same days runs them again: each statement sets its cell, so a second run sets the same.
    int failed = 0;
    const bool written = TUnitOfWork::Run([&] {
        // The count restarts on each run, so a retried run reports only its own failures.
        failed = 0;
        TTransaction transaction;
        if (!transaction.Active())
            return false;
        // ExecBatch gives one result per statement; all failures are counted before the rollback.
        for (const int result : query.ExecBatch(statements))
            if (result < 0)
                ++failed;
        if (failed > 0) {
            transaction.Rollback();
            return false;
        }
        // A balance fallen below a parent's threshold by these orders is told with them (the
        // pieces the split has not priced yet count at the full price).
        if (!TNoticeSpool().BalancesMoved({m_boarderId})) {
            ++failed;
            transaction.Rollback();
            return false;
        }
        return transaction.Commit();
    });
    // When the unit of work gives up, every statement counts as failed.
    if (!written)
        failed = int(statements.size());
    // No events are processed inside the split's transaction on a shared connection: it runs
    // on its own, the window's connection stays free and the window stays painted.
    bool split = false;
    // The split and the event below follow the write whether it succeeded or not.
    TBackgroundWork::Run(
        [this, &split] { split = TDotCeny(m_mainSetFile).Prepare(m_boarderId, m_first, m_last); });
    // events is optional; a null pointer skips the announcement.
    if (events)
        emit events->OrdersSaved(m_boarderId);
    // Orders saved without their split are charged at the full price until the next split: the
    // save counts as failed, so that the caller does not report it as done and it is saved again.
    return split ? failed : failed + 1;
}
