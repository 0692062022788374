/*
 * Books payroll deductions for a month as payments, builds or rebuilds the payroll file, cancels a
 * booking by reversing its payments, and imports employer entitlements that cap subsidised order
 * pieces. Book checks the parameters, takes the server lock "velimo_srazky" and refuses a period
 * already booked. It then selects the rows, either through Export for file sources 1 to 3 or
 * through a configured statement, and runs WriteBooking in a retrying unit of work. WriteBooking
 * inserts the tsrazky header, posts one ledger payment per row with its tsrazkyradky line, writes
 * the file and commits. Cancel shares the lock; Import takes "velimo_naroky".
 */
#include "TSrazky.h"

#include "base/TCanteenClock.h"
#include "banking/TNarokyCsv.h"
#include "prices/TNarokyWalk.h"
#include "base/DecimalRounding.h"
#include "base/SetIni.h"
#include "base/FileRoutines.h"
#include "data/TMoneyLog.h"
#include "data/TADOQueryTorvik.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "ledger/TLedger.h"
#include "prices/TDotCeny.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// How long a second seat waits for the first one's booking or import.
constexpr int kPayrollLockWaitSeconds = 60;

// The single refusal for every database failure in Import, whichever statement failed.
const QString kEntitlementsFailed = u"Import nároků se nezdařil, nic nebylo zapsáno."_s;
const QString kBookFailed = u"Zápis plateb se nezdařil, nic nebylo zapsáno."_s;

// Day and month without leading zeros, followed by the four-digit year.
QString DateText(const QDate &date)
{
    return date.toString(u"d.M.yyyy"_s);
}

} // namespace

const QString TSrazky::NothingFound = u"Nebyl nalezen žádný záznam."_s;

TSrazky::TSrazky(TContext context) : m_context(std::move(context)) {}

// The progress callback is optional; without one, reports are dropped.
void TSrazky::Progress(const QString &text, int done, int total)
{
    if (m_progress)
        m_progress(text, done, total);
}

// Defaults for a new form: payment date today, the whole current month, and the first category and
// group by their text. Each of these is 0 when its table is empty or the query fails.
TSrazky::TParams TSrazky::Opening(const QDate &today)
{
    TParams params;
    params.datumPlatby = today;
    params.od = QDate(today.year(), today.month(), 1);
    params.doDne = params.od.addMonths(1).addDays(-1);
    auto first = [](const QString &statement, const QString &field) {
        TADOQueryX query(nullptr, u"Srazky"_s);
        return query.OpenText(statement) && query.HasRecords() ? int(query.AsIntegerDef(field)) : 0;
    };
    params.kategorieId = first(u"SELECT kategorie_id FROM tkategorie ORDER BY kategorietxt LIMIT 1"_s,
                               u"kategorie_id"_s);
    params.skupinaId = first(u"SELECT skupina_id FROM tskupiny ORDER BY skupinatxt LIMIT 1"_s,
                             u"skupina_id"_s);
    // No method and kind: the first by name is a guess that books money as the wrong kind.
    return params;
}

// Reads the Tarmo section of the settings, falling back to 50, 22.5, 1 and 1 for any key that is
// absent.
TSrazkyExport::TTarmo TSrazky::ReadTarmo()
{
    TSrazkyExport::TTarmo tarmo;
    tarmo.castka = ReadSetIniFloat(u"Tarmo"_s, u"Castka"_s, 50);
    tarmo.dot = ReadSetIniFloat(u"Tarmo"_s, u"Dot"_s, 22.5);
    tarmo.neg = ReadSetIniInteger(u"Tarmo"_s, u"Neg"_s, 1);
    tarmo.pos = ReadSetIniInteger(u"Tarmo"_s, u"Pos"_s, 1);
    return tarmo;
}

// Returns the first refusal found, or empty when the parameters pass; both Book and Export begin
// with it.
QString TSrazky::CheckParams(const TParams &params)
{
    if (!params.od.isValid() || !params.doDne.isValid())
        return u"Zadejte datum od a datum do."_s;
    if (params.od > params.doDne)
        return u"Datum od je pozdější než datum do."_s;
    // The booking is kept by its month; a stretch over two months would belong to neither.
    if (params.od.year() != params.doDne.year() || params.od.month() != params.doDne.month())
        return u"Datum od a datum do musí ležet ve stejném měsíci."_s;
    // Without these the source's condition would be cut short and the statement broken.
    if ((params.source == 2 && params.kategorieId <= 0)
        || (params.source == 3
            && (params.kategorieId <= 0 || params.skupinaId <= 0 || !params.pocetDnu)))
        return u"Pro zvolený zdroj srážky chybí kategorie, skupina nebo počet dnů."_s;
    return {};
}

// The month without a leading zero, a slash, then the year, as used in refusals and the money log.
QString TSrazky::PeriodText(const QDate &obdobi)
{
    return u"%1/%2"_s.arg(obdobi.month()).arg(obdobi.year());
}

namespace {

QString BookedRefusal(const QDate &obdobi, int srazkaId)
{
    return u"Srážky za období %1 s tímto způsobem a druhem platby jsou již zapsány (zápis č. %2). "
           "Znovu je lze zapsat až po zrušení tohoto zápisu."_s
        .arg(TSrazky::PeriodText(obdobi))
        .arg(srazkaId);
}

QString NotBooked(const QDate &obdobi)
{
    return u"Srážky za období %1 s tímto způsobem a druhem platby nejsou zapsány."_s.arg(
        TSrazky::PeriodText(obdobi));
}

// Only a row with Platna = 1 counts as booked. CancelOnce sets Platna to NULL, so a cancelled
// period can be booked again. Obdobi is matched exactly, so every caller passes Period(params).
const QString kSelectBooking
    = u"SELECT Srazka_Id, Obdobi, Zdroj, Format, Pocet, Castka FROM tsrazky WHERE Obdobi = '%0:s' "
      "AND ZpusobPlatby_Id = %1:d AND DruhPlatby_Id = %2:d AND Platna = 1"_s;

// A negative Format column, which WriteBooking stores as -1 for a booking made without a file
// source, leaves format empty; ExportBooked then refuses it.
TSrazky::TBooking ReadBooking(const TADOQueryX &query)
{
    TSrazky::TBooking booking;
    booking.srazkaId = int(query.AsIntegerDef(u"Srazka_Id"_s));
    booking.obdobi = query.AsDate(u"Obdobi"_s);
    booking.source = int(query.AsIntegerDef(u"Zdroj"_s));
    const int format = int(query.AsIntegerDef(u"Format"_s));
    if (format >= 0)
        booking.format = TSrazkyExport::TFormat(format);
    booking.count = int(query.AsIntegerDef(u"Pocet"_s));
    booking.hellers = ToHellers(query.AsFloatDef(u"Castka"_s));
    return booking;
}

} // namespace

// Three outcomes: no value when the query failed, an empty inner value when the period is not
// booked under this method and kind, otherwise the booking.
std::optional<std::optional<TSrazky::TBooking>> TSrazky::Booked(const QDate &obdobi,
                                                                int zpusobPlatbyId,
                                                                int druhPlatbyId)
{
    TADOQueryX query(nullptr, u"Srazka"_s);
    if (!query.OpenFormat(kSelectBooking, {obdobi, zpusobPlatbyId, druhPlatbyId}))
        return std::nullopt;
    if (!query.HasRecords())
        return std::optional<TBooking>();
    return std::optional<TBooking>(ReadBooking(query));
}

// Finds a valid booking of the same period under any other method or kind, the lowest id first.
// Book uses it to refuse crediting one month twice unless params.again is set.
std::optional<std::optional<TSrazky::TBooking>>
TSrazky::BookedOtherwise(const QDate &obdobi, int zpusobPlatbyId, int druhPlatbyId)
{
    TADOQueryX query(nullptr, u"Srazka"_s);
    if (!query.OpenFormat(u"SELECT Srazka_Id, Obdobi, Zdroj, Format, Pocet, Castka FROM tsrazky "
                          "WHERE Obdobi = '%0:s' AND Platna = 1 AND NOT (ZpusobPlatby_Id = %1:d "
                          "AND DruhPlatby_Id = %2:d) ORDER BY Srazka_Id LIMIT 1"_s,
                          {obdobi, zpusobPlatbyId, druhPlatbyId}))
        return std::nullopt;
    if (!query.HasRecords())
        return std::optional<TBooking>();
    return std::optional<TBooking>(ReadBooking(query));
}

QString TSrazky::BookedOtherwiseRefusal(const QDate &obdobi, const TBooking &booking)
{
    return u"Srážky za období %1 jsou již zapsány jiným způsobem nebo druhem platby (zápis č. %2, "
           "%3 plateb); strávníkům by byl měsíc připsán podruhé."_s.arg(PeriodText(obdobi))
               .arg(booking.srazkaId)
               .arg(booking.count);
}

// One attempt at the whole booking in its own transaction: every early return leaves it
// uncommitted, and the caller reads a non-empty message as failure and may run it again.
TSrazky::TBookResult TSrazky::WriteBooking(const TParams &params, const TPayrollFile &file,
                                          const QDate &obdobi,
                                          const TSrazkyExport::TFile &deductions,
                                          bool fromFile)
{
    TBookResult result;
    TTransaction transaction;
    if (!transaction.Active()) {
        result.message = kBookFailed;
        return result;
    }
    TADOQueryX query(nullptr, u"Srazka"_s);
    // Inside the transaction again: the lock keeps seats apart, the row lock and the unique key
    // keep out a writer that does not take it.
    if (!query.OpenFormat(kSelectBooking + u" FOR UPDATE"_s,
                          {obdobi, params.zpusobPlatbyId, params.druhPlatbyId})) {
        result.message = kBookFailed;
        return result;
    }
    // A booking committed by another seat after Book's first check is caught here under the row
    // lock and refused.
    if (query.HasRecords()) {
        result.message = BookedRefusal(obdobi, int(query.AsIntegerDef(u"Srazka_Id"_s)));
        return result;
    }
    // -1 marks a booking without a file format; ReadBooking turns it back into none.
    const int format = file.format && fromFile ? int(*file.format) : -1;
    if (query.ExecFormat(
            u"INSERT INTO tsrazky (Obdobi, DatumOd, DatumDo, DatumPlatby, ZpusobPlatby_Id, "
            "DruhPlatby_Id, Zdroj, Format, Kategorie_Id, Skupina_Id, Pocet, Castka, Soubor, Platna, "
            "U_id, DT) VALUES ('%0:s', '%1:s', '%2:s', '%3:s', %4:d, %5:d, %6:d, %7:d, %8:d, %9:d, "
            "%10:d, '%11:s', '%12:s', 1, %13:d, '%14:s')"_s,
            {obdobi, params.od, params.doDne, params.datumPlatby, params.zpusobPlatbyId,
             params.druhPlatbyId, params.source, format, params.kategorieId, params.skupinaId,
             int(deductions.deducted.size()), TSrazkyExport::FixedText(deductions.hellers, 2, u'.'),
             file.target, m_context.userId, TCanteenClock::Now()})
            < 0
        || !query.OpenText(u"SELECT LAST_INSERT_ID() AS Id"_s) || !query.HasRecords()) {
        result.message = kBookFailed;
        return result;
    }
    // LAST_INSERT_ID belongs to this connection, so it is the header just inserted, and every
    // payment and row below is linked to it.
    result.srazkaId = int(query.AsIntegerDef(u"Id"_s));
    const int total = int(deductions.deducted.size());
    // A cash method books into the seat's desk: a day a printed hand-over closed refuses it.
    TLedger ledger;
    for (const TSrazkyExport::TDeducted &row : deductions.deducted) {
        TLedgerEntry entry;
        entry.boarderId = row.boarderId;
        entry.date = params.datumPlatby;
        entry.hellers = row.hellers;
        entry.methodId = params.zpusobPlatbyId;
        entry.kindId = params.druhPlatbyId;
        entry.deskId = m_context.pokladnaId;
        entry.operatorId = m_context.userId;
        entry.source = TLedgerSource::Payroll;
        entry.sourceId = result.srazkaId;
        // A non-positive id means the ledger did not post. Its Refusal text, when it has one,
        // replaces the generic message, for example a cash desk day closed by a printed hand-over.
        const qint64 paymentId = ledger.Post(entry);
        if (paymentId <= 0
            || query.ExecFormat(u"INSERT INTO tsrazkyradky (Srazka_Id, Stravnik_Id, Platba_Id, "
                                "StravnikVarSymbol, StravJm, Castka) VALUES (%0:d, %1:d, %2:d, "
                                "'%3:s', '%4:s', '%5:s')"_s,
                                {result.srazkaId, row.boarderId, paymentId, row.varSymbol.left(10),
                                 row.name.left(60), TSrazkyExport::FixedText(row.hellers, 2, u'.')})
                   < 0) {
            result.message = ledger.Refusal().isEmpty() ? kBookFailed : ledger.Refusal();
            return result;
        }
        ++result.count;
        Progress(u"Zápis plateb %1 / %2"_s.arg(result.count).arg(total), result.count, total);
    }
    // The file is written before the commit, so a failed write still leaves the booking
    // uncommitted. If the commit then fails, the file is removed again, unless the commit's answer
    // was lost.
    if (!file.target.isEmpty()) {
        if (const QString error = WriteFileWhole(file.target, deductions.bytes); !error.isEmpty()) {
            result.message = error;
            result.count = 0;
            return result;
        }
    }
    if (!transaction.Commit()) {
        result.count = 0;
        // A commit whose answer was lost may be in: the file then belongs to a written booking.
        if (transaction.CommitLost()) {
            result.message = u"Zápis srážek se mohl provést – ověřte, zda je zapsán%1."_s.arg(
                file.target.isEmpty() ? QString() : u"; soubor %1 ponechán"_s.arg(file.target));
            return result;
        }
        if (!file.target.isEmpty())
            QFile::remove(file.target);
        result.message = kBookFailed;
        return result;
    }
    return result;
}

// Checks everything that needs no transaction before taking the lock, then checks what the
// database holds, then selects the rows, and writes only when some amount would move. The money
// log records only a committed booking.
TSrazky::TBookResult TSrazky::Book(const TParams &params, const TPayrollFile &file)
{
    TBookResult result;
    if (result.message = CheckParams(params); !result.message.isEmpty())
        return result;
    if (!params.datumPlatby.isValid()) {
        result.message = u"Zadejte datum platby."_s;
        return result;
    }
    if (params.zpusobPlatbyId <= 0 || params.druhPlatbyId <= 0) {
        result.message = u"Zvolte způsob platby a druh platby."_s;
        return result;
    }
    // Sources 1 to 3 take their amounts from Export, the same selection that builds the payroll
    // file. Any other source reads the configured statement and may write no file.
    const bool fromFile = params.source >= 1 && params.source <= 3;
    if (fromFile && !file.format) {
        result.message = u"Zvolte formát souboru pro mzdy: srážky se zapíší v částkách, které "
                         "soubor strhne."_s;
        return result;
    }
    // A target file without a file source gets Assemble's own refusal for that source, asked with
    // an empty page and no rows.
    if (!fromFile && !file.target.isEmpty()) {
        result.message = TSrazkyExport::Assemble(TSrazkyExport::TFormat::Vema, {}, params.source,
                                                 {}, {})
                             .refusal;
        return result;
    }
    const QDate obdobi = Period(params);
    // A second seat booking the same at the same moment waits here and then finds the period
    // booked.
    TNamedLock lock(u"velimo_srazky"_s, kPayrollLockWaitSeconds);
    if (!lock.Held()) {
        result.message = u"Srážky právě zapisuje jiné pracoviště, zkuste to později."_s;
        return result;
    }
    // Checked only after the lock is held, so a seat that waited for another's booking sees it
    // here.
    const auto booked = Booked(obdobi, params.zpusobPlatbyId, params.druhPlatbyId);
    if (!booked) {
        result.message = kBookFailed;
        return result;
    }
    if (*booked) {
        result.message = BookedRefusal(obdobi, (*booked)->srazkaId);
        return result;
    }
    if (!params.again) {
        const auto otherwise = BookedOtherwise(obdobi, params.zpusobPlatbyId, params.druhPlatbyId);
        if (!otherwise) {
            result.message = kBookFailed;
            return result;
        }
        if (*otherwise) {
            result.message = BookedOtherwiseRefusal(obdobi, **otherwise);
            return result;
        }
    }
    // Each booking keeps its file: another booking's file is never written over unasked.
    if (!file.target.isEmpty() && !file.replace && QFileInfo::exists(file.target)) {
        result.message = u"Soubor %1 již existuje a nebyl nahrazen."_s.arg(file.target);
        return result;
    }

    // One selection gives both the payments and the file's lines.
    TSrazkyExport::TFile deductions;
    // Export's amounts are the file's rounded amounts, so the payments credit exactly what the
    // file will deduct.
    if (fromFile) {
        deductions = Export(params, *file.format, file.page, file.tarmo);
        if (!deductions.Ok()) {
            result.message = deductions.refusal;
            result.warning = deductions.warning;
            return result;
        }
    } else {
        TADOQueryTorvik query(nullptr, u"Srazka"_s);
        QString condition;
        // A category or group of 0 adds no condition, so it selects every category or group.
        if (params.kategorieId > 0)
            condition += u" AND ts.kategorie_id = %1"_s.arg(params.kategorieId);
        if (params.skupinaId > 0)
            condition += u" AND ts.skupina_id = %1"_s.arg(params.skupinaId);
        // bezDotace picks the statement variant named Srazka_C1 instead of Srazka.
        if (!query.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 3,
                               {params.od, params.doDne, TSqlFragment{condition}},
                               m_context.bezDotace ? u"Srazka_C1"_s : u"Srazka"_s)) {
            result.message = kBookFailed;
            return result;
        }
        if (!query.HasRecords()) {
            result.message = NothingFound;
            return result;
        }
        for (query.First(); !query.Eof(); query.Next()) {
            const qint64 hellers = ToHellers(query.AsFloatDef(u"platbacelkem"_s));
            // A boarder whose amount rounds to 0 hellers gets no payment and no row.
            if (hellers == 0)
                continue;
            deductions.deducted << TSrazkyExport::TDeducted{
                int(query.AsIntegerDef(u"stravnik_id"_s)),
                query.AsStringDef(u"stravnikvarsymbol"_s), query.AsStringDef(u"stravjm"_s), hellers};
            deductions.hellers += hellers;
        }
    }
    // Refuses both an empty selection and one whose amounts add up to 0, for example +50 and -50
    // hellers.
    if (deductions.deducted.isEmpty() || deductions.hellers == 0) {
        result.message = u"Zápis by nepřevedl žádnou částku, nic nebylo zapsáno."_s;
        return result;
    }

    // The booking's rows and its file are written whole; a deadlock with another seat's payment
    // runs them again, the period's booking checked anew.
    TUnitOfWork::Run([&] {
        // result is overwritten on every run, so a retry starts fresh and WriteBooking checks the
        // period again under FOR UPDATE.
        result = WriteBooking(params, file, obdobi, deductions, fromFile);
        return result.message.isEmpty();
    });
    if (!result.message.isEmpty())
        return result;
    // The total and the file's lines are filled in only after a successful write, so a refusal
    // never reports them.
    result.hellers = deductions.hellers;
    result.lines = deductions.lines;
    TMoneyLog::Record(u"srážky za období %1 zapsány (zápis č. %2): %3 plateb, celkem %4%5"_s.arg(
        PeriodText(obdobi), QString::number(result.srazkaId), QString::number(result.count),
        TMoneyLog::Amount(double(result.hellers) / 100),
        file.target.isEmpty() ? QString() : u", soubor "_s + file.target));
    Progress({});
    return result;
}

// Rebuilds the payroll file of a booked period from its stored rows, using the amounts of the
// payments still standing. The booking's own source and format are required, so the file deducts
// what was credited.
TSrazkyExport::TFile TSrazky::ExportBooked(const TParams &params, TSrazkyExport::TFormat format,
                                           const TSrazkyExport::TPage &page)
{
    TSrazkyExport::TFile file;
    const QDate obdobi = Period(params);
    const auto booked = Booked(obdobi, params.zpusobPlatbyId, params.druhPlatbyId);
    if (!booked) {
        file.refusal = u"Čtení srážek z databáze se nezdařilo."_s;
        return file;
    }
    if (!*booked) {
        file.refusal = NotBooked(obdobi);
        return file;
    }
    const TBooking &booking = **booked;
    // A booking made without a file source has no format and gets Assemble's refusal for its
    // source.
    if (!booking.format) {
        file.refusal = TSrazkyExport::Assemble(format, {}, booking.source, {}, {}).refusal;
        return file;
    }
    // Another format rounds otherwise and would deduct other amounts than were credited.
    if (*booking.format != format) {
        file.refusal = u"Srážky za období %1 byly zapsány pro jiný formát souboru."_s.arg(
            PeriodText(obdobi));
        return file;
    }
    TADOQueryX query(nullptr, u"Srazka"_s);
    // The rows whose payments stand: a payment reversed or removed since is deducted no more.
    if (!query.OpenFormat(u"SELECT r.Stravnik_Id, r.StravnikVarSymbol, r.StravJm, p.Castka FROM "
                          "tsrazkyradky r JOIN tplatby p ON p.Platba_Id = r.Platba_Id WHERE "
                          "r.Srazka_Id = %0:d AND NOT EXISTS (SELECT 1 FROM tplatby s WHERE "
                          "s.Storno_Id = p.Platba_Id) ORDER BY r.SrazkaRadek_Id"_s,
                          {booking.srazkaId})) {
        file.refusal = u"Čtení srážek z databáze se nezdařilo."_s;
        return file;
    }
    QList<TSrazkyExport::TRow> rows;
    for (query.First(); !query.Eof(); query.Next())
        rows << TSrazkyExport::TRow{int(query.AsIntegerDef(u"Stravnik_Id"_s)),
                                    query.AsStringDef(u"StravJm"_s),
                                    query.AsStringDef(u"StravnikVarSymbol"_s),
                                    query.AsFloatDef(u"Castka"_s)};
    // AssembleValues takes the stored amounts as they are; the rows come in the order they were
    // written.
    return TSrazkyExport::AssembleValues(format, page, booking.source, rows);
}

// The lock and the retry work as in Book. The out-parameter and the money log are filled only when
// the whole cancel committed; the log shows the amount as negative.
QString TSrazky::Cancel(const TParams &params, const QDate &datum, TBookResult *cancelled)
{
    const QDate obdobi = Period(params);
    if (!datum.isValid())
        return u"Zadejte datum platby."_s;
    TNamedLock lock(u"velimo_srazky"_s, kPayrollLockWaitSeconds);
    if (!lock.Held())
        return u"Srážky právě zapisuje jiné pracoviště, zkuste to později."_s;
    TBookResult done;
    // Run again whole when the server gave it up in a deadlock with another seat's payment.
    const QString message = TUnitOfWork::Message([&] {
        // done is cleared on every run, so a retried attempt never adds to an earlier one's
        // counts.
        done = {};
        return CancelOnce(params, obdobi, datum, done);
    });
    if (!message.isEmpty())
        return message;
    if (cancelled)
        *cancelled = done;
    TMoneyLog::Record(
        u"srážky za období %1 zrušeny (zápis č. %2): %3 plateb vráceno, celkem %4"_s.arg(
            PeriodText(obdobi), QString::number(done.srazkaId), QString::number(done.count),
            TMoneyLog::Amount(-double(done.hellers) / 100)));
    return {};
}

// Locks the booking row, reverses each standing payment dated on datum at the seat's desk, then
// marks the booking cancelled. Any step that falls short returns before the commit.
QString TSrazky::CancelOnce(const TParams &params, const QDate &obdobi, const QDate &datum,
                            TBookResult &done)
{
    const QString failed = u"Zrušení srážek se nezdařilo, nic nebylo změněno."_s;
    TTransaction transaction;
    if (!transaction.Active())
        return failed;
    TADOQueryX query(nullptr, u"Srazka"_s);
    if (!query.OpenFormat(kSelectBooking + u" FOR UPDATE"_s,
                          {obdobi, params.zpusobPlatbyId, params.druhPlatbyId}))
        return failed;
    if (!query.HasRecords())
        return NotBooked(obdobi);
    const TBooking booking = ReadBooking(query);
    // The payments stay as handed out; each one that still stands is reversed by a payment of
    // the opposite amount linked to it, and what is reported is what was reversed.
    if (!query.OpenFormat(u"SELECT p.Platba_Id, p.Castka FROM tsrazkyradky r JOIN tplatby p ON "
                          "p.Platba_Id = r.Platba_Id WHERE r.Srazka_Id = %0:d AND "
                          "p.Storno_Id IS NULL AND NOT EXISTS (SELECT 1 FROM tplatby s WHERE "
                          "s.Storno_Id = p.Platba_Id) ORDER BY r.SrazkaRadek_Id FOR UPDATE"_s,
                          {booking.srazkaId}))
        return failed;
    QList<qint64> standing;
    qint64 hellers = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        standing << query.AsInt64(u"Platba_Id"_s);
        hellers += ToHellers(query.AsFloatDef(u"Castka"_s));
    }
    TLedger ledger;
    TLedger::TReversal reversal;
    reversal.date = datum;
    reversal.deskId = m_context.pokladnaId;
    reversal.operatorId = m_context.userId;
    // Reverse returns how many payments it reversed. Anything less than all of them refuses the
    // cancel, with the ledger's reason when it gives one.
    if (ledger.Reverse(standing, reversal) != standing.size())
        return ledger.Refusal().isEmpty() ? failed : ledger.Refusal();
    // Exactly one header row must change. Setting Platna to NULL frees the period for
    // kSelectBooking, and Zruseno records when it was cancelled.
    if (query.ExecFormat(u"UPDATE tsrazky SET Platna = NULL, Zruseno = '%1:s' WHERE "
                         "Srazka_Id = %0:d"_s,
                         {booking.srazkaId, TCanteenClock::Now()})
            != 1
        || !transaction.Commit())
        return failed;
    // Filled only after the commit, so a failed attempt reports nothing.
    done.srazkaId = booking.srazkaId;
    done.count = int(standing.size());
    done.hellers = hellers;
    return {};
}

// Selects the deduction rows of the chosen source and hands them to TSrazkyExport::Assemble, which
// builds the file or gives the refusal. Book also uses it for the payments' amounts.
TSrazkyExport::TFile TSrazky::Export(const TParams &params, TSrazkyExport::TFormat format,
                                     const TSrazkyExport::TPage &page,
                                     const TSrazkyExport::TTarmo &tarmo)
{
    TSrazkyExport::TFile file;
    if (file.refusal = CheckParams(params); !file.refusal.isEmpty())
        return file;
    // The refusals that need no rows come before the statement runs.
    if (params.source < 1 || params.source > 3 || (params.source == 1 && ToHellers(tarmo.castka) == 0)
        || !TSrazkyExport::CheckPage(format, page).isEmpty())
        return TSrazkyExport::Assemble(format, page, params.source, {}, tarmo);
    TADOQueryTorvik query(nullptr, u"SrazkaExport"_s);
    bool opened = false;
    QString amountField = u"Castka"_s;
    switch (params.source) {
    case 1:
        opened = query.DataSQLOpen(m_context.mainSetFile, u"SQLPrint"_s, 2,
                                   {params.od, params.doDne}, u"tarmo"_s);
        break;
    case 2:
        opened = query.DataSQLOpen(
            m_context.mainSetFile, u"SQLCommand"_s, 3,
            {params.od, params.doDne,
             TSqlFragment{u"AND ts.kategorie_id = %1"_s.arg(params.kategorieId)}},
            u"KeltoExp"_s);
        break;
    // Only source 3 reaches here after the check above. It reads the Srazka column and passes
    // pocetDnu, which CheckParams has already required.
    default:
        amountField = u"Srazka"_s;
        opened = query.DataSQLOpen(
            m_context.mainSetFile, u"SQLCommand"_s, 4,
            {params.od, params.doDne,
             TSqlFragment{u"AND kategorie_id = %1 AND skupina_id = %2"_s.arg(params.kategorieId)
                              .arg(params.skupinaId)},
             *params.pocetDnu},
            u"RastExp"_s);
        break;
    }
    if (!opened) {
        file.refusal = u"Čtení srážek z databáze se nezdařilo."_s;
        return file;
    }
    QList<TSrazkyExport::TRow> rows;
    // The row count is taken before the loop so that each progress report can show how far the
    // loop has got.
    const int total = query.RecordCount();
    for (query.First(); !query.Eof(); query.Next()) {
        TSrazkyExport::TRow row;
        row.boarderId = int(query.AsIntegerDef(u"stravnik_id"_s));
        row.name = query.AsStringDef(u"stravjm"_s);
        row.varSymbol = query.AsStringDef(u"stravnikvarsymbol"_s);
        row.amount = query.AsFloatDef(amountField);
        rows << row;
        Progress(u"Probíhá generování souboru exportu ..."_s, int(rows.size()), total);
    }
    return TSrazkyExport::Assemble(format, page, params.source, rows, tarmo);
}

// Whether entitlements were imported for exactly this period; none when the count query failed.
std::optional<bool> TSrazky::Imported(const QDate &od, const QDate &doDne)
{
    TADOQueryX query(nullptr, u"Import"_s);
    if (!query.OpenFormat(u"SELECT COUNT(Import_id) AS CNT FROM timport WHERE DatumOd = \"%0:s\" "
                          "AND DatumDo = \"%1:s\""_s,
                          {od, doDne}))
        return std::nullopt;
    return query.AsIntegerDef(u"CNT"_s) > 0;
}

TSrazky::TImportResult TSrazky::Import(const QByteArray &csv, const QDate &od, const QDate &doDne,
                                       bool replace)
{
    TImportResult result;
    if (!od.isValid() || !doDne.isValid() || od > doDne) {
        result.message = u"Datum od je pozdější než datum do."_s;
        return result;
    }
    // The file is parsed whole before the lock, so a bad file refuses without waiting for another
    // seat.
    const TNarokyCsv::TResult file = TNarokyCsv::Read(csv);
    if (!file.refusal.isEmpty()) {
        result.message = file.refusal;
        return result;
    }
    // A second seat importing at the same moment waits and then finds this import done.
    TNamedLock lock(u"velimo_naroky"_s, kPayrollLockWaitSeconds);
    if (!lock.Held()) {
        result.message = u"Import nároků právě provádí jiné pracoviště, zkuste to později."_s;
        return result;
    }
    TADOQueryX query(nullptr, u"Import"_s);
    // Two imports over one day would cap the same orders twice by different lists.
    if (!query.OpenFormat(u"SELECT DatumOd, DatumDo FROM timport WHERE DatumOd <= \"%1:s\" AND "
                          "DatumDo >= \"%0:s\" AND NOT (DatumOd = \"%0:s\" AND DatumDo = \"%1:s\") "
                          "ORDER BY DatumOd LIMIT 1"_s,
                          {od, doDne})) {
        result.message = kEntitlementsFailed;
        return result;
    }
    if (query.HasRecords()) {
        result.message = u"Období se překrývá s importem %1 – %2."_s.arg(
            DateText(query.AsDate(u"DatumOd"_s)), DateText(query.AsDate(u"DatumDo"_s)));
        return result;
    }
    const std::optional<bool> imported = Imported(od, doDne);
    if (!imported) {
        result.message = kEntitlementsFailed;
        return result;
    }
    // alreadyImported tells the caller that it may ask again with replace set.
    if (*imported && !replace) {
        result.alreadyImported = true;
        result.message = u"Import byl již proveden."_s;
        return result;
    }
    TTransaction transaction;
    if (!transaction.Active()) {
        result.message = kEntitlementsFailed;
        return result;
    }
    Progress(u"Probíhá import..."_s);
    // When replacing, the earlier rows of exactly this period go first, inside the same
    // transaction as the new ones.
    if (query.ExecFormat(u"DELETE FROM timport WHERE DatumOd = \"%0:s\" AND DatumDo = \"%1:s\""_s,
                         {od, doDne})
        < 0) {
        result.message = kEntitlementsFailed;
        return result;
    }
    for (const TNarokyCsv::TNarok &narok : file.naroky) {
        if (query.ExecFormat(u"INSERT INTO timport(StravnikVarSymbol, Pocet, DatumOd, DatumDo) "
                             "VALUES(\"%0:s\", %1:d, \"%2:s\", \"%3:s\")"_s,
                             {narok.varSymbol, narok.pocet, od, doDne})
            < 0) {
            result.message = kEntitlementsFailed;
            return result;
        }
    }
    // The split from the limits, capped by the entitlements just written (the split caps every
    // boarder with one); the walk below then finds nothing left and only confirms it.
    Progress(u"Probíhá rozpis cen..."_s);
    TDotCeny split(m_context.mainSetFile);
    if (!split.Prepare(0, od, doDne)) {
        result.message = kEntitlementsFailed;
        return result;
    }
    TADOQueryTorvik naroky(nullptr, u"VarnoImport"_s);
    if (!naroky.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 2, {od, doDne},
                            u"VarnoImport"_s)) {
        result.message = kEntitlementsFailed;
        return result;
    }
    const int total = naroky.RecordCount();
    int index = 0;
    for (naroky.First(); !naroky.Eof(); naroky.Next(), ++index) {
        Progress(u"Probíhá import nároků ... %1 / %2"_s.arg(index).arg(total - 1), index, total);
        const QString symbol = naroky.AsStringDef(u"StravnikVarSymbol"_s);
        const int pocet = int(naroky.AsIntegerDef(u"Pocet"_s));
        TADOQueryTorvik count(nullptr, u"KeltoCnt"_s);
        if (!count.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 3, {od, doDne, symbol},
                               u"KeltoCnt"_s)) {
            result.message = kEntitlementsFailed;
            return result;
        }
        // A symbol that matches no boarder is listed in bezStravnika and skipped; it does not
        // refuse the import.
        if (count.AsIntegerDef(u"Stravniku"_s) == 0) {
            result.bezStravnika << symbol;
            continue;
        }
        // When the boarder's subsidised pieces already fit within the entitlement, his orders are
        // not read at all.
        if (count.AsIntegerDef(u"Kusuc1"_s) <= pocet)
            continue;
        TADOQueryTorvik orders(nullptr, u"KeltoImp"_s);
        if (!orders.DataSQLOpen(m_context.mainSetFile, u"SQLCommand"_s, 3, {od, doDne, symbol},
                                u"KeltoImp"_s)) {
            result.message = kEntitlementsFailed;
            return result;
        }
        QList<TNarokyWalk::TOrder> walk;
        for (orders.First(); !orders.Eof(); orders.Next())
            walk << TNarokyWalk::TOrder{orders.AsIntegerDef(u"objednavka_id"_s),
                                        int(orders.AsIntegerDef(u"kusuc1"_s)),
                                        int(orders.AsIntegerDef(u"kusuc2"_s))};
        // Walk with an entitlement of 3 over orders of 2, 2 and 1 subsidised pieces: the first
        // fits (running total 2). The second keeps 1 and moves 1 to full price. The third keeps 0
        // and moves its whole piece. Only the changed orders are updated.
        for (const TNarokyWalk::TOrder &order : TNarokyWalk::Walk(pocet, walk)) {
            if (query.ExecFormat(u"UPDATE tobjednavky set kusuc1 = %0:d, kusuc2 = %1:d where "
                                 "objednavka_id = %2:d"_s,
                                 {order.kusuC1, order.kusuC2, order.objednavkaId})
                < 0) {
                result.message = kEntitlementsFailed;
                return result;
            }
        }
    }
    if (!transaction.Commit()) {
        result.message = kEntitlementsFailed;
        return result;
    }
    // The count is the number of file lines, including symbols listed in bezStravnika.
    result.naroky = int(file.naroky.size());
    Progress({});
    return result;
}
