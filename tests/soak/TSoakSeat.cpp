/*
 * Drives one seat of the soak. On its own thread it runs a fixed number of operations, each kind
 * drawn by weight with a seeded generator and carried out through the program's own classes, or
 * through the velimo command, as an operator would. Before each operation the seat holds for the
 * checks through the ledger. Afterwards the outcome is classified from the action's return value,
 * the dialogs this thread was shown, the connection's state and the restart window, and then
 * recorded in the ledger. Order saves go to the shared model with stamps taken around them. A cut
 * operation is followed by a reconnect and by Settle, which reads what the database holds.
 * m_pending carries one operation's details from the action to the classification and to Settle.
 */
#include "TSoakSeat.h"

#include "TSoakDialogs.h"
#include "TSoakLedger.h"
#include "TStatementWriter.h"
#include "TTvkFolder.h"
#include "banking/TBankOrders.h"
#include "banking/TImportPlatby.h"
#include "boarders/TBoarderRecords.h"
#include "chips/TCipy.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TServerErrors.h"
#include "invoices/TFakturace.h"
#include "orders/TObjednavky.h"
#include "orders/TObjednavkyList.h"
#include "orders/TSablony.h"
#include "payments/TPlatebniDenik.h"
#include "payments/TPokladna.h"
#include "payments/TZapisPlatby.h"
#include "prices/TDotCeny.h"
#include "import/TVisImport.h"
#include "terminals/TAktualizaceStrav.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMap>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// How often each kind comes, out of the sum of the weights.
struct TKind
{
    QString name;
    int weight;
};

const QList<TKind> &KindTable()
{
    // The weights sum to 102, so orders come about 30 times in 102 operations. The first entry
    // must stay the new boarder, since Run forces it while fewer than three boarders exist. Every
    // name must also match a branch of Run's dispatch; a name with no branch ends in CashDesk.
    static const QList<TKind> kinds{
        {u"nový strávník"_s, 4},    {u"nová platnost"_s, 3},  {u"objednávky"_s, 30},
        {u"rozpis cen"_s, 4},       {u"rozpis velimo"_s, 1},  {u"platba"_s, 16},
        {u"smazání platby"_s, 5},   {u"přiřazení čipu"_s, 6}, {u"blokování čipu"_s, 3},
        {u"odblokování čipu"_s, 3}, {u"odebrání čipu"_s, 3},  {u"pokladna"_s, 6},
        {u"bankovní výpis"_s, 4},   {u"šablony"_s, 3},        {u"faktura"_s, 2},
        {u"import strávníků"_s, 1}, {u"terminály"_s, 1},     {u"aktualizace strávníků"_s, 1},
        {u"import TVK"_s, 1},       {u"import VIS"_s, 1},     {u"zrušení párování"_s, 2},
        {u"bankovní dávka"_s, 2},
    };
    return kinds;
}

// The number a document number counts with: its first digits ("000042/26" is 42, "B7" 7).
qint64 LeadingNumber(const QString &text)
{
    // Skips any prefix that is not digits, then takes the run of digits: "B7x12" gives 7, and text
    // with no digit gives 0.
    qsizetype start = 0;
    while (start < text.size() && !text.at(start).isDigit())
        ++start;
    qsizetype end = start;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return end > start ? text.mid(start, end - start).toLongLong() : 0;
}

// -1 when the read failed (the restart took it): a count not read says nothing.
qint64 CountOf(const QString &format, const TFmtArgs &args)
{
    // Any failure to open, or a result with no row, gives -1, which the callers treat as unknown
    // rather than as zero.
    TADOQueryX query(nullptr, u"SoakPocet"_s);
    if (!query.OpenFormat(format, args) || !query.HasRecords())
        return -1;
    return query.AsInt64(u"N"_s);
}

} // namespace

// The seed fixes the random draws. Which draws an operation makes still depends on what the
// database returns, so a replay follows the same path only if the data answer alike.
TSoakSeat::TSoakSeat(TSetup setup, TSoakLedger &ledger, TSoakModel &model)
    : m_setup(std::move(setup))
    , m_ledger(ledger)
    , m_model(model)
    , m_random(m_setup.seed)
{}

QStringList TSoakSeat::Kinds()
{
    QStringList names;
    for (const TKind &kind : KindTable())
        names.append(kind.name);
    return names;
}

// Both ends are included: Random(0, 1) gives 0 or 1.
int TSoakSeat::Random(int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(m_random);
}

int TSoakSeat::AnyBoarder()
{
    // Seat-made and shared boarders together, so a boarder in both lists is drawn twice as often.
    // Gives 0 when both lists are empty, and the callers pass that on to the program.
    const QList<int> boarders = m_ledger.Boarders() + m_ledger.Shared();
    if (boarders.isEmpty())
        return 0;
    return boarders.at(Random(0, int(boarders.size()) - 1));
}

QDate TSoakSeat::AnyMonth()
{
    // The count of month steps from first to last. With first in January and last in March of the
    // same year it gives 2, so the month drawn is January, February or March, on first's day.
    const int months = (m_setup.last.year() - m_setup.first.year()) * 12 + m_setup.last.month()
                       - m_setup.first.month();
    return m_setup.first.addMonths(Random(0, months));
}

QDate TSoakSeat::AnyDay()
{
    // Any day from first to last, both included.
    return m_setup.first.addDays(Random(0, int(m_setup.first.daysTo(m_setup.last))));
}

void TSoakSeat::Run()
{
    TDbConnection::ForCurrentThread();
    int total = 0;
    for (const TKind &kind : KindTable())
        total += kind.weight;
    for (int op = 0; op < m_setup.operations; ++op) {
        // Holds first, so the checks can stop the seat only between two operations, never inside
        // one.
        m_ledger.Hold();
        m_op = op;
        // Walks the cumulative weights: a pick of 1–4 is a new boarder, 5–7 a new period, 8–37
        // orders, and so on up to 102.
        int pick = Random(1, total);
        QString kind;
        for (const TKind &entry : KindTable()) {
            pick -= entry.weight;
            if (pick <= 0) {
                kind = entry.name;
                break;
            }
        }
        // Until three boarders exist every operation makes one, so the other kinds always have
        // someone to work on.
        if (m_ledger.Boarders().size() < 3)
            kind = KindTable().at(0).name;
        // Reset for each operation, so the classification and Settle read only what this operation
        // left.
        m_pending = TPending{};
        m_pending.kind = kind;
        m_refusal.clear();
        // Drops boxes left from before, such as a notice shown during a previous Settle, so they
        // are not blamed on this operation.
        TSoakDialogs::TakeNotice();
        TSoakDialogs::TakeErrors();
        const qint64 began = m_ledger.Now();
        bool done = false;
        if (kind == u"nový strávník"_s)
            done = NewBoarder(op);
        else if (kind == u"nová platnost"_s)
            done = NewPeriod();
        else if (kind == u"objednávky"_s)
            done = Orders();
        else if (kind == u"rozpis cen"_s)
            done = Split();
        else if (kind == u"rozpis velimo"_s)
            done = NightlySplit();
        else if (kind == u"platba"_s)
            done = Payment(op);
        else if (kind == u"smazání platby"_s)
            done = DeletePayment();
        else if (kind == u"přiřazení čipu"_s)
            done = ChipAssign(op);
        else if (kind == u"blokování čipu"_s)
            done = ChipBlock(true);
        else if (kind == u"odblokování čipu"_s)
            done = ChipBlock(false);
        else if (kind == u"odebrání čipu"_s)
            done = ChipTakeBack();
        else if (kind == u"bankovní výpis"_s)
            done = BankStatement();
        else if (kind == u"šablony"_s)
            done = Templates();
        else if (kind == u"faktura"_s)
            done = Invoice();
        else if (kind == u"import strávníků"_s)
            done = ImportBoarders(op);
        else if (kind == u"terminály"_s)
            done = Terminals();
        else if (kind == u"aktualizace strávníků"_s)
            done = ImportUpdate(op);
        else if (kind == u"import TVK"_s)
            done = ImportTvkList(op);
        else if (kind == u"import VIS"_s)
            done = ImportVis();
        else if (kind == u"zrušení párování"_s)
            done = Unpair();
        else if (kind == u"bankovní dávka"_s)
            done = BankBatch(op);
        else
            done = CashDesk();
        const QStringList errors = TSoakDialogs::TakeErrors();
        const QString notice = TSoakDialogs::TakeNotice();
        using TResult = TSoakLedger::TResult;
        TResult result = TResult::Done;
        if (!done || !errors.isEmpty()) {
            // A connection opened again meanwhile still leaves the action's end unknown: its
            // commit may have gone through before the answer was lost.
            const QString said = errors.join(u'\n') + u'\n' + m_refusal + u'\n' + notice;
            // The lost-connection texts are looked for in everything the operator was told: error
            // boxes, the refusal and the notice, joined.
            const bool lost = said.contains(TServerErrors::LostText())
                              || said.contains(TServerErrors::CommitLostText());
            // A failure inside the restart's window, said or not, leaves the action's end
            // unknown as well: the operator looks what went through once the program works.
            const bool outage = !errors.isEmpty() || (m_refusal.trimmed().isEmpty() && notice.isEmpty());
            // Cut wins over everything else: a dead connection, a lost-answer text, or an outage
            // inside the window. Among the rest, a reason told with no error box is a refusal, and
            // anything left is a plain failure.
            if (!ConnectionAlive() || lost
                || (outage && m_ledger.InRestartWindow(began, m_ledger.Now())))
                result = TResult::Cut;
            else if (errors.isEmpty() && (!m_refusal.trimmed().isEmpty() || !notice.isEmpty()))
                result = TResult::Refused;
            else
                result = TResult::Failed;
        }
        switch (result) {
        case TResult::Done:
            // Only operations that were done feed the time to the first success after the restart.
            m_ledger.Done(began);
            break;
        case TResult::Refused:
            // A refusal the operator is told about (a chip already held, a period that would
            // overlap, nothing to invoice).
            m_ledger.Failure(kind + u" (odmítnuto)"_s,
                             !m_refusal.trimmed().isEmpty() ? m_refusal.simplified() : notice);
            break;
        case TResult::Failed:
            for (const QString &error : errors)
                m_ledger.Failure(kind, error);
            if (errors.isEmpty())
                m_ledger.Failure(kind, u"neprovedeno bez hlášení "_s + m_refusal.simplified());
            // A save the restart cut may have been committed before its answer was lost.
            if (m_pending.saved)
                Record(m_ledger.InRestartWindow(began, m_ledger.Now())
                           ? TSoakModel::TOutcome::Uncertain
                           : TSoakModel::TOutcome::Failed);
            // Templates leave m_pending.cells empty, so after a failed run the month is read back
            // from the database into the model instead; the start stamp is the one taken before
            // the run.
            if (kind == u"šablony"_s && m_pending.boarderId > 0)
                RecordMonth(m_pending.boarderId, m_pending.month, m_pending.start,
                            m_model.Stamp(), Origin());
            break;
        case TResult::Cut:
            m_ledger.Failure(kind, errors.isEmpty() ? u"spojení ztraceno"_s : errors.constFirst());
            // The seat reconnects before Settle, because Settle reads the database to learn what
            // the cut left. Error boxes raised while settling are dropped afterwards.
            Reconnect();
            Settle();
            TSoakDialogs::TakeErrors();
            break;
        }
        // The window is asked about only for failures and cuts; Count ignores the flag for the
        // other results anyway.
        m_ledger.Count(kind, result,
                       result != TResult::Done && result != TResult::Refused
                           && m_ledger.InRestartWindow(began, m_ledger.Now()));
        m_ledger.Step();
    }
    // Counts this seat as held for good, so a later Pause does not wait for it.
    m_ledger.SeatEnded();
}

QString TSoakSeat::Origin() const
{
    // The moment on the soak's clock, to set a fault beside the restart's window.
    return u"místo %1, operace %2 (%3) v %4 s"_s.arg(m_setup.seat)
        .arg(m_op)
        .arg(m_pending.kind)
        .arg(m_ledger.Now() / 1000.0, 0, 'f', 2);
}

// Every cell of the operation gets the same start and end stamps and the same outcome.
void TSoakSeat::Record(TSoakModel::TOutcome outcome)
{
    for (const TCell &cell : std::as_const(m_pending.cells))
        m_model.Write(cell.cell, cell.value, m_pending.start, m_pending.end, outcome, Origin());
}

namespace {

// The boarder's orders of the days at serving point 1: pieces by (day, course).
std::optional<QHash<QPair<QDate, int>, int>> ReadOrders(int boarderId, const QDate &first,
                                                         const QDate &last)
{
    // Gives nullopt on a failed read, so callers can tell "could not read" from "no orders". Only
    // serving point 1 is read, matching the model's cells.
    TADOQueryX query(nullptr, u"SoakCteni"_s);
    if (!query.OpenFormat(u"SELECT Datum, Chod_Id, Kusu FROM tobjednavky WHERE Stravnik_Id = "
                          "%0:d AND Vydejna_Id = 1 AND Datum BETWEEN \"%1:s\" AND \"%2:s\""_s,
                          {boarderId, first, last}))
        return std::nullopt;
    // A day and course with no row is missing from the hash; callers read it as -1.
    QHash<QPair<QDate, int>, int> orders;
    for (query.First(); !query.Eof(); query.Next())
        orders.insert({query.AsDate(u"Datum"_s), query.AsInteger(u"Chod_Id"_s)},
                      query.AsInteger(u"Kusu"_s));
    return orders;
}

} // namespace

// One query covers the span from the earliest day to the latest day touched. The stamps around it
// bound the read for the model, which judges it later in Reads.
bool TSoakSeat::ReadBack()
{
    if (m_pending.cells.isEmpty())
        return true;
    QDate first = m_pending.cells.constFirst().cell.day;
    QDate last = first;
    for (const TCell &cell : std::as_const(m_pending.cells)) {
        first = std::min(first, cell.cell.day);
        last = std::max(last, cell.cell.day);
    }
    // Taken right around the query, so any value it returns can only come from a write begun
    // before readEnd.
    const qint64 readStart = m_model.Stamp();
    const auto orders = ReadOrders(m_pending.boarderId, first, last);
    const qint64 readEnd = m_model.Stamp();
    if (!orders)
        return false;
    for (const TCell &cell : std::as_const(m_pending.cells))
        m_model.Read(cell.cell, orders->value({cell.cell.day, cell.cell.courseId}, -1), readStart,
                     readEnd, u"%1, semínko %2"_s.arg(Origin()).arg(m_setup.seed));
    return true;
}

// Reads every day of the month for courses 1 and 2. A write goes into the model only where the
// value found differs from what the model alone would settle on, so an unchanged cell gets no
// extra write.
bool TSoakSeat::RecordMonth(int boarderId, const QDate &month, qint64 start, qint64 end,
                            const QString &origin)
{
    const QDate first = TSablony::MonthFirst(month);
    const QDate last = TSablony::MonthLast(month);
    const auto orders = ReadOrders(boarderId, first, last);
    if (!orders)
        return false;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        for (const int courseId : {1, 2}) {
            const TSoakModel::TCell cell{boarderId, day, courseId};
            const int found = orders->value({day, courseId}, -1);
            // A cell with overlapping writes has no settled value; nullopt never equals the value
            // found, so that value is recorded.
            if (m_model.Settled(cell) != found)
                m_model.Write(cell, found, start, end, TSoakModel::TOutcome::Acknowledged, origin);
        }
    }
    return true;
}

bool TSoakSeat::ConnectionAlive()
{
    // An open handle is not enough after a restart: the probe fails on a connection the server has
    // closed.
    TDbConnection *connection = TDbConnection::ForCurrentThread();
    if (!connection || !connection->IsOpen())
        return false;
    QSqlQuery probe(connection->Database());
    return probe.exec(u"SELECT 1"_s);
}

void TSoakSeat::Reconnect()
{
    // 360 tries, 500 ms apart, make the three minutes the violation names.
    for (int attempt = 0; attempt < 360; ++attempt) {
        TDbConnection *connection = TDbConnection::ForCurrentThread();
        if (connection)
            connection->Close();
        // Opened again on the next use of the thread's connection.
        if (ConnectionAlive())
            return;
        QThread::msleep(500);
    }
    m_ledger.Violation(u"místo %1 se nepřipojilo znovu ani za tři minuty"_s.arg(m_setup.seat));
}

bool TSoakSeat::NewBoarder(int op)
{
    // The first name is built from the seat and the operation, so it is unique in the run and lets
    // Settle find the boarder after a cut.
    const QString firstName = u"S%1-%2"_s.arg(m_setup.seat).arg(op);
    m_pending.note = firstName;
    const auto made = TBoarderRecords::Create(u"Zkoušková"_s, firstName, m_setup.first);
    // The update below is keyed by the new period's row. The symbol written is the boarder's id as
    // text, which the bank statements rely on to find him.
    if (made.boarderId <= 0)
        return false;
    // The category and the variable symbol the operator types in the boarder window.
    if (ExecSQLFmt(u"UPDATE tstravnici SET Kategorie_Id = 1, StravnikVarSymbol = \"%1:s\" "
                   "WHERE Stravnici_Id = %0:d"_s,
                   {made.periodId, QString::number(made.boarderId)})
        < 0)
        return false;
    // Every third one is paid back what he overpays, to his account.
    if (op % 3 == 0
        && ExecSQLFmt(u"UPDATE tstravnici SET Trida_Id = 5, StravnikCisloUctu = \"2000145399\", "
                      "StravnikKodBanky = \"0800\" WHERE Stravnici_Id = %0:d"_s,
                      {made.periodId})
               < 0)
        return false;
    // Registered only once every update succeeded. If a step fails, the boarder stays unknown to
    // the model and the ledger unless Settle finds him after a cut.
    m_model.Model(made.boarderId);
    m_ledger.AddBoarder(made.boarderId);
    m_ledger.AddWithSymbol(made.boarderId);
    return true;
}

bool TSoakSeat::NewPeriod()
{
    const int boarderId = AnyBoarder();
    const QList<TBoarderPeriod> periods = TBoarderRecords::Periods(boarderId);
    if (periods.isEmpty())
        return false;
    const TBoarderPeriod &latest = periods.constLast();
    // The new period begins 5–40 days after the latest one's start.
    const QDate from = latest.from.addDays(Random(5, 40));
    // Nothing is copied once the start falls within 20 days of the soak's end, and the operation
    // still counts as done.
    if (from > m_setup.last.addDays(-20))
        return true; // the register's periods reach far enough
    m_pending.boarderId = boarderId;
    TBoarderRecords records(m_setup.mainSetFile);
    const auto change = records.CopyPeriod(latest.id, from, {}, from);
    // The refusal text is kept, so Run can tell a refusal from a failure.
    m_refusal = change.refusal;
    return change.done;
}

// A boarder belongs to the seat whose number minus one equals his id modulo the seat count. With
// four seats, id 10 gives 10 % 4 = 2 and belongs to seat 3. Every seat uses the same rule, so no
// two seats own the same boarder.
int TSoakSeat::OwnBoarder()
{
    QList<int> mine;
    for (const int id : m_ledger.Boarders()) {
        if (id % m_setup.seats == m_setup.seat - 1)
            mine.append(id);
    }
    return mine.isEmpty() ? 0 : mine.at(Random(0, int(mine.size()) - 1));
}

bool TSoakSeat::Templates()
{
    // Written out at the boarder's own seat, like his typed orders; what the templates left is
    // read into the model afterwards, since no one else writes his orders meanwhile.
    const int boarderId = OwnBoarder();
    // With no boarder of its own yet, the seat does nothing and the operation counts as done.
    if (boarderId == 0)
        return true;
    const QDate month = AnyMonth();
    m_pending.boarderId = boarderId;
    m_pending.month = month;
    TSablony::TRequest request;
    request.scope = TSablony::TScope::Boarder;
    request.id = boarderId;
    request.first = month;
    request.last = TSablony::MonthLast(month);
    // Touched before the run starts, so the month is listed even if the run fails midway.
    m_ledger.Touch(boarderId, month);
    m_pending.start = m_model.Stamp();
    const auto result = TSablony(m_setup.mainSetFile).Run(request);
    m_refusal = result.message;
    // Both the template run and its price split must succeed.
    if (!result.ok || !result.splitOk)
        return false;
    // The month read back is recorded as acknowledged, between the stamp taken before the run and
    // a fresh stamp taken now.
    return RecordMonth(boarderId, month, m_pending.start, m_model.Stamp(), Origin());
}

bool TSoakSeat::Orders()
{
    // Half of the edits go to the group every seat and web client types into at once, the
    // others to a boarder of this seat's own.
    const QList<int> shared = m_ledger.Shared();
    // A shared boarder is taken when the seat owns none, or on a coin flip when a shared group
    // exists; with no shared group, AnyBoarder is used.
    int boarderId = OwnBoarder();
    if (boarderId == 0 || (!shared.isEmpty() && Random(0, 1) == 0))
        boarderId = shared.isEmpty() ? AnyBoarder() : shared.at(Random(0, int(shared.size()) - 1));
    const QDate month = AnyMonth();
    // Stamped before the load: whatever the save merges against what it loaded happens after.
    m_pending.start = m_model.Stamp();
    TObjednavky grid(m_setup.mainSetFile);
    if (!grid.Load(boarderId, 1, month, true))
        return false;
    if (grid.Columns().isEmpty())
        return true; // no period of his reaches the month: nothing to order
    m_pending.boarderId = boarderId;
    // Cells are counted from the grid's first day, not from the day drawn.
    m_pending.month = grid.First();
    TObjednavkyList changes;
    changes.Resize(int(grid.Columns().size()));
    // A cell typed "0" is modelled as -1 (no order) and "*" as 0 pieces. "1" appears twice in the
    // list, so it is drawn twice as often.
    static const QStringList texts{u"1"_s, u"2"_s, u"3"_s, u"*"_s, u"0"_s, u"1"_s};
    // Keyed by (column, day), so a cell drawn again replaces its modelled value with the later
    // text.
    QMap<QPair<int, int>, TCell> cells;
    const int count = Random(1, 4);
    for (int i = 0; i < count; ++i) {
        const int column = Random(0, int(grid.Columns().size()) - 1);
        const int day = Random(1, grid.Days());
        const QString text = texts.at(Random(0, int(texts.size()) - 1));
        changes.Record(column, day, text);
        TCell cell;
        // Day d of the grid is First() plus d − 1, and the course is the column's.
        cell.cell = {boarderId, grid.First().addDays(day - 1), grid.Columns().at(column).courseId};
        cell.value = text == u"0"_s ? -1 : text == u"*"_s ? 0 : text.toInt();
        cells.insert({column, day}, cell);
    }
    m_pending.cells = cells.values();
    m_ledger.Touch(boarderId, grid.First());
    // Set just before Save, so Run and Settle record the cells even when the save fails or is cut.
    m_pending.saved = true;
    const int failed = grid.Save(changes, TObjednavky::Ordered, nullptr);
    // The end stamp is taken after the answer, whatever it was.
    m_pending.end = m_model.Stamp();
    if (failed != 0)
        return false;
    Record(TSoakModel::TOutcome::Acknowledged);
    // After an acknowledged save the same cells are read back and queued for the model.
    return ReadBack();
}

bool TSoakSeat::Split()
{
    const QDate month = AnyMonth();
    // Mostly one boarder's month, as a save splits it; now and then the whole canteen's.
    const int boarderId = Random(0, 4) == 0 ? 0 : AnyBoarder();
    // One draw in five gives boarder 0, the whole canteen. The range is the drawn month from its
    // first day to its last.
    return TDotCeny(m_setup.mainSetFile)
        .Prepare(boarderId, month, month.addDays(month.daysInMonth() - 1));
}

bool TSoakSeat::NightlySplit()
{
    const QDate month = AnyMonth();
    QProcess tool;
    // The command gets the seat's own data source and runs the split outside this process.
    tool.start(m_setup.velimo,
               {u"--dsn"_s, m_setup.connection, u"prices"_s, month.toString(u"yyyy-MM-dd"_s),
                month.addDays(month.daysInMonth() - 1).toString(u"yyyy-MM-dd"_s)});
    // It has two minutes to finish; a timeout, a crash or a nonzero exit code all count as
    // failure.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0) {
        // When QProcess reports no error of its own, the command's stderr explains the failure;
        // otherwise Qt's error text does.
        const QString error = tool.error() == QProcess::UnknownError
                                  ? QString::fromUtf8(tool.readAllStandardError()).simplified()
                                  : tool.errorString();
        m_ledger.Failure(u"rozpis velimo"_s, u"kód %1: %2"_s.arg(tool.exitCode()).arg(error));
        return false;
    }
    return true;
}

bool TSoakSeat::Terminals()
{
    const QDate day = AnyDay();
    // The Monday of the week drawn: dayOfWeek is 1 on Monday, so a Thursday (4) goes back three
    // days.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    m_pending.month = monday;
    const QStringList common{u"--dsn"_s, m_setup.connection, u"terminal"_s,        u"--mode"_s,
                             u"1"_s,     u"--router"_s,      m_setup.routerFolder, u"--source"_s,
                             u"4"_s};
    // What a cut or refused exchange left in the terminals comes back first; a download with
    // no data there does nothing.
    const QList<QStringList> actions{
        {u"download"_s},
        {u"send"_s, monday.toString(u"yyyy-MM-dd"_s), monday.addDays(7).toString(u"yyyy-MM-dd"_s)},
        {u"download"_s}};
    for (const QStringList &action : actions) {
        QProcess tool;
        tool.start(m_setup.velimo, common + action);
        // A timeout or a crash is a failure. A nonzero exit becomes a refusal, headed by the
        // action and carrying the first line of stderr.
        if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit) {
            m_ledger.Failure(u"terminály"_s, tool.errorString());
            return false;
        }
        if (tool.exitCode() != 0) {
            // Another seat holds the terminals, or they still hold data sent before.
            const QStringList lines
                = QString::fromUtf8(tool.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
            m_refusal = action.first() + u": "_s + lines.value(0).simplified();
            return false;
        }
    }
    return true;
}

bool TSoakSeat::Payment(int op)
{
    const int boarderId = AnyBoarder();
    const auto boarder = TZapisPlatby::ReadBoarder(boarderId);
    if (!boarder)
        return false;
    TPaymentContext context;
    context.mainSetFile = m_setup.mainSetFile;
    // Seats alternate between desks 1 and 2 by parity: seat 1 uses desk 2, seat 2 uses desk 1.
    const int desk = 1 + m_setup.seat % 2;
    context.pokladnaId = [desk] { return desk; };
    context.userId = [] { return 1; };
    context.userName = [] { return u"Správce"_s; };
    // One payment in six is a chip deposit of exactly 100.
    const bool chip = Random(0, 5) == 0;
    TZapisPlatby::TPayment payment;
    payment.date = AnyDay();
    // Amounts run from -50 to 600 crowns. The hellers are not padded, so "12,5" means 12 crowns 50
    // hellers, not 5.
    payment.amountText = chip ? u"100"_s : u"%1,%2"_s.arg(Random(-50, 600)).arg(Random(0, 99));
    // An amount with a zero crown part, such as "0,7", is replaced by 10.
    if (payment.amountText.startsWith(u"0,"_s))
        payment.amountText = u"10"_s;
    payment.methodId = 1;
    payment.methodText = u"Hotovost"_s;
    payment.kindId = chip ? 2 : 1;
    payment.kindText = chip ? u"Záloha za čip"_s : u"Stravné"_s;
    // The note names the seat and the operation, so it is unique in the run and lets Settle find
    // the row.
    payment.note = u"soak %1/%2"_s.arg(m_setup.seat).arg(op);
    m_pending.note = payment.note;
    m_pending.boarderId = boarderId;
    // The amount as the operator means what he typed: "-3,5" is minus three crowns fifty.
    m_pending.hellers = qRound64(QString(payment.amountText).replace(u',', u'.').toDouble() * 100);
    // The hellers come from the typed text read as a decimal: "12,7" becomes 12.7 and then 1270.
    // Only payments that are not chip deposits move the account.
    m_pending.account = !chip;
    const auto outcome = TZapisPlatby(context).Save(*boarder, payment, false);
    if (outcome.result != TZapisPlatby::TResult::Saved)
        return false;
    // Expected only once saved. A cut save is settled by Settle from what its note finds.
    m_ledger.ExpectPayment(payment.note, {TSoakLedger::TExpect::Present, boarderId,
                                          m_pending.hellers, m_pending.account});
    // Remembered for this seat's deletions, with the number counted from its leading digits.
    m_payments.append({outcome.paymentId, payment.note, LeadingNumber(outcome.number)});
    // Read back: the row the desk acknowledged, as typed.
    TADOQueryX query(nullptr, u"SoakPlatbaZpet"_s);
    if (!query.OpenFormat(u"SELECT Stravnik_Id, ROUND(Castka * 100) AS Hellers, DruhPlatby_Id "
                          "FROM tplatby WHERE Platba_Id = %0:d"_s,
                          {outcome.paymentId}))
        return false;
    // Any mismatch, a missing row included, is a violation rather than a failure; the operation
    // still counts as done.
    if (!query.HasRecords() || query.AsInteger(u"Stravnik_Id"_s) != boarderId
        || query.AsInt64(u"Hellers"_s) != m_pending.hellers
        || query.AsInteger(u"DruhPlatby_Id"_s) != payment.kindId)
        m_ledger.Violation(u"platba „%1“ (%2, semínko %3) čtena zpět jako %4: strávník %5, %6 hal., "
                           "druh %7; zapsáno: strávník %8, %9 hal."_s.arg(payment.note, Origin())
                               .arg(m_setup.seed)
                               .arg(query.HasRecords() ? u"řádek"_s : u"chybí"_s)
                               .arg(query.AsInteger(u"Stravnik_Id"_s))
                               .arg(query.AsInt64(u"Hellers"_s))
                               .arg(query.AsInteger(u"DruhPlatby_Id"_s))
                               .arg(boarderId)
                               .arg(m_pending.hellers));
    return true;
}

bool TSoakSeat::DeletePayment()
{
    // With no payment of this seat's to delete, the operation is done with nothing done.
    if (m_payments.isEmpty())
        return true;
    const qsizetype index = Random(0, int(m_payments.size()) - 1);
    const TOwnPayment payment = m_payments.at(index);
    m_pending.paymentId = payment.id;
    m_pending.note = payment.note;
    m_pending.number = payment.number;
    // A refused or failed deletion leaves the list and the ledger as they were.
    if (TPlatebniDenik::DeletePayment(payment.id).outcome != TPlatebniDenik::TDeletion::Deleted)
        return false;
    m_payments.removeAt(index);
    m_ledger.ExpectPayment(payment.note, TSoakLedger::TExpect::Absent);
    // Method 1 is the one every payment of Payment() uses, so its number goes back to that
    // counter.
    m_ledger.NumberGivenBack(1, payment.number);
    return true;
}

bool TSoakSeat::ChipAssign(int op)
{
    const int boarderId = AnyBoarder();
    const QList<TBoarderPeriod> periods = TBoarderRecords::Periods(boarderId);
    if (periods.isEmpty())
        return false;
    TAktualizaceStrav terminals;
    TCipyContext context;
    context.mainSetFile = m_setup.mainSetFile;
    context.terminals = &terminals;
    TCipy cipy(context);
    // The seat goes in the top byte and the operation below it, as eight upper-case hex digits:
    // seat 3 and operation 42 give 0300002A.
    const QString code = QString::number((uint(m_setup.seat) << 24) | uint(op), 16)
                             .rightJustified(8, u'0')
                             .toUpper();
    const qint64 chipId = cipy.AddChip(code);
    // AddChip gives the chip's id; a value of 0 or less means the chip was not added.
    if (chipId <= 0)
        return false;
    // The chip is assigned to the boarder's latest period.
    return cipy.AssignChip(periods.constLast().id, int(chipId));
}

bool TSoakSeat::ChipBlock(bool block)
{
    // The context only holds a pointer to `terminals`; both are locals here, so the pointer stays
    // good for the whole call.
    TAktualizaceStrav terminals;
    TCipyContext context;
    context.mainSetFile = m_setup.mainSetFile;
    context.terminals = &terminals;
    TCipy cipy(context);
    const int boarderId = AnyBoarder();
    return block ? cipy.Block(boarderId) : cipy.Unblock(boarderId);
}

bool TSoakSeat::ChipTakeBack()
{
    const int boarderId = AnyBoarder();
    const QList<TBoarderPeriod> periods = TBoarderRecords::Periods(boarderId);
    if (periods.isEmpty())
        return false;
    TAktualizaceStrav terminals;
    TCipyContext context;
    context.mainSetFile = m_setup.mainSetFile;
    context.terminals = &terminals;
    return TCipy(context).TakeBack(boarderId, periods.constLast().id);
}

bool TSoakSeat::CashDesk()
{
    TPaymentContext context;
    context.mainSetFile = m_setup.mainSetFile;
    context.userId = [] { return 1; };
    context.userName = [] { return u"Správce"_s; };
    // Income or withdrawal on a coin flip, at desk 1 or 2, for 1 to 900 crowns; success is a
    // positive result.
    const auto operation
        = Random(0, 1) == 0 ? TPokladna::TOperation::Prijem : TPokladna::TOperation::Odvod;
    return TPokladna(context).Write(operation, Random(1, 2), AnyDay(),
                                    u"%1,%2"_s.arg(Random(1, 900)).arg(Random(0, 99)))
           > 0;
}

bool TSoakSeat::ImportBoarders(int op)
{
    // A small delimited file of new boarders (first name, surname, category by its text)
    // through the velimo command, written whole or not at all.
    m_pending.note = u"I%1-%2-"_s.arg(m_setup.seat).arg(op);
    // The note is a name prefix unique to the seat and the operation. Each imported first name is
    // the prefix plus the row's index, so AddImported finds all of them with one LIKE.
    m_pending.items = Random(1, 3);
    QByteArray bytes;
    // Each row holds first name, surname and category text; the --columns map below places them.
    for (int i = 0; i < m_pending.items; ++i)
        bytes += (m_pending.note + QString::number(i) + u";Dovezená;Zaměstnanci\n"_s).toUtf8();
    // Written into the seat's own folder under the operation number, so seats never share a file.
    const QString file = m_files.filePath(u"import%1.txt"_s.arg(op));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    out.close();
    QProcess tool;
    tool.start(m_setup.velimo, {u"--dsn"_s, m_setup.connection, u"import"_s, u"boarders"_s, file,
                                u"--columns"_s, u"1,2,0,0,0,3"_s, u"--from"_s,
                                m_setup.first.toString(u"d.M.yyyy"_s), u"--add-missing"_s});
    // On a timeout or a nonzero exit, the first 300 characters of stderr become the refusal, so
    // Run counts the operation as refused unless error boxes came too.
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
        m_refusal = u"kód %1: %2"_s.arg(tool.exitCode())
                        .arg(QString::fromUtf8(tool.readAllStandardError()).simplified().left(300));
        return false;
    }
    return AddImported();
}

bool TSoakSeat::AddImported()
{
    TADOQueryX query(nullptr, u"SoakImport"_s);
    // A LIKE on the prefix finds every boarder this import made.
    if (!query.OpenFormat(u"SELECT Stravnik_Id FROM tstravnicistat WHERE StravnikJmeno LIKE "
                          "\"%0:s%%\""_s,
                          {m_pending.note}))
        return false;
    // All or nothing: no row means nothing was written, which is accepted; any count in between is
    // a violation.
    if (query.RecordCount() != 0 && query.RecordCount() != m_pending.items)
        m_ledger.Violation(u"import „%1“ zapsal %2 z %3 strávníků"_s.arg(m_pending.note)
                               .arg(query.RecordCount())
                               .arg(m_pending.items));
    // Each boarder found joins the model and the ledger, so later operations use him.
    for (query.First(); !query.Eof(); query.Next()) {
        m_model.Model(query.AsInteger(u"Stravnik_Id"_s));
        m_ledger.AddBoarder(query.AsInteger(u"Stravnik_Id"_s));
    }
    return true;
}

bool TSoakSeat::Invoice()
{
    // The firm pays contribution 1 and the chip deposits of the category: a month is invoiced
    // with the shared numbering and posted as payments at once.
    const QDate month = AnyMonth();
    // The local settings file lies in the seat's own folder.
    TFakturace store(m_setup.mainSetFile, m_files.filePath(u"LocalSet.dat"_s));
    // A month invoiced and posted already is corrected by a credit note, as after a change of
    // the orders (the month may then be invoiced anew); one invoiced but not posted is posted;
    // otherwise it is invoiced. Another seat may do the same at once: one of them is refused.
    const qint64 invoiced = OpenFmtInteger(
        u"SELECT MIN(f.Faktury_Id) AS N FROM tfaktury f JOIN tfakturyradky h ON h.Faktura_Id = "
        "f.Faktury_Id AND h.Druh = 0 WHERE f.FirmaPlatce_Id = 2 AND f.DatumOd = \"%0:s\" AND "
        "h.Stav <> %1:d AND h.Puvodni_Id = 0 AND NOT EXISTS (SELECT 1 FROM tfakturyradky c "
        "WHERE c.Druh = 0 AND c.Puvodni_Id = f.Faktury_Id)"_s,
        u"N"_s, {month, int(TFakturace::Stornovana)});
    // A result of 0 or less means no open invoice of payer 2 for the month, so the month is
    // invoiced below.
    if (invoiced > 0) {
        // An invoice posted already is credited on the month's last day; one not yet posted is
        // posted.
        const auto done = store.PostedCount(int(invoiced)) > 0
                              ? store.Credit(int(invoiced), TSablony::MonthLast(month), 1)
                              : store.Post(int(invoiced), TSablony::MonthLast(month), 1);
        // The message and detail are kept either way; only ok decides whether the operation is
        // done.
        m_refusal = done.message + u" "_s + done.detail;
        return done.ok;
    }
    TFakturace::TIssue issue;
    issue.od = month;
    issue.do_ = TSablony::MonthLast(month);
    issue.payerId = 2;
    issue.issuerId = 1;
    issue.date = issue.do_;
    // Issue fills `numbers` with the invoices it made. Each is looked up by its number and posted
    // on the issue date.
    QStringList numbers;
    const auto issued = store.Issue(issue, numbers);
    if (!issued.ok) {
        m_refusal = issued.message + u" "_s + issued.detail;
        return false;
    }
    for (const QString &number : std::as_const(numbers)) {
        const qint64 id
            = OpenFmtInteger(u"SELECT Faktury_Id FROM tfaktury WHERE FakturaCislo = \"%0:s\""_s,
                             u"Faktury_Id"_s, {number});
        const auto posted = store.Post(int(id), issue.date, 1);
        if (!posted.ok) {
            m_refusal = posted.message + u" "_s + posted.detail;
            return false;
        }
    }
    return true;
}

bool TSoakSeat::BankStatement()
{
    // Each seat's statements carry dates of their own: a date imported once is refused again.
    const QDate date = QDate(2010, 1, 1).addDays((m_setup.seat - 1) * 1000 + m_statements++);
    // The date is offset by 1000 days per seat, and m_statements advances on every call, so no
    // date repeats within a seat nor, below a thousand statements, between seats.
    const QList<int> symbols = m_ledger.WithSymbol();
    // With no boarder carrying a symbol yet, there is nothing to import.
    if (symbols.isEmpty())
        return true;
    TStatementWriter writer(2);
    writer.AddStatement(date);
    const int items = Random(1, 3);
    TSoakLedger::TStatement statement;
    for (int i = 0; i < items; ++i) {
        const int crowns = Random(50, 800);
        const int hellers = Random(0, 99);
        auto item = writer.Credit(crowns, hellers);
        const int boarderId = symbols.at(Random(0, int(symbols.size()) - 1));
        // The symbol is the boarder's id padded with zeros to ten digits: 42 gives 0000000042.
        item.symbol = QString::number(boarderId).rightJustified(10, u'0');
        item.booking = m_setup.first.addDays(Random(0, 80));
        writer.AddItem(item);
        // The ledger keeps each credit in hellers: 123 crowns 45 hellers give 12345.
        statement.credits.append({boarderId, qint64(crowns) * 100 + hellers});
    }
    // Named after the counter just advanced, so no two statement files of a seat share a name.
    const QString file = m_files.filePath(u"vypis%1.gpc"_s.arg(m_statements));
    if (!writer.Save(file))
        return false;
    // Remembered before the import, so a cut import can be settled by its date, its items and its
    // credits.
    m_pending.statement = date;
    m_pending.items = items;
    m_pending.credits = statement.credits;
    TImportPlatby bank(m_setup.mainSetFile);
    // The seats write statements of one account in no common order, so their balances cannot
    // chain: imported as unreconciled, which the soak does not look at.
    const auto imported = bank.ImportStatement(2, file, QDate::currentDate(), true);
    // A refused import leaves the ledger without the statement; the date is used up all the same.
    if (!imported.ok) {
        m_refusal = imported.message + u" "_s + imported.detail;
        return false;
    }
    // Recorded as unpaired before the pairing, so a failed pairing leaves the ledger true to the
    // database.
    m_ledger.SetStatement(date, statement);
    m_statementDates.append(date);
    // Paired at the seat's desk, chosen by the same parity as in Payment.
    const auto paired = bank.PairStatement(date, false, 1 + m_setup.seat % 2, 1);
    if (!paired.ok) {
        m_refusal = paired.message + u" "_s + paired.detail;
        return false;
    }
    statement.paired = true;
    m_ledger.SetStatement(date, statement);
    // The statement is read back against the paired state just recorded.
    return StatementReadBack(date);
}

bool TSoakSeat::StatementReadBack(const QDate &date)
{
    // The payments that came from the statement's import lines are compared with the ledger: all
    // credits when paired, nothing when not.
    const TSoakLedger::TStatement statement = m_ledger.Statements().value(date);
    TADOQueryX query(nullptr, u"SoakVypisZpet"_s);
    if (!query.OpenFormat(u"SELECT p.Stravnik_Id, ROUND(p.Castka * 100) AS Hellers FROM tplatby "
                          "AS p JOIN timportplatby AS i ON i.ImportPlatby_Id = p.ImportPlatby_Id "
                          "WHERE i.Typ = 1 AND i.VypisDatum = \"%0:s\""_s,
                          {date}))
        return false;
    QList<QPair<int, qint64>> found;
    for (query.First(); !query.Eof(); query.Next())
        found.append({query.AsInteger(u"Stravnik_Id"_s), query.AsInt64(u"Hellers"_s)});
    QList<QPair<int, qint64>> expected = statement.paired ? statement.credits
                                                          : QList<QPair<int, qint64>>();
    // Both lists are sorted, so the order of rows does not matter, but duplicates must match in
    // count.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    if (found != expected) {
        const auto text = [](const QList<QPair<int, qint64>> &rows) {
            QStringList parts;
            for (const auto &[boarderId, hellers] : rows)
                parts.append(u"%1: %2 hal."_s.arg(boarderId).arg(hellers));
            // "nic" marks an empty side.
            return parts.isEmpty() ? u"nic"_s : parts.join(u", "_s);
        };
        m_ledger.Violation(u"výpis z %1 (%2, semínko %3): placeno %4, čekáno %5"_s
                               .arg(date.toString(u"d.M.yyyy"_s), Origin())
                               .arg(m_setup.seed)
                               .arg(text(found), text(expected)));
    }
    return true;
}

bool TSoakSeat::Unpair()
{
    // A statement of this seat's: one paid is undone, one undone is paid again.
    if (m_statementDates.isEmpty())
        return true;
    const QDate date = m_statementDates.at(Random(0, int(m_statementDates.size()) - 1));
    TSoakLedger::TStatement statement = m_ledger.Statements().value(date);
    m_pending.statement = date;
    TImportPlatby bank(m_setup.mainSetFile);
    TImportPlatby::TPairResult result;
    if (statement.paired) {
        // The statement's first import line stands for the whole statement in the undoing.
        const qint64 line = OpenFmtInteger(u"SELECT MIN(ImportPlatby_Id) AS N FROM timportplatby "
                                           "WHERE VypisDatum = \"%0:s\""_s,
                                           u"N"_s, {date});
        if (line <= 0)
            return false;
        // The numbers of the payments the undoing deletes go back to their counter.
        TADOQueryX numbers(nullptr, u"SoakVypisCisla"_s);
        // Read before UnpairStatement, which deletes these rows. Kept in m_pending, so Settle can
        // give the numbers back when a cut undoing went through.
        if (!numbers.OpenFormat(u"SELECT p.CisloDokladu FROM tplatby AS p JOIN timportplatby AS i "
                                "ON i.ImportPlatby_Id = p.ImportPlatby_Id WHERE i.Typ = 1 AND "
                                "i.VypisDatum = \"%0:s\" AND p.ZpusobPlatby_Id = 4"_s,
                                {date}))
            return false;
        QList<qint64> given;
        for (numbers.First(); !numbers.Eof(); numbers.Next())
            given.append(LeadingNumber(numbers.AsString(u"CisloDokladu"_s)));
        m_pending.numbers = given;
        result = bank.UnpairStatement(line, 1 + m_setup.seat % 2, 1);
        // Numbers are given back only after success; a cut undoing is settled by Settle.
        if (result.ok) {
            for (const qint64 number : std::as_const(given))
                m_ledger.NumberGivenBack(4, number);
        }
    } else {
        result = bank.PairStatement(date, true, 1 + m_setup.seat % 2, 1);
    }
    if (!result.ok) {
        m_refusal = result.message + u" "_s + result.detail;
        return false;
    }
    // The state flips only on success, and the statement is then read back against the new state.
    statement.paired = !statement.paired;
    m_ledger.SetStatement(date, statement);
    return StatementReadBack(date);
}

bool TSoakSeat::ImportUpdate(int op)
{
    // The street of a few of this seat's boarders, found by their symbol: the update mode of the
    // boarder import through the velimo command; what it wrote is read back.
    QMap<QString, QPair<int, QString>> rows; // symbol -> boarder, street
    // Up to three draws among the seat's own boarders. Only those with a symbol can be found by
    // it, and a boarder drawn twice keeps the later street, since the rows are keyed by symbol.
    for (int i = 0; i < 3; ++i) {
        const int boarderId = OwnBoarder();
        if (boarderId == 0 || !m_ledger.WithSymbol().contains(boarderId))
            continue;
        rows.insert(QString::number(boarderId),
                    {boarderId, u"Soaková %1/%2-%3"_s.arg(m_setup.seat).arg(op).arg(i)});
    }
    if (rows.isEmpty())
        return true;
    QByteArray bytes;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        bytes += (it.key() + u';' + it->second + u'\n').toUtf8();
    const QString file = m_files.filePath(u"aktualizace%1.txt"_s.arg(op));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    out.close();
    QProcess tool;
    tool.start(m_setup.velimo,
               {u"--dsn"_s, m_setup.connection, u"import"_s, u"boarders"_s, file, u"--columns"_s,
                u"0,0,1,0,0,0,0,0,0,0,0,0,2"_s, u"--join"_s, u"vs"_s, u"--update"_s, u"ulice"_s});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
        m_ledger.Failure(u"aktualizace strávníků"_s,
                         u"kód %1: %2"_s.arg(tool.exitCode())
                             .arg(QString::fromUtf8(tool.readAllStandardError())
                                      .simplified()
                                      .left(300)));
        return false;
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        // A read the restart cut says nothing of what the import wrote.
        TADOQueryX street(nullptr, u"SoakUliceZpet"_s);
        // A failed read returns false and leaves the outcome to Run; a count of zero after a good
        // read is a violation.
        if (!street.OpenFormat(u"SELECT COUNT(*) AS N FROM tstravnici WHERE Stravnik_Id = %0:d "
                               "AND StravnikUliceCislo = \"%1:s\""_s,
                               {it->first, it->second})
            || !street.HasRecords())
            return false;
        if (street.AsInt64(u"N"_s) == 0)
            m_ledger.Violation(u"aktualizační import (%1, semínko %2): strávník %3 nemá ulici „%4“"_s
                                   .arg(Origin())
                                   .arg(m_setup.seed)
                                   .arg(it->first)
                                   .arg(it->second));
    }
    return true;
}

bool TSoakSeat::ImportTvkList(int op)
{
    // The predecessor's list with two new people, their personal numbers (which become their
    // ids) from the top of the range down, one range per seat, so none meets another's.
    QTemporaryDir folder;
    // The temporary folder and its table are removed when the function returns, after the command
    // has run.
    QList<QStringList> rows;
    QList<int> ids;
    for (int i = 0; i < 2; ++i) {
        // Ids count down from 999999, 10000 per seat: seat 2's first is 989999, then 989998. m_tvk
        // keeps counting across operations.
        const int id = 999999 - (m_setup.seat - 1) * 10000 - m_tvk++;
        ids.append(id);
        rows.append({QString::number(id), u"Předchůdcová"_s, u"T%1-%2-%3"_s.arg(m_setup.seat).arg(op).arg(i),
                     u"Zaměstnanci"_s});
    }
    // A DBF table with four columns: the numeric personal number, the surname, the first name and
    // the category text.
    if (!TTvkFolder::WriteTable(QDir(folder.path()).filePath(u"SezStrav.dbf"_s),
                                {{"OSCIS", 'N', 6}, {"PRIJM", 'C', 20}, {"JMENO", 'C', 15},
                                 {"KATEG", 'C', 15}},
                                rows))
        return false;
    QProcess tool;
    tool.start(m_setup.velimo, {u"--dsn"_s, m_setup.connection, u"import"_s, u"tvk-list"_s,
                                folder.path()});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
        m_ledger.Failure(u"import TVK"_s, u"kód %1: %2"_s.arg(tool.exitCode())
                                              .arg(QString::fromUtf8(tool.readAllStandardError())
                                                       .simplified()
                                                       .left(300)));
        return false;
    }
    for (const int id : std::as_const(ids)) {
        // Exactly one period of category 1 is expected for each imported person. A failed count
        // returns false; a wrong count is a violation, and that person is not modelled.
        const qint64 periods = CountOf(u"SELECT COUNT(*) AS N FROM tstravnici WHERE Stravnik_Id = "
                                       "%0:d AND Kategorie_Id = 1"_s,
                                       {id});
        if (periods < 0)
            return false;
        if (periods != 1) {
            m_ledger.Violation(u"import TVK (%1): strávník %2 nemá právě jednu platnost"_s
                                   .arg(Origin())
                                   .arg(id));
            continue;
        }
        m_model.Model(id);
        m_ledger.AddBoarder(id);
    }
    return true;
}

bool TSoakSeat::ImportVis()
{
    // The other system is one database: one seat at a time writes it and imports from it. Its
    // orders of a week replace what it brought before; its boarders' orders come from nowhere
    // else, so every cell of the week is known.
    static QMutex vis;
    // The mutex is a function static shared by every seat, so only one seat at a time writes the
    // other system's orders and imports them.
    QMutexLocker lock(&vis);
    if (m_setup.visBoarders.isEmpty())
        return true;
    const QDate day = AnyDay();
    const QDate from = day.addDays(1 - day.dayOfWeek());
    const QDate to = std::min(from.addDays(6), m_setup.last);
    QStringList values;
    QList<TCell> cells;
    for (const int boarderId : m_setup.visBoarders) {
        // A boarder the file brings no order for loses what it brought him before, as the
        // others do: his orders were cancelled there.
        for (QDate date = std::max(from, m_setup.first); date <= to; date = date.addDays(1)) {
            // Days before the soak's first day are skipped, and the week is cut at the soak's last
            // day too.
            for (const int courseId : {1, 2}) {
                // Pieces from -2 to 2: zero or less means no order (-1 in the model, no row
                // written), so about three cells in five are empty.
                const int pieces = Random(-2, 2);
                cells.append({{boarderId, date, courseId}, pieces > 0 ? pieces : -1});
                if (pieces <= 0)
                    continue;
                values.append(FormatSql(u"(\"%0:s\", \"%1:d\", \"%2:s\", NOW(), %3:d, 1)"_s,
                                        {date, boarderId, courseId == 1 ? u"OB"_s : u"VE"_s,
                                         pieces}));
            }
        }
    }
    // The whole table is emptied first, so the file's week replaces whatever was there; an empty
    // week still deletes.
    if (ExecSQLFmt(u"DELETE FROM %0:s.OBJEDNAV"_s, {TSqlFragment{m_setup.visDatabase}}) < 0
        || (!values.isEmpty()
            && ExecSQLFmt(u"INSERT INTO %0:s.OBJEDNAV VALUES %1:s"_s,
                          {TSqlFragment{m_setup.visDatabase}, TSqlFragment{values.join(u", "_s)}})
                   < 0))
        return false;
    TVisImport::TSettings settings;
    settings.dataSource = m_setup.visSource;
    settings.join[TVisImport::JOsobniCislo] = true;
    settings.links = {u"1"_s, u"2"_s};
    settings.from = from;
    settings.to = to;
    settings.mainSetFile = m_setup.mainSetFile;
    // All cells, the empty ones included, are recorded, since the import makes the week match the
    // file.
    m_pending.cells = cells;
    m_pending.saved = true;
    m_pending.start = m_model.Stamp();
    const auto result = TVisImport::ImportOrders(settings);
    m_pending.end = m_model.Stamp();
    // Written but not split: the cells are recorded as acknowledged, the months are split again,
    // and `saved` is cleared so Run does not record them a second time as failed.
    if (!result.done && result.unsplit) {
        // Written, not split: the orders stand and the operator runs the split again.
        Record(TSoakModel::TOutcome::Acknowledged);
        if (!TDotCeny(m_setup.mainSetFile)
                 .Prepare(0, TSablony::MonthFirst(from), TSablony::MonthLast(to)))
            m_ledger.Failure(u"import VIS"_s, u"rozpis po importu se nezdařil"_s);
        m_pending.saved = false;
        m_refusal = result.message;
        return false;
    }
    if (!result.done) {
        m_refusal = result.message;
        return false;
    }
    // Conflicts with other orders are a violation, yet the import still counts as done.
    if (result.conflicts > 0)
        m_ledger.Violation(u"import VIS (%1): %2 objednávek narazilo na cizí: %3"_s.arg(Origin())
                               .arg(result.conflicts)
                               .arg(result.conflictList.join(u"; "_s)));
    Record(TSoakModel::TOutcome::Acknowledged);
    // ReadBack reads one boarder at a time, so the cells are narrowed to each boarder in turn and
    // then restored.
    for (const int boarderId : m_setup.visBoarders) {
        m_pending.boarderId = boarderId;
        const QList<TCell> all = m_pending.cells;
        m_pending.cells.clear();
        for (const TCell &cell : all) {
            if (cell.cell.boarderId == boarderId)
                m_pending.cells.append(cell);
        }
        if (!ReadBack())
            return false;
        m_pending.cells = all;
    }
    return true;
}

void TSoakSeat::Settle()
{
    const QString &kind = m_pending.kind;
    // The boarder is found by his unique first name; no row means nothing was committed.
    if (kind == u"nový strávník"_s) {
        const qint64 boarderId = OpenFmtInteger(
            u"SELECT Stravnik_Id FROM tstravnicistat WHERE StravnikJmeno = \"%0:s\""_s,
            u"Stravnik_Id"_s, {m_pending.note});
        if (boarderId <= 0)
            return; // wholly absent
        const qint64 periods = CountOf(
            u"SELECT COUNT(*) AS N FROM tstravnici WHERE Stravnik_Id = %0:d"_s, {boarderId});
        // A count that could not be read (-1) is not judged.
        if (periods >= 0 && periods != 1)
            m_ledger.Violation(
                u"nový strávník %1 přerušený restartem nemá právě jednu platnost"_s.arg(boarderId));
        // The operator saves the category again after the failure.
        ExecSQLFmt(u"UPDATE tstravnici SET Kategorie_Id = 1, StravnikVarSymbol = \"%1:s\" "
                   "WHERE Stravnik_Id = %0:d"_s,
                   {boarderId, QString::number(boarderId)});
        // The repeated update is keyed by the boarder's id rather than by one period, and its
        // result is not checked before the boarder is registered.
        m_model.Model(int(boarderId));
        m_ledger.AddBoarder(int(boarderId));
        m_ledger.AddWithSymbol(int(boarderId));
    } else if ((kind == u"objednávky"_s || kind == u"šablony"_s) && m_pending.boarderId > 0) {
        // A save cut by the restart may or may not have been committed; templates wrote on a
        // boarder only this seat writes, so what they left is read.
        m_pending.end = m_model.Stamp();
        // The end stamp was taken after the reconnect, since the cut save may have committed at
        // any moment up to it.
        if (m_pending.saved)
            Record(TSoakModel::TOutcome::Uncertain);
        if (kind == u"šablony"_s)
            RecordMonth(m_pending.boarderId, m_pending.month, m_pending.start, m_pending.end,
                        Origin());
        // The operator saves again: the month is split whatever the cut left.
        for (int attempt = 0;; ++attempt) {
            // Up to six tries, a second apart, with a reconnect between them; each failed try is
            // recorded, and the sixth is also a violation.
            if (TDotCeny(m_setup.mainSetFile)
                    .Prepare(m_pending.boarderId, m_pending.month,
                             m_pending.month.addDays(m_pending.month.daysInMonth() - 1)))
                break;
            m_ledger.Failure(kind, u"nový rozpis po restartu se nezdařil"_s);
            if (attempt == 5) {
                m_ledger.Violation(u"měsíc %1 strávníka %2 nejde po restartu rozepsat"_s
                                       .arg(m_pending.month.toString(u"M/yyyy"_s))
                                       .arg(m_pending.boarderId));
                break;
            }
            QThread::msleep(1000);
            Reconnect();
        }
    } else if (kind == u"import VIS"_s && m_pending.saved) {
        m_pending.end = m_model.Stamp();
        Record(TSoakModel::TOutcome::Uncertain);
        // The import commits its orders before it splits them: the operator runs it again,
        // which ends with the split of its months.
        const QDate from = m_pending.cells.isEmpty() ? m_setup.first
                                                     : m_pending.cells.constFirst().cell.day;
        // The first cell's day is the earliest, since the cells were built from the week's start;
        // with no cells the soak's first day is used.
        if (!TDotCeny(m_setup.mainSetFile)
                 .Prepare(0, TSablony::MonthFirst(from), TSablony::MonthLast(from.addDays(6))))
            m_ledger.Failure(kind, u"rozpis po restartu se nezdařil"_s);
    } else if (kind == u"platba"_s) {
        TADOQueryX query(nullptr, u"SoakPlatba"_s);
        // The payment is looked up by its unique note: more than one row is a violation, and no
        // row means the save never committed.
        if (!query.OpenFormat(u"SELECT Platba_Id, CisloDokladu FROM tplatby WHERE Poznamka = "
                              "\"%0:s\""_s,
                              {m_pending.note}))
            return;
        if (query.RecordCount() > 1)
            m_ledger.Violation(
                u"platba „%1“ zapsána %2krát"_s.arg(m_pending.note).arg(query.RecordCount()));
        if (query.RecordCount() == 0) {
            m_ledger.ExpectPayment(m_pending.note, TSoakLedger::TExpect::Absent);
            return;
        }
        query.First();
        // Once found, the payment is expected present and joins this seat's payments, as after a
        // save that was done.
        m_ledger.ExpectPayment(m_pending.note, {TSoakLedger::TExpect::Present, m_pending.boarderId,
                                                m_pending.hellers, m_pending.account});
        m_payments.append({query.AsInt64(u"Platba_Id"_s), m_pending.note,
                           LeadingNumber(query.AsString(u"CisloDokladu"_s))});
    } else if (kind == u"smazání platby"_s) {
        // A payment still there, or a count that could not be read (-1), means the deletion is
        // taken as not done.
        if (CountOf(u"SELECT COUNT(*) AS N FROM tplatby WHERE Platba_Id = %0:d"_s,
                    {m_pending.paymentId})
            != 0)
            return; // still there: the deletion is wholly absent
        for (qsizetype i = 0; i < m_payments.size(); ++i) {
            if (m_payments.at(i).id == m_pending.paymentId) {
                m_payments.removeAt(i);
                break;
            }
        }
        m_ledger.ExpectPayment(m_pending.note, TSoakLedger::TExpect::Absent);
        m_ledger.NumberGivenBack(1, m_pending.number);
    } else if (kind == u"bankovní výpis"_s && m_pending.statement.isValid()) {
        const qint64 lines = CountOf(u"SELECT COUNT(*) AS N FROM timportplatby WHERE Typ = 1 "
                                     "AND VypisDatum = \"%0:s\""_s,
                                     {m_pending.statement});
        // A line count other than the number of items written means a partial import.
        if (lines > 0 && lines != m_pending.items)
            m_ledger.Violation(u"výpis z %1 přerušený restartem má %2 z %3 položek"_s
                                   .arg(m_pending.statement.toString(u"d.M.yyyy"_s))
                                   .arg(lines)
                                   .arg(m_pending.items));
        // The operator pairs the statement again; what was paid stays paid once. The ledger
        // then holds it as paid, or as unpaid when even that failed and the pairing did not
        // come through before the cut either.
        if (lines > 0) {
            // The date is added to this seat's statements only once, so Unpair may pick it later.
            if (!m_statementDates.contains(m_pending.statement))
                m_statementDates.append(m_pending.statement);
            if (!TImportPlatby(m_setup.mainSetFile)
                     .PairStatement(m_pending.statement, false, 1 + m_setup.seat % 2, 1)
                     .ok)
                m_ledger.Failure(kind, u"párování po restartu se nezdařilo"_s);
            TSoakLedger::TStatement statement;
            statement.credits = m_pending.credits;
            // Paid only when every line has its payment; an unknown or partial count is held as
            // unpaid.
            statement.paired = StatementPaid(m_pending.statement).value_or(false);
            m_ledger.SetStatement(m_pending.statement, statement);
        }
    } else if (kind == u"terminály"_s && m_pending.month.isValid()) {
        // An exchange cut between its merge and the split leaves the merged orders at the full
        // price: the operator splits the weeks' months (as the nightly split would).
        if (!TDotCeny(m_setup.mainSetFile)
                 .Prepare(0, TSablony::MonthFirst(m_pending.month),
                          TSablony::MonthLast(m_pending.month.addDays(13))))
            m_ledger.Failure(kind, u"rozpis po restartu se nezdařil"_s);
    } else if (kind == u"zrušení párování"_s && m_pending.statement.isValid()) {
        // The undoing or the pairing again may have been committed before the answer was lost:
        // the ledger follows what the statement's payments say.
        if (const std::optional<bool> paid = StatementPaid(m_pending.statement)) {
            // The ledger's last state is compared with what the database now shows.
            TSoakLedger::TStatement statement = m_ledger.Statements().value(m_pending.statement);
            // Paid before and unpaid now means the undoing went through, so the numbers read
            // before it go back.
            if (statement.paired && !*paid) {
                for (const qint64 number : std::as_const(m_pending.numbers))
                    m_ledger.NumberGivenBack(4, number);
            }
            statement.paired = *paid;
            m_ledger.SetStatement(m_pending.statement, statement);
        }
    }
    // The other kinds write in one statement or one transaction of their own; the checks
    // find what they may have left half done.
}

bool TSoakSeat::BankBatch(int op)
{
    // Overpaid balances paid back by a payment-order file, as the "Úhrada" page writes it: a
    // boarder in a batch still waiting for its statement is left out, so two seats writing at
    // once never pay him back twice (checked at the end). Now and then a waiting batch is
    // cancelled instead: its boarders go into the next one.
    TBankOrders orders({m_setup.mainSetFile, {}, m_files.path(), nullptr});
    // One draw in three cancels the oldest waiting batch instead; when none waits, the operation
    // is done with nothing done.
    if (Random(1, 3) == 1) {
        const qint64 waiting = OpenFmtInteger(
            u"SELECT IFNULL(MIN(Davka_Id), 0) AS N FROM tdavky WHERE Stav = %0:d AND Typ = %1:d"_s,
            u"N"_s, {int(TBankOrders::Waiting), int(TBankOrders::Uhrada)});
        if (waiting <= 0)
            return true;
        m_refusal = orders.CancelBatch(int(waiting));
        // Another seat may have cancelled it a moment before: that refusal is the operator's.
        return m_refusal.isEmpty();
    }
    const std::optional<TExportPlateb::TCanteen> canteen = orders.Canteen();
    if (!canteen)
        return false;
    TExportPlateb::TTransferInput input;
    input.canteen = *canteen;
    // Due on the soak's last day, the same date the batch is written with below.
    input.due = m_setup.last;
    input.now = QDateTime::currentDateTime();
    const TExportPlateb::TFile file = orders.Transfer(input, m_setup.last);
    if (!file.refusal.isEmpty()) {
        m_refusal = file.refusal;
        return false;
    }
    // Nobody to pay back: done.
    if (file.count == 0)
        return true;
    if (!file.problems.isEmpty()) {
        m_refusal = file.problems.join(u' ');
        return false;
    }
    const QString target = m_files.filePath(u"uhrada-%1-%2.txt"_s.arg(m_setup.seat).arg(op));
    // An empty answer from WriteBatch means the file was written; any text is the refusal.
    m_refusal = orders.WriteBatch(TBankOrders::Uhrada, file, m_setup.last, target, false, 1);
    return m_refusal.isEmpty();
}

std::optional<bool> TSoakSeat::StatementPaid(const QDate &date)
{
    // Counts the payments that came from the statement's lines against the lines themselves.
    const qint64 paid = CountOf(u"SELECT COUNT(*) AS N FROM tplatby AS p JOIN timportplatby AS i "
                                "ON i.ImportPlatby_Id = p.ImportPlatby_Id WHERE i.Typ = 1 AND "
                                "i.VypisDatum = \"%0:s\""_s,
                                {date});
    const qint64 items = CountOf(u"SELECT COUNT(*) AS N FROM timportplatby WHERE Typ = 1 AND "
                                 "VypisDatum = \"%0:s\""_s,
                                 {date});
    // Either count unread makes the answer unknown.
    if (paid < 0 || items < 0)
        return std::nullopt;
    // Some lines paid and others not is a violation, and the answer is unknown.
    if (paid != 0 && paid != items) {
        m_ledger.Violation(u"výpis z %1 po přerušení spárován zčásti: %2 z %3 položek"_s
                               .arg(date.toString(u"d.M.yyyy"_s))
                               .arg(paid)
                               .arg(items));
        return std::nullopt;
    }
    // None paid gives false. All paid gives true only with at least one line, so a statement with
    // no lines reads as unpaid.
    return paid == items && items > 0;
}
