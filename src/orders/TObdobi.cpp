/*
 * Writes the boarders' week templates out into orders for a date range, and can also rebuild only
 * the day list in tsabl. WriteOut checks the range and takes the shared named lock. It then runs
 * Write in a transaction through TUnitOfWork, which may run it more than once. Write loads the
 * canteen calendar, rebuilds the day list without closed days, runs the stored statements from the
 * main set file, marks the chip holders' weeks and records the range in tobdobi. The price split
 * runs only after the lock's scope has ended and only when rows changed. RebuildDayList uses the
 * same lock and statement builder but writes no orders.
 */
#include "orders/TObdobi.h"

#include "base/TCanteenClock.h"
#include "base/NamedTexts.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "orders/TCanteenCalendar.h"
#include "orders/TPendingBoarders.h"
#include "orders/TSablony.h"
#include "prices/TDotCeny.h"

using namespace Qt::StringLiterals;

TObdobi::TObdobi(QString mainSetFile, TDbConnection *connection)
    : m_mainSetFile(std::move(mainSetFile)), m_connection(connection)
{
}

QStringList TObdobi::DayListStatements(const QDate &first, const QDate &last, bool skipWeekends,
                                       const TCanteenCalendar *calendar)
{
    // The day list is the rows of tsabl with CisloDne 0, so the numbered template rows are left
    // alone; deleting first makes the list hold exactly the new range.
    QStringList statements{u"DELETE FROM tsabl WHERE CisloDne = 0"_s};
    QString insert;
    // The isValid check stops at an invalid date, which could otherwise never pass last; example:
    // Friday to Monday with skipWeekends gives two rows, Friday and Monday.
    for (QDate day = first; day.isValid() && day <= last; day = day.addDays(1)) {
        if ((skipWeekends && day.dayOfWeek() >= 6) || (calendar && calendar->IsClosed(day)))
            continue;
        // All days go into one multi-row INSERT: the first day opens it and each further day adds
        // a comma and its values tuple.
        insert += (insert.isEmpty() ? u"INSERT INTO tsabl (ProDatum) VALUES "_s : u","_s)
                  + FormatSql(u"('%0:s')"_s, {day});
    }
    // An empty range, or one where every day is skipped, leaves only the DELETE, so the list ends
    // empty.
    if (!insert.isEmpty())
        statements << insert;
    return statements;
}

TObdobi::TResult TObdobi::WriteOut(bool deleteFirst, const QDate &first, const QDate &last)
{
    TResult result;
    // Invalid or reversed dates are refused before any lock or transaction is taken, with ok left
    // false.
    if (!first.isValid() || !last.isValid() || first > last) {
        result.message = u"Datum od nesmí být po datu do."_s;
        return result;
    }
    {
        // The day list in tsabl is shared by the seats: one writing-out at a time.
        TNamedLock lock(u"velimo_templates"_s, 0, m_connection);
        // Without the lock nothing is written and only the busy message is returned.
        if (!lock.Held()) {
            result.message = TSablony::BusyMessage;
            return result;
        }
        // A deadlock with a desk saving meanwhile writes the whole range out again.
        const bool written = TUnitOfWork::Run(
            [&] {
                // The result is reset on each run, so counts from an attempt that did not commit
                // are not carried into the next one.
                result = TResult{};
                TTransaction transaction(m_connection);
                // The && chain runs Write only in an active transaction and Commit only after
                // Write succeeded.
                return transaction.Active() && Write(deleteFirst, first, last, result)
                       && transaction.Commit();
            },
            m_connection);
        // Partial counts from a failed run are dropped, so the caller sees only the failure
        // message.
        if (!written) {
            result = TResult{};
            result.message = TSablony::FailedMessage;
            return result;
        }
    }
    // ok is set before the split, so a failed split does not undo the write-out and shows only in
    // splitOk.
    result.ok = true;
    // The split is skipped when nothing was deleted or inserted, and splitOk then stays true.
    if (m_split && (result.inserted > 0 || result.deleted > 0)) {
        TDotCeny split(m_mainSetFile);
        result.splitOk = split.Prepare(0, first, last);
    }
    return result;
}

TObdobi::TResult TObdobi::RebuildDayList(const QDate &first, const QDate &last)
{
    TResult result;
    if (!first.isValid() || !last.isValid() || first > last) {
        result.message = u"Datum od nesmí být po datu do."_s;
        return result;
    }
    TNamedLock lock(u"velimo_templates"_s, 0, m_connection);
    if (!lock.Held()) {
        result.message = TSablony::BusyMessage;
        return result;
    }
    // This runs once, outside TUnitOfWork, so a failed statement or commit is not retried.
    TTransaction transaction(m_connection);
    TADOQueryX query(nullptr, u"RozpisWeekSabl"_s);
    query.SetConnection(m_connection);
    bool ok = transaction.Active();
    // Once a statement fails, ok is false and the && keeps the remaining statements from running.
    for (const QString &statement : DayListStatements(first, last, false))
        ok = ok && query.ExecText(statement) >= 0;
    if (!ok || !transaction.Commit()) {
        result.message = TSablony::FailedMessage;
        return result;
    }
    result.ok = true;
    // Every day counts, because nothing is skipped here: a range from the 1st to the 7th gives 7.
    result.inserted = int(first.daysTo(last)) + 1;
    return result;
}

bool TObdobi::Write(bool deleteFirst, const QDate &first, const QDate &last, TResult &result)
{
    TADOQueryX query(nullptr, u"RozpisSabl"_s);
    query.SetConnection(m_connection);
    // Blank statements, such as the piece after a trailing semicolon, are skipped; the first
    // failing statement stops the batch.
    auto run = [&query](const QStringList &statements) {
        for (const QString &statement : statements)
            if (!statement.trimmed().isEmpty() && query.ExecText(statement) < 0)
                return false;
        return true;
    };
    // No orders on the days the canteen is closed: they are not in the day list.
    TCanteenCalendar calendar(m_connection);
    // Without the calendar the closed days are unknown, so the write-out stops rather than
    // creating orders on them.
    if (!calendar.Load(first, last))
        return false;
    for (QDate day = first; day <= last; day = day.addDays(1))
        result.closedDays += calendar.IsClosed(day) ? 1 : 0;
    // Weekends stay in the list and only the closed days are left out; the stored statements that
    // follow read this list.
    if (!run(DayListStatements(first, last, false, &calendar)))
        return false;
    // c_tmp_sabl is read from the main set file and may hold several statements, which are split
    // at semicolons and run in order.
    if (!run(SplitStatements(ReadNamedText(m_mainSetFile, u"SQLCommand"_s, u"c_tmp_sabl"_s),
                             u';')))
        return false;
    // Each stored statement without its comment lines; the rows it touched.
    auto rows = [&](const QString &key) {
        // Each key must give exactly one statement, because its affected-row count is the result;
        // %0 and %1 take the range and %2 an empty fragment.
        const QStringList parts = SplitStatements(
            FormatSql(ReadNamedText(m_mainSetFile, u"SQLCommand"_s, key),
                      {first, last, TSqlFragment{}}),
            u';');
        // Zero or several statements count as a failure and return -1, the same as a failed
        // execution.
        if (parts.size() != 1)
            return -1;
        return query.ExecText(parts.first());
    };
    // When asked, the range's orders are deleted first; a negative count ends Write, so the
    // transaction is not committed.
    if (deleteFirst) {
        result.deleted = rows(u"RozpisSablDEL"_s);
        if (result.deleted < 0)
            return false;
    }
    result.inserted = rows(u"RozpisSabl"_s);
    if (result.inserted < 0)
        return false;
    // The period is written out for everybody: every boarder waits for the terminals holding
    // those days, so that their next exchange does not bring back what was there before.
    if ((result.inserted > 0 || result.deleted > 0)
        && !run({TPendingBoarders::HeldWeeksStatement(TPendingBoarders::ChipHolders(),
                                                      first, last)}))
        return false;
    // tobdobi gets the written range and the canteen's current time; the temporary table is
    // dropped in the same run, and a failure there also fails the write-out.
    return run({FormatSql(u"INSERT INTO tobdobi (DatumOd, DatumDo, DT) VALUES ('%0:s', '%1:s', "
                          "'%2:s') ON DUPLICATE KEY UPDATE DatumOd = '%0:s', DatumDo = '%1:s', "
                          "DT = '%2:s'"_s,
                          {first, last, TCanteenClock::Now()}),
                u"DROP TEMPORARY TABLE IF EXISTS tmp_sabl_sude"_s});
}
