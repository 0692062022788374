/*
 * Carries out the bulk order changes in the database: a move between serving points and a
 * cancellation. Each run gathers its orders into a temporary scratch table inside one transaction,
 * changes tobjednavky by joins on that table, records the touched boarders' held weeks for the
 * terminals, and drops the table before the commit. Move and Cancel wrap the one-run methods in
 * TUnitOfWork::Result and call Split only when the committed run changed at least one order. Any
 * failing step returns the message kFailed without committing.
 */
#include "orders/TZmenaObjednavek.h"

#include "base/NamedTexts.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "orders/TPendingBoarders.h"
#include "prices/TDotCeny.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString kFailed = u"Změna objednávek se nezdařila, nic nebylo zapsáno."_s;

// The order's boarder's period covering its day; without one the order still counts when no
// category, group or class is chosen.
const QString kPeriodJoin =
    u"LEFT JOIN tstravnici v ON v.Stravnik_Id = o.Stravnik_Id AND v.PlatnostOd <= o.Datum "
    "AND (v.PlatnostDo >= o.Datum OR v.PlatnostDo IS NULL OR v.PlatnostDo = '0000-00-00') "_s;

} // namespace

// The ids are formatted into the text as numbers, so the fragment needs no parameters. For
// example, column "v.Trida_Id" with ids {3, 5} gives "AND v.Trida_Id IN (3,5) ". No ids give an
// empty string, which leaves that filter unlimited.
QString TZmenaObjednavek::TFilter::Condition(const QString &column, const QList<int> &ids)
{
    if (ids.isEmpty())
        return {};
    QStringList numbers;
    for (const int id : ids)
        numbers << QString::number(id);
    return u"AND "_s + column + u" IN ("_s + numbers.join(u',') + u") "_s;
}

TZmenaObjednavek::TZmenaObjednavek(QString mainSetFile, TDbConnection *connection)
    : m_mainSetFile(std::move(mainSetFile)), m_connection(connection)
{
}

QString TZmenaObjednavek::CheckDates(const TFilter &filter)
{
    // An invalid date on either side fails with the same message as a reversed range.
    if (!filter.from.isValid() || !filter.to.isValid() || filter.from > filter.to)
        return u"Datum od nesmí být po datu do."_s;
    return {};
}

bool TZmenaObjednavek::ReadBoarders(const QString &statement, QList<int> &boarders)
{
    // The query runs on m_connection, the session that created the scratch temporary table,
    // because a temporary table is seen only by its own session.
    TADOQueryX query(nullptr, u"ZmenaObj"_s);
    query.SetConnection(m_connection);
    if (!query.OpenText(statement))
        return false;
    for (query.First(); !query.Eof(); query.Next())
        boarders << query.AsIntegerDef(u"Stravnik_Id"_s);
    return true;
}

bool TZmenaObjednavek::Split(const TFilter &filter)
{
    // Prepares the split over the filter's whole date range, read with the same settings file as
    // the change.
    return TDotCeny(m_mainSetFile).Prepare(0, filter.from, filter.to);
}

TZmenaObjednavek::TResult TZmenaObjednavek::Move(const TFilter &filter, int fromPoint, int toPoint)
{
    // MoveOnce may run more than once, so it builds all of its state afresh, starting by dropping
    // any tmp_presun left from an earlier attempt.
    TResult result
        = TUnitOfWork::Result([&] { return MoveOnce(filter, fromPoint, toPoint); }, m_connection);
    // The split follows only a committed run that moved or merged something. A failed split leaves
    // ok true and only clears splitOk.
    if (result.ok && result.moved + result.merged > 0)
        result.splitOk = Split(filter);
    return result;
}

TZmenaObjednavek::TResult TZmenaObjednavek::MoveOnce(const TFilter &filter, int fromPoint,
                                                     int toPoint)
{
    TResult result;
    if (fromPoint <= 0 || toPoint <= 0) {
        result.message = u"Vyberte výdejnu, ze které a do které se objednávky převádějí."_s;
        return result;
    }
    // The same point on both sides would merge every order with itself and delete it.
    if (fromPoint == toPoint) {
        result.message = u"Výdejna, ze které a do které se převádí, musí být různá."_s;
        return result;
    }
    result.message = CheckDates(filter);
    if (!result.message.isEmpty())
        return result;

    // The selection is the stored statement ZmenaVyd of the settings' SQLCommand section, filled
    // with the source point, the dates and the condition fragments. It becomes the tail of the
    // INSERT … SELECT below, so its column list must match the seven columns named there.
    const QStringList select = SplitStatements(
        FormatSql(ReadNamedText(m_mainSetFile, u"SQLCommand"_s, u"ZmenaVyd"_s),
                  {TSqlFragment{QString::number(fromPoint)}, filter.from, filter.to,
                   TSqlFragment{(filter.undispensedOnly ? u" AND vydanokusu = 0 "_s : u" "_s)
                                + TFilter::Condition(u"Trida_id"_s, filter.classes)},
                   TSqlFragment{TFilter::Condition(u"Kategorie_id"_s, filter.categories)},
                   TSqlFragment{TFilter::Condition(u"Skupina_id"_s, filter.groups)}}),
        u';');
    // A stored text that splits on ';' into anything but exactly one statement cannot serve as
    // that tail, and nothing is run.
    if (select.size() != 1) {
        result.message = kFailed;
        return result;
    }
    const QString to = QString::number(toPoint);
    TTransaction transaction(m_connection);
    TADOQueryX query(nullptr, u"ZmenaVyd"_s);
    query.SetConnection(m_connection);
    // ExecText's result is used as an affected-row count, with a negative value meaning failure;
    // each step below runs only when the one before it did not fail.
    auto exec = [&query](const QString &statement) { return query.ExecText(statement); };
    // The order matters. The table is emptied and filled from the selection. Then every row whose
    // boarder already has the same course on the same day at the target point is flagged Slouceno
    // = 1, and the merge, delete and move below each act on either flagged or unflagged rows. For
    // example, 2 pieces of boarder 7's Monday course moving onto a target row of 1 piece make one
    // target row of 3 pieces.
    const bool ok =
        transaction.Active()
        && exec(u"DROP TEMPORARY TABLE IF EXISTS tmp_presun"_s) >= 0
        && exec(u"CREATE TEMPORARY TABLE tmp_presun (Objednavka_Id int NOT NULL PRIMARY KEY, "
                "Stravnik_Id int NOT NULL, Chod_Id int NOT NULL, Datum date NOT NULL, Kusu int NOT NULL, "
                "VydanoKusu int NOT NULL, ZdrojObj_Id int NOT NULL, Slouceno tinyint NOT NULL DEFAULT 0, "
                "KEY ixPresun (Stravnik_Id, Datum, Chod_Id))"_s) >= 0
        && exec(u"INSERT INTO tmp_presun (Objednavka_Id, Stravnik_Id, Chod_Id, Datum, Kusu, "
                "VydanoKusu, ZdrojObj_Id) "_s + select.first()) >= 0
        && exec(u"UPDATE tmp_presun m JOIN tobjednavky t ON t.Stravnik_Id = m.Stravnik_Id "
                "AND t.Datum = m.Datum AND t.Chod_Id = m.Chod_Id AND t.Vydejna_Id = "_s + to
                + u" SET m.Slouceno = 1"_s) >= 0;
    // Where the boarder has that course at the target already, the pieces join it (dispensed
    // ones too) and the moved order goes; 100 marks an order moved here, added once.
    const int merged = ok ? exec(u"UPDATE tobjednavky t JOIN tmp_presun m ON t.Stravnik_Id = "
                                 "m.Stravnik_Id AND t.Datum = m.Datum AND t.Chod_Id = m.Chod_Id "
                                 "AND m.Slouceno = 1 AND t.Vydejna_Id = "_s + to
                                 + u" SET t.Kusu = t.Kusu + m.Kusu, t.VydanoKusu = t.VydanoKusu "
                                   "+ m.VydanoKusu, t.ZdrojObj_Id = IF(m.ZdrojObj_Id >= 100, "
                                   "m.ZdrojObj_Id, m.ZdrojObj_Id + 100)"_s)
                          : -1;
    // The flagged source rows are deleted only after their pieces were added to the target rows;
    // deleting first would lose the pieces.
    const int removed = merged >= 0 ? exec(u"DELETE o FROM tobjednavky o JOIN tmp_presun m ON "
                                           "o.Objednavka_Id = m.Objednavka_Id WHERE m.Slouceno = 1"_s)
                                    : -1;
    // Unflagged rows keep their row and only change serving point. A ZdrojObj_Id of 3 becomes 103,
    // and 103 stays 103.
    const int moved = removed >= 0
                          ? exec(u"UPDATE tobjednavky o JOIN tmp_presun m ON o.Objednavka_Id = "
                                 "m.Objednavka_Id AND m.Slouceno = 0 SET o.Vydejna_Id = "_s + to
                                 + u", o.ZdrojObj_Id = IF(o.ZdrojObj_Id >= 100, o.ZdrojObj_Id, "
                                   "o.ZdrojObj_Id + 100)"_s)
                          : -1;
    // Boarders are read while the scratch table still exists. An empty list skips the held-weeks
    // statement, which has nothing to mark.
    QList<int> boarders;
    if (moved < 0
        || !ReadBoarders(u"SELECT DISTINCT Stravnik_Id FROM tmp_presun ORDER BY Stravnik_Id"_s,
                         boarders)
        // The terminals holding these days are to be given the boarders moved.
        || (!boarders.isEmpty()
            && exec(TPendingBoarders::HeldWeeksStatement(
                   u"SELECT DISTINCT Stravnik_Id FROM tmp_presun"_s, filter.from, filter.to))
                   < 0)
        || exec(u"DROP TEMPORARY TABLE tmp_presun"_s) < 0 || !transaction.Commit()) {
        result.message = kFailed;
        return result;
    }
    result.ok = true;
    result.boarders = boarders;
    result.moved = moved;
    // merged reports the deleted source rows, one for each order that went into an existing target
    // row, not the count of updated target rows.
    result.merged = removed;
    return result;
}

TZmenaObjednavek::TResult TZmenaObjednavek::Cancel(const TFilter &filter, bool fixed)
{
    // The same pattern as Move, splitting only when the committed run deleted or changed orders.
    TResult result = TUnitOfWork::Result([&] { return CancelWithin(filter, fixed); }, m_connection);
    if (result.ok && result.deleted + result.changed > 0)
        result.splitOk = Split(filter);
    return result;
}

TZmenaObjednavek::TResult TZmenaObjednavek::CancelWithin(const TFilter &filter, bool fixed)
{
    TResult result;
    result.message = CheckDates(filter);
    if (!result.message.isEmpty())
        return result;
    // The selection is built here rather than read from the settings. The LEFT JOIN lets an order
    // with no covering period through, but a category, group or class condition on v's columns
    // rejects the NULLs and so drops it. DISTINCT keeps one row per order when several periods
    // cover its day, which the table's primary key would otherwise refuse.
    const QString select =
        FormatSql(u"SELECT DISTINCT o.Objednavka_Id FROM tobjednavky o "_s + kPeriodJoin
                      + u"WHERE o.Datum BETWEEN '%0:s' AND '%1:s' "_s,
                  {filter.from, filter.to})
        + (filter.undispensedOnly ? u"AND o.VydanoKusu = 0 "_s : QString())
        + TFilter::Condition(u"v.Kategorie_Id"_s, filter.categories)
        + TFilter::Condition(u"v.Skupina_Id"_s, filter.groups)
        + TFilter::Condition(u"v.Trida_Id"_s, filter.classes)
        + TFilter::Condition(u"o.Vydejna_Id"_s, filter.points);
    TTransaction transaction(m_connection);
    TADOQueryX query(nullptr, u"ZmenaObj"_s);
    query.SetConnection(m_connection);
    auto exec = [&query](const QString &statement) { return query.ExecText(statement); };
    // The scratch table takes its single column, Objednavka_Id, from the selection and gets a
    // primary key on it.
    const bool ok = transaction.Active()
                    && exec(u"DROP TEMPORARY TABLE IF EXISTS tmp_zmena"_s) >= 0
                    && exec(u"CREATE TEMPORARY TABLE tmp_zmena (PRIMARY KEY (Objednavka_Id)) "_s
                            + select) >= 0;
    QList<int> boarders;
    // Boarders are read before the delete, because afterwards the join back to tobjednavky would
    // find none of the deleted rows.
    const bool read =
        ok && ReadBoarders(u"SELECT DISTINCT o.Stravnik_Id FROM tobjednavky o JOIN tmp_zmena z ON "
                           "o.Objednavka_Id = z.Objednavka_Id ORDER BY o.Stravnik_Id"_s,
                           boarders);
    // A fixed cancellation keeps the rows with what was dispensed, so a later writing-out of
    // the templates does not bring the orders back.
    const int count =
        !read ? -1
        : fixed
            ? exec(u"UPDATE tobjednavky o JOIN tmp_zmena z ON o.Objednavka_Id = z.Objednavka_Id "
                   "SET o.Kusu = o.VydanoKusu WHERE o.Kusu <> o.VydanoKusu"_s)
            : exec(u"DELETE o FROM tobjednavky o JOIN tmp_zmena z ON o.Objednavka_Id = "
                   "z.Objednavka_Id"_s);
    // The terminals holding these days are to be given the boarders changed.
    QStringList changedIds;
    // tmp_zmena holds only order ids, and the deleted orders are gone, so the boarders are passed
    // as literal rows. For example, boarders 4 and 9 give "SELECT 4 AS Stravnik_Id UNION ALL
    // SELECT 9 AS Stravnik_Id".
    for (const int id : std::as_const(boarders))
        changedIds.append(u"SELECT %1 AS Stravnik_Id"_s.arg(id));
    const bool pending = count >= 0
                         && (changedIds.isEmpty()
                             || exec(TPendingBoarders::HeldWeeksStatement(
                                    changedIds.join(u" UNION ALL "_s), filter.from, filter.to))
                                    >= 0);
    // Any failure after the transaction opened ends here without a commit.
    if (count < 0 || !pending || exec(u"DROP TEMPORARY TABLE tmp_zmena"_s) < 0
        || !transaction.Commit()) {
        result.message = kFailed;
        return result;
    }
    result.ok = true;
    result.boarders = boarders;
    (fixed ? result.changed : result.deleted) = count;
    return result;
}
