/*
 * Runs the lunch exchange. A boarder offers an ordered lunch he can no longer cancel; until
 * serving ends, another boarder may take it over, or the giver may withdraw it. Offer, Withdraw
 * and Take each run their Once method through TUnitOfWork::Result and log the message only on
 * success. Each Once method works in one TTransaction, locks the rows it changes with FOR UPDATE
 * and refuses with a Czech message at the first failed check. Take additionally holds both
 * boarders' named order locks and afterwards reports both boarders' orders as saved. An offer row
 * leaves Nabidnuto only by an update guarded on Nabidnuto.
 */
#include "orders/TBurza.h"

#include "base/NamedTexts.h"
#include "base/TCanteenClock.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "orders/TCreditRule.h"
#include "orders/TObjednavky.h"
#include "orders/TOrderDeadline.h"
#include "orders/TOrderEvents.h"
#include "orders/TPendingBoarders.h"
#include "parents/TNoticeSpool.h"
#include "prices/TDotCeny.h"
#include "prices/TKonto.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The answer to every failed statement and every unexpected row count.
const QString kBurzaNotWritten = u"Burzu se nepodařilo zapsat, nic nebylo změněno."_s;
// Also returned when the guarded state update finds the offer already out of Nabidnuto.
const QString kBurzaTaken = u"Oběd už si vzal někdo jiný."_s;
// Long enough for another seat's take of the same boarder to finish its split.
constexpr int kBurzaLockWait = 20;

QString BurzaDay(const QDate &day)
{
    // Day, month and year without leading zeros.
    return day.toString(u"d.M.yyyy"_s);
}

QString BurzaMoney(double amount)
{
    // Czech number format with two decimals: 45.5 prints as 45,50 Kč.
    return QLocale(QLocale::Czech, QLocale::CzechRepublic).toString(amount, 'f', 2) + u" Kč"_s;
}

TBurza::TResult BurzaRefusal(const QString &message)
{
    // Only the message is set; ok is never set here, so callers treat the result as not done.
    TBurza::TResult result;
    result.message = message;
    return result;
}

} // namespace

TBurza::TBurza(QString mainSetFile, QString who)
    : m_mainSetFile(std::move(mainSetFile))
    , m_who(std::move(who))
{}

QDateTime TBurza::Now() const
{
    // The injected instant source replaces the current UTC time when it is set; either value goes
    // through TCanteenClock::At.
    return TCanteenClock::At(m_instant ? m_instant() : QDateTime::currentDateTimeUtc());
}

QTime TBurza::ServingEnd(int servingPoint)
{
    TADOQueryX query(nullptr, u"BurzaVydejna"_s);
    // KonecVydeje is read as text and parsed as HH:mm:ss.
    if (query.OpenFormat(u"SELECT CAST(KonecVydeje AS CHAR) AS Konec FROM tvydejny WHERE "
                         "Vydejna_Id = %0:d"_s,
                         {servingPoint})
        && query.HasRecords()) {
        const QTime end = QTime::fromString(query.AsString(u"Konec"_s), u"HH:mm:ss"_s);
        if (end.isValid())
            return end;
    }
    // A failed query, a missing serving point and an unparseable time all give the default end.
    return DefaultServingEnd();
}

void TBurza::Log(const QString &line) const
{
    // Lines are dropped when no log callback is set.
    if (m_log)
        m_log(line);
}

QString TBurza::StateText(const TOffer &offer, const QDateTime &now)
{
    switch (offer.state) {
    case Prevzato:
        return u"převzato"_s;
    case Stazeno:
        return u"staženo"_s;
    default:
        // An open offer reads first as not valid, then as offered while Open(now) holds, and
        // otherwise as ended.
        return !offer.valid ? u"neplatí"_s : offer.Open(now) ? u"nabízeno"_s : u"skončila"_s;
    }
}

TBurza::TResult TBurza::Offer(int boarderId, const QDate &day, int courseId)
{
    // Only a successful result is logged; refusals go back to the caller unlogged.
    const TResult result = TUnitOfWork::Result([&] { return OfferOnce(boarderId, day, courseId); });
    if (result.ok)
        Log(result.message);
    return result;
}

TBurza::TResult TBurza::OfferOnce(int boarderId, const QDate &day, int courseId)
{
    // One instant serves every check and every time written by this attempt.
    const QDateTime now = Now();
    TTransaction transaction;
    if (!transaction.Active())
        return BurzaRefusal(kBurzaNotWritten);
    TADOQueryX query(nullptr, u"BurzaNabidka"_s);
    // Locks the boarder's ordered row for that day and course, the lowest id if there are several,
    // so that the checks below hold until the commit.
    if (!query.OpenFormat(u"SELECT Objednavka_Id, Vydejna_Id, Kusu, VydanoKusu FROM tobjednavky "
                          "WHERE Stravnik_Id = %0:d AND Datum = '%1:s' AND Chod_Id = %2:d AND "
                          "Kusu > 0 ORDER BY Objednavka_Id LIMIT 1 FOR UPDATE"_s,
                          {boarderId, day, courseId}))
        return BurzaRefusal(kBurzaNotWritten);
    if (!query.HasRecords())
        return BurzaRefusal(u"Strávník %1 nemá na %2 objednané jídlo (chod %3)."_s.arg(boarderId)
                                .arg(BurzaDay(day))
                                .arg(courseId));
    const qint64 orderId = query.AsInt64(u"Objednavka_Id"_s);
    const int point = query.AsInteger(u"Vydejna_Id"_s);
    const int pieces = query.AsInteger(u"Kusu"_s);
    // A lunch with any piece already issued cannot be offered.
    if (query.AsInteger(u"VydanoKusu"_s) > 0)
        return BurzaRefusal(u"Oběd už byl vydán, na burzu ho nabídnout nelze."_s);
    // While the boarder may still cancel the lunch he cancels it; the exchange is for the days
    // past the deadline the web and the desk keep.
    const TOrderDeadline deadline = TOrderDeadline::Read();
    // Refused only while DayEditable and the deadline both still allow the day; once either no
    // longer does, the lunch may be offered.
    if (TObjednavky::DayEditable(TObjednavky::Ordered, true, false, day, now.date())
        && deadline.Allows(day, now))
        return BurzaRefusal(
            u"Oběd na %1 lze ještě odhlásit (do %2), na burzu ho lze nabídnout až po uzávěrce."_s
                .arg(BurzaDay(day), deadline.For(day).toString(u"d.M.yyyy H:mm"_s)));
    const QTime end = ServingEnd(point);
    // The offer must come before serving ends that day: with an end of 13:30, an offer made at
    // 13:30 is already refused.
    if (now >= QDateTime(day, end))
        return BurzaRefusal(u"Výdej dne %1 skončil v %2, oběd už nabídnout nelze."_s.arg(
            BurzaDay(day), end.toString(u"H:mm"_s)));
    // The order row locked above already makes two offers of the same order wait for each other;
    // this check refuses a second open one.
    if (!query.OpenFormat(u"SELECT Burza_Id FROM tburza WHERE Objednavka_Id = %0:d AND Stav = "
                          "%1:d FOR UPDATE"_s,
                          {orderId, int(Nabidnuto)}))
        return BurzaRefusal(kBurzaNotWritten);
    if (query.HasRecords())
        return BurzaRefusal(
            u"Oběd už je na burze (nabídka %1)."_s.arg(query.AsInteger(u"Burza_Id"_s)));
    TResult result;
    // InsertGetIdFmt gives the new row's id; an id of 0 or less counts as a failure below.
    result.offerId = int(InsertGetIdFmt(
        u"INSERT INTO tburza (Objednavka_Id, Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, Stav, "
        "Nabidnuto, NabidlKdo) VALUES (%0:d, %1:d, '%2:s', %3:d, %4:d, %5:d, %6:d, '%7:s', "
        "'%8:s')"_s,
        {orderId, boarderId, day, courseId, point, pieces, int(Nabidnuto), now, m_who}));
    // The order must be marked in exactly one row, and the attempt counts only once the
    // transaction is committed.
    if (result.offerId <= 0
        || query.ExecFormat(u"UPDATE tobjednavky SET Burza = 1, BurzaDatumCas = '%1:s' WHERE "
                            "Objednavka_Id = %0:d"_s,
                            {orderId, now})
               != 1
        || !transaction.Commit())
        return BurzaRefusal(kBurzaNotWritten);
    result.ok = true;
    result.message = u"Burza: strávník %1 nabídl oběd %2 (chod %3, objednávka %4), nabídka %5."_s
                         .arg(boarderId)
                         .arg(BurzaDay(day))
                         .arg(courseId)
                         .arg(orderId)
                         .arg(result.offerId);
    return result;
}

std::optional<TBurza::TOffer> TBurza::LockOffer(int offerId, bool &failed) const
{
    // failed tells a statement failure apart from a missing offer, since both return nothing.
    failed = false;
    TADOQueryX query(nullptr, u"BurzaZamek"_s);
    // Locks the offer row for the rest of the caller's transaction; a missing taker reads as 0.
    if (!query.OpenFormat(u"SELECT Burza_Id, Objednavka_Id, Stravnik_Id, Datum, Chod_Id, "
                          "Vydejna_Id, Kusu, Stav, IFNULL(Prijemce_Id, 0) AS Prijemce_Id FROM "
                          "tburza WHERE Burza_Id = %0:d FOR UPDATE"_s,
                          {offerId})) {
        failed = true;
        return std::nullopt;
    }
    if (!query.HasRecords())
        return std::nullopt;
    TOffer offer;
    offer.id = query.AsInteger(u"Burza_Id"_s);
    offer.orderId = query.AsInt64(u"Objednavka_Id"_s);
    offer.boarderId = query.AsInteger(u"Stravnik_Id"_s);
    offer.day = query.AsDate(u"Datum"_s);
    offer.courseId = query.AsInteger(u"Chod_Id"_s);
    offer.servingPoint = query.AsInteger(u"Vydejna_Id"_s);
    offer.pieces = query.AsInteger(u"Kusu"_s);
    offer.state = query.AsInteger(u"Stav"_s);
    offer.takerId = query.AsInteger(u"Prijemce_Id"_s);
    // The serving end comes from a second query on the offer's serving point.
    offer.servingEnd = ServingEnd(offer.servingPoint);
    return offer;
}

TBurza::TResult TBurza::Withdraw(int offerId)
{
    const TResult result = TUnitOfWork::Result([&] { return WithdrawOnce(offerId); });
    if (result.ok)
        Log(result.message);
    return result;
}

TBurza::TResult TBurza::WithdrawOnce(int offerId)
{
    const QDateTime now = Now();
    TTransaction transaction;
    if (!transaction.Active())
        return BurzaRefusal(kBurzaNotWritten);
    bool failed = false;
    const std::optional<TOffer> offer = LockOffer(offerId, failed);
    if (failed)
        return BurzaRefusal(kBurzaNotWritten);
    if (!offer)
        return BurzaRefusal(u"Nabídka %1 na burze není."_s.arg(offerId));
    if (offer->state == Prevzato)
        return BurzaRefusal(kBurzaTaken + u" Nabídku už nelze stáhnout."_s);
    if (offer->state == Stazeno)
        return BurzaRefusal(u"Nabídka už byla stažena."_s);
    TADOQueryX query(nullptr, u"BurzaStazeni"_s);
    // Guarded on Nabidnuto, so exactly one row changes only while the offer is still open; a take
    // or withdrawal that got there first leaves 0 rows, and the whole attempt is refused.
    if (query.ExecFormat(u"UPDATE tburza SET Stav = %1:d, Ukonceno = '%2:s', UkoncilKdo = '%3:s' "
                         "WHERE Burza_Id = %0:d AND Stav = %4:d"_s,
                         {offerId, int(Stazeno), now, m_who, int(Nabidnuto)})
            != 1
        // The order may have been cancelled at the desk since; then there is no mark to clear.
        || query.ExecFormat(u"UPDATE tobjednavky SET Burza = 0, BurzaDatumCas = NULL WHERE "
                            "Objednavka_Id = %0:d AND Stravnik_Id = %1:d AND Burza = 1"_s,
                            {offer->orderId, offer->boarderId})
               < 0
        || !transaction.Commit())
        return BurzaRefusal(kBurzaNotWritten);
    TResult result;
    result.ok = true;
    result.offerId = offerId;
    result.message
        = u"Burza: strávník %1 stáhl nabídku %2 (oběd %3, chod %4)."_s.arg(offer->boarderId)
              .arg(offerId)
              .arg(BurzaDay(offer->day))
              .arg(offer->courseId);
    return result;
}

TBurza::TResult TBurza::Take(int offerId, int takerId)
{
    // Checked before any lock is taken; an id of 0 or below is refused.
    if (takerId <= 0)
        return BurzaRefusal(u"Chybné číslo strávníka %1."_s.arg(takerId));
    // Whose lunch it is decides the second lock; the offer is read again under both.
    const int giverId = int(OpenFmtInteger(
        u"SELECT Stravnik_Id FROM tburza WHERE Burza_Id = %0:d"_s, u"Stravnik_Id"_s, {offerId}));
    // The giver comes from an unlocked read; a result of 0 or less is taken to mean there is no
    // such offer.
    if (giverId <= 0)
        return BurzaRefusal(u"Nabídka %1 na burze není."_s.arg(offerId));
    // Refused here so that no locks are taken for it; TakeOnce checks again on the locked row.
    if (giverId == takerId)
        return BurzaRefusal(u"Vlastní oběd si z burzy vzít nelze, nabídku lze stáhnout."_s);
    // Both boarders' order locks, the lower number first, so that two takes crossing the same
    // two boarders wait for each other instead of locking each other out.
    TNamedLock first(TObjednavky::BoarderLockName(qMin(giverId, takerId)), kBurzaLockWait);
    // If either lock is not held within kBurzaLockWait, the take is refused before any transaction
    // starts.
    if (!first.Held())
        return BurzaRefusal(u"Objednávky strávníka se právě ukládají jinde. Zkuste to znovu."_s);
    TNamedLock second(TObjednavky::BoarderLockName(qMax(giverId, takerId)), kBurzaLockWait);
    if (!second.Held())
        return BurzaRefusal(u"Objednávky strávníka se právě ukládají jinde. Zkuste to znovu."_s);
    // Both named locks stay in scope until Take returns, so they cover the whole unit of work.
    const TResult result = TUnitOfWork::Result([&] { return TakeOnce(offerId, takerId); });
    if (result.ok) {
        Log(result.message);
        // Both boarders' orders are announced as saved only after a successful take, and only when
        // an events object is set.
        if (m_events) {
            emit m_events->OrdersSaved(giverId);
            emit m_events->OrdersSaved(takerId);
        }
    }
    return result;
}

TBurza::TResult TBurza::TakeOnce(int offerId, int takerId)
{
    const QDateTime now = Now();
    TTransaction transaction;
    if (!transaction.Active())
        return BurzaRefusal(kBurzaNotWritten);
    bool failed = false;
    const std::optional<TOffer> offer = LockOffer(offerId, failed);
    if (failed)
        return BurzaRefusal(kBurzaNotWritten);
    if (!offer)
        return BurzaRefusal(u"Nabídka %1 na burze není."_s.arg(offerId));
    if (offer->state == Prevzato)
        return BurzaRefusal(kBurzaTaken);
    if (offer->state == Stazeno)
        return BurzaRefusal(u"Nabídka byla stažena."_s);
    // An offer still in Nabidnuto can no longer be taken once Open(now) fails, that is, once
    // serving has ended.
    if (!offer->Open(now))
        return BurzaRefusal(u"Nabídka skončila: výdej dne %1 skončil v %2."_s.arg(
            BurzaDay(offer->day), offer->servingEnd.toString(u"H:mm"_s)));
    const int giverId = offer->boarderId;
    // Checked again on the locked row, because Take's check used an unlocked read.
    if (giverId == takerId)
        return BurzaRefusal(u"Vlastní oběd si z burzy vzít nelze, nabídku lze stáhnout."_s);

    TADOQueryX query(nullptr, u"BurzaPrevzeti"_s);
    // The taker needs a validity period covering the day; a NULL or zero date leaves that end of
    // the period open.
    if (!query.OpenFormat(
            u"SELECT COUNT(*) AS Pocet FROM tstravnici WHERE Stravnik_Id = %0:d AND (PlatnostOd "
            "<= '%1:s' OR PlatnostOd IS NULL OR PlatnostOd = '0000-00-00') AND (PlatnostDo >= "
            "'%1:s' OR PlatnostDo IS NULL OR PlatnostDo = '0000-00-00')"_s,
            {takerId, offer->day}))
        return BurzaRefusal(kBurzaNotWritten);
    if (query.AsInteger(u"Pocet"_s) == 0)
        return BurzaRefusal(u"Strávník %1 nemá na %2 platné období stravování."_s.arg(takerId).arg(
            BurzaDay(offer->day)));
    // The rows of both boarders' day, in the order of their numbers.
    for (const int boarder : {qMin(giverId, takerId), qMax(giverId, takerId)}) {
        // Locks both boarders' rows for the day, lower id first, the same order as the named
        // locks, so two takes over the same pair cannot hold each other's rows crosswise.
        if (!query.OpenFormat(u"SELECT Objednavka_Id FROM tobjednavky WHERE Stravnik_Id = %0:d "
                              "AND Datum = '%1:s' ORDER BY Objednavka_Id FOR UPDATE"_s,
                              {boarder, offer->day}))
            return BurzaRefusal(kBurzaNotWritten);
    }
    // Read again under the locks: the offered order must still belong to the giver and still hold
    // pieces; an issued lunch is refused separately.
    if (!query.OpenFormat(u"SELECT Stravnik_Id, Kusu, VydanoKusu FROM tobjednavky WHERE "
                          "Objednavka_Id = %0:d"_s,
                          {offer->orderId}))
        return BurzaRefusal(kBurzaNotWritten);
    if (!query.HasRecords() || query.AsInteger(u"Stravnik_Id"_s) != giverId
        || query.AsInteger(u"Kusu"_s) == 0)
        return BurzaRefusal(u"Nabídka už neplatí: oběd byl odhlášen."_s);
    if (query.AsInteger(u"VydanoKusu"_s) > 0)
        return BurzaRefusal(u"Nabídka už neplatí: oběd byl vydán."_s);

    // The lunch goes to the taker's default serving point. That point also decides which empty
    // rows are cleared and is stored as PrijemceVydejna_Id.
    const int takerPoint = TObjednavky::DefaultServingPoint(takerId);
    // The slot statement is a named text from the main set file, formatted with taker, day and
    // course. Anything but exactly one statement is refused as not written.
    const QStringList slot
        = SplitStatements(FormatSql(ReadNamedText(m_mainSetFile, u"SQLCommand"_s, u"BurzaSlot"_s),
                                    {takerId, offer->day, offer->courseId}),
                          u';');
    if (slot.size() != 1 || !query.OpenText(slot.first()))
        return BurzaRefusal(kBurzaNotWritten);
    QList<qint64> emptyRows;
    for (query.First(); !query.Eof(); query.Next()) {
        // Any returned row with pieces ordered or issued refuses the take, so only rows with no
        // pieces can reach the list below.
        if (query.AsInteger(u"Kusu"_s) > 0 || query.AsInteger(u"VydanoKusu"_s) > 0)
            return BurzaRefusal(
                u"Strávník %1 už má na %2 svůj oběd."_s.arg(takerId).arg(BurzaDay(offer->day)));
        // A row of no pieces where the lunch lands (a cancellation kept as a row) gives way.
        if (query.AsInteger(u"Chod_Id"_s) == offer->courseId
            && query.AsInteger(u"Vydejna_Id"_s) == takerPoint)
            emptyRows.append(query.AsInt64(u"Objednavka_Id"_s));
    }
    // The delete runs only when there are rows to clear; a failed delete refuses the take.
    if (!emptyRows.isEmpty()
        && query.ExecFormat(u"DELETE FROM tobjednavky WHERE Objednavka_Id IN (%0:s)"_s,
                            {TSqlFragment{SqlNumberList(emptyRows)}})
               < 0)
        return BurzaRefusal(kBurzaNotWritten);

    // The move is also a named statement, given the order, giver, taker, the taker's point and the
    // time.
    const QStringList move = SplitStatements(
        FormatSql(ReadNamedText(m_mainSetFile, u"SQLCommand"_s, u"BurzaPrevzeti"_s),
                  {offer->orderId, giverId, takerId, takerPoint, now}),
        u';');
    if (move.size() != 1)
        return BurzaRefusal(kBurzaNotWritten);
    // ExecText gives the number of changed rows: below 0 is a failure, and any count other than 1
    // means the order no longer qualifies.
    const int moved = query.ExecText(move.first());
    if (moved < 0)
        return BurzaRefusal(kBurzaNotWritten);
    if (moved != 1)
        return BurzaRefusal(u"Nabídka už neplatí: oběd byl odhlášen nebo vydán."_s);
    // Guarded on Nabidnuto: if another change of state got there first, no row changes and the
    // lunch is reported as taken.
    if (query.ExecFormat(
            u"UPDATE tburza SET Stav = %1:d, Prijemce_Id = %2:d, "
            "PrijemceVydejna_Id = %3:d, Ukonceno = '%4:s', UkoncilKdo = '%5:s' "
            "WHERE Burza_Id = %0:d AND Stav = %6:d"_s,
            {offer->id, int(Prevzato), takerId, takerPoint, now, m_who, int(Nabidnuto)})
        != 1)
        return BurzaRefusal(kBurzaTaken);

    // Each boarder's month priced again in this transaction: the taker by his own category and
    // allowance, the giver with one lunch fewer.
    const QDate monthFirst(offer->day.year(), offer->day.month(), 1);
    // The month's last day is the next month's first day minus one: a day in a 30-day month gives
    // the 1st to the 30th.
    const QDate monthLast = monthFirst.addMonths(1).addDays(-1);
    for (const int boarder : {giverId, takerId}) {
        // Both boarders are priced before the credit check, so the taker's balance already
        // includes the lunch.
        if (!TDotCeny(m_mainSetFile).Prepare(boarder, monthFirst, monthLast))
            return BurzaRefusal(u"Ceny se nepodařilo rozepsat, oběd nebyl převzat."_s);
    }
    // The web's rule for an order holds for a taken lunch too, at the price just split.
    const std::optional<TCreditRule> rule = TCreditRule::Read();
    // A credit rule that cannot be read is treated as a failed write.
    if (!rule)
        return BurzaRefusal(kBurzaNotWritten);
    if (rule->positiveOnly) {
        TKonto account(m_mainSetFile);
        // The taker's account over the same month; only a positive shortfall from Missing refuses,
        // and the message gives the missing amount.
        const auto stav = account.Account(takerId, monthFirst, monthLast);
        if (!stav)
            return BurzaRefusal(kBurzaNotWritten);
        if (const double missing = rule->Missing(stav->zustatek); missing > 0)
            return BurzaRefusal(
                u"Oběd nelze převzít: na kontě strávníka %1 chybí %2."_s.arg(takerId).arg(
                    BurzaMoney(missing)));
    }
    // Both boarders' balances are spooled as moved within the same transaction.
    if (!TNoticeSpool().BalancesMoved({giverId, takerId}))
        return BurzaRefusal(kBurzaNotWritten);
    // The terminals holding the day are to be given both boarders.
    if (query.ExecText(TPendingBoarders::HeldWeeksStatement(
            FormatSql(u"SELECT %0:d AS Stravnik_Id UNION ALL SELECT %1:d"_s, {giverId, takerId}),
            offer->day, offer->day))
            < 0
        || !transaction.Commit())
        return BurzaRefusal(kBurzaNotWritten);

    TResult result;
    result.ok = true;
    result.offerId = offer->id;
    result.message = u"Burza: strávník %1 převzal oběd %2 (chod %3, objednávka %4) od strávníka "
                     "%5, nabídka %6."_s.arg(takerId)
                         .arg(BurzaDay(offer->day))
                         .arg(offer->courseId)
                         .arg(offer->orderId)
                         .arg(giverId)
                         .arg(offer->id);
    return result;
}

std::optional<QList<TBurza::TOffer>> TBurza::List(const QDate &day) const
{
    // The day's offers come from a named statement; if it yields anything but exactly one
    // statement, nothing is returned.
    const QStringList statement = SplitStatements(
        FormatSql(ReadNamedText(m_mainSetFile, u"SQLCommand"_s, u"BurzaNabidky"_s), {day}), u';');
    TADOQueryX query(nullptr, u"BurzaNabidky"_s);
    if (statement.size() != 1 || !query.OpenText(statement.first()))
        return std::nullopt;
    QList<TOffer> offers;
    for (query.First(); !query.Eof(); query.Next()) {
        TOffer offer;
        // Columns are read by the lower-case names that the named statement gives them.
        offer.id = query.AsInteger(u"burza_id"_s);
        offer.orderId = query.AsInt64(u"objednavka_id"_s);
        offer.boarderId = query.AsInteger(u"stravnik_id"_s);
        offer.day = query.AsDate(u"datum"_s);
        offer.courseId = query.AsInteger(u"chod_id"_s);
        offer.servingPoint = query.AsInteger(u"vydejna_id"_s);
        offer.pieces = query.AsInteger(u"kusu"_s);
        offer.state = query.AsInteger(u"stav"_s);
        offer.takerId = query.AsInteger(u"prijemce_id"_s);
        offer.offered = query.AsDateTime(u"nabidnuto"_s);
        offer.closed = query.AsDateTime(u"ukonceno"_s);
        const QTime end = QTime::fromString(query.AsString(u"konecvydeje"_s), u"HH:mm:ss"_s);
        // An unparseable serving end falls back to the default.
        offer.servingEnd = end.isValid() ? end : DefaultServingEnd();
        offer.giverName = query.AsString(u"darce"_s).trimmed();
        offer.takerName = query.AsString(u"prijemce"_s).trimmed();
        offer.courseName = query.AsString(u"chodtxt"_s).trimmed();
        offer.pointName = query.AsString(u"vydejnatxt"_s).trimmed();
        // Taken and withdrawn offers always count as valid; an open offer counts only when the
        // statement's platna column is 1.
        offer.valid = offer.state != Nabidnuto || query.AsInteger(u"platna"_s) == 1;
        offers.append(offer);
    }
    // An empty list means there are no offers that day; nothing means the statement failed.
    return offers;
}
