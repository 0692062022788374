#include "TImportPlatby.h"

#include "base/TCanteenClock.h"
#include "base/DecimalRounding.h"
#include "base/NamedTexts.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TMoneyLog.h"
#include "data/TNamedLock.h"
#include "data/TStatementPackets.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "ledger/TCashDesk.h"
#include "ledger/TLedger.h"
#include "reports/TGenerator.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// How long a seat waits for another seat's import or pairing to finish.
constexpr int kLockWaitSeconds = 60;
constexpr int kRawPieceLength = 255;
// The longest multi-row statement of an import, well below the server's smallest packet limit.
constexpr qsizetype kMaxStatementChars = 256 * 1024;

const QString kUnreconciled = u"Výpis nesouhlasí, nic nebylo zapsáno:"_s;
const QString kAlreadyImported = u"Soubor výpisu byl již importován !"_s;
const QString kImportFailed = u"Import výpisu se nezdařil, nic nebylo zapsáno."_s;
const QString kUndoFailed = u"Zrušení se nezdařilo, nic nebylo změněno."_s;
const QString kPairFailed = u"Spárování plateb se nezdařilo, nic nebylo zapsáno."_s;
const QString kBusy = u"Bankovní výpisy právě zpracovává jiné pracoviště. Zkuste to prosím znovu."_s;
const QString kNoBooking =
    u"Chybí způsob platby typu Banka nebo druh platby Stravné započítávaný do konta."_s;

// An item `i` whose payments cancel out or that has none: not paid. A pairing undone in a day
// closed by a hand-over keeps its payment beside the reversal.
const QString kUnpaid = u"IFNULL((SELECT ROUND(SUM(p.Castka), 2) FROM tplatby p "
                        "WHERE p.ImportPlatby_Id = i.ImportPlatby_Id), 0) = 0"_s;

// The payment method class of bank transfers and the kind type of meal payments.
constexpr int kMethodClassBank = 4;
constexpr int kKindTypeMeals = 1;
// `tdavky.Typ`: a collection and a refund batch.
constexpr int kBatchCollection = 1;
constexpr int kBatchRefund = 2;

// Runs the statements in order and stops at the first that does not write its count of `rows`;
// false then, with the server's words in `error`. A statement of many rows is a round trip of
// its own (packing such long texts together costs more than it saves); statements of one row
// each go several to a round trip.
bool RunStatements(TADOQueryX &query, const QStringList &statements, const QList<int> &rows,
                   QString &error)
{
    int next = 0;
    while (next < statements.size()) {
        const bool alone = rows.at(next) > 1;
        const int count = alone ? 1 : TStatementPackets::Next(statements, next).count;
        const QList<int> written = alone ? QList<int>{query.ExecText(statements.at(next))}
                                         : query.ExecBatch(statements.mid(next, count));
        for (int i = 0; i < written.size(); ++i) {
            const int expected = rows.at(next + i);
            if (written.at(i) != expected) {
                // The batch goes on after a failing statement and forgets its words; the
                // statement alone again, in the transaction that is rolled back anyway, says them.
                query.ExecText(statements.at(next + i));
                error = query.LastError();
                if (error.isEmpty())
                    error = u"Příkaz zapsal %1 řádků místo %2."_s.arg(written.at(i)).arg(expected);
                return false;
            }
        }
        next += count;
    }
    return true;
}

QString Money(qint64 hellers)
{
    return HellersText(hellers, u',');
}

// An account as its digits without leading zeros; "19-123456789" as the 16 digits a statement
// gives it, prefix first.
QString AccountDigits(const QString &account)
{
    QString text = account.trimmed();
    const qsizetype dash = text.indexOf(u'-');
    if (dash >= 0)
        text
            = text.left(dash).rightJustified(6, u'0') + text.mid(dash + 1).rightJustified(10, u'0');
    text.remove(QRegularExpression(u"[^0-9]"_s));
    while (text.startsWith(u'0'))
        text.remove(0, 1);
    return text;
}

QString StatementName(const TStatementRecord &record)
{
    return u"Výpis ze dne %1 (účet %2)"_s.arg(record.vypisDatum.toString(u"d.M.yyyy"_s),
                                              AccountDigits(record.account));
}

// The bank method and the meal kind that bank payments are booked with; false when the
// statement failed, zeros when either is missing.
bool FindBooking(TADOQueryX &query, int &methodId, int &kindId)
{
    if (!query.OpenFormat(
            u"SELECT (SELECT ZpusobPlatby_Id FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = %0:d "
            "ORDER BY ZpusobPlatby_Id LIMIT 1) AS Zpusob, "
            "(SELECT DruhPlatby_Id FROM tdruhplatby WHERE DruhPlatbyTyp = %1:d "
            "AND DruhPlatbyKonto = 1 ORDER BY DruhPlatby_Id LIMIT 1) AS Druh"_s,
            {kMethodClassBank, kKindTypeMeals}))
        return false;
    methodId = int(query.AsIntegerDef(u"Zpusob"_s));
    kindId = int(query.AsIntegerDef(u"Druh"_s));
    return true;
}

} // namespace

QString TImportPlatby::UnreconciledMark()
{
    return u"Neodsouhlasený výpis"_s;
}

bool TImportPlatby::Reconcile(const TParsedStatement &parsed, TADOQueryX &query,
                              QStringList &discrepancies) const
{
    // The canteen without an account of its own in its settings has nothing to compare with.
    if (!query.OpenText(u"SELECT cislo_uctu FROM dodavatel WHERE provozovna = 1 LIMIT 1"_s))
        return false;
    const QString canteen = AccountDigits(query.AsStringDef(u"cislo_uctu"_s));
    for (qsizetype i = 0; i < parsed.records.size(); ++i) {
        const TStatementRecord &record = parsed.records.at(i);
        if (!record.totals)
            continue;
        const QString name = StatementName(record);
        const QString account = AccountDigits(record.account);
        if (!canteen.isEmpty() && account != canteen)
            discrepancies << u"%1 není z účtu jídelny %2."_s.arg(name, canteen);
        if (record.itemDebits != record.debits)
            discrepancies << u"%1: položky na vrub dávají %2, výpis uvádí obrat na vrub %3."_s.arg(
                name, Money(record.itemDebits), Money(record.debits));
        if (record.itemCredits != record.credits)
            discrepancies
                << u"%1: položky ve prospěch dávají %2, výpis uvádí obrat ve prospěch %3."_s.arg(
                       name, Money(record.itemCredits), Money(record.credits));
        if (record.opening + record.credits - record.debits != record.closing)
            discrepancies << u"%1: počáteční zůstatek %2 + obrat ve prospěch %3 − obrat na vrub "
                             "%4 není konečný zůstatek %5."_s.arg(
                                 name, Money(record.opening), Money(record.credits),
                                 Money(record.debits), Money(record.closing));

        // The statement before it: earlier in the same file, else the latest imported one of
        // the account with an earlier date.
        std::optional<TStatementRecord> previous;
        for (qsizetype j = i - 1; j >= 0 && !previous; --j) {
            if (parsed.records.at(j).totals
                && AccountDigits(parsed.records.at(j).account) == account)
                previous = parsed.records.at(j);
        }
        if (!previous) {
            if (!query.OpenFormat(
                    u"SELECT ImportCast1, VypisDatum FROM timportplatby WHERE Typ = 0 "
                    "AND BankaID = %0:d AND LEFT(ImportCast1, 19) = '%1:s' AND "
                    "VypisDatum < '%2:s' ORDER BY VypisDatum DESC, ImportPlatby_Id "
                    "DESC LIMIT 1"_s,
                    {parsed.bankaId, u"074"_s + record.account, record.vypisDatum}))
                return false;
            TStatementRecord earlier;
            earlier.vypisDatum = query.AsDate(u"VypisDatum"_s);
            if (query.HasRecords()
                && TStatementParser::ReadAboTotals(query.AsStringDef(u"ImportCast1"_s), earlier))
                previous = earlier;
        }
        if (previous && previous->closing != record.opening)
            discrepancies << u"%1: počáteční zůstatek %2 není konečný zůstatek %3 předchozího "
                             "výpisu ze dne %4."_s.arg(
                                 name, Money(record.opening), Money(previous->closing),
                                 previous->vypisDatum.toString(u"d.M.yyyy"_s));
    }
    return true;
}

bool TImportPlatby::FindDuplicates(const TParsedStatement &parsed, TADOQueryX &query,
                                   QStringList &discrepancies) const
{
    QDate first;
    QDate last;
    for (const TStatementLine &line : parsed.lines) {
        if (!line.item)
            continue;
        first = first.isValid() ? qMin(first, line.datum) : line.datum;
        last = last.isValid() ? qMax(last, line.datum) : line.datum;
    }
    if (!first.isValid())
        return true;
    // The same payment: the counter-account, the booking date, the amount and the symbol; where
    // both carry the bank's own reference, that as well.
    const auto key = [](const QString &account, const QString &bankCode, const QDate &datum,
                        qint64 hellers, const QString &symbol) {
        QString digits = symbol;
        digits.remove(u' ');
        while (digits.startsWith(u'0'))
            digits.remove(0, 1);
        return u"%1/%2 %3 %4 %5"_s.arg(AccountDigits(account), bankCode.trimmed(),
                                       datum.toString(Qt::ISODate), QString::number(hellers),
                                       digits);
    };
    if (!query.OpenFormat(u"SELECT Ucet, KodBanky, Datum, Castka, VariabilniSymbol, VypisDatum, "
                          "IF(BankaID = %2:d, TRIM(SUBSTRING(ImportCast1, 36, 13)), '') AS Ref "
                          "FROM timportplatby WHERE Typ = 1 AND Datum BETWEEN '%0:s' AND '%1:s'"_s,
                          {first, last, int(kBankaCsobAbo)}))
        return false;
    struct TEarlier
    {
        QString reference;
        QDate vypisDatum;
    };
    QMultiHash<QString, TEarlier> earlier;
    for (query.First(); !query.Eof(); query.Next())
        earlier.insert(key(query.AsStringDef(u"Ucet"_s), query.AsStringDef(u"KodBanky"_s),
                           query.AsDate(u"Datum"_s), ToHellers(query.AsFloatDef(u"Castka"_s)),
                           query.AsStringDef(u"VariabilniSymbol"_s)),
                       {query.AsStringDef(u"Ref"_s), query.AsDate(u"VypisDatum"_s)});
    for (const TStatementLine &line : parsed.lines) {
        if (!line.item)
            continue;
        const auto found = earlier.equal_range(
            key(line.ucet, line.kodBanky, line.datum, line.hellers, line.variabilniSymbol));
        for (auto it = found.first; it != found.second; ++it) {
            if (!line.reference.isEmpty() && !it->reference.isEmpty()
                && line.reference != it->reference)
                continue;
            discrepancies << u"Řádek %1: platba %2 ze dne %3 se symbolem %4 už byla importována "
                             "ve výpisu ze dne %5."_s.arg(QString::number(line.lineNumber),
                                                          Money(line.hellers),
                                                          line.datum.toString(u"d.M.yyyy"_s),
                                                          line.variabilniSymbol.trimmed(),
                                                          it->vypisDatum.toString(u"d.M.yyyy"_s));
            break;
        }
    }
    return true;
}

TImportPlatby::TImportPlatby(QString mainSetFile, TDbConnection *connection)
    : m_mainSetFile(std::move(mainSetFile)), m_connection(connection)
{
}

QString TImportPlatby::LockName()
{
    return u"velimo_banking"_s;
}

QString TImportPlatby::StoredStatement(const QString &key) const
{
    const QString text = m_mainSetFile.isEmpty()
                             ? ReadNamedText(u"SQLCommand"_s, key)
                             : ReadNamedText(m_mainSetFile, u"SQLCommand"_s, key);
    const QStringList parts = SplitStatements(text, u';');
    return parts.isEmpty() ? QString() : parts.first();
}

QString TImportPlatby::StatementFileFilter()
{
    return u"Bankovní výpisy (*.okm *.gpc);;Formát KB BEST (*.okm);;Formát ČSOB ABO (*.gpc);;"
           "Všechny soubory (*)"_s;
}

QString TImportPlatby::PairedText(int count)
{
    if (count <= 0)
        return u"Nebyla spárována žádná platba."_s;
    if (count == 1)
        return u"Spárována 1 platba."_s;
    if (count <= 4)
        return u"Spárovány %1 platby."_s.arg(count);
    return u"Spárováno %1 plateb."_s.arg(count);
}

int TImportPlatby::DetectStatementFormat(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return kBankaNeznamy;
    return TStatementParser::DetectStatementFormat(file.readAll());
}

TImportPlatby::TImportResult TImportPlatby::ReadStatement(const QString &fileName,
                                                          const QDate &today)
{
    TImportResult result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.message = u"Soubor %1 nelze přečíst."_s.arg(fileName);
        return result;
    }
    // A statement of a canteen's account is a few megabytes at most; anything far larger is
    // not a statement, and reading it whole would only exhaust the seat's memory.
    if (file.size() > kMaxFileBytes) {
        result.message = u"Soubor %1 je větší než 50 MB, nejde o bankovní výpis."_s.arg(fileName);
        return result;
    }
    result.statement = TStatementParser::ParseStatement(file.readAll(), today);
    result.ok = result.statement.Ok();
    result.message = result.statement.error;
    return result;
}

TImportPlatby::TImportResult TImportPlatby::ImportStatement(int bankaId, const QString &fileName,
                                                            const QDate &today, bool force)
{
    TImportResult read = ReadStatement(fileName, today);
    if (!read.ok)
        return read;
    if (read.statement.bankaId != bankaId) {
        read.ok = false;
        read.message = u"Neznámý formát souboru."_s;
        return read;
    }
    return ImportParsed(std::move(read.statement), force);
}

TImportPlatby::TImportResult TImportPlatby::ImportParsed(TParsedStatement statement, bool force)
{
    TImportResult result;
    result.statement = std::move(statement);
    const TParsedStatement &parsed = result.statement;
    if (!parsed.Ok()) {
        result.message = parsed.error;
        return result;
    }
    const QString insert = StoredStatement(u"ImportPlateb"_s);
    if (insert.isEmpty()) {
        result.message = kImportFailed;
        result.detail = u"V nastavení chybí příkaz ImportPlateb."_s;
        return result;
    }

    // The test for an earlier import and the writing are one step for all seats: without the
    // lock two seats importing the same file at once would both find it new.
    TNamedLock lock(LockName(), kLockWaitSeconds, m_connection);
    if (!lock.Held()) {
        result.message = kBusy;
        return result;
    }
    TTransaction transaction(m_connection);
    if (!transaction.Active()) {
        result.message = kImportFailed;
        return result;
    }
    TADOQueryX query(nullptr, u"ImportPlateb"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(false);
    // Every statement date of the file counts: a file holding a later statement that was
    // already imported from another file would pay its items twice. A statement imported cut
    // short, none of it paid, gives way to the same statement complete.
    QList<QDate> replaced;
    for (const QDate &date : parsed.StatementDates()) {
        QStringList lines;
        for (const TStatementLine &line : parsed.lines) {
            if (line.vypisDatum == date)
                lines << line.raw;
        }
        if (!query.OpenFormat(u"SELECT CONCAT(IFNULL(ImportCast1, ''), IFNULL(ImportCast2, ''), "
                              "IFNULL(ImportCast3, ''), IFNULL(ImportCast4, ''), "
                              "IFNULL(ImportCast5, '')) AS Radek, StavImportu = 1 OR EXISTS "
                              "(SELECT 1 FROM tplatby p WHERE p.ImportPlatby_Id = "
                              "i.ImportPlatby_Id) AS Placeno FROM timportplatby i "
                              "WHERE VypisDatum = '%0:s' AND BankaID = %1:d "
                              "ORDER BY ImportPlatby_Id FOR UPDATE"_s,
                              {date, parsed.bankaId})) {
            result.message = kImportFailed;
            result.detail = query.LastError();
            return result;
        }
        if (!query.HasRecords())
            continue;
        bool prefix = query.RecordCount() < lines.size();
        int index = 0;
        for (query.First(); prefix && !query.Eof(); query.Next(), ++index)
            prefix = query.AsIntegerDef(u"Placeno"_s) == 0
                     && query.AsStringDef(u"Radek"_s) == lines.at(index);
        if (!prefix) {
            result.message = kAlreadyImported;
            return result;
        }
        const int rowCount = index;
        if (query.ExecFormat(u"DELETE FROM timportplatby WHERE VypisDatum = '%0:s' AND "
                             "BankaID = %1:d"_s,
                             {date, parsed.bankaId})
            != rowCount) {
            result.message = kImportFailed;
            result.detail = query.LastError();
            return result;
        }
        replaced << date;
    }
    // Under the lock, so that the statement before it cannot change meanwhile.
    if (!Reconcile(parsed, query, result.discrepancies)
        || !FindDuplicates(parsed, query, result.discrepancies)) {
        result.message = kImportFailed;
        result.detail = query.LastError();
        return result;
    }
    if (!result.discrepancies.isEmpty() && !force) {
        result.message = kUnreconciled + u'\n' + result.discrepancies.join(u'\n');
        return result;
    }

    // A stored statement of the form "insert ... values (...)" writes many lines per statement:
    // its head once and one row of values per line, so a large file takes few round trips and
    // little parsing on the server. Any other form runs once per line.
    const qsizetype valuesAt = insert.indexOf(QRegularExpression(u"\\bvalues\\s*\\("_s,
                                               QRegularExpression::CaseInsensitiveOption));
    const QString head = valuesAt >= 0 ? insert.left(valuesAt) + u"values "_s : QString();
    const QString row = valuesAt >= 0 ? insert.mid(insert.indexOf(u'(', valuesAt)) : insert;
    QStringList statements;
    QList<int> rows;
    QString current;
    int inCurrent = 0;
    const QDateTime read = TCanteenClock::Now();
    for (const TStatementLine &line : parsed.lines) {
        TFmtArgs args;
        for (int piece = 0; piece < 5; ++piece)
            args.append(line.raw.mid(piece * kRawPieceLength, kRawPieceLength));
        args << line.amountText << line.datum << line.variabilniSymbol << line.bankaId
             << line.vypisDatum << (line.item ? 1 : 0) << line.text << line.ucet << line.kodBanky
             << read;
        const QString values = FormatSql(row, args);
        if (head.isEmpty()) {
            statements.append(values);
            rows.append(1);
            continue;
        }
        if (inCurrent > 0 && current.size() + values.size() > kMaxStatementChars) {
            statements.append(current);
            rows.append(inCurrent);
            inCurrent = 0;
        }
        if (inCurrent == 0) {
            current = head;
            current.reserve(kMaxStatementChars + values.size() + head.size());
        } else {
            current += u", "_s;
        }
        current += values;
        ++inCurrent;
    }
    if (inCurrent > 0) {
        statements.append(current);
        rows.append(inCurrent);
    }
    if (!RunStatements(query, statements, rows, result.detail)) {
        result.message = kImportFailed;
        return result;
    }
    if (!result.discrepancies.isEmpty()) {
        const QString mark
            = (UnreconciledMark() + u": "_s + result.discrepancies.first()).left(100);
        for (const QDate &date : parsed.StatementDates()) {
            if (query.ExecFormat(u"UPDATE timportplatby SET SysInfo = '%0:s' WHERE Typ = 0 AND "
                                 "VypisDatum = '%1:s' AND BankaID = %2:d"_s,
                                 {mark, date, parsed.bankaId})
                < 0) {
                result.message = kImportFailed;
                result.detail = query.LastError();
                return result;
            }
        }
    }
    if (!transaction.Commit()) {
        result.message = kImportFailed;
        return result;
    }
    result.ok = true;
    QStringList dates;
    for (const QDate &date : result.statement.StatementDates())
        dates << date.toString(u"d.M.yyyy"_s);
    for (const QDate &date : std::as_const(replaced))
        TMoneyLog::Record(
            u"výpis %1 importovaný neúplný nahrazen úplným"_s.arg(date.toString(u"d.M.yyyy"_s)));
    TMoneyLog::Record(u"výpis %1 importován%4: %2 položek, celkem %3"_s.arg(
        dates.join(u", "_s), QString::number(result.statement.ItemCount()),
        TMoneyLog::Amount(double(result.statement.ItemHellers()) / 100),
        result.discrepancies.isEmpty()
            ? QString()
            : u" bez odsouhlasení (%1)"_s.arg(result.discrepancies.join(u" "_s))));
    return result;
}

bool TImportPlatby::WritePayments(TADOQueryX &query, const QList<TPaymentRow> &rows, int methodId,
                                  int kindId, int pokladnaId, int userId, QString &detail) const
{
    const auto failed = [&] {
        detail = query.LastError();
        return false;
    };
    const QDateTime stamp = TCanteenClock::Now();
    QStringList numbers;
    if (!rows.isEmpty()) {
        // The run takes its numbers in one step; a rollback gives them back with the rest.
        const int reserved
            = query.ExecFormat(u"UPDATE tzpusobplatby SET NextNum = LAST_INSERT_ID(NextNum) + %0:d "
                               "WHERE ZpusobPlatby_Id = %1:d AND Format <> ''"_s,
                               {int(rows.size()), methodId});
        if (reserved < 0)
            return failed();
        if (reserved == 1) {
            if (!query.OpenFormat(u"SELECT LAST_INSERT_ID() AS Num, Format FROM tzpusobplatby "
                                  "WHERE ZpusobPlatby_Id = %0:d"_s,
                                  {methodId})
                || !query.HasRecords())
                return failed();
            const qint64 first = query.AsIntegerDef(u"Num"_s);
            const QString format = query.AsStringDef(u"Format"_s);
            for (qsizetype i = 0; i < rows.size(); ++i)
                numbers.append(TGenerator::ExpandNumber(format, first + i, stamp));
        }
    }

    QList<TLedgerEntry> entries;
    entries.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TPaymentRow &row = rows.at(i);
        TLedgerEntry entry;
        entry.boarderId = row.boarderId;
        entry.date = row.datum;
        entry.time = stamp.time();
        entry.hellers = row.hellers;
        entry.methodId = methodId;
        entry.kindId = kindId;
        entry.deskId = pokladnaId;
        entry.operatorId = userId;
        entry.number = numbers.isEmpty() ? QString() : numbers.at(i);
        entry.source = TLedgerSource::BankItem;
        entry.sourceId = row.itemId;
        entry.bankItemId = row.itemId;
        entries.append(entry);
    }
    TLedger ledger(m_connection);
    ledger.SetShowErrors(false);
    if (!ledger.Post(entries)) {
        detail = ledger.Refusal().isEmpty() ? ledger.Error() : ledger.Refusal();
        return false;
    }
    return true;
}

TImportPlatby::TPairResult TImportPlatby::PairStatement(const QDate &vypisDatum, bool retry,
                                                        int pokladnaId, int userId)
{
    // Run again whole when the server gave the pairing up in a deadlock with another seat.
    TPairResult result;
    TUnitOfWork::Run(
        [&] {
            result = PairStatementOnce(vypisDatum, retry, pokladnaId, userId);
            return result.ok;
        },
        m_connection);
    return result;
}

TImportPlatby::TPairResult TImportPlatby::PairStatementOnce(const QDate &vypisDatum, bool retry,
                                                            int pokladnaId, int userId)
{
    TPairResult result;
    const QString select = StoredStatement(u"SparovaniPlateb"_s);
    if (select.isEmpty()) {
        result.message = kPairFailed;
        result.detail = u"V nastavení chybí příkaz SparovaniPlateb."_s;
        return result;
    }
    TADOQueryX query(nullptr, u"SparovaniPlateb"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(false);
    const auto fail = [&](const QString &message) {
        result.message = message;
        result.detail = query.LastError();
        return result;
    };

    int methodId = 0;
    int kindId = 0;
    if (!FindBooking(query, methodId, kindId))
        return fail(kPairFailed);
    if (methodId <= 0 || kindId <= 0) {
        result.message = kNoBooking;
        return result;
    }

    // One seat at a time: two runs over one statement would both see its items waiting.
    TNamedLock lock(LockName(), kLockWaitSeconds, m_connection);
    if (!lock.Held()) {
        result.message = kBusy;
        return result;
    }
    TTransaction transaction(m_connection);
    if (!transaction.Active())
        return fail(kPairFailed);
    if (retry
        && query.ExecFormat(u"UPDATE timportplatby SET StavImportu = 0 "
                            "WHERE StavImportu = 2 AND Typ = 1 AND VypisDatum = '%0:s'"_s,
                            {vypisDatum})
               < 0)
        return fail(kPairFailed);
    if (!query.OpenFormat(select, {vypisDatum, methodId, kindId}))
        return fail(kPairFailed);

    QList<TPaymentRow> rows;
    rows.reserve(query.RecordCount());
    for (query.First(); !query.Eof(); query.Next()) {
        const double castka = query.AsFloatDef(u"castka"_s);
        // Credits only, whatever the stored statement says: a supplier's invoice or a salary
        // paid with a boarder's symbol must not debit his meal account.
        if (castka > 0)
            rows.append({query.AsIntegerDef(u"importplatby_id"_s),
                         query.AsIntegerDef(u"stravnik_id"_s), query.AsDate(u"datum"_s),
                         ToHellers(castka)});
    }

    // A debit is one of the canteen's refunds when exactly one waiting refund batch row has its
    // account, bank code and amount; anything else is left to the operator.
    struct TRefund
    {
        qint64 rowId;
        qint64 boarderId;
        qint64 hellers;
        QString account;
        QString bankCode;
    };
    QList<TRefund> refunds;
    if (!query.OpenFormat(u"SELECT r.DavkaRadek_Id, r.Stravnik_Id, r.Castka, r.Ucet, r.KodBanky "
                          "FROM tdavkyradky r JOIN tdavky d ON d.Davka_Id = r.Davka_Id "
                          "WHERE d.Typ = %0:d AND d.Stav = 0 AND r.Platba_Id IS NULL "
                          "ORDER BY r.DavkaRadek_Id FOR UPDATE"_s,
                          {kBatchRefund}))
        return fail(kPairFailed);
    for (query.First(); !query.Eof(); query.Next())
        refunds.append(
            {query.AsIntegerDef(u"DavkaRadek_Id"_s), query.AsIntegerDef(u"Stravnik_Id"_s),
             ToHellers(query.AsFloatDef(u"Castka"_s)), AccountDigits(query.AsStringDef(u"Ucet"_s)),
             query.AsStringDef(u"KodBanky"_s).trimmed()});
    if (!refunds.isEmpty()) {
        if (!query.OpenFormat(u"SELECT i.ImportPlatby_Id, i.Datum, i.Castka, i.Ucet, i.KodBanky "
                              "FROM timportplatby i WHERE i.VypisDatum = '%0:s' AND i.Typ = 1 AND "
                              "i.StavImportu = 0 AND i.Castka < 0 AND "_s
                                  + kUnpaid + u" ORDER BY i.ImportPlatby_Id"_s,
                              {vypisDatum}))
            return fail(kPairFailed);
        QSet<qint64> taken;
        for (query.First(); !query.Eof(); query.Next()) {
            const qint64 hellers = ToHellers(query.AsFloatDef(u"Castka"_s));
            const QString account = AccountDigits(query.AsStringDef(u"Ucet"_s));
            const QString bankCode = query.AsStringDef(u"KodBanky"_s).trimmed();
            const TRefund *match = nullptr;
            int matches = 0;
            for (const TRefund &refund : std::as_const(refunds)) {
                if (refund.hellers == -hellers && refund.account == account
                    && refund.bankCode == bankCode && !account.isEmpty()) {
                    match = &refund;
                    ++matches;
                }
            }
            if (matches != 1 || taken.contains(match->rowId))
                continue;
            taken.insert(match->rowId);
            rows.append({query.AsIntegerDef(u"ImportPlatby_Id"_s), match->boarderId,
                         query.AsDate(u"Datum"_s), hellers, match->rowId});
        }
    }

    if (!WritePayments(query, rows, methodId, kindId, pokladnaId, userId, result.detail)) {
        result.message = kPairFailed;
        return result;
    }
    // Items of the statement with a payment are paired, also those the operator set back to
    // waiting; the rest of the statement is unpaired. Other statements keep what they have.
    if (query.ExecFormat(u"UPDATE timportplatby i SET i.StavImportu = 1 WHERE i.StavImportu = 0 "
                         "AND i.Typ = 1 AND i.VypisDatum = '%0:s' AND NOT "_s
                             + kUnpaid,
                         {vypisDatum})
            < 0
        || query.ExecFormat(u"UPDATE timportplatby SET StavImportu = 2 WHERE StavImportu = 0 AND "
                            "VypisDatum = '%0:s'"_s,
                            {vypisDatum})
               < 0)
        return fail(kPairFailed);
    if (!SettleBatches(query, rows))
        return fail(kPairFailed);
    if (!transaction.Commit())
        return fail(kPairFailed);
    result.ok = true;
    result.count = int(rows.size());
    for (const TPaymentRow &row : rows)
        result.hellers += row.hellers;
    TMoneyLog::Record(u"výpis %1 spárován: %2 plateb, celkem %3"_s.arg(
        vypisDatum.toString(u"d.M.yyyy"_s), QString::number(result.count),
        TMoneyLog::Amount(double(result.hellers) / 100)));
    return result;
}

TImportPlatby::TPairResult TImportPlatby::RemoveStatement(qint64 statementId)
{
    // Run again whole when the server gave it up in a deadlock with another seat.
    return TUnitOfWork::Result([&] { return RemoveStatementOnce(statementId); },
                               m_connection);
}

TImportPlatby::TPairResult TImportPlatby::RemoveStatementOnce(qint64 statementId)
{
    TPairResult result;
    TADOQueryX query(nullptr, u"OdstranitVypis"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(false);
    const auto fail = [&](const QString &message) {
        result.message = message;
        result.detail = query.LastError();
        return result;
    };
    TNamedLock lock(LockName(), kLockWaitSeconds, m_connection);
    if (!lock.Held())
        return fail(kBusy);
    TTransaction transaction(m_connection);
    if (!transaction.Active()
        || !query.OpenFormat(u"SELECT VypisDatum, BankaID FROM timportplatby "
                             "WHERE ImportPlatby_Id = %0:d"_s,
                             {statementId}))
        return fail(kUndoFailed);
    if (!query.HasRecords()) {
        result.message = u"Výpis %1 neexistuje."_s.arg(statementId);
        return result;
    }
    const QDate date = query.AsDate(u"VypisDatum"_s);
    const int bankaId = int(query.AsIntegerDef(u"BankaID"_s));
    // Its lines locked, so that nothing pays an item of it meanwhile.
    if (!query.OpenFormat(u"SELECT ImportPlatby_Id FROM timportplatby WHERE VypisDatum = '%0:s' "
                          "AND BankaID = %1:d FOR UPDATE"_s,
                          {date, bankaId})
        || !query.OpenFormat(u"SELECT COUNT(*) AS Radku, SUM(i.Typ = 1) AS Polozek, "
                             "ROUND(SUM(i.Castka), 2) AS Celkem, SUM(i.StavImportu = 1 OR EXISTS "
                             "(SELECT 1 FROM tplatby p WHERE p.ImportPlatby_Id = "
                             "i.ImportPlatby_Id)) AS Placeno FROM timportplatby i "
                             "WHERE i.VypisDatum = '%0:s' AND i.BankaID = %1:d"_s,
                             {date, bankaId}))
        return fail(kUndoFailed);
    const int lines = int(query.AsIntegerDef(u"Radku"_s));
    const int items = int(query.AsIntegerDef(u"Polozek"_s));
    const qint64 hellers = ToHellers(query.AsFloatDef(u"Celkem"_s));
    if (query.AsIntegerDef(u"Placeno"_s) > 0) {
        result.message = u"Výpis ze dne %1 má spárované položky; nejdříve zrušte jejich "
                         "spárování."_s.arg(date.toString(u"d.M.yyyy"_s));
        return result;
    }
    if (query.ExecFormat(
            u"DELETE FROM timportplatby WHERE VypisDatum = '%0:s' AND BankaID = %1:d"_s,
            {date, bankaId})
        != lines)
        return fail(kUndoFailed);
    if (!transaction.Commit())
        return fail(kUndoFailed);
    result.ok = true;
    result.count = items;
    result.hellers = hellers;
    TMoneyLog::Record(u"výpis %1 odstraněn: %2 položek, celkem %3"_s.arg(
        date.toString(u"d.M.yyyy"_s), QString::number(items),
        TMoneyLog::Amount(double(hellers) / 100)));
    return result;
}

bool TImportPlatby::UnpairItems(TADOQueryX &query, const QList<qint64> &itemIds, int pokladnaId,
                                int userId, TPairResult &result) const
{
    const QDate today = TCanteenClock::Today();
    TLedger ledger(m_connection);
    ledger.SetShowErrors(false);
    const auto refused = [&] {
        if (!ledger.Refusal().isEmpty())
            result.message = ledger.Refusal();
        else
            result.detail = ledger.Error();
        return false;
    };
    for (const qint64 itemId : itemIds) {
        struct TPayment
        {
            qint64 id;
            qint64 boarderId;
            qint64 hellers;
            QDate datum;
            int desk;
            bool standing; // neither reversed nor a reversal
        };
        QList<TPayment> payments;
        if (!query.OpenFormat(u"SELECT p.Platba_Id, p.Stravnik_Id, p.Castka, p.DatumPlatby, "
                              "p.Pokladna_id, (p.Storno_Id IS NULL AND NOT EXISTS (SELECT 1 FROM "
                              "tplatby r WHERE r.Storno_Id = p.Platba_Id)) AS Plati FROM tplatby p "
                              "WHERE p.ImportPlatby_Id = %0:d ORDER BY p.Platba_Id FOR UPDATE"_s,
                              {itemId}))
            return false;
        // What the item put on each boarder's account: a re-assignment after an earlier undo
        // leaves the first boarder at zero and credits the second one.
        QMap<qint64, qint64> net;
        qint64 total = 0;
        for (query.First(); !query.Eof(); query.Next()) {
            payments.append(
                {query.AsInt64(u"Platba_Id"_s), query.AsInt64(u"Stravnik_Id"_s),
                 ToHellers(query.AsFloatDef(u"Castka"_s)), query.AsDate(u"DatumPlatby"_s),
                 int(query.AsIntegerDef(u"Pokladna_id"_s)), query.AsIntegerDef(u"Plati"_s) == 1});
            net[payments.last().boarderId] += payments.last().hellers;
            total += payments.last().hellers;
        }
        QList<qint64> boarders;
        for (auto it = net.cbegin(); it != net.cend(); ++it) {
            if (it.value() != 0)
                boarders << it.key();
        }
        if (boarders.isEmpty()) {
            result.message = u"Položka %1 není spárována."_s.arg(itemId);
            return false;
        }
        // A payment of a day closed by a printed hand-over stays what the hand-over says.
        QString closed;
        for (const TPayment &payment : std::as_const(payments)) {
            if (!TCashDesk::LockDesk(payment.desk, nullptr, m_connection))
                return false;
            const std::optional<QString> by
                = TCashDesk::ClosedBy(payment.desk, payment.datum, m_connection);
            if (!by)
                return false;
            if (closed.isEmpty())
                closed = *by;
        }
        QStringList ids;
        for (const TPayment &payment : std::as_const(payments))
            ids << QString::number(payment.id);
        // The batch rows it settled wait again, and so do their batches; not where the boarder
        // waits in a newer batch already, which would then order him twice.
        if (!query.OpenFormat(u"SELECT r.Stravnik_Id, r.Davka_Id, (SELECT MIN(n.Davka_Id) FROM "
                              "tdavkyradky n JOIN tdavky nd ON nd.Davka_Id = n.Davka_Id WHERE "
                              "n.Stravnik_Id = r.Stravnik_Id AND n.Davka_Id > r.Davka_Id AND "
                              "nd.Typ = d.Typ AND nd.Stav = 0 AND n.Platba_Id IS NULL) AS Novejsi "
                              "FROM tdavkyradky r JOIN tdavky d ON d.Davka_Id = r.Davka_Id WHERE "
                              "r.Platba_Id IN (%0:s) FOR UPDATE"_s,
                              {TSqlFragment{ids.join(u',')}}))
            return false;
        for (query.First(); !query.Eof(); query.Next()) {
            if (query.AsIntegerDef(u"Novejsi"_s) > 0) {
                result.message
                    = u"Strávník %1 čeká na platbu v novější dávce č. %2 (položka %3 "
                      "vyrovnala dávku č. %4); spárování nelze zrušit, nejdříve zrušte "
                      "novější dávku."_s.arg(QString::number(query.AsInt64(u"Stravnik_Id"_s)),
                                             QString::number(query.AsInt64(u"Novejsi"_s)),
                                             QString::number(itemId),
                                             QString::number(query.AsInt64(u"Davka_Id"_s)));
                return false;
            }
        }
        if (query.ExecFormat(u"UPDATE tdavky d JOIN tdavkyradky r ON r.Davka_Id = d.Davka_Id "
                             "SET d.Stav = 0 WHERE d.Stav = 1 AND r.Platba_Id IN (%0:s)"_s,
                             {TSqlFragment{ids.join(u',')}})
                < 0
            || query.ExecFormat(u"UPDATE tdavkyradky SET Platba_Id = NULL "
                                "WHERE Platba_Id IN (%0:s)"_s,
                                {TSqlFragment{ids.join(u',')}})
                   < 0)
            return false;
        QString how;
        if (closed.isEmpty()) {
            QList<qint64> all;
            for (const TPayment &payment : std::as_const(payments))
                all << payment.id;
            if (ledger.Remove(all) != payments.size())
                return refused();
            how = u"platba smazána"_s;
        } else {
            // Each standing payment of a boarder the item still credits is reversed on that
            // boarder, dated today: today's desk must still be open for it.
            if (!TCashDesk::LockDesk(pokladnaId, nullptr, m_connection))
                return false;
            const std::optional<QString> todayClosed
                = TCashDesk::ClosedBy(pokladnaId, today, m_connection);
            if (!todayClosed)
                return false;
            if (!todayClosed->isEmpty()) {
                result.message = *todayClosed;
                return false;
            }
            QList<qint64> reversed;
            for (const TPayment &payment : std::as_const(payments)) {
                if (payment.standing && boarders.contains(payment.boarderId))
                    reversed << payment.id;
            }
            TLedger::TReversal reversal;
            reversal.date = today;
            reversal.deskId = pokladnaId;
            reversal.operatorId = userId;
            if (ledger.Reverse(reversed, reversal) != reversed.size())
                return refused();
            // Anything left (a payment reversed before the ledger linked reversals) is evened out
            // per boarder, so the item ends at zero for each.
            if (!query.OpenFormat(u"SELECT Stravnik_Id, ROUND(SUM(Castka), 2) AS Zbytek, "
                                  "MIN(Platba_Id) AS Prvni FROM tplatby WHERE ImportPlatby_Id = "
                                  "%0:d GROUP BY Stravnik_Id HAVING ROUND(SUM(Castka), 2) <> 0"_s,
                                  {itemId}))
                return false;
            if (query.HasRecords()) {
                result.message = u"Položku %1 nelze vrátit po strávnících: platby strávníka %2 "
                                 "nejsou navázány na svá storna."_s.arg(
                                     QString::number(itemId),
                                     QString::number(query.AsInt64(u"Stravnik_Id"_s)));
                return false;
            }
            how = u"stornováno zápornou platbou (%1)"_s.arg(closed);
        }
        if (query.ExecFormat(u"UPDATE timportplatby SET StavImportu = 2 WHERE ImportPlatby_Id = "
                             "%0:d"_s,
                             {itemId})
            < 0)
            return false;
        QStringList whom;
        for (const qint64 boarder : std::as_const(boarders))
            whom << QString::number(boarder);
        ++result.count;
        result.hellers += total;
        result.lines << u"položka %1, strávník %2, %3: %4"_s.arg(
            QString::number(itemId), whom.join(u", "_s), TMoneyLog::Amount(double(total) / 100),
            how);
    }
    return true;
}

TImportPlatby::TPairResult TImportPlatby::UnpairItem(qint64 itemId, int pokladnaId, int userId)
{
    // Run again whole when the server gave it up in a deadlock with another seat.
    return TUnitOfWork::Result([&] { return UnpairItemOnce(itemId, pokladnaId, userId); },
                               m_connection);
}

TImportPlatby::TPairResult TImportPlatby::UnpairItemOnce(qint64 itemId, int pokladnaId, int userId)
{
    TPairResult result;
    TADOQueryX query(nullptr, u"ZrusitSparovani"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(false);
    TNamedLock lock(LockName(), kLockWaitSeconds, m_connection);
    if (!lock.Held()) {
        result.message = kBusy;
        return result;
    }
    TTransaction transaction(m_connection);
    const bool ok = transaction.Active()
                    && UnpairItems(query, {itemId}, pokladnaId, userId, result)
                    && transaction.Commit();
    return FinishUndo(ok, query, result);
}

TImportPlatby::TPairResult TImportPlatby::UnpairStatement(qint64 statementId, int pokladnaId,
                                                          int userId)
{
    // Run again whole when the server gave it up in a deadlock with another seat.
    return TUnitOfWork::Result([&] { return UnpairStatementOnce(statementId, pokladnaId, userId); },
                               m_connection);
}

TImportPlatby::TPairResult TImportPlatby::UnpairStatementOnce(qint64 statementId, int pokladnaId,
                                                          int userId)
{
    TPairResult result;
    TADOQueryX query(nullptr, u"ZrusitSparovani"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(false);
    TNamedLock lock(LockName(), kLockWaitSeconds, m_connection);
    if (!lock.Held()) {
        result.message = kBusy;
        return result;
    }
    TTransaction transaction(m_connection);
    QList<qint64> items;
    bool ok = transaction.Active()
              && query.OpenFormat(
                  u"SELECT i.ImportPlatby_Id FROM timportplatby i JOIN timportplatby s ON "
                  "s.VypisDatum = i.VypisDatum AND s.BankaID = i.BankaID WHERE "
                  "s.ImportPlatby_Id = %0:d AND i.Typ = 1 AND NOT "_s
                      + kUnpaid + u" ORDER BY i.ImportPlatby_Id FOR UPDATE"_s,
                  {statementId});
    if (ok) {
        for (query.First(); !query.Eof(); query.Next())
            items.append(query.AsInt64(u"ImportPlatby_Id"_s));
        if (items.isEmpty()) {
            result.message = u"Výpis %1 nemá spárované položky."_s.arg(statementId);
            return result;
        }
        ok = UnpairItems(query, items, pokladnaId, userId, result) && transaction.Commit();
    }
    return FinishUndo(ok, query, result);
}

TImportPlatby::TPairResult TImportPlatby::FinishUndo(bool ok, const TADOQueryX &query,
                                                     TPairResult &result)
{
    // A failed undo reports nothing as undone; a done one is in the money log line by line.
    if (!ok) {
        if (result.message.isEmpty()) {
            result.message = kUndoFailed;
            result.detail = query.LastError();
        }
        result.count = 0;
        result.hellers = 0;
        result.lines.clear();
        return result;
    }
    result.ok = true;
    for (const QString &line : std::as_const(result.lines))
        TMoneyLog::Record(u"spárování zrušeno: "_s + line);
    return result;
}

bool TImportPlatby::SettleBatches(TADOQueryX &query, const QList<TPaymentRow> &rows) const
{
    // A refund row is settled by the debit matched to it, a collection row by its boarder's
    // credit of its amount; a batch whose rows are all settled is paired.
    if (rows.isEmpty())
        return true;
    QStringList items;
    for (const TPaymentRow &row : rows)
        items << QString::number(row.itemId);
    for (const TPaymentRow &row : rows) {
        if (row.refundRowId > 0
            && query.ExecFormat(u"UPDATE tdavkyradky SET Platba_Id = (SELECT Platba_Id FROM "
                                "tplatby WHERE ImportPlatby_Id = %0:d LIMIT 1) WHERE "
                                "DavkaRadek_Id = %1:d AND Platba_Id IS NULL"_s,
                                {row.itemId, row.refundRowId})
                   != 1)
            return false;
    }
    return query.ExecFormat(u"UPDATE tdavkyradky r JOIN tdavky d ON d.Davka_Id = r.Davka_Id AND "
                            "d.Stav = 0 AND d.Typ = %1:d JOIN tplatby p ON p.Stravnik_Id = "
                            "r.Stravnik_Id AND p.Castka > 0 AND ROUND(p.Castka, 2) = r.Castka "
                            "AND p.ImportPlatby_Id IN (%0:s) "
                            "SET r.Platba_Id = p.Platba_Id WHERE r.Platba_Id IS NULL"_s,
                            {TSqlFragment{items.join(u',')}, kBatchCollection})
               >= 0
           && query.ExecText(u"UPDATE tdavky d SET d.Stav = 1 WHERE d.Stav = 0 AND NOT EXISTS "
                             "(SELECT 1 FROM tdavkyradky r WHERE r.Davka_Id = d.Davka_Id AND "
                             "r.Platba_Id IS NULL)"_s)
                  >= 0;
}

TImportPlatby::TPairResult TImportPlatby::AssignItem(qint64 itemId, qint64 boarderId,
                                                     int pokladnaId, int userId)
{
    // Run again whole when the server gave it up in a deadlock with another seat.
    return TUnitOfWork::Result(
        [&] { return AssignItemOnce(itemId, boarderId, pokladnaId, userId); }, m_connection);
}

TImportPlatby::TPairResult TImportPlatby::AssignItemOnce(qint64 itemId, qint64 boarderId,
                                                     int pokladnaId, int userId)
{
    TPairResult result;
    TADOQueryX query(nullptr, u"PriraditPlatbu"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(false);
    const auto fail = [&](const QString &message) {
        result.message = message;
        result.detail = query.LastError();
        return result;
    };
    int methodId = 0;
    int kindId = 0;
    if (!FindBooking(query, methodId, kindId))
        return fail(kPairFailed);
    if (methodId <= 0 || kindId <= 0)
        return fail(kNoBooking);
    TNamedLock lock(LockName(), kLockWaitSeconds, m_connection);
    if (!lock.Held())
        return fail(kBusy);
    TTransaction transaction(m_connection);
    if (!transaction.Active()
        || !query.OpenFormat(u"SELECT i.Typ, i.Castka, i.Datum, i.VypisDatum, "_s + kUnpaid
                                 + u" AS Volna FROM timportplatby i WHERE i.ImportPlatby_Id = "
                                   "%0:d FOR UPDATE"_s,
                             {itemId}))
        return fail(kPairFailed);
    if (!query.HasRecords() || query.AsIntegerDef(u"Typ"_s) != 1)
        return fail(u"Položka %1 neexistuje."_s.arg(itemId));
    const qint64 hellers = ToHellers(query.AsFloatDef(u"Castka"_s));
    const QDate datum = query.AsDate(u"Datum"_s);
    if (query.AsIntegerDef(u"Volna"_s) != 1)
        return fail(u"Položka %1 je již spárována."_s.arg(itemId));
    if (hellers == 0)
        return fail(u"Položka %1 nemá částku."_s.arg(itemId));
    if (!query.OpenFormat(u"SELECT COUNT(*) AS Pocet FROM tstravnici WHERE Stravnik_Id = %0:d"_s,
                          {boarderId}))
        return fail(kPairFailed);
    if (query.AsIntegerDef(u"Pocet"_s) == 0)
        return fail(u"Strávník %1 neexistuje."_s.arg(boarderId));
    // A debit the operator gives a boarder is a refund paid out by hand: it settles his
    // waiting refund row of that amount, if he has one, so that the next batch counts him again.
    TPaymentRow row{itemId, boarderId, datum, hellers};
    if (hellers < 0) {
        if (!query.OpenFormat(u"SELECT r.DavkaRadek_Id FROM tdavkyradky r JOIN tdavky d ON "
                              "d.Davka_Id = r.Davka_Id WHERE d.Typ = %0:d AND d.Stav = 0 AND "
                              "r.Platba_Id IS NULL AND r.Stravnik_Id = %1:d AND r.Castka = '%2:s' "
                              "ORDER BY r.DavkaRadek_Id LIMIT 1 FOR UPDATE"_s,
                              {kBatchRefund, boarderId, HellersText(-hellers, u'.')}))
            return fail(kPairFailed);
        if (query.HasRecords())
            row.refundRowId = query.AsIntegerDef(u"DavkaRadek_Id"_s);
    }
    // The item may still be marked paired when its payment went missing before the ledger kept
    // payments with their items: the mark is set, not counted.
    if (!WritePayments(query, {row}, methodId, kindId, pokladnaId, userId, result.detail)
        || query.ExecFormat(u"UPDATE timportplatby SET StavImportu = 1 WHERE ImportPlatby_Id = "
                            "%0:d"_s,
                            {itemId})
               < 0
        || !SettleBatches(query, {row}) || !transaction.Commit()) {
        result.message = kPairFailed;
        if (result.detail.isEmpty())
            result.detail = query.LastError();
        return result;
    }
    result.ok = true;
    result.count = 1;
    result.hellers = hellers;
    TMoneyLog::Record(u"položka %1 přiřazena strávníkovi %2: %3"_s.arg(
        QString::number(itemId), QString::number(boarderId),
        TMoneyLog::Amount(double(hellers) / 100)));
    return result;
}

std::optional<QList<TImportPlatby::TItem>> TImportPlatby::Items(bool open) const
{
    TADOQueryX query(nullptr, u"PolozkyVypisu"_s);
    query.SetConnection(m_connection);
    query.SetShowErrors(false);
    if (!query.OpenFormat(
            u"SELECT i.ImportPlatby_Id, s.Id, s.Neodsouhlasen, i.VypisDatum, i.Datum, i.Castka, "
            "i.VariabilniSymbol, i.Ucet, i.KodBanky, i.StavImportu FROM timportplatby i JOIN "
            "(SELECT VypisDatum, BankaID, MIN(ImportPlatby_Id) AS Id, MAX(SysInfo LIKE '%0:s%%') "
            "AS Neodsouhlasen FROM timportplatby GROUP BY VypisDatum, BankaID) s ON "
            "s.VypisDatum = i.VypisDatum AND s.BankaID = i.BankaID WHERE i.Typ = 1 AND "
            "(%1:d = 0 OR i.StavImportu <> 1) ORDER BY i.VypisDatum, i.BankaID, "
            "i.ImportPlatby_Id"_s,
            {UnreconciledMark(), open ? 1 : 0}))
        return std::nullopt;
    QList<TItem> items;
    for (query.First(); !query.Eof(); query.Next())
        items.append({query.AsInt64(u"ImportPlatby_Id"_s), query.AsInt64(u"Id"_s),
                      query.AsDate(u"VypisDatum"_s), query.AsDate(u"Datum"_s),
                      ToHellers(query.AsFloatDef(u"Castka"_s)),
                      query.AsStringDef(u"VariabilniSymbol"_s).trimmed(),
                      query.AsStringDef(u"Ucet"_s).trimmed(),
                      query.AsStringDef(u"KodBanky"_s).trimmed(),
                      int(query.AsIntegerDef(u"StavImportu"_s)),
                      query.AsIntegerDef(u"Neodsouhlasen"_s) == 1});
    return items;
}
