/*
 * Stores and changes boarders and their validity periods in the database: creating a boarder with
 * a first period, checking variable symbols, moving, copying and deleting periods, issuing web
 * log-ins and deleting a boarder with his payments. Create and the period operations hand a lambda
 * to TUnitOfWork::Run whose boolean result tells whether the work was done; each attempt opens a
 * TTransaction, locks the boarder's period rows through LockPeriods, checks the proposed dates
 * with PeriodRefusal and only then writes and commits. A step that fails returns before Commit,
 * leaving the transaction uncommitted. The main set file given at construction supplies the
 * copying statement.
 */
#include "TBoarderRecords.h"

#include "base/NamedTexts.h"
#include "base/TDialogs.h"
#include "base/TWebCredentials.h"
#include "base/TextRoutines.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TLogger.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "ledger/TLedger.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// An invalid date stands for a period without an end, so every comparison of an end date checks it
// first.
bool IsOpenEnd(const QDate &date)
{
    return !date.isValid();
}

TBoarderPeriod PeriodOf(const TADOQueryX &query)
{
    // Fills the period in the order period id, boarder id, first day, last day.
    return {query.AsInteger(u"Stravnici_Id"_s), query.AsInteger(u"Stravnik_Id"_s),
            query.AsDate(u"PlatnostOd"_s), query.AsDate(u"PlatnostDo"_s)};
}

} // namespace

TBoarderRecords::TBoarderRecords(const QString &mainSetFile)
    : m_mainSetFile(mainSetFile)
{
}

TBoarderRecords::TNewBoarder TBoarderRecords::Create(const QString &surname,
                                                     const QString &firstName, const QDate &from)
{
    TNewBoarder created;
    TUnitOfWork::Run([&] {
        // Reset inside the lambda so that an attempt returning false leaves created empty,
        // whatever an earlier attempt set.
        created = {};
        TTransaction transaction;
        const qint64 boarderId = InsertGetIdFmt(u"INSERT INTO tstravnicistat (StravnikPrijmeni, "
                                                "StravnikJmeno) VALUES (\"%0:s\", \"%1:s\")"_s,
                                                {surname, firstName});
        // A non-positive id means the insert failed; returning before Commit leaves the boarder
        // row uncommitted.
        if (boarderId <= 0)
            return false;
        const qint64 periodId = InsertGetIdFmt(
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd) VALUES (%0:d, \"%1:s\")"_s,
            {boarderId, SqlDate(from)});
        // Both inserts are committed together, so a boarder row is only kept along with its first
        // period starting at from.
        if (periodId <= 0 || !transaction.Commit())
            return false;
        created = {int(boarderId), int(periodId)};
        return true;
    });
    return created;
}

QString TBoarderRecords::DuplicateVarSymbol(const QString &symbol, const QDate &today,
                                            int boarderId)
{
    TADOQueryX query(nullptr, u"DuplicitniVS"_s);
    // A period is valid today when it started and has not ended; the zero date is open.
    if (!query.OpenFormat(
            u"SELECT StravnikPrijmeni, StravnikJmeno, StravnikVarSymbol, tss.Stravnik_id, "
            "ts.platnostod, ts.platnostdo FROM tstravnici AS ts LEFT JOIN tstravnicistat AS tss "
            "ON ts.stravnik_id = tss.stravnik_id WHERE (ts.Stravnik_id <> %2:d) AND "
            "(StravnikVarSymbol = \"%0:s\") AND (\"%1:s\" >= PlatnostOd AND ((PlatnostDo >= "
            "\"%1:s\") OR (PlatnostDo = \"0000-00-00\") OR (PlatnostDo IS NULL))) "
            "ORDER BY ts.PlatnostOd, ts.Stravnici_Id LIMIT 1"_s,
            {symbol, SqlDate(today), boarderId})
        || !query.HasRecords())
        return {};
    // The first other boarder holding the symbol today, as surname, first name, id and the
    // period's dates; an open end prints empty, as ShortDateText gives nothing for an invalid
    // date. A failed query also gives an empty text.
    return u"%0 %1, ID%2 (%3 - %4)"_s.arg(
        query.AsString(u"StravnikPrijmeni"_s), query.AsString(u"StravnikJmeno"_s),
        QString::number(query.AsInteger(u"Stravnik_id"_s)), ShortDateText(query.AsDate(u"platnostod"_s)),
        ShortDateText(query.AsDate(u"platnostdo"_s)));
}

bool TBoarderRecords::VarSymbolInUse(const QString &symbol)
{
    TADOQueryX query(nullptr, u"VarSymbol"_s);
    // Any period of any boarder counts, whatever its dates and including the boarder's own, unlike
    // DuplicateVarSymbol; a failed query reads as not in use.
    return query.OpenFormat(
               u"SELECT StravnikVarSymbol FROM tstravnici WHERE StravnikVarSymbol = \"%0:s\" LIMIT 1"_s,
               {symbol})
           && query.HasRecords();
}

QList<TBoarderPeriod> TBoarderRecords::Periods(int boarderId)
{
    QList<TBoarderPeriod> periods;
    TADOQueryX query(nullptr, u"Platnosti"_s);
    // Ordered by first day and then id, the same order LockPeriods uses; a failed query gives an
    // empty list, like a boarder without periods.
    if (!query.OpenFormat(u"SELECT Stravnici_Id, Stravnik_Id, PlatnostOd, PlatnostDo FROM tstravnici "
                          "WHERE Stravnik_Id = %0:d ORDER BY PlatnostOd, Stravnici_Id"_s,
                          {boarderId}))
        return periods;
    for (query.First(); !query.Eof(); query.Next())
        periods.append(PeriodOf(query));
    return periods;
}

std::optional<TBoarderPeriod> TBoarderRecords::Period(int periodId)
{
    TADOQueryX query(nullptr, u"Platnost"_s);
    // nullopt both for a missing row and a failed query; PeriodOf reads only the four columns it
    // needs.
    if (!query.OpenFormat(u"SELECT * FROM tstravnici WHERE stravnici_id = %0:d"_s, {periodId})
        || !query.HasRecords())
        return std::nullopt;
    return PeriodOf(query);
}

namespace {

// The boarder's periods, locked until the transaction ends: a second seat changing them waits.
std::optional<QList<TBoarderPeriod>> LockPeriods(int boarderId)
{
    TADOQueryX query(nullptr, u"ZamekPlatnosti"_s);
    // FOR UPDATE holds the locks only inside an open transaction, so every caller creates its
    // TTransaction before calling this.
    if (!query.OpenFormat(u"SELECT Stravnici_Id, Stravnik_Id, PlatnostOd, PlatnostDo FROM tstravnici "
                          "WHERE Stravnik_Id = %0:d ORDER BY PlatnostOd, Stravnici_Id FOR UPDATE"_s,
                          {boarderId}))
        return std::nullopt;
    QList<TBoarderPeriod> periods;
    for (query.First(); !query.Eof(); query.Next())
        periods.append(PeriodOf(query));
    return periods;
}

bool Overlap(const QDate &from, const QDate &to, const TBoarderPeriod &other)
{
    // Both ranges include their end days and an open end reaches on for ever, so a period ending
    // on a day collides with one starting that same day, while one ending the day before does not.
    const bool startsBeforeOtherEnds = IsOpenEnd(other.to) || from <= other.to;
    const bool endsAfterOtherStarts = IsOpenEnd(to) || to >= other.from;
    return startsBeforeOtherEnds && endsAfterOtherStarts;
}

QString SqlEnd(const QDate &to)
{
    // The quotes travel with the date, because the statements place this fragment bare and NULL
    // must stay unquoted.
    return IsOpenEnd(to) ? u"NULL"_s : u"'"_s + SqlDate(to) + u"'"_s;
}

} // namespace

QString TBoarderRecords::PeriodRefusal(const QDate &from, const QDate &to,
                                       const QList<TBoarderPeriod> &others)
{
    // Checked in order: a first day is required, an end may not precede the start (equal days make
    // a one-day period), then the first overlapping period in others is reported; an empty text
    // means accepted.
    if (!from.isValid())
        return u"Platnost musí mít první den."_s;
    if (!IsOpenEnd(to) && to < from)
        return u"Konec platnosti (%1) je před jejím začátkem (%2)."_s.arg(ShortDateText(to), ShortDateText(from));
    for (const TBoarderPeriod &other : others)
        if (Overlap(from, to, other))
            return u"Platnost se překrývá s jinou platností strávníka (%1 - %2)."_s.arg(
                ShortDateText(other.from), ShortDateText(other.to));
    return {};
}

TBoarderRecords::TPeriodChange TBoarderRecords::CopyPeriod(int periodId, const QDate &from,
                                                           const QDate &to,
                                                           const QDate &today) const
{
    TPeriodChange change;
    TUnitOfWork::Run([&] {
        change = CopyPeriodOnce(periodId, from, to, today);
        return change.done;
    });
    return change;
}

TBoarderRecords::TPeriodChange TBoarderRecords::CopyPeriodOnce(int periodId, const QDate &from,
                                                               const QDate &to,
                                                               const QDate &today) const
{
    const QString text = ReadNamedText(m_mainSetFile, u"SQLCommand"_s, u"KopieStrav"_s);
    // Without the named statement no copy can be made; the change returned carries no message.
    if (text.isEmpty()) {
        ExecSQL(QString()); // reports the missing statement
        return {};
    }
    // Read before the transaction only to learn the boarder; the check below relies on the locked
    // list instead.
    const std::optional<TBoarderPeriod> copied = Period(periodId);
    if (!copied)
        return {false, u"Kopírovaná platnost již neexistuje."_s};
    TTransaction transaction;
    // A change without a message stands for a database failure rather than a refusal the operator
    // can act on.
    if (!transaction.Active())
        return {};
    const std::optional<QList<TBoarderPeriod>> periods = LockPeriods(copied->boarderId);
    if (!periods)
        return {};
    // The periods as they will stand: the copied one ends the day before the copy when it
    // started earlier and reaches into it.
    QList<TBoarderPeriod> others;
    // Each period is taken by value, so shortening the copied one affects only the overlap check,
    // not the stored row.
    for (TBoarderPeriod period : *periods) {
        // Example: the copied period runs open from day 1 and the copy starts on day 10; the
        // copied period is checked as ending on day 9, so the copy does not collide with it. A
        // copied period starting on or after from is left as it is and refused when it overlaps.
        if (period.id == periodId && period.from < from && Overlap(from, to, period))
            period.to = from.addDays(-1);
        others.append(period);
    }
    const QString refusal = PeriodRefusal(from, to, others);
    if (!refusal.isEmpty())
        return {false, refusal};
    // 1 when the copy starts today or earlier, 0 for a future start; it is the third value put
    // into the named statement.
    const int chipMoves = from <= today ? 1 : 0;
    qint64 newId = 0;
    // The named text is filled with the copied period's id, the first day and chipMoves, then run
    // statement by statement at each ";".
    for (const QString &statement :
         SplitStatements(FormatSql(text, {periodId, SqlDate(from), chipMoves}), u';')) {
        const int rows = ExecSQL(statement);
        if (rows < 0)
            return {};
        // newId is zero only until the first statement has run, so only that statement's row count
        // and inserted id are checked; later statements merely must not fail.
        if (newId == 0) {
            // The first statement makes the copy; one row or nothing happened.
            newId = OpenFmtInteger(u"SELECT LAST_INSERT_ID() AS Id"_s, u"Id"_s, {});
            if (rows != 1 || newId <= 0)
                return {false, u"Kopírovaná platnost již neexistuje."_s};
        }
    }
    // The copy's end is set afterwards by its new id; an open end is written as NULL.
    if (ExecSQLFmt(u"UPDATE tstravnici SET PlatnostDo = %0:s WHERE Stravnici_Id = %1:d"_s,
                   {TSqlFragment{SqlEnd(to)}, newId})
            < 0
        || !transaction.Commit())
        return {};
    return {true, {}, int(newId)};
}

TBoarderRecords::TPeriodChange TBoarderRecords::SetPeriodDates(int periodId, const QDate &from,
                                                               const QDate &to)
{
    TPeriodChange change;
    TUnitOfWork::Run([&] {
        change = SetPeriodDatesOnce(periodId, from, to);
        return change.done;
    });
    return change;
}

TBoarderRecords::TPeriodChange TBoarderRecords::SetPeriodDatesOnce(int periodId,
                                                                   const QDate &from,
                                                                   const QDate &to)
{
    // The same message is given when the row is gone before locking and when it is missing from
    // the locked list.
    const std::optional<TBoarderPeriod> period = Period(periodId);
    if (!period)
        return {false, u"Platnost mezitím zrušilo jiné pracoviště."_s};
    TTransaction transaction;
    if (!transaction.Active())
        return {};
    const std::optional<QList<TBoarderPeriod>> periods = LockPeriods(period->boarderId);
    if (!periods)
        return {};
    QList<TBoarderPeriod> others;
    for (const TBoarderPeriod &other : *periods)
        if (other.id != periodId)
            others.append(other);
    // No locked period has periodId: it was deleted between the unlocked read and the lock, and
    // only this second check is made under the lock.
    if (others.size() == periods->size())
        return {false, u"Platnost mezitím zrušilo jiné pracoviště."_s};
    const QString refusal = PeriodRefusal(from, to, others);
    if (!refusal.isEmpty())
        return {false, refusal};
    // The first day is quoted in the statement; the end comes as a fragment so an open end can be
    // NULL.
    if (ExecSQLFmt(u"UPDATE tstravnici SET PlatnostOd = '%0:s', PlatnostDo = %1:s "
                   "WHERE Stravnici_id = %2:d"_s,
                   {SqlDate(from), TSqlFragment{SqlEnd(to)}, periodId})
            < 0
        || !transaction.Commit())
        return {};
    return {true, {}, periodId};
}

TBoarderRecords::TPeriodDeletion TBoarderRecords::DeletePeriod(int boarderId, int periodId)
{
    // Failed is the start value, and Run is told success both for Deleted and for LastPeriod,
    // since refusing the last period is a final answer.
    TPeriodDeletion deletion = TPeriodDeletion::Failed;
    TUnitOfWork::Run([&] {
        deletion = DeletePeriodOnce(boarderId, periodId);
        return deletion != TPeriodDeletion::Failed;
    });
    return deletion;
}

TBoarderRecords::TPeriodDeletion TBoarderRecords::DeletePeriodOnce(int boarderId, int periodId)
{
    TTransaction transaction;
    if (!transaction.Active())
        return TPeriodDeletion::Failed;
    const std::optional<QList<TBoarderPeriod>> periods = LockPeriods(boarderId);
    if (!periods)
        return TPeriodDeletion::Failed;
    // A boarder keeps at least one period: with one or none locked, nothing is deleted.
    if (periods->size() <= 1)
        return TPeriodDeletion::LastPeriod;
    // Both ids are in the condition, so only a period belonging to this boarder, whose rows are
    // locked, can be deleted.
    if (ExecSQLFmt(u"DELETE FROM tstravnici WHERE Stravnici_Id = %0:d AND Stravnik_Id = %1:d"_s,
                   {periodId, boarderId})
            < 0
        || !transaction.Commit())
        return TPeriodDeletion::Failed;
    return TPeriodDeletion::Deleted;
}

QString TBoarderRecords::WebLoginName(const QString &surname, const QString &digits)
{
    // The first five letters of the surname in lower case, then the digits, the first letter
    // raised, diacritics removed last: surname "ABCDEFG" with digits "42" gives "Abcde42".
    QString name = surname.left(5).toLower() + digits;
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return RemoveDiacritics(name);
}

std::optional<TBoarderRecords::TWebLogin> TBoarderRecords::IssueWebLogin(int boarderId,
                                                                         TWebLoginIssue issue)
{
    // Two desks issuing names at once would not see each other's new name.
    TNamedLock lock(u"velimo_web_login"_s, 10);
    // Without the named lock nothing is issued.
    if (!lock.Held())
        return std::nullopt;
    TADOQueryX person(nullptr, u"WebOsoba"_s);
    if (!person.OpenFormat(u"SELECT StravnikPrijmeni, StravnikLoginName FROM tstravnicistat "
                           "WHERE Stravnik_Id = %0:d"_s,
                           {boarderId})
        || !person.HasRecords())
        return std::nullopt;
    TWebLogin login;
    login.name = person.AsString(u"StravnikLoginName"_s).trimmed();
    const QString surname = person.AsString(u"StravnikPrijmeni"_s);
    person.Close();
    // A new name is made when asked for or when the boarder has none; otherwise the stored name is
    // kept and only the password is renewed.
    if (issue == TWebLoginIssue::NewName || login.name.isEmpty()) {
        login.name.clear();
        // Names are compared folded, as the web compares them.
        for (int attempt = 0; attempt < 50 && login.name.isEmpty(); ++attempt) {
            // Each candidate ends in six random digits, zero-padded, so 7 becomes "000007"; after
            // 50 taken candidates the call gives up with nullopt.
            const QString candidate
                = WebLoginName(surname, u"%1"_s.arg(QRandomGenerator::system()->bounded(1000000), 6,
                                                    10, QChar(u'0')));
            TADOQueryX same(nullptr, u"WebOsoba"_s);
            // Only names the database already finds equal are fetched; a candidate is taken when
            // one of them also folds to the same text as it.
            if (!same.OpenFormat(u"SELECT StravnikLoginName FROM tstravnicistat WHERE "
                                 "StravnikLoginName = '%0:s' AND Stravnik_Id <> %1:d"_s,
                                 {candidate, boarderId}))
                return std::nullopt;
            bool taken = false;
            for (same.First(); !same.Eof(); same.Next())
                taken = taken
                        || TWebCredentials::FoldName(same.AsString(u"StravnikLoginName"_s))
                               == TWebCredentials::FoldName(candidate);
            if (!taken)
                login.name = candidate;
        }
        if (login.name.isEmpty())
            return std::nullopt;
    }
    // A new password is made on every call; only its hash is stored, and an empty hash stops the
    // call before anything is written.
    login.password = TWebCredentials::GeneratePassword();
    const QString hash = TWebCredentials::Hash(login.password);
    if (hash.isEmpty()
        || ExecSQLFmt(u"UPDATE tstravnicistat SET StravnikLoginName = '%0:s', "
                      "StravnikPassword = '%1:s' WHERE Stravnik_Id = %2:d"_s,
                      {login.name, hash, boarderId})
               < 0)
        return std::nullopt;
    return login;
}

QStringList TBoarderRecords::AccessSheetLines(const QString &templateText,
                                              const TWebLogin &login, bool keepDiacritics)
{
    QString text = FormatText(templateText, {login.name, login.password});
    if (!keepDiacritics)
        text = RemoveDiacritics(text);
    // Line ends are made uniform before splitting, so templates with CRLF and with LF give the
    // same lines.
    text.replace(u"\r\n"_s, u"\n"_s);
    return text.split(u'\n');
}

std::optional<QString> TBoarderRecords::DeleteRefusal(int boarderId)
{
    // A payment of a document (a paired bank item, an invoice, a payroll booking, a refund
    // batch) goes only with its document: deleted with the boarder, the document would claim
    // money that is gone.
    TADOQueryX query(nullptr, u"PlatbyDokladu"_s);
    // Payments from Unknown, Desk, Import and HandOver belong to the boarder alone; any other
    // source ties the payment to a document, and the lowest such payment id is reported. nullopt
    // means the query failed, an empty text that nothing stands in the way.
    if (!query.OpenFormat(u"SELECT Platba_Id, Doklad, Doklad_Id FROM tplatby WHERE Stravnik_Id = "
                          "%0:d AND NOT Doklad IN (%1:d, %2:d, %3:d, %4:d) ORDER BY Platba_Id "
                          "LIMIT 1"_s,
                          {boarderId, int(TLedgerSource::Unknown), int(TLedgerSource::Desk),
                           int(TLedgerSource::Import), int(TLedgerSource::HandOver)}))
        return std::nullopt;
    if (!query.HasRecords())
        return QString();
    return u"Strávník má platbu %1, která patří k dokladu (%2); strávníka nelze odstranit, dokud "
           "doklad nezrušíte."_s.arg(QString::number(query.AsInt64(u"Platba_Id"_s)),
                                     LedgerSource::Describe(
                                         LedgerSource::FromNumber(int(query.AsIntegerDef(u"Doklad"_s))),
                                         query.AsInt64(u"Doklad_Id"_s)));
}

bool TBoarderRecords::DeleteWithHistory(int boarderId, const QString &operatorName,
                                        TLogger *logger)
{
    QString refusal;
    {
        TTransaction transaction;
        // Checked again under the rows' locks; his payments leave through the ledger, which
        // keeps those of a day a printed hand-over closed.
        TADOQueryX payments(nullptr, u"PlatbyStravnika"_s);
        // The boarder's payment rows are locked before DeleteRefusal reads them, so the check and
        // the removal see the same rows.
        if (!transaction.Active()
            || !payments.OpenFormat(u"SELECT Platba_Id FROM tplatby WHERE Stravnik_Id = %0:d "
                                    "ORDER BY Platba_Id FOR UPDATE"_s,
                                    {boarderId}))
            return false;
        QList<qint64> ids;
        for (payments.First(); !payments.Eof(); payments.Next())
            ids << payments.AsInt64(u"Platba_Id"_s);
        const std::optional<QString> owned = DeleteRefusal(boarderId);
        if (!owned)
            return false;
        refusal = *owned;
        TLedger ledger;
        // The ledger removes the payments only when no document owns one; its failure with a
        // refusal becomes the warning, a failure without one ends the call uncommitted.
        if (refusal.isEmpty() && ledger.Remove(ids) < 0) {
            if (ledger.Refusal().isEmpty())
                return false;
            refusal = ledger.Refusal();
        }
        if (refusal.isEmpty()) {
            // Every row of the boarder in each listed table is deleted within the one transaction.
            const QStringList tables{u"tstravnici"_s, u"tstravnicistat"_s, u"tobjednavky"_s,
                                     u"tuzaverka"_s, u"tsabl"_s};
            for (const QString &table : tables) {
                if (ExecSQLFmt(u"DELETE FROM %0:s WHERE Stravnik_Id = %1:d"_s,
                               {TSqlFragment{table}, boarderId})
                    < 0)
                    return false; // the guard rolls back what was deleted
            }
            // A refusal skips the deletes and the commit, so the transaction ends uncommitted at
            // the closing brace.
            if (!transaction.Commit())
                return false;
        }
    }
    // Said once the transaction is over: nothing waits on the operator's answer.
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return false;
    }
    // Only a completed deletion is logged, with the operator's name and the boarder id.
    if (logger)
        logger->Log(u"Uživatel %0 zrušil strávníka ID %1"_s.arg(operatorName).arg(boarderId));
    return true;
}
