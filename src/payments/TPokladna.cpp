/*
 * Reads cash-desk figures and writes cash movements. The read side runs statements over tplatby
 * that are limited to cash payment methods and sums them per desk. Each double sum is turned into
 * hellers by ToHellers. Write parses the typed amount, checks that a cash method exists, and reads
 * the booking statement from the settings file. It then locks the desk in a TUnitOfWork, checks
 * whether the day is closed and what the state is, posts the row through TLedger and commits.
 * Messages are shown only after the unit has ended. MarkHandOverPrinted and DocumentOf serve the
 * printing of journal rows.
 */
#include "TPokladna.h"

#include "base/NamedTexts.h"
#include "base/SeatFiles.h"
#include "base/TDialogs.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TLogger.h"
#include "data/TMoneyLog.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "ledger/TCashDesk.h"
#include "ledger/TLedger.h"
#include "reports/TReportNumber.h"

#include <QRegularExpression>
#include <QTime>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The cash rows of one desk: its own and, for the desk with the lowest id, the rows of seats
// that have no desk set.
const QString kDeskStates
    = u"SELECT b.id, b.nazev, IFNULL(SUM(p.Castka), 0) AS Stav "
      "FROM bufpokladny b "
      "JOIN (SELECT IFNULL(MIN(id), 0) AS id FROM bufpokladny) m "
      "LEFT JOIN tplatby p ON p.Pokladna_id IN (b.id, IF(b.id = m.id, 0, -1)) "
      "AND p.ZpusobPlatby_Id IN (SELECT ZpusobPlatby_Id FROM tzpusobplatby "
      "WHERE ZpusobPlabtyHotovost = 1) "
      "GROUP BY b.id, b.nazev ORDER BY b.id"_s;

// %0:s is the day and %1:d the desk; 0 selects every desk. Pocatek sums the cash rows before the
// day, Prijem the positive rows of the day, and Vydej the negative ones, so Vydej is zero or below
// and TDay::end simply adds it. Rows after the day are excluded in the join. Rows with desk 0
// count to the lowest desk, as in kDeskStates.
const QString kDeskDay
    = u"SELECT b.id, b.nazev, "
      "IFNULL(SUM(IF(p.DatumPlatby < '%0:s', p.Castka, 0)), 0) AS Pocatek, "
      "IFNULL(SUM(IF(p.DatumPlatby = '%0:s' AND p.Castka > 0, p.Castka, 0)), 0) AS Prijem, "
      "IFNULL(SUM(IF(p.DatumPlatby = '%0:s' AND p.Castka < 0, p.Castka, 0)), 0) AS Vydej "
      "FROM bufpokladny b "
      "JOIN (SELECT IFNULL(MIN(id), 0) AS id FROM bufpokladny) m "
      "LEFT JOIN tplatby p ON p.Pokladna_id IN (b.id, IF(b.id = m.id, 0, -1)) "
      "AND p.ZpusobPlatby_Id IN (SELECT ZpusobPlatby_Id FROM tzpusobplatby "
      "WHERE ZpusobPlabtyHotovost = 1) AND p.DatumPlatby <= '%0:s' "
      "WHERE %1:d = 0 OR b.id = %1:d "
      "GROUP BY b.id, b.nazev ORDER BY b.id"_s;

// Sums cash rows of every desk. CashTotal appends a date condition to the WHERE clause when it is
// given a day.
const QString kCashTotal
    = u"SELECT SUM(TP.Castka) AS Celkem FROM tplatby AS TP LEFT JOIN tzpusobplatby AS TZ ON "
      "(TP.ZpusobPlatby_Id = TZ.ZpusobPlatby_Id) WHERE (TZ.ZpusobPlabtyHotovost = 1)"_s;

} // namespace

TPokladna::TPokladna(TPaymentContext context)
    : m_context(std::move(context))
{}

QString TPokladna::OperationName(TOperation operation)
{
    // Any operation other than Prijem gets the hand-over name.
    return operation == TOperation::Prijem ? u"Příjem do pokladny"_s : u"Odvod z pokladny"_s;
}

// Blanks are dropped anywhere, so digit groups may be separated by spaces. One leading sign is
// taken off, and the first point or comma splits the whole and fractional parts. Example: "-1
// 250,505" becomes "1250,505", which gives 125000 + 50 + 1 (the third decimal is 5) = 125051,
// returned as -125051. A lone "," leaves both parts empty and is refused. "1,2,3" is refused
// because its fraction "2,3" holds a comma.
std::optional<qint64> TPokladna::ParseHellers(const QString &text)
{
    QString plain;
    for (const QChar c : text)
        if (!c.isSpace())
            plain += c;
    bool negative = false;
    if (plain.startsWith(u'-') || plain.startsWith(u'+')) {
        negative = plain.front() == u'-';
        plain.remove(0, 1);
    }
    const qsizetype point = plain.indexOf(QRegularExpression(u"[.,]"_s));
    const QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    auto digits = [](const QString &part) {
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    // Twelve whole digits are far beyond any cash desk and keep the hellers exact.
    if ((whole.isEmpty() && fraction.isEmpty()) || !digits(whole) || !digits(fraction)
        || whole.size() > 12)
        return std::nullopt;
    // At most twelve digits times 100 stays far below the qint64 limit.
    qint64 hellers = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    const QString cents = (fraction + u"00"_s).left(2);
    hellers += cents.toLongLong();
    // Only the third decimal decides the rounding; later digits are ignored, so "0,0049" gives 0.
    // The rounding works on the magnitude and the sign is applied afterwards, which makes it round
    // half away from zero.
    if (fraction.size() > 2 && fraction.at(2) >= u'5')
        ++hellers;
    return negative ? -hellers : hellers;
}

qint64 TPokladna::Signed(TOperation operation, qint64 hellers)
{
    // The typed sign is discarded: an Odvod typed as "500" or as "-500" both give -50000.
    const qint64 size = hellers < 0 ? -hellers : hellers;
    return operation == TOperation::Prijem ? size : -size;
}

QString TPokladna::SqlAmount(qint64 hellers)
{
    // -50005 hellers gives "-" + "500" + "." + "05". The remainder is padded to two digits, so 5
    // hellers prints as "0.05".
    const qint64 size = hellers < 0 ? -hellers : hellers;
    return (hellers < 0 ? u"-"_s : QString()) + QString::number(size / 100) + u'.'
           + u"%1"_s.arg(size % 100, 2, 10, QChar(u'0'));
}

QString TPokladna::AmountText(qint64 hellers)
{
    return TReportNumber::Text(hellers, TReportNumberFormat::Parse(u"0.00"_s, 2));
}

qint64 TPokladna::ToHellers(double amount)
{
    return TReportNumber::ToUnits(amount, 2);
}

std::optional<qint64> TPokladna::CashTotal(const QDate &upTo)
{
    TADOQueryX query(nullptr, u"StavHotovosti"_s);
    // A valid day adds an upper date bound. An invalid day sums every cash row.
    const bool ok = upTo.isValid()
                        ? query.OpenFormat(kCashTotal + u" AND TP.DatumPlatby <= '%0:s'"_s, {upTo})
                        : query.OpenText(kCashTotal);
    if (!ok)
        return std::nullopt;
    // An empty result counts as 0; only a statement failure gives nothing.
    return query.HasRecords() ? ToHellers(query.AsFloatDef(u"Celkem"_s)) : 0;
}

std::optional<QList<TPokladna::TDesk>> TPokladna::Desks()
{
    TADOQueryX query(nullptr, u"StavPokladen"_s);
    // A failed statement gives nothing, while a table without desks gives an empty list. Desks
    // come in order of id.
    if (!query.OpenText(kDeskStates))
        return std::nullopt;
    QList<TDesk> desks;
    for (query.First(); !query.Eof(); query.Next())
        desks << TDesk{query.AsInteger(u"id"_s), query.AsStringDef(u"nazev"_s),
                       ToHellers(query.AsFloatDef(u"Stav"_s))};
    return desks;
}

std::optional<QList<TPokladna::TDay>> TPokladna::Day(const QDate &day, int deskId)
{
    TADOQueryX query(nullptr, u"PokladnaDen"_s);
    // `deskId` fills %1:d, where 0 selects every desk.
    if (!query.OpenFormat(kDeskDay, {day, deskId}))
        return std::nullopt;
    QList<TDay> days;
    for (query.First(); !query.Eof(); query.Next()) {
        TDay d;
        d.id = query.AsInteger(u"id"_s);
        d.name = query.AsStringDef(u"nazev"_s);
        d.start = ToHellers(query.AsFloatDef(u"Pocatek"_s));
        d.income = ToHellers(query.AsFloatDef(u"Prijem"_s));
        d.outflow = ToHellers(query.AsFloatDef(u"Vydej"_s));
        days << d;
    }
    return days;
}

// The cheap checks (the amount, a cash method, the booking statement) run before any lock is
// taken. Each of them returns 0 with or without a message.
qint64 TPokladna::Write(TOperation operation, int deskId, const QDate &date,
                        const QString &amountText)
{
    const std::optional<qint64> hellers = ParseHellers(amountText);
    if (!hellers) {
        ShowWarning(u"Částka musí být číslo."_s);
        return 0;
    }
    // A failed look-up has been reported by the query component; only a code list really
    // without a cash method is told so.
    TADOQueryX cash(nullptr, u"HotovostniZpusob"_s);
    if (!cash.OpenText(u"SELECT COUNT(*) AS n FROM tzpusobplatby WHERE ZpusobPlabtyHotovost = 1"_s))
        return 0;
    if (!cash.HasRecords() || cash.AsInt64(u"n"_s) == 0) {
        ShowWarning(u"V číselníku není žádný způsob platby v hotovosti, pohyb pokladny nelze "
                    "zapsat."_s);
        return 0;
    }
    const QString file
        = m_context.mainSetFile.isEmpty() ? MainSetFileName() : m_context.mainSetFile;
    // The booking statement comes from the SQLCommand section of the settings file. Its first row
    // supplies the payment method and kind written with the row.
    const QString statement = ReadNamedText(file, u"SQLCommand"_s, u"ZapisOdvoduPrijmu"_s);
    if (statement.trimmed().isEmpty()) {
        ShowError(u"V souboru nastavení chybí příkaz ZapisOdvoduPrijmu."_s);
        return 0;
    }
    TADOQueryX booking(nullptr, u"ZapisOdvoduPrijmu"_s);
    // A failed or empty booking statement ends the write with 0 and no message here.
    if (!booking.OpenText(statement) || !booking.HasRecords())
        return 0;
    const int methodId = int(booking.AsIntegerDef(u"ZpusobPlatby_Id"_s));
    const int kindId = int(booking.AsIntegerDef(u"DruhPlatby_Id"_s));
    const qint64 amount = Signed(operation, *hellers);
    const QString name = OperationName(operation);
    qint64 id = 0;
    bool found = false;
    QString refusal;
    // No message is shown while the desk is locked: the other seats would wait on it. A deadlock
    // with another seat's movement runs the whole of it again, the state read anew.
    bool readFailed = false;
    TUnitOfWork::Run([&] {
        // Run may call the lambda again, so every flag is reset; otherwise a previous attempt's
        // values would decide the result.
        id = 0;
        found = false;
        readFailed = false;
        refusal.clear();
        TTransaction transaction;
        // LockDesk reports through `found` whether the desk exists. A lock that fails or an
        // inactive transaction marks a read failure and returns false.
        if (!transaction.Active() || !TCashDesk::LockDesk(deskId, &found))
            return readFailed = true, false;
        if (found) {
            // Nothing back is a read failure. A text means the day is closed for the desk, and it
            // becomes the refusal.
            const std::optional<QString> closed = TCashDesk::ClosedBy(deskId, date);
            if (!closed)
                return readFailed = true, false;
            refusal = *closed;
        }
        // Only hand-overs on an open, existing desk are checked, and the state is read while the
        // desk is locked. Example: a state of 30000 hellers and an Odvod of 50000 gives 50000 >
        // 30000, so the hand-over is refused.
        if (found && refusal.isEmpty() && amount < 0) {
            // More than the desk holds cannot be handed over: the state would go below zero.
            const std::optional<qint64> state = State(deskId);
            if (!state)
                return readFailed = true, false;
            if (-amount > *state)
                refusal = FormatText(u"Odvod %0:s Kč je vyšší než stav pokladny %1:s Kč."_s,
                                     {AmountText(-amount), AmountText(*state)});
        }
        // A missing desk or a refusal ends Run with true, so the attempt is not repeated; nothing
        // has been posted.
        if (!found || !refusal.isEmpty())
            return true;
        TLedgerEntry entry;
        entry.date = date;
        entry.hellers = amount;
        entry.methodId = methodId;
        entry.kindId = kindId;
        entry.deskId = deskId;
        entry.operatorId = m_context.Number(m_context.userId);
        entry.note = name;
        entry.source = TLedgerSource::HandOver;
        TLedger ledger;
        id = ledger.Post(entry);
        // A failed post that comes with a ledger refusal text is shown as that refusal. Without a
        // text it counts only as a failure.
        if (id <= 0 && !ledger.Refusal().isEmpty())
            refusal = ledger.Refusal();
        // A failed commit clears the id, so the lambda returns false and no log is written.
        if (id > 0 && !transaction.Commit())
            id = 0;
        return id > 0;
    });
    if (readFailed)
        return 0;
    if (!found) {
        ShowWarning(FormatText(u"Pokladna %0:d neexistuje."_s, {deskId}));
        return 0;
    }
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return 0;
    }
    if (id <= 0)
        return 0;
    // The log is written only for a committed row. The money log takes crowns (the hellers divided
    // by 100); the event log takes the statement form of the amount and the operator id.
    TMoneyLog::Record(FormatText(u"%0:s %1:s, pokladna %2:d, datum %3:s"_s,
                                 {name, TMoneyLog::Amount(double(amount) / 100.0), deskId,
                                  date.toString(u"d.M.yyyy"_s)}));
    if (m_context.logger)
        m_context.logger->Log(FormatText(u"%0:s : Pokladna : %1:d, Datum : %2:s, Částka : %3:s, "
                                         "UID : %4:d"_s,
                                         {name, deskId, date.toString(u"yyyy-MM-dd"_s),
                                          SqlAmount(amount), m_context.Number(m_context.userId)}));
    return id;
}

// Reuses kDeskStates as a subquery. Desk 0 is mapped to the lowest desk id. An unknown desk gives
// no row and so a state of 0.
std::optional<qint64> TPokladna::State(int deskId)
{
    TADOQueryX query(nullptr, u"StavPokladny"_s);
    if (!query.OpenFormat(u"SELECT Stav FROM ("_s + kDeskStates
                              + u") s WHERE s.id = IF(%0:d = 0, (SELECT MIN(id) FROM "
                                "bufpokladny), %0:d)"_s,
                          {deskId}))
        return std::nullopt;
    return query.HasRecords() ? ToHellers(query.AsFloatDef(u"Stav"_s)) : 0;
}

bool TPokladna::MarkHandOverPrinted(qint64 rowId)
{
    // Yields false when the transaction is not active, the ledger cannot mark the row, or the
    // commit fails.
    return TUnitOfWork::Run([&] {
        TTransaction transaction;
        return transaction.Active() && TLedger().MarkHandOverPrinted(rowId)
               && transaction.Commit();
    });
}

// A row with a boarder prints a receipt. A desk row with a negative amount (a hand-over) prints a
// transfer document, and money received into a desk prints nothing. The amount is rounded to
// hellers first, so an amount above -0.005 counts as no outflow.
TPokladna::TDocument TPokladna::DocumentOf(qint64 boarderId, double amount)
{
    if (boarderId != 0)
        return TDocument::Receipt;
    return ToHellers(amount) < 0 ? TDocument::Transfer : TDocument::Nothing;
}
