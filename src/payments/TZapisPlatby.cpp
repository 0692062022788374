/*
 * Records a boarder's payment. ReadBoarder loads the boarder through a period covering today, else
 * through his latest period, and then marks coversToday false, which LatestPeriodNotice words for
 * the operator. Save parses the amount, reads the balance and asks before the balance would go
 * negative. In a unit of work that may rerun whole after a deadlock, it takes the document number
 * and posts the ledger entry in one transaction. Only after a commit does it write the money log,
 * the chip log, the receipt, the program log and the terminals.
 */
#include "TZapisPlatby.h"

#include "base/DecimalRounding.h"
#include "base/TDialogs.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TLogger.h"
#include "data/TMoneyLog.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "ledger/TLedger.h"
#include "prices/TKonto.h"
#include "reports/TGenerator.h"

#include <QTime>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A period covers today when PlatnostOd is not after today and PlatnostDo is today or later, or is
// open (NULL or a zero date).
const QString kBoarderStatement
    = u"SELECT tstravnici.Stravnik_id, StravnikJmeno, StravnikPrijmeni, "
      "ZpusobPlatbyMenu_id, CipKod, tcipy.Cip_Id, CipPoradCislo FROM tstravnici LEFT JOIN "
      "tstravnicistat "
      "ON (tstravnici.stravnik_id = tstravnicistat.stravnik_id) LEFT JOIN tcipy ON "
      "(tstravnici.Cip_id = "
      "tcipy.Cip_id)WHERE tstravnici.Stravnik_id = %0:d AND (PlatnostOd <= Current_Date() AND "
      "(PlatnostDo >= Current_Date() OR (PlatnostDo IS NULL OR PlatnostDo = \"0000-00-00\")))"_s;

// A leaver settling a debt or a new boarder paying the chip deposit before his start has no
// period covering today: his latest period stands in.
const QString kLatestPeriodStatement
    = u"SELECT tstravnici.Stravnik_id, StravnikJmeno, StravnikPrijmeni, "
      "ZpusobPlatbyMenu_id, CipKod, tcipy.Cip_Id, CipPoradCislo, PlatnostOd, PlatnostDo "
      "FROM tstravnici LEFT JOIN tstravnicistat "
      "ON (tstravnici.stravnik_id = tstravnicistat.stravnik_id) LEFT JOIN tcipy ON "
      "(tstravnici.Cip_id = tcipy.Cip_id) WHERE tstravnici.Stravnik_id = %0:d "
      "ORDER BY PlatnostOd DESC, Stravnici_Id DESC LIMIT 1"_s;

} // namespace

TZapisPlatby::TZapisPlatby(TPaymentContext context)
    : m_context(std::move(context))
{}

std::optional<TZapisPlatby::TBoarder> TZapisPlatby::ReadBoarder(int boarderId)
{
    TADOQueryX query(nullptr, u"qStravnik"_s);
    // A failed statement gives no boarder; an empty result tries the latest period instead.
    if (!query.OpenFormat(kBoarderStatement, {boarderId}))
        return std::nullopt;
    TBoarder boarder;
    if (!query.HasRecords()) {
        // No boarder row at all, or a failing fallback, gives no boarder.
        if (!query.OpenFormat(kLatestPeriodStatement, {boarderId}) || !query.HasRecords())
            return std::nullopt;
        // Only the fallback sets coversToday and the period dates.
        boarder.coversToday = false;
        boarder.periodFrom = query.AsDate(u"PlatnostOd"_s);
        boarder.periodTo = query.AsDate(u"PlatnostDo"_s);
    }
    boarder.boarderId = boarderId;
    // The name is built as surname then first name.
    boarder.name
        = query.AsStringDef(u"StravnikPrijmeni"_s) + u' ' + query.AsStringDef(u"StravnikJmeno"_s);
    boarder.zpusobPlatbyMenuId = int(query.AsIntegerDef(u"ZpusobPlatbyMenu_id"_s));
    boarder.cipKod = query.AsStringDef(u"CipKod"_s);
    boarder.cipId = int(query.AsIntegerDef(u"Cip_Id"_s));
    boarder.cipPoradCislo = query.AsStringDef(u"CipPoradCislo"_s);
    return boarder;
}

QString TZapisPlatby::LatestPeriodNotice(const TBoarder &boarder)
{
    const QString to = boarder.periodTo.isValid() ? boarder.periodTo.toString(u"d.M.yyyy"_s)
                                                  : u"neurčito"_s;
    return u"Strávník nemá platnost pro dnešní den.\r\nPlatba se zapíše k jeho poslední "
           "platnosti (od "_s
           + boarder.periodFrom.toString(u"d.M.yyyy"_s) + u" do "_s + to + u")."_s;
}

int TZapisPlatby::FirstKindOfType(int type)
{
    // Takes the lowest id among the kinds of that type.
    return int(OpenFmtInteger(u"SELECT DruhPlatby_id FROM tdruhplatby WHERE DruhPlatbyTyp = %0:d "
                              "ORDER BY DruhPlatby_id LIMIT 1"_s,
                              u"DruhPlatby_id"_s, {type}));
}

int TZapisPlatby::FirstMethodOfClass(int methodClass)
{
    return int(OpenFmtInteger(
        u"SELECT ZpusobPlatby_id FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = %0:d "
        "ORDER BY ZpusobPlatby_id LIMIT 1"_s,
        u"ZpusobPlatby_id"_s, {methodClass}));
}

std::optional<double> TZapisPlatby::ParseAmount(const QString &text)
{
    // Trims the text and accepts a comma as the decimal sign, so " 12,50 " gives 12.5. Text that
    // is not a number, and infinite or NaN results, give none.
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool TZapisPlatby::AmountAcceptable(const QString &text)
{
    const auto amount = ParseAmount(text);
    // An amount that rounds to zero hellers is refused, as is one that does not parse.
    return amount && TKonto::RoundHellers(*amount) != 0.0;
}

QString TZapisPlatby::AmountText(double amount)
{
    // Formats with two decimals, then drops trailing zeros and the dot, then uses a comma. For
    // example, 12.5 → "12.50" → "12,5", and 30 → "30.00" → "30". The dot check stops the loop from
    // eating the zeros of a whole number.
    QString text = QString::number(TKonto::RoundHellers(amount), 'f', 2);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text.replace(u'.', u',');
}

TZapisPlatby::TOutcome TZapisPlatby::Save(const TBoarder &boarder, const TPayment &payment,
                                          bool printReceipt)
{
    TOutcome outcome;
    const auto amount = ParseAmount(payment.amountText);
    // An unparsable amount returns the default outcome and writes nothing.
    if (!amount)
        return outcome;
    TKonto konto(m_context.mainSetFile, m_context.bezDotace);
    const auto balance = konto.AccountBalance(boarder.boarderId);
    if (!balance)
        return outcome; // the query component has said why; nothing is written
    outcome.stavKonta = *balance;
    // The check uses the rounded sum, and the question defaults to No. Declining returns Declined
    // with the balance already filled in.
    if (TKonto::RoundHellers(*amount + *balance) < 0
        && !AskQuestion(
            u"Zapsáním platby zůstane záporné konto strávníka !!!\r\nSkutečně zapsat ?"_s,
            TDefaultAnswer::No)) {
        outcome.result = TResult::Declined;
        return outcome;
    }

    // The number and the row go in together: a failed insert gives the number back instead of
    // leaving a gap in the method's series.
    TGenerator local(
        {m_context.pokladnaId, m_context.userName, m_context.userId, m_context.mainSetFile});
    // Uses the program's shared generator when there is one, else the local one made from the
    // context.
    TGenerator &generator = TGenerator::Program() ? *TGenerator::Program() : local;
    TADOQueryX method(nullptr, u"ZpusobPlatby"_s);
    if (!method.OpenFormat(u"SELECT ZpusobPlabtyHotovost, Format FROM tzpusobplatby WHERE "
                           "ZpusobPlatby_Id = %0:d"_s,
                           {payment.methodId}))
        return outcome;
    // The method counts as numbered only when it exists and has a non-empty Format.
    const bool numbered = method.HasRecords() && !method.AsStringDef(u"Format"_s).isEmpty();
    // The desk's lock, the number and the row in one transaction, run again whole when the
    // server gave it up in a deadlock with another seat.
    qint64 id = 0;
    QString number;
    const bool written = TUnitOfWork::Run([&] {
        // Run may call this lambda again, so each attempt starts from a zero id.
        id = 0;
        TTransaction transaction;
        // A blank typed number, even one of only spaces, is replaced by a generated one.
        number = payment.number.trimmed().isEmpty() ? QString() : payment.number;
        if (number.isEmpty()) {
            number = generator.MakeDocumentNumber(payment.methodId);
            // A method that numbers its documents never writes one without: the counter could not
            // be taken (a deadlock, a lock held past the wait; the query component has said why),
            // and the server may already have rolled the transaction back.
            if (number.isEmpty() && numbered)
                return false;
        }
        // A cash payment joins its desk's rows in the order of their ids, and a printed
        // hand-over covers its days: the ledger refuses a payment among them.
        TLedgerEntry entry;
        entry.boarderId = boarder.boarderId;
        entry.date = payment.date;
        entry.hellers = ToHellers(*amount);
        entry.methodId = payment.methodId;
        entry.kindId = payment.kindId;
        entry.deskId = m_context.Number(m_context.pokladnaId);
        entry.operatorId = m_context.Number(m_context.userId);
        entry.number = number;
        entry.note = payment.note;
        entry.balanceBefore = *balance;
        TLedger ledger;
        id = ledger.Post(entry);
        // A refusal is rolled back and shown to the operator. A zero id without a refusal just
        // fails the attempt with no warning here.
        if (id <= 0 && !ledger.Refusal().isEmpty()) {
            transaction.Rollback();
            ShowWarning(ledger.Refusal());
        }
        // Commits only when the entry was posted, and the result decides whether Run counts the
        // work as done.
        return id > 0 && transaction.Commit();
    });
    if (!written)
        return outcome;
    outcome.paymentId = id;
    outcome.number = number;
    outcome.result = TResult::Saved;
    // The money log is written only for a committed payment.
    TMoneyLog::Record(FormatText(u"platba %0:d zapsána, strávník %1:d, %2:s, %3:s, %4:s, "
                                 "datum %5:s"_s,
                                 {id, boarder.boarderId, TMoneyLog::Amount(*amount),
                                  payment.methodText, payment.kindText,
                                  payment.date.toString(u"d.M.yyyy"_s)}));

    // Payments whose kind has type 2 are also written to the chip log, when a logger exists.
    if (OpenFmtInteger(u"SELECT druhplatbytyp FROM tdruhplatby WHERE druhplatby_id = %0:d"_s,
                       u"druhplatbytyp"_s, {payment.kindId})
            == 2
        && m_context.logger) {
        m_context.logger->LogChip(boarder.cipKod, boarder.cipPoradCislo, 0, 0, 0, boarder.boarderId,
                                  boarder.cipId, {}, {},
                                  u"Platba za čip : "_s + payment.amountText);
    }
    // The receipt is printed by id after the commit, so the receipt statement finds the row.
    if (printReceipt && m_context.printReceipt)
        m_context.printReceipt(id);
    if (m_context.logger) {
        m_context.logger->Log(FormatText(u"Zadání platby StravID : %0:d, Datum : %1:s, DruhID : "
                                         u"%2:s, Zpusob : %3:s, Castka : %4:s, "
                                         "Pokladna : %5:d, UID : %6:d"_s,
                                         {boarder.boarderId, payment.date.toString(u"yyyy-MM-dd"_s),
                                          payment.kindText, payment.methodText, payment.amountText,
                                          m_context.Number(m_context.pokladnaId),
                                          m_context.Number(m_context.userId)}));
    }
    // The terminals are refreshed for this boarder last, after every log entry.
    if (m_context.writeTerminals)
        m_context.writeTerminals(boarder.boarderId);
    return outcome;
}
