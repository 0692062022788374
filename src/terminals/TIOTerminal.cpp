/*
 * Runs terminal commands through the queue table tpovelyio. Each command inserts one row with
 * result 0 and then polls that row by its id every 100 ms until the executor writes a nonzero
 * result. SubmitCommand allows only one waiting command per object (m_busy) and works under a
 * per-source TTerminalLock. It drops the lock while the operator answers the time-out question and
 * takes it back before waiting again. The named operations set a status text through the optional
 * handler, submit, and clear the status when SubmitCommand returns.
 */
#include "terminals/TIOTerminal.h"

#include "base/TCanteenClock.h"
#include "base/TDialogs.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "terminals/TTerminalLock.h"
#include "terminals/TTerminalSource.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

TIOTerminal::TIOTerminal(int sourceId)
    : m_sourceId(sourceId)
{
    // When the source row cannot be read, both weeks stay invalid QDates.
    TADOQueryX query(nullptr, u"qWeeks"_s);
    if (query.OpenFormat(u"SELECT Datum1, Datum2 FROM tzdrojeobj WHERE ZdrojObj_Id = %0:d"_s,
                         {sourceId})
        && query.HasRecords()) {
        m_week1 = query.AsDate(u"Datum1"_s);
        m_week2 = query.AsDate(u"Datum2"_s);
    }
}

void TIOTerminal::Status(const QString &text)
{
    if (m_onStatus)
        m_onStatus(text);
}

QString TIOTerminal::StatusText(int type)
{
    switch (type) {
    case ReadBoarderRequest:
        return u"Probíhá načítání ze vzdáleného terminálu..."_s;
    case WriteBoarderRequest:
        return u"Probíhá zápis do vzdáleného terminálu..."_s;
    case UpdateRequest:
        return u"Probíhá aktualizace podle vzdáleného terminálu..."_s;
    case DownloadRequest:
        return u"Probíhá stahování dat ze vzdáleného terminálu..."_s;
    case TransferRequest:
        return u"Probíhá posílání dat do vzdáleného terminálu..."_s;
    case GetTimeRequest:
        return u"Probíhá čtení času ze vzdáleného terminálu..."_s;
    case SetTimeRequest:
        return u"Probíhá nastavení času vzdáleného terminálu..."_s;
    case BlockingRequest:
    // All four blocking kinds (codes 11 to 14) share one text; StatusRequest and unknown codes
    // give an empty string.
    case BlockingRequest + 1:
    case BlockingRequest + 2:
    case BlockingRequest + 3:
        return u"Probíhá blokace terminálu..."_s;
    default:
        return QString();
    }
}

QString TIOTerminal::TimeoutQuestion(int timeoutSeconds)
{
    const QString rule(57, u'-');
    return u"Chyba při komunikaci s GRouterem :\r\n"_s + rule + u"\r\nPříkaz : \r\n"_s + rule
           + u"\r\nTimeout : %1 s\r\n\r\nOpakovat příkaz ?"_s.arg(timeoutSeconds);
}

// Read afresh for every command: the executor's side may change them.
int TIOTerminal::CommandTimeout()
{
    // Any positive override wins; otherwise the source's stored value is used, or 15 seconds when
    // the source cannot be loaded.
    if (m_timeoutOverride > 0)
        return m_timeoutOverride;
    TTerminalSource source;
    return TTerminalSource::Load(m_sourceId, source) ? source.queueCommandTimeout : 15;
}

int TIOTerminal::DataTimeout()
{
    if (m_timeoutOverride > 0)
        return m_timeoutOverride;
    TTerminalSource source;
    // Data commands fall back to 180 seconds, far longer than the 15 used for plain commands.
    return TTerminalSource::Load(m_sourceId, source) ? source.queueDataTimeout : 180;
}

int TIOTerminal::SubmitCommand(int type, int boarderId, const QDate &first, const QDate &second,
                               const QDateTime &moment)
{
    // The window keeps running while a command waits; a second one from it would be polled
    // inside the first one's wait.
    if (m_busy)
        return -1;
    m_busy = true;
    // The guard clears m_busy on every return path below, including the early SourceBusy and -1
    // returns.
    struct TRelease
    {
        bool &busy;
        ~TRelease() { busy = false; }
    } release{m_busy};
    // The lock is held in an optional so it can be released during the time-out question and taken
    // again afterwards.
    std::optional<TTerminalLock> lock(std::in_place, m_sourceId);
    if (!lock->Taken()) {
        Status(QString());
        return SourceBusy;
    }

    // The request is stamped in the same statement that queues it, so the executor never sees
    // a row without its dates.
    QString extraColumns;
    QString extraValues;
    const QDateTime stamp = TCanteenClock::Now();
    // Placeholders %0 to %4 are type, boarder, source, date and time; %5 and %6 are appended only
    // for a transfer with both weeks valid or a time setting with a valid moment.
    TFmtArgs args{type, boarderId, m_sourceId, stamp.date(), stamp.time().toString(u"HH:mm:ss"_s)};
    if (type == TransferRequest && first.isValid() && second.isValid()) {
        extraColumns = u", Datum1, Datum2"_s;
        extraValues = u", '%5:s', '%6:s'"_s;
        args << first << second;
    } else if (type == SetTimeRequest && moment.isValid()) {
        extraColumns = u", DatumTerm, CasTerm"_s;
        extraValues = u", '%5:s', '%6:s'"_s;
        args << moment.date() << moment.time().toString(u"HH:mm:ss"_s);
    }
    const qint64 id = InsertGetIdFmt(
        u"INSERT INTO tpovelyio (Vysledek, PozadavekTyp, Stravnik_Id, Priorita, TermId, "
        "DatumPozadavku, CasPozadavku"_s
            + extraColumns + u") VALUES (0, %0:d, %1:d, 1, %2:d, '%3:s', '%4:s'"_s
            + extraValues + u")"_s,
        args);
    if (id <= 0)
        return -1;
    m_lastCommandId = id;

    // Update, download and transfer move the boarders' data and get the data time-out; all other
    // commands get the command time-out.
    const bool data = type == UpdateRequest || type == DownloadRequest || type == TransferRequest;
    const int timeout = data ? DataTimeout() : CommandTimeout();
    QElapsedTimer started;
    started.start();
    TADOQueryX query(nullptr, u"qPovel"_s);
    query.SetShowErrors(false);
    int result = 0;
    // A failed poll leaves result at 0, so the loop just tries again on the next round.
    for (;;) {
        if (query.OpenFormat(u"SELECT Vysledek, Datum1, Datum2, DatumTerm, UPPER(CasTerm) AS "
                             "CasTerm FROM tpovelyio WHERE PovelyIO_Id = %0:d"_s,
                             {id})
            && query.HasRecords())
            result = query.AsInteger(u"Vysledek"_s);
        if (result != 0)
            break;
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        // A nested event loop waits 100 ms while keeping the window painted and its timers
        // running.
        loop.exec();
        // Whole seconds are compared, so with a 15 s time-out the question comes once 16000 ms
        // have passed.
        if (started.elapsed() / 1000 > timeout) {
            // Other seats may use the source while the operator thinks it over.
            lock.reset();
            if (!WarnYesNo(TimeoutQuestion(timeout))) {
                Status(QString());
                return 0;
            }
            // After a yes, the same row keeps being polled and nothing is queued again; the timer
            // restarts for a full new time-out.
            lock.emplace(m_sourceId);
            if (!lock->Taken()) {
                Status(QString());
                return SourceBusy;
            }
            started.restart();
        }
    }
    // The query is still on the answered row, so its time columns can be read here; CasTerm was
    // upper-cased in the SELECT.
    if (type == GetTimeRequest)
        m_terminalTime = QDateTime(query.AsDate(u"DatumTerm"_s),
                                   QTime::fromString(query.AsString(u"CasTerm"_s), u"HH:mm:ss"_s));
    if (type == StatusRequest) {
        // For a status query, result 1 means the terminals hold the data, and the row's two dates
        // are taken as the held weeks.
        m_statusInTerminal = result == 1;
        m_week1 = query.AsDate(u"Datum1"_s);
        m_week2 = query.AsDate(u"Datum2"_s);
    }
    Status(QString());
    return result;
}

int TIOTerminal::ReadBoarder(int boarderId)
{
    Status(StatusText(ReadBoarderRequest));
    return SubmitCommand(ReadBoarderRequest, boarderId);
}

int TIOTerminal::WriteBoarder(int boarderId)
{
    Status(StatusText(WriteBoarderRequest));
    return SubmitCommand(WriteBoarderRequest, boarderId);
}

int TIOTerminal::UpdateFromTerminal()
{
    Status(StatusText(UpdateRequest));
    return SubmitCommand(UpdateRequest);
}

int TIOTerminal::Download()
{
    Status(StatusText(DownloadRequest));
    return SubmitCommand(DownloadRequest);
}

int TIOTerminal::TransferToTerminal(const QDate &week1, const QDate &week2)
{
    Status(StatusText(TransferRequest));
    return SubmitCommand(TransferRequest, 0, week1, week2);
}

QDateTime TIOTerminal::GetTerminalDateTime()
{
    Status(StatusText(GetTimeRequest));
    // Neither a reading of an earlier command nor the columns of a failed one are the clock.
    m_terminalTime = QDateTime();
    // SubmitCommand fills m_terminalTime for any nonzero result, so a result other than 1 clears
    // it again.
    if (SubmitCommand(GetTimeRequest) != 1)
        m_terminalTime = QDateTime();
    return m_terminalTime;
}

int TIOTerminal::SetTerminalDateTime(const QDateTime &moment)
{
    Status(StatusText(SetTimeRequest));
    return SubmitCommand(SetTimeRequest, 0, {}, {}, moment);
}

bool TIOTerminal::QueryStatus()
{
    // Unlike the other operations, the status query sets no status text first.
    return SubmitCommand(StatusRequest) == 1;
}

int TIOTerminal::SetBlocking(int kind)
{
    // A kind outside 0 to 3 queues nothing and returns 0, the same code as an operator giving up.
    if (kind < 0 || kind > 3)
        return 0;
    Status(StatusText(BlockingRequest + kind));
    return SubmitCommand(BlockingRequest + kind);
}

bool TIOTerminal::IsDataInTerminal()
{
    return TTerminalSource::IsDataInTerminal(m_sourceId);
}
