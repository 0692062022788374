/*
 * Builds the payment journal's statement from an optional date range, works out the range the
 * journal opens with, and deletes one payment. DeletePayment hands DeleteOnce to TUnitOfWork::Run
 * and keeps the result of the last attempt. DeleteOnce works inside one TTransaction: it locks the
 * payment row, asks TLedger whether the row may go, removes it, commits, and only then writes the
 * money log. Its outcome tells the window whether the row was deleted, already gone, refused with
 * a text, or failed.
 */
#include "TPlatebniDenik.h"

#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TMoneyLog.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "ledger/TLedger.h"

using namespace Qt::StringLiterals;

namespace {

// %0:s receives the whole WHERE condition. The LEFT JOINs keep a payment even when its boarder,
// method, kind or desk row is missing; the name column is then empty.
const QString kList
    = u"SELECT TP.Stravnik_Id, CONCAT(TSS.StravnikPrijmeni,\" \",TSS.StravnikJmeno) AS Stravnik, "
      "TP.DatumPlatby, TZP.ZpusobPlatbyTxt, TDP.DruhPLatbyTxt, TP.Castka, TP.CisloDokladu, "
      "TP.Poznamka, TP.Platba_Id, Pokl.nazev AS Pokladna FROM tplatby AS TP LEFT JOIN "
      "tstravnicistat AS TSS ON (TP.Stravnik_Id = TSS.Stravnik_Id) LEFT JOIN tzpusobplatby AS "
      "TZP ON (TP.ZpusobPLatby_Id = TZP.ZpusobPlatby_Id) LEFT JOIN tdruhplatby AS TDP ON "
      "(TP.DruhPLatby_Id = TDP.DruhPlatby_Id) LEFT JOIN bufpokladny AS Pokl ON (TP.Pokladna_id = "
      "Pokl.id) WHERE %0:s ORDER BY TP.Platba_Id"_s;

} // namespace

// Each valid bound adds one condition, and the conditions are joined with AND. For example, a
// valid `from` with an invalid `to` gives only "TP.DatumPlatby >= 'from'".
QString TPlatebniDenik::ListStatement(const QDate &from, const QDate &to)
{
    QStringList conditions;
    if (from.isValid())
        conditions << FormatSql(u"TP.DatumPlatby >= '%0:s'"_s, {from});
    if (to.isValid())
        conditions << FormatSql(u"TP.DatumPlatby <= '%0:s'"_s, {to});
    // With both bounds open, "1 = 1" keeps the WHERE clause complete.
    if (conditions.isEmpty())
        conditions << u"1 = 1"_s;
    return FormatSql(kList, {TSqlFragment{conditions.join(u" AND "_s)}});
}

// The result is the 1st of the month before today's month. January therefore gives the 1st of
// December of the year before. The day of `today` does not matter, because only the year and month
// of the shifted date are used.
QDate TPlatebniDenik::DefaultFrom(const QDate &today)
{
    const QDate previous = today.addMonths(-1);
    return QDate(previous.year(), previous.month(), 1);
}

// An invalid bound leaves that side open. A row with an invalid date counts only when both sides
// are open, so any real bound hides it.
bool TPlatebniDenik::InRange(const QDate &date, const QDate &from, const QDate &to)
{
    if (!date.isValid())
        return !from.isValid() && !to.isValid();
    return (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
}

TPlatebniDenik::TDeleteResult TPlatebniDenik::DeletePayment(qint64 paymentId)
{
    // The lambda overwrites `result` on every attempt, so the caller receives the outcome of the
    // last one.
    TDeleteResult result;
    TUnitOfWork::Run([&] {
        result = DeleteOnce(paymentId);
        // Every outcome except Failed ends Run, including Gone and Refused.
        return result.outcome != TDeletion::Failed;
    });
    return result;
}

std::optional<QString> TPlatebniDenik::DeleteRefusal(qint64 paymentId)
{
    return TLedger().DeleteRefusal(paymentId);
}

TPlatebniDenik::TDeleteResult TPlatebniDenik::DeleteOnce(qint64 paymentId)
{
    // The result starts as Failed, so every early return that does not set an outcome reports
    // Failed.
    TDeleteResult result;
    TTransaction transaction;
    if (!transaction.Active())
        return result;
    TADOQueryX row(nullptr, u"qPlatba"_s);
    // FOR UPDATE holds the row locked until the transaction ends. Another seat therefore cannot
    // change or delete it between the check and the removal.
    if (!row.OpenFormat(u"SELECT Stravnik_Id, DatumPlatby, Castka FROM tplatby WHERE "
                        "Platba_Id = %0:d FOR UPDATE"_s,
                        {paymentId}))
        return result;
    if (!row.HasRecords()) {
        result.outcome = TDeletion::Gone;
        return result;
    }
    // These values are read before the removal because the money log line needs them afterwards.
    const QDate date = row.AsDate(u"DatumPlatby"_s);
    const double amount = row.AsFloatDef(u"Castka"_s);
    const qint64 boarderId = row.AsInt64(u"Stravnik_Id"_s);
    // A payment of a document goes only with its document; a cash payment of a closed day not
    // at all.
    TLedger ledger;
    // Nothing back means the check could not be read (Failed). An empty text means the row may go.
    // Any other text is the refusal.
    const std::optional<QString> owned = ledger.DeleteRefusal(paymentId);
    if (!owned)
        return result;
    if (!owned->isEmpty()) {
        result.outcome = TDeletion::Refused;
        result.refusal = *owned;
        return result;
    }
    // A negative count that comes with a refusal text is reported as Refused. A negative count
    // without one, or a failed commit, stays Failed.
    const int deleted = ledger.Remove({paymentId});
    if (deleted < 0 && !ledger.Refusal().isEmpty()) {
        result.outcome = TDeletion::Refused;
        result.refusal = ledger.Refusal();
        return result;
    }
    if (deleted < 0 || !transaction.Commit())
        return result;
    // No rows removed means the payment vanished after it was read. It is reported as Gone, after
    // the commit.
    if (deleted == 0) {
        result.outcome = TDeletion::Gone;
        return result;
    }
    result.outcome = TDeletion::Deleted;
    // The money log is written only after a successful commit, so it never names a deletion that
    // did not take place.
    TMoneyLog::Record(FormatText(u"platba %0:d smazána, strávník %1:d, %2:s, datum %3:s"_s,
                                 {paymentId, boarderId, TMoneyLog::Amount(amount),
                                  date.toString(u"d.M.yyyy"_s)}));
    return result;
}
