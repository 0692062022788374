/*
 * Counts the orders standing on a range of days and closes those days in the canteen calendar.
 * Close adds the closure and, when asked, reads the undispensed orders that parents are to be told
 * of, cancels them and spools the parent notices. All of this runs in one unit of work under one
 * transaction, so either all of it is committed or none of it. Only after a successful commit with
 * at least one order cancelled are the subsidised prices split again, outside the transaction. A
 * failed split leaves the closure in place and only sets splitOk false.
 */
#include "orders/TDayClosing.h"

#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "orders/TZmenaObjednavek.h"
#include "parents/TNoticeSpool.h"

using namespace Qt::StringLiterals;

TDayClosing::TOrders TDayClosing::OrdersOn(const QDate &from, const QDate &to)
{
    TOrders found;
    TADOQueryX query(nullptr, u"UzavreniObjednavky"_s);
    // Summing a comparison counts the rows where it holds, and COALESCE turns the NULL sum of an
    // empty range into 0. Example: rows (Kusu 2, VydanoKusu 0) and (Kusu 1, VydanoKusu 1) for one
    // boarder give 1 order, 2 pieces, 1 boarder and 1 dispensed.
    if (!query.OpenFormat(
            u"SELECT COALESCE(SUM(VydanoKusu = 0 AND Kusu > 0), 0) AS Objednavek, "
            "COALESCE(SUM(IF(VydanoKusu = 0, Kusu, 0)), 0) AS Kusu, "
            "COUNT(DISTINCT IF(VydanoKusu = 0 AND Kusu > 0, Stravnik_Id, NULL)) AS Stravniku, "
            "COALESCE(SUM(VydanoKusu > 0), 0) AS Vydano FROM tobjednavky "
            "WHERE Datum BETWEEN '%0:s' AND '%1:s'"_s,
            {from, to})
        || !query.HasRecords())
        return found;
    // A failed query or an empty result returns ok false with all counts at 0, so callers must
    // check ok before trusting the zeros.
    found.ok = true;
    found.orders = int(query.AsIntegerDef(u"Objednavek"_s));
    found.pieces = int(query.AsIntegerDef(u"Kusu"_s));
    found.boarders = int(query.AsIntegerDef(u"Stravniku"_s));
    found.dispensed = int(query.AsIntegerDef(u"Vydano"_s));
    return found;
}

std::optional<QList<TNoticeSpool::TCancelled>> TDayClosing::CancelledForParents(const QDate &from,
                                                                                const QDate &to)
{
    TADOQueryX query(nullptr, u"UzavreniObjednavky"_s);
    // Only boarders listed in webrodicedeti are read. The ordering by boarder, date and course
    // order keeps each boarder's orders together and in menu order. The filter (nothing dispensed,
    // pieces above zero) is the same one OrdersOn counts as orders.
    if (!query.OpenFormat(
            u"SELECT o.Stravnik_Id, o.Datum, c.ChodTxt, o.Kusu FROM tobjednavky o JOIN tchody c "
            "ON c.Chod_Id = o.Chod_Id WHERE o.Datum BETWEEN '%0:s' AND '%1:s' AND "
            "o.VydanoKusu = 0 AND o.Kusu > 0 AND o.Stravnik_Id IN (SELECT Stravnik_Id FROM "
            "webrodicedeti) ORDER BY o.Stravnik_Id, o.Datum, c.PoradiChodu"_s,
            {from, to}))
        return std::nullopt;
    // An empty list means nothing to tell; a failed statement returns "none" instead, so the two
    // cases stay apart.
    QList<TNoticeSpool::TCancelled> orders;
    for (query.First(); !query.Eof(); query.Next())
        orders.append({query.AsInt64(u"Stravnik_Id"_s), query.AsDate(u"Datum"_s),
                       query.AsString(u"ChodTxt"_s), int(query.AsInteger(u"Kusu"_s))});
    return orders;
}

TDayClosing::TDayClosing(QString mainSetFile)
    : m_mainSetFile(std::move(mainSetFile))
{}

// Returns ok false with the calendar's or its own message when any step fails. In that case
// nothing of the closure, the cancellation or the notices is kept.
TDayClosing::TResult TDayClosing::Close(const QDate &from, const QDate &to, const QString &reason,
                                        const QString &enteredBy, bool cancelOrders)
{
    TZmenaObjednavek orders(m_mainSetFile);
    TZmenaObjednavek::TFilter filter;
    filter.from = from;
    filter.to = to;
    filter.undispensedOnly = true;
    TResult result;
    // A closed day whose orders stay charged, or cancelled orders of a day left open, would be
    // wrong: both or neither.
    TUnitOfWork::Run([&] {
        // The result is cleared at the start of each call of the lambda, so nothing from an
        // earlier attempt carries over into this one.
        result = {};
        TTransaction transaction;
        if (!transaction.Active())
            return false;
        const TCanteenCalendar::TChange change
            = TCanteenCalendar::AddClosure(from, to, reason, enteredBy);
        result.message = change.message;
        if (!change.ok)
            return false;
        // The notice list must be read before CancelWithin runs: once the orders are cancelled
        // they no longer match the query.
        if (cancelOrders) {
            // What parents are told is read before it goes, under the same transaction.
            std::optional<QList<TNoticeSpool::TCancelled>> told = CancelledForParents(from, to);
            if (!told) {
                result.message = u"Objednávky se nepodařilo přečíst, nic nebylo změněno."_s;
                return false;
            }
            const TZmenaObjednavek::TResult cancelled = orders.CancelWithin(filter, false);
            if (!cancelled.ok) {
                result.message = cancelled.message;
                return false;
            }
            result.cancelled = cancelled.deleted;
            // Each order adds its boarder once, so a boarder with several cancelled orders appears
            // several times in this list.
            QList<qint64> boarders;
            for (const TNoticeSpool::TCancelled &order : std::as_const(*told))
                boarders.append(order.boarderId);
            TNoticeSpool notices;
            // A failure to write either notice aborts the whole unit, so the days are not closed
            // without the parents' notices.
            if (!notices.OrdersCancelled(*told, reason) || !notices.BalancesMoved(boarders)) {
                result.message = u"Oznámení rodičům se nepodařilo zapsat, nic nebylo změněno."_s;
                return false;
            }
        }
        // The outcome depends on Commit alone; every earlier failure has already returned false
        // without committing.
        result.ok = transaction.Commit();
        if (!result.ok)
            result.message = u"Uzavření se nepodařilo zapsat, nic nebylo změněno."_s;
        return result.ok;
    });
    if (!result.ok)
        return result;
    // The split runs only when orders were really cancelled. Its failure keeps ok true and only
    // adds a warning to the message.
    if (result.cancelled > 0) {
        result.message += FormatText(u" Zrušené objednávky: %0:d."_s, {result.cancelled});
        result.splitOk = orders.Split(filter);
        if (!result.splitOk)
            result.message += u" Rozpis dotovaných cen se nepodařil, spusťte jej znovu."_s;
    }
    return result;
}
