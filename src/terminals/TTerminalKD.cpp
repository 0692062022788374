#include "terminals/TTerminalKD.h"

#include "base/CodePage.h"
#include "base/DecimalRounding.h"
#include "base/NamedTexts.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "orders/TPendingBoarders.h"
#include "prices/TDotCeny.h"
#include "terminals/TAktualizaceStrav.h"
#include "terminals/TSentRecords.h"
#include "terminals/TTerminalAnswer.h"
#include "data/TBackgroundWork.h"
#include "data/TTransaction.h"
#include "terminals/TTerminalLock.h"
#include "terminals/TTerminalSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString RequestTmp = u"Request.tmp"_s;
const QString RequestCfg = u"Request.cfg"_s;
const QString StatusFile = u"RexCom.sta"_s;
const QString OutputFile = u"Output.txt"_s;

constexpr int LineWidth = 77;

// The router may leave its files read-only; they are ours to remove before the next request.
void RemoveFile(const QString &path)
{
    if (!QFile::exists(path))
        return;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner
                                    | QFileDevice::WriteUser);
    QFile::remove(path);
}

QString Text4()
{
    return u"Chyba při komunikaci s GRouterem.\r\n\r\nNeplatný obsah výsledkového souboru "
           "\"RexCom.sta\"."_s;
}

// Why a boarder cannot be put into the fixed positions of a record.
QString UnfitText(int boarderId, const QString &chip)
{
    if (boarderId < 0 || boarderId > 9999)
        return u"Strávník %1 se do záznamu terminálu nevejde: číslo strávníka má více než čtyři "
               "číslice."_s.arg(boarderId);
    return u"Strávník %1 se do záznamu terminálu nevejde: kód čipu \"%2\" nemá osm znaků."_s
        .arg(boarderId)
        .arg(chip);
}

QString Text5(const QString &request, int expectedIn, int expectedOut, int in, int out)
{
    const QString rule(50, u'-');
    return u"Chyba při komunikaci s terminálem.\r\n\r\nNesprávný počet kontrolních hodnot.\r\n"_s
           + rule + u"\r\nPříkaz : "_s + request.left(150) + u"\r\n"_s + rule
           + u"\r\nPředpokládané hodoty :\r\nIN     - %1\r\nOUT - %2\r\nSkutečné hodnoty :\r\n"
             "IN     - %3\r\nOUT - %4"_s.arg(expectedIn)
                 .arg(expectedOut)
                 .arg(in)
                 .arg(out);
}

// The rows of the records: each head (by boarder, ascending) with each of his orders from the
// export statement (by boarder too), or alone when he has none. Orders of boarders without a
// head (no chip in the weeks) are passed by.
void JoinOrders(TADOQueryX &orders, std::vector<TTerminalRow> heads,
                std::vector<TTerminalRow> &rows)
{
    const int orderBoarder = orders.FieldIndex(u"Stravnik_id"_s);
    const int day = orders.FieldIndex(u"Datum"_s);
    const int symbol = orders.FieldIndex(u"SymbolTerminalu"_s);
    const int value = orders.FieldIndex(u"symbol"_s);
    const int pieces = orders.FieldIndex(u"kusu"_s);
    orders.First();
    for (TTerminalRow &head : heads) {
        while (!orders.Eof() && orders.Value(orderBoarder).toInt() < head.boarderId)
            orders.Next();
        bool any = false;
        for (; !orders.Eof() && orders.Value(orderBoarder).toInt() == head.boarderId;
             orders.Next()) {
            TTerminalRow row = head;
            row.day = orders.Value(day).toDate();
            row.courseSymbol = orders.Value(symbol).toString().toUpper();
            row.dayValue = orders.Value(value).toString();
            row.pieces = orders.Value(pieces).toInt();
            rows.push_back(std::move(row));
            any = true;
        }
        // Without an order his lines still carry his chip, name and balance.
        if (!any)
            rows.push_back(std::move(head));
    }
}

} // namespace

TTerminalKD::TTerminalKD(int dataTimeout, int commandTimeout, const QString &routerDir,
                         int sourceId)
    : m_routerDir(routerDir)
    , m_sourceId(sourceId)
    , m_dataTimeout(dataTimeout)
    , m_commandTimeout(commandTimeout)
{
    if (!m_routerDir.isEmpty() && !m_routerDir.endsWith(u'/'))
        m_routerDir += u'/';
}

void TTerminalKD::SetTimeouts(int dataTimeout, int commandTimeout)
{
    m_dataTimeout = dataTimeout;
    m_commandTimeout = commandTimeout;
}

void TTerminalKD::SetWeeks(const QDate &week1, const QDate &week2)
{
    m_week1 = week1;
    m_week2 = week2;
}

void TTerminalKD::Status(const QString &text)
{
    if (m_onStatus)
        m_onStatus(text);
}

void TTerminalKD::Log(const QString &text)
{
    if (m_onLog)
        m_onLog(text, m_sourceId);
}

namespace {

// The waits let the window run its handlers; a second exchange started from one of them would
// mix its files and order rewrites with the waiting one's, so it is refused.
class TBusyGuard
{
public:
    explicit TBusyGuard(bool &busy)
        : m_busy(busy)
        , m_taken(!busy)
    {
        if (m_taken)
            m_busy = true;
    }
    ~TBusyGuard()
    {
        if (m_taken)
            m_busy = false;
    }
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;
    bool Taken() const { return m_taken; }

private:
    bool &m_busy;
    bool m_taken;
};

} // namespace

int TTerminalKD::SendRequest(const QString &request, int expectedIn, int expectedOut,
                             bool useDataTimeout)
{
    return Operation([&] { return Exchange(request, expectedIn, expectedOut, useDataTimeout); },
                     false);
}

QString TTerminalKD::Statement(const QString &key, bool lowerCase) const
{
    const QString text = m_mainSetFile.isEmpty() ? ReadNamedText(u"Terminal"_s, key)
                                                 : ReadNamedText(m_mainSetFile, u"Terminal"_s, key);
    return lowerCase ? text.toLower() : text;
}

void TTerminalKD::ApplyTimeoutOverride()
{
    if (m_timeoutOverride > 0) {
        m_dataTimeout = m_timeoutOverride;
        m_commandTimeout = m_timeoutOverride;
    }
}

int TTerminalKD::LoadSourceState()
{
    TTerminalSource source;
    if (!TTerminalSource::Load(m_sourceId, source)) {
        Log(ResultText(10));
        return 10;
    }
    m_dataInTerminal = source.dataInTerminal;
    m_week1 = source.week1;
    m_week2 = source.week2;
    m_dataTimeout = source.dataTimeout;
    m_commandTimeout = source.commandTimeout;
    ApplyTimeoutOverride();
    return 1;
}

bool TTerminalKD::SaveSourceState()
{
    TTerminalSource source;
    source.sourceId = m_sourceId;
    source.dataInTerminal = m_dataInTerminal;
    source.week1 = m_week1;
    source.week2 = m_week2;
    source.dataTimeout = m_dataTimeout;
    source.commandTimeout = m_commandTimeout;
    // The override belongs to this run, not to the source.
    if (m_timeoutOverride > 0) {
        TTerminalSource stored;
        if (TTerminalSource::Load(m_sourceId, stored)) {
            source.dataTimeout = stored.dataTimeout;
            source.commandTimeout = stored.commandTimeout;
        }
    }
    return source.Save();
}

bool TTerminalKD::IsDataInTerminal()
{
    return TTerminalSource::IsDataInTerminal(m_sourceId);
}

void TTerminalKD::SetWeek1(const QDate &week)
{
    m_week1 = week;
    SaveSourceState();
}

void TTerminalKD::SetWeek2(const QDate &week)
{
    m_week2 = week;
    SaveSourceState();
}

QString TTerminalKD::StretchOfDay(const QString &boarderFilter) const
{
    TADOQueryX query(nullptr, u"qWork"_s);
    if (!query.OpenText(FormatSql(Statement(u"ExportZlomy"_s, false),
                                  {TSqlFragment{boarderFilter}})))
        return QString();
    QStringList days;
    for (query.First(); !query.Eof(); query.Next())
        days.append(QString::number(query.Value(0).toLongLong()));
    return days.isEmpty() ? u"0"_s : u"interval(to_days(datum), "_s + days.join(u", "_s) + u')';
}

QStringList TTerminalKD::Records(const QDate &week1, const QDate &week2, int boarderId,
                                 TRecordNotes *notes)
{
    const QDate w1 = TAktualizaceStrav::Monday(week1);
    const QDate w2 = TAktualizaceStrav::Monday(week2);
    const bool one = boarderId > 0;
    const QString id = QString::number(boarderId);

    // The boarders with their balances (a pass over every order since the last closing) are
    // read on a connection of their own while this one reads the two weeks' orders: the server
    // works at both at once. Both come by boarder and are joined here.
    std::vector<TTerminalRow> heads;
    bool headsRead = false;
    std::thread balances([&] {
        const QString stretch = StretchOfDay(one ? u"and stravnik_id = "_s + id : QString());
        if (stretch.isEmpty())
            return;
        TADOQueryX query(nullptr, u"qWork"_s);
        // The sums per boarder are to be materialized once: the server's choice to work them
        // out again for every boarder (split materialization) made a whole canteen take many
        // minutes.
        query.ExecText(u"SET SESSION optimizer_switch = 'split_materialized=off'"_s);
        headsRead = query.OpenText(
            FormatSql(Statement(u"ExportStravnici"_s, false),
                      {w1, w2.addDays(6),
                       TSqlFragment{one ? u"and ts.stravnik_id = "_s + id : QString()},
                       TSqlFragment{one ? u"and stravnik_id = "_s + id : QString()},
                       TSqlFragment{stretch}}));
        if (!headsRead)
            return;
        heads.reserve(std::size_t(query.RecordCount()));
        const int balance = query.FieldIndex(u"ZustatekKonta"_s);
        const int category = query.FieldIndex(u"CisloKateg"_s);
        const int name = query.FieldIndex(u"jmenot"_s);
        const int chip = query.FieldIndex(u"CipKod"_s);
        const int strid = query.FieldIndex(u"strid"_s);
        const int boarder = query.FieldIndex(u"Stravnik_id"_s);
        const int portion = query.FieldIndex(u"velikostporce"_s);
        for (query.First(); !query.Eof(); query.Next()) {
            TTerminalRow head;
            head.balance = query.Value(balance).toDouble();
            head.category = query.Value(category).toInt();
            head.name = query.Value(name).toString();
            head.chip = query.Value(chip).toString();
            head.strid = query.Value(strid).toString();
            head.boarderId = query.Value(boarder).toInt();
            head.portion = query.Value(portion).toString();
            heads.push_back(std::move(head));
        }
    });

    TADOQueryX orders(nullptr, u"qWork"_s);
    const bool ordersRead = orders.OpenText(
        FormatSql(Statement(u"ExportObjednavky"_s, false),
                  {w1, w1.addDays(6), w2, w2.addDays(6),
                   TSqlFragment{one ? u"and o.stravnik_id = "_s + id : QString()}}));
    balances.join();
    if (!headsRead || !ordersRead) {
        if (notes)
            notes->failed = true;
        return {};
    }

    std::vector<TTerminalRow> rows;
    rows.reserve(heads.size() + std::size_t(orders.RecordCount()));
    JoinOrders(orders, std::move(heads), rows);
    return BuildRecords(
        rows, w1, w2, [this](const QString &line) { Log(line); }, notes);
}

bool TTerminalKD::OrderCells(const QDate &week1, const QDate &week2, const QList<int> &boarders,
                             QHash<int, QHash<QChar, QString>> &cells)
{
    const QDate w1 = TAktualizaceStrav::Monday(week1);
    const QDate w2 = TAktualizaceStrav::Monday(week2);
    TADOQueryX orders(nullptr, u"qWork"_s);
    if (!orders.OpenText(FormatSql(
            Statement(u"ExportObjednavky"_s, false),
            {w1, w1.addDays(6), w2, w2.addDays(6),
             TSqlFragment{u"and o.stravnik_id in ("_s + SqlNumberList(boarders) + u')'}})))
        return false;
    QList<int> sorted = boarders;
    std::sort(sorted.begin(), sorted.end());
    // Only the cells are wanted: each boarder gets a head fit for a record line.
    std::vector<TTerminalRow> heads;
    for (const int boarderId : std::as_const(sorted)) {
        TTerminalRow head;
        head.boarderId = boarderId;
        head.strid = QString::number(boarderId).rightJustified(4, u'0');
        head.chip = QString(8, u'0');
        heads.push_back(std::move(head));
    }
    std::vector<TTerminalRow> rows;
    JoinOrders(orders, std::move(heads), rows);
    cells = TSentRecords::Parse(BuildRecords(rows, w1, w2));
    return true;
}

void TTerminalKD::Progress(const QString &text, int seconds, int percent)
{
    QString shown = text + u" (%1 s"_s.arg(seconds);
    if (percent >= 0)
        shown += u", %1 %"_s.arg(percent);
    Status(shown + u")"_s);
}

QStringList TTerminalKD::RecordsOffThread(const QDate &week1, const QDate &week2, int boarderId,
                                          TRecordNotes &notes)
{
    // The worker must not call the log handler (it may write through this thread's
    // connection): its lines are handed over when it is done.
    QStringList lines;
    QStringList logged;
    const QString status = u"Příprava dat pro terminál"_s;
    TTerminalKD copy(m_dataTimeout, m_commandTimeout, m_routerDir, m_sourceId);
    copy.SetMainSetFile(m_mainSetFile);
    copy.SetOnLog([&logged](const QString &text, int) { logged.append(text); });
    TBackgroundWork::Run([&] { lines = copy.Records(week1, week2, boarderId, &notes); },
                         [this, &status](int seconds) {
                             if (seconds > 0)
                                 Progress(status, seconds);
                         });
    for (const QString &text : std::as_const(logged))
        Log(text);
    return lines;
}

int TTerminalKD::ApplyAnswer()
{
    const QStringList answerLines = m_answer;
    const QDate w1 = TAktualizaceStrav::Monday(m_week1);
    const QDate w2 = TAktualizaceStrav::Monday(m_week2);
    const QString insertTemplate = Statement(u"ComInsert"_s, true);
    const QString mainSetFile = m_mainSetFile;
    const int sourceId = m_sourceId;
    QStringList logged;
    std::atomic<int> percent{-1};
    int result = 1;
    QList<int> rewritten;
    qsizetype wholeLines = 0;
    bool splitOk = true;
    const QList<int> answered = TSentRecords::Boarders(answerLines);
    TTerminalKD current(m_dataTimeout, m_commandTimeout, m_routerDir, m_sourceId);
    current.SetMainSetFile(m_mainSetFile);
    int conflicts = 0;
    QList<int> merged;
    TBackgroundWork::Run(
        [&] {
            TTerminalAnswer answer(insertTemplate, sourceId,
                                   [&logged](const QString &text) { logged.append(text); });
            // Three ways: what the terminals were given, what they show, what the database
            // holds now (read here, after the answer came, so a save made meanwhile counts).
            TSentRecords::TData sent;
            if (TSentRecords::Load(sourceId, sent) && !sent.isEmpty()) {
                QStringList now;
                if (answered.size() <= 50) {
                    for (const int boarderId : answered)
                        now += current.Records(w1, w2, boarderId);
                } else {
                    now = current.Records(w1, w2, 0);
                }
                // The cells are read again as each group is written, under its lock.
                answer.SetThreeWay(std::move(sent), TSentRecords::Parse(now),
                                   [&current, w1, w2](const QList<int> &boarders,
                                                      TTerminalAnswer::TRecordData &cells) {
                                       return current.OrderCells(w1, w2, boarders, cells);
                                   });
            }
            answer.SetOnProgress([&percent](int done, int total) {
                percent = total > 0 ? done * 100 / total : 100;
            });
            result = answer.Apply(answerLines, w1, w2);
            wholeLines = answer.WholeLines();
            conflicts = answer.Conflicts();
            rewritten = answer.RewrittenBoarders();
            merged = answer.MergedBoarders();
            if (rewritten.isEmpty())
                return;
            // Monthly limits count from the first of the month: splitting from the first week's
            // Monday would start them afresh in the middle of a month.
            const QDate from(w1.year(), w1.month(), 1);
            const QDate lastDay = w2.addDays(6);
            const QDate to(lastDay.year(), lastDay.month(), lastDay.daysInMonth());
            TDotCeny split(mainSetFile);
            if (rewritten.size() > 20) {
                splitOk = split.Prepare(0, from, to);
            } else {
                for (const int boarderId : std::as_const(rewritten))
                    splitOk = split.Prepare(boarderId, from, to) && splitOk;
            }
        },
        [this, &percent](int seconds) {
            Progress(u"Převod objednávek"_s, seconds, percent.load());
        });
    for (const QString &text : std::as_const(logged))
        Log(text);
    if (result == TTerminalAnswer::Damaged) {
        m_lastError = IncompleteText(wholeLines, answerLines.size());
        Log(m_lastError);
        return IncompleteAnswer;
    }
    m_lastConflicts = conflicts;
    if (conflicts > 0)
        Log(u"Změny v terminálu i u pokladny (konflikty): %1"_s.arg(conflicts));
    // The terminals hold what they answered: the base of the next merge. Each merged group
    // wrote its own with its orders; the boarders no day of whose was answered are written here.
    QList<int> unmerged;
    const QSet<int> mergedSet(merged.cbegin(), merged.cend());
    for (const int boarderId : answered)
        if (!mergedSet.contains(boarderId))
            unmerged.append(boarderId);
    if (!TSentRecords::ReplaceBoarders(m_sourceId, unmerged, answerLines))
        result = 99;
    if (result == 1 && !TSentRecords::NoteMerge(m_sourceId, int(answered.size()), conflicts))
        result = 99;
    if (!splitOk)
        Log(u"Rozpis dotovaných cen po převodu se nepodařil"_s);
    return result;
}

int TTerminalKD::Operation(const std::function<int()> &steps, bool loadState, int lockWait)
{
    TBusyGuard guard(m_busy);
    if (!guard.Taken())
        return -1;
    if (lockWait > 0)
        Status(u"Čekání na terminál (používá jiné pracoviště)"_s);
    const TTerminalLock lock(m_sourceId, lockWait);
    if (!lock.Taken()) {
        m_lastError = TTerminalLock::RefusalText();
        Log(m_lastError);
        return SourceBusy;
    }
    int result = loadState ? LoadSourceState() : 1;
    if (result == 1)
        result = steps();
    Status(QString());
    return result;
}

int TTerminalKD::UpdateFromTerminal()
{
    return Operation([this] {
        if (!m_dataInTerminal) {
            Log(u"Data z terminálu už převzalo jiné pracoviště"_s);
            return 1;
        }
        Status(u"Aktualizace dat podle terminálu"_s);
        int result = Exchange(u"Y"_s, 1, AnyCount, true);
        if (result == 1)
            result = ApplyAnswer();
        if (result == 1)
            WritePending();
        return result;
    });
}

int TTerminalKD::WriteOne(int boarderId)
{
    TRecordNotes notes;
    const QStringList lines = RecordsOffThread(m_week1, m_week2, boarderId, notes);
    if (notes.failed)
        return 99;
    if (!notes.skipped.isEmpty()) {
        m_lastError = notes.skipped.constFirst().second;
        return int(BoarderUnfit);
    }
    if (lines.isEmpty()) {
        // Without a chip he is nobody to the terminals: there is nothing to write.
        Log(u"Strávník %1 nemá v týdnech terminálu čip, do terminálu se nezapisuje"_s.arg(
            boarderId));
        return 1;
    }
    // The router takes one line for each record it is sent.
    const int result = Exchange(lines.join(u"\r\n"_s), int(lines.size()), 0, false);
    if (result == 1 && !TSentRecords::ReplaceBoarders(m_sourceId, {boarderId}, lines))
        return 99;
    return result;
}

int TTerminalKD::WritePending()
{
    const QList<int> pending = TPendingBoarders::Of(m_sourceId);
    if (pending.size() > kPendingOneByOne)
        return WritePendingPackets(pending);
    // Written one by one: a boarder that fails waits on, the others are done.
    int result = 1;
    for (const int boarderId : pending) {
        const QString writtenFrom = TPendingBoarders::Now();
        const int written = WriteOne(boarderId);
        if (written == 1 || written == BoarderUnfit) {
            TPendingBoarders::Remove(m_sourceId, {boarderId}, writtenFrom);
        } else {
            result = written;
            break;
        }
    }
    return result;
}

int TTerminalKD::WritePendingPackets(const QList<int> &pending)
{
    // A bulk change: the records of the whole canteen are built once (as fast as those of a few
    // boarders) and the waiting boarders' lines go in packets.
    const QString writtenFrom = TPendingBoarders::Now();
    TRecordNotes notes;
    const QStringList all = RecordsOffThread(m_week1, m_week2, 0, notes);
    if (notes.failed || writtenFrom.isEmpty())
        return 99;
    QHash<int, QStringList> linesOf;
    for (const QString &line : all) {
        const QList<int> boarder = TSentRecords::Boarders({line});
        if (!boarder.isEmpty())
            linesOf[boarder.constFirst()].append(line);
    }
    for (qsizetype first = 0; first < pending.size(); first += kPendingPacket) {
        const QList<int> packet = pending.mid(first, kPendingPacket);
        QStringList lines;
        for (const int boarderId : packet)
            lines += linesOf.value(boarderId);
        Status(u"Zápis čekajících strávníků do terminálu (%1 z %2)"_s.arg(first + packet.size())
                   .arg(pending.size()));
        if (!lines.isEmpty()) {
            const int result = Exchange(lines.join(u"\r\n"_s), int(lines.size()), 0, false);
            if (result != 1)
                return result;
            if (!TSentRecords::ReplaceBoarders(m_sourceId, TSentRecords::Boarders(lines), lines))
                return 99;
        }
        // Those without a record (no chip, a record no line can carry) have nothing to write.
        if (!TPendingBoarders::Remove(m_sourceId, packet, writtenFrom))
            return 99;
    }
    return 1;
}

int TTerminalKD::WriteBoarder(int boarderId)
{
    if (!m_busy)
        Log(u"X!X"_s);
    const int result = Operation([this, boarderId] {
        Status(u"Zápis strávníka do terminálu"_s);
        const int written = WriteOne(boarderId);
        if (written == 1)
            WritePending();
        return written;
    }, true, m_lockWait);
    // What could not be written now is written at the next exchange; a boarder no record can
    // carry, or a source that does not exist, never will be.
    if (result != 1 && result != BoarderUnfit && result != 10) {
        TPendingBoarders::Add(m_sourceId, {boarderId});
        Log(u"Strávník %1 čeká na zápis do terminálu"_s.arg(boarderId));
    }
    return result;
}

int TTerminalKD::FlushPending()
{
    return Operation([this] {
        Status(u"Zápis čekajících strávníků do terminálu"_s);
        return m_dataInTerminal ? WritePending() : 1;
    }, true, m_lockWait);
}

int TTerminalKD::ReadBoarder(int boarderId)
{
    return Operation([this, boarderId] {
        Status(u"Čtení strávníka z terminálu"_s);
        TADOQueryX chipQuery(nullptr, u"qCipKod"_s);
        QString chip;
        if (chipQuery.OpenFormat(Statement(u"GetCipKod"_s, true), {boarderId})
            && chipQuery.HasRecords())
            chip = chipQuery.AsString(u"CipKod"_s);
        if (chip.isEmpty()) {
            Log(u"Strávník %1 nemá čip, z terminálu se nečte"_s.arg(boarderId));
            return 1;
        }
        const QString request = ReadBoarderRequest(boarderId, chip);
        if (request.isEmpty()) {
            m_lastError = UnfitText(boarderId, chip);
            Log(m_lastError);
            return int(BoarderUnfit);
        }
        // The answer holds as many lines as the boarder has records, or none.
        int result = Exchange(request, 1, AnyCount, false);
        if (result == 1)
            result = ApplyAnswer();
        if (result == 1)
            WritePending();
        return result;
    }, true, m_lockWait);
}

int TTerminalKD::Download()
{
    return Operation([this] {
        // Another seat may have brought the data back between this seat's look and its turn:
        // what the terminals still hold was merged then, and merging it again without its base
        // would take the desk's later changes for cancellations.
        if (!m_dataInTerminal) {
            Log(u"Data z terminálu už převzalo jiné pracoviště"_s);
            return 1;
        }
        Status(u"Blokování terminálu"_s);
        int result = Exchange(u"O00"_s, 1, 0, false);
        if (result == 1) {
            Status(u"Stahování dat z terminálu"_s);
            result = Exchange(u"Y"_s, 1, AnyCount, true);
        }
        if (result == 1) {
            Status(u"Převod objednávek"_s);
            result = ApplyAnswer();
        }
        if (result == 1) {
            // Only a download applied whole gives the data back to the PC; otherwise they stay
            // in the terminals and the download can be repeated.
            m_dataInTerminal = false;
            TTransaction transaction;
            if (!transaction.Active() || !TSentRecords::Clear(m_sourceId)
                || !TPendingBoarders::Clear(m_sourceId) || !SaveSourceState()
                || !transaction.Commit())
                result = 99;
        }
        Status(result == 1 ? u"Data úspěšně převedena"_s : u"Chyba při převodu dat !!!"_s);
        return result;
    });
}

int TTerminalKD::TransferToTerminal(const QDate &week1, const QDate &week2)
{
    const QDate w1 = TAktualizaceStrav::Monday(week1);
    const QDate w2 = TAktualizaceStrav::Monday(week2);
    return Operation([this, w1, w2] {
        m_uncarriedCount = 0;
        Status(u"Blokování terminálu"_s);
        int result = Exchange(u"O00"_s, 1, 0, false);
        QStringList lines;
        if (result == 1) {
            Status(u"Kopie dat terminálu"_s);
            Log(u"Kopie dat :"_s);
            result = Exchange(u"Y"_s, 1, AnyCount, true);
        }
        if (result == 1) {
            Status(u"Mazání teminálu"_s);
            result = Exchange(u"C"_s, 1, 0, false);
        }
        if (result == 1) {
            Status(u"Příprava dat pro terminál"_s);
            TRecordNotes notes;
            lines = RecordsOffThread(w1, w2, 0, notes);
            m_uncarriedCount = int(notes.uncarried.size());
            if (lines.isEmpty())
                result = notes.failed ? 99 : -1;
        }
        if (result == 1) {
            Status(u"Posílání dat do terminálu"_s);
            result = Exchange(lines.join(u"\r\n"_s), int(lines.size()), 0, true);
        }
        if (result == 1) {
            Status(u"Kontrola přenesených dat"_s);
            result = Exchange(u"Y"_s, 1, int(lines.size()), true);
        }
        if (result == 1) {
            Status(u"Odblokování terminálu"_s);
            result = Exchange(u"O11"_s, 1, 0, false);
            if (result == 1) {
                m_week1 = w1;
                m_week2 = w2;
                m_dataInTerminal = true;
                // What was sent is kept with the mark, for the three-way merge of the answers.
                TTransaction transaction;
                if (!transaction.Active() || !TSentRecords::ReplaceAll(m_sourceId, lines)
                    || !TPendingBoarders::Clear(m_sourceId) || !SaveSourceState()
                    || !transaction.Commit())
                    result = 99;
            }
        }
        Status(result == 1 ? u"Data úspěšně přenesena"_s : u"Chyba při přenosu dat"_s);
        return result;
    });
}

int TTerminalKD::Exchange(const QString &request, int expectedIn, int expectedOut,
                          bool useDataTimeout)
{
    if (request.isEmpty())
        return -1;
    m_answer.clear();
    m_lastError.clear();
    m_statusFound = false;
    m_inCount = 0;
    m_outCount = 0;

    // Without its folder the request files would land wherever the program happens to run.
    if (m_routerDir.isEmpty()) {
        m_lastError = u"Není zadána cesta k programu GRouter."_s;
        Log(m_lastError);
        return 2;
    }
    // A request the router has not taken yet would be replaced by the rename without a trace.
    if (QFile::exists(m_routerDir + RequestCfg)) {
        m_lastError = ResultText(2);
        Log(u"Předchozí Request.cfg dosud čeká"_s);
        return 2;
    }
    RemoveFile(m_routerDir + StatusFile);
    RemoveFile(m_routerDir + OutputFile);
    {
        // Written whole under another name first, so the router never reads half a request.
        RemoveFile(m_routerDir + RequestTmp);
        QFile file(m_routerDir + RequestTmp);
        const QByteArray bytes = ToProgramCodePage(request);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size() || !file.flush()) {
            m_lastError = ResultText(2);
            file.close();
            RemoveFile(m_routerDir + RequestTmp);
            return 2;
        }
        file.close();
        if (!QFile::rename(m_routerDir + RequestTmp, m_routerDir + RequestCfg)) {
            m_lastError = ResultText(2);
            RemoveFile(m_routerDir + RequestTmp);
            return 2;
        }
    }

    QElapsedTimer started;
    started.start();
    const int timeout = useDataTimeout ? m_dataTimeout : m_commandTimeout;

    if (request == u"Y"_s || request.startsWith(u'Q') || request.startsWith(u'P'))
        Log(u"Tydny : %1 %2"_s.arg(m_week1.toString(u"dd.MM.yy"_s),
                                   m_week2.toString(u"dd.MM.yy"_s)));
    Log(request);

    for (;;) {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
        m_statusFound = QFile::exists(m_routerDir + StatusFile);
        if (m_statusFound || started.elapsed() / 1000 > timeout)
            break;
    }
    if (!m_statusFound) {
        // Withdrawn, so that a router started later does not run a request nobody waits for.
        RemoveFile(m_routerDir + RequestCfg);
        m_lastError = ResultText(4);
        return 4;
    }

    QFile status(m_routerDir + StatusFile);
    QString statusText;
    if (status.open(QIODevice::ReadOnly))
        statusText = FromProgramCodePage(status.readAll());
    status.close();
    static const QRegularExpression separators(u"[,\\s]+"_s);
    const QStringList items = statusText.split(separators, Qt::SkipEmptyParts);
    Log(items.join(u','));
    bool inOk = false;
    bool outOk = false;
    if (items.size() == 2) {
        m_inCount = items.at(0).toInt(&inOk);
        m_outCount = items.at(1).toInt(&outOk);
    }
    if (!inOk || !outOk) {
        m_inCount = 0;
        m_outCount = 0;
        m_lastError = Text4();
        return 6;
    }

    if (!CountsMatch(expectedIn, expectedOut, m_inCount, m_outCount)) {
        m_lastError = Text5(request, expectedIn, expectedOut, m_inCount, m_outCount);
        return 7;
    }
    QFile output(m_routerDir + OutputFile);
    if (m_outCount > 0 && output.open(QIODevice::ReadOnly)) {
        const QString text = FromProgramCodePage(output.readAll());
        static const QRegularExpression lineBreak(u"\r?\n"_s);
        m_answer = text.split(lineBreak);
        while (!m_answer.isEmpty() && m_answer.constLast().isEmpty())
            m_answer.removeLast();
        Log(m_answer.join(u"\r\n"_s));
    }
    // A cut or overlong Output.txt would pass the missing boarders' dispensing over in silence.
    if (m_answer.size() != m_outCount) {
        m_lastError = IncompleteText(m_answer.size(), m_outCount);
        Log(m_lastError);
        m_answer.clear();
        return IncompleteAnswer;
    }
    return 1;
}

QString TTerminalKD::IncompleteText(qsizetype whole, qsizetype counted)
{
    return u"Odpověď terminálů je neúplná (%1 z %2 řádků), data nebyla převzata."_s.arg(whole).arg(
        counted);
}

bool TTerminalKD::CountsMatch(int expectedIn, int expectedOut, int in, int out)
{
    return in == expectedIn && (expectedOut == AnyCount || out == expectedOut);
}

QString TTerminalKD::DateTimeRequest(const QDateTime &moment)
{
    const QDate day = moment.date();
    return u"T"_s + day.toString(u"yyMMdd"_s) + u'0' + QString::number(day.dayOfWeek() % 7)
           + moment.time().toString(u"HHmmss"_s);
}

QDateTime TTerminalKD::ParseTerminalDateTime(const QString &line)
{
    if (line.size() < 15)
        return NoTerminalTime();
    auto number = [&line](int position, bool &ok) {
        const QString part = line.mid(position - 1, 2);
        ok = part.size() == 2 && part.at(0).isDigit() && part.at(1).isDigit()
             && part.at(0).unicode() < 128 && part.at(1).unicode() < 128;
        return part.toInt();
    };
    bool ok[6];
    const int year = number(2, ok[0]);
    const int month = number(4, ok[1]);
    const int day = number(6, ok[2]);
    const int hours = number(10, ok[3]);
    const int minutes = number(12, ok[4]);
    const int seconds = number(14, ok[5]);
    for (const bool part : ok)
        if (!part)
            return NoTerminalTime();
    const QDate date(2000 + year, month, day);
    const QTime time(hours, minutes, seconds);
    if (!date.isValid() || !time.isValid())
        return NoTerminalTime();
    return QDateTime(date, time);
}

int TTerminalKD::SetTerminalDateTime(const QDateTime &moment)
{
    return SendRequest(DateTimeRequest(moment), 1, 0, false);
}

QDateTime TTerminalKD::GetTerminalDateTime()
{
    Status(u"Datum a čas v terminálu"_s);
    QDateTime result = NoTerminalTime();
    // Any number of answer lines is an answer; the first one holds the time.
    if (SendRequest(u"S"_s, 1, AnyCount, false) == 1 && !m_answer.isEmpty())
        result = ParseTerminalDateTime(m_answer.constFirst());
    // The request's operation has cleared the status.
    return result;
}

int TTerminalKD::SetBlocking(int kind)
{
    static const char *const requests[] = {"O11", "O00", "O01", "O10"};
    if (kind < 0 || kind > 3)
        return -1;
    return SendRequest(QString::fromLatin1(requests[kind]), 1, 0, false);
}

QString TTerminalKD::ReadBoarderRequest(int boarderId, const QString &chip)
{
    // A longer number would not fit the four places of the answer line it is matched against,
    // nor another chip code the eight after it.
    if (boarderId < 0 || boarderId > 9999 || chip.size() != 8)
        return QString();
    return u"P"_s + u"%1"_s.arg(boarderId, 4, 10, QChar(u'0')) + chip;
}

QString TTerminalKD::BalanceText(double balance)
{
    // Rounded to hellers first: ten times the balance then has at most one decimal place, so the
    // text is never an exponent form, and a balance rounding to zero is not "-0".
    const qint64 hellers = ToHellers(std::fabs(balance));
    QString digits = QString::number(hellers / 10);
    if (hellers % 10 != 0)
        digits += u',' + QString::number(hellers % 10);
    const QChar sign = (balance < 0 && hellers > 0) ? u'-' : u' ';
    return sign + digits.rightJustified(5, u'0');
}

QString TTerminalKD::StripDiacritics(const QString &text)
{
    static const QString from = u"ŠŤŽšťžÁČÉĚÍŇŘÚÝáčéěíňöřůúý"_s;
    static const QString to = u"STZstzACEEINRUYaceeinoruuy"_s;
    QString result = text;
    for (QChar &c : result) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0)
            c = to.at(at);
    }
    return result;
}

QString TTerminalKD::ResultText(int code)
{
    switch (code) {
    case 1:
        return u"OK"_s;
    case 2:
        return u"Nepodařilo se zapsat soubor"_s;
    case 3:
        return u"Vypršel čas pro zápis souboru"_s;
    case 4:
        return u"GRouter není dostupný"_s;
    case 5:
        return QString();
    case 6:
        return u"RexCom.sta neobsahuje platná data"_s;
    case 7:
        return u"RexCom.sta obsahuje jiný počet než má"_s;
    case 8:
        return u"Naznámý požadavek"_s;
    case 9:
        return u"Data nejsou v terminálu"_s;
    case 10:
        return u"TZdrojeObj neobsahuje toto zařízení"_s;
    case SourceBusy:
        return TTerminalLock::RefusalText();
    case BoarderUnfit:
        return u"Strávník se do záznamu terminálu nevejde"_s;
    case IncompleteAnswer:
        return u"Odpověď terminálů je neúplná"_s;
    case 99:
        return u"Obecná chyba"_s;
    case -1:
        return u"NIL - Funkce se neprovedla"_s;
    default:
        return u"N/A"_s;
    }
}

QStringList TTerminalKD::BuildRecords(const std::vector<TTerminalRow> &rows, const QDate &week1,
                                      const QDate &week2,
                                      const std::function<void(const QString &)> &log,
                                      TRecordNotes *notes)
{
    const QDate w1 = TAktualizaceStrav::Monday(week1);
    const QDate w2 = TAktualizaceStrav::Monday(week2);
    auto report = [&log](const QString &text) {
        if (log)
            log(text);
    };
    static const QRegularExpression fourDigits(u"^[0-9]{4}$"_s);

    QStringList lines;
    std::size_t first = 0;
    while (first < rows.size()) {
        std::size_t end = first;
        while (end < rows.size() && rows[end].boarderId == rows[first].boarderId)
            ++end;
        const TTerminalRow &head = rows[first];
        // Another width would shift every later field, and the terminal would give this
        // boarder's orders to whoever the shifted number names.
        if (!fourDigits.match(head.strid).hasMatch() || head.chip.size() != 8) {
            const QString why = UnfitText(head.boarderId, head.chip);
            report(why + u" Vynechán."_s);
            if (notes)
                notes->skipped.append({head.boarderId, why});
            first = end;
            continue;
        }
        const QString portion = head.portion.isEmpty() ? u"0"_s : head.portion.left(1);
        const QString prefix = head.strid + head.chip + portion;
        QString name = head.name;
        name.replace(u' ', u'_');
        name = StripDiacritics(name.left(TTerminalAnswer::SlotWidth).leftJustified(TTerminalAnswer::SlotWidth, u' '));
        QString main = u"Q"_s + prefix + QString(3 * TTerminalAnswer::SlotWidth, u'*') + name
                       + QChar(48 + head.category) + BalanceText(head.balance);
        QString second = u"R"_s + prefix + QString(3 * TTerminalAnswer::SlotWidth, u'*')
                         + QString(LineWidth - 14 - 3 * TTerminalAnswer::SlotWidth, u' ');
        bool started[6] = {};
        bool needSecond = false;
        // Orders with pieces per slot and day, and whether one has more than one piece.
        int held[6][2 * 7] = {};
        bool several[6][2 * 7] = {};

        for (std::size_t i = first; i < end; ++i) {
            const TTerminalRow &row = rows[i];
            static const QStringList symbols = {u"O"_s, u"S"_s, u"V"_s, u"SV"_s, u"DS"_s, u"R"_s};
            const qsizetype slot = symbols.indexOf(row.courseSymbol.toUpper());
            if (slot < 0)
                continue;
            int dayIndex = -1;
            if (row.day >= w1 && row.day <= w1.addDays(6) && row.day < w2)
                dayIndex = row.day.dayOfWeek() - 1;
            else if (row.day >= w2 && row.day <= w2.addDays(6))
                dayIndex = row.day.dayOfWeek() + 6;
            if (dayIndex < 0)
                continue;
            QString &line = slot < 3 ? main : second;
            if (slot >= 3)
                needSecond = true;
            const int start = 14 + int(slot % 3) * TTerminalAnswer::SlotWidth;
            if (!started[slot]) {
                started[slot] = true;
                line.replace(start, TTerminalAnswer::SlotWidth, QString(TTerminalAnswer::SlotWidth, u'0'));
            }
            const QChar value = row.dayValue.isEmpty() ? u'!' : row.dayValue.at(0);
            if (value == u'!' || value == u'-')
                line.replace(start, TTerminalAnswer::SlotWidth, QString(TTerminalAnswer::SlotWidth, u'*'));
            else if (value != u'+')
                line[start + dayIndex] = value;
            if (!row.dayValue.isEmpty() && row.pieces > 0) {
                ++held[slot][dayIndex];
                several[slot][dayIndex] = several[slot][dayIndex] || row.pieces > 1;
            }
        }
        QStringList lost;
        for (int slot = 0; slot < 6; ++slot) {
            static const QStringList names = {u"O"_s, u"S"_s, u"V"_s, u"SV"_s, u"DS"_s, u"R"_s};
            for (int day = 0; day < 2 * 7; ++day) {
                if (held[slot][day] < 2 && !several[slot][day])
                    continue;
                const QDate date = day < 7 ? w1.addDays(day) : w2.addDays(day - 7);
                lost.append(date.toString(u"d.M.yyyy"_s) + u' ' + names.at(slot)
                            + (held[slot][day] > 1 ? u" (více chodů)"_s : u" (více kusů)"_s));
            }
        }
        if (!lost.isEmpty()) {
            // The terminal holds one piece of one course there; the database keeps the rest.
            report(
                u"Strávník %1: záznam terminálu nepřenese celé objednávky: "_s.arg(head.boarderId)
                + lost.join(u", "_s));
            if (notes)
                notes->uncarried.append(head.boarderId);
        }
        lines.append(main);
        if (needSecond)
            lines.append(second);
        first = end;
    }
    return lines;
}
