#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One export row of a boarder's order as the record builder reads it.
struct TTerminalRow
{
    QDate day;
    double balance = 0;
    QString courseSymbol; // "O", "S", "V", "SV", "DS" or "R"
    int category = 0;
    QString name;
    QString chip;
    QString strid;
    int boarderId = 0;
    QString dayValue; // first character used; empty means no order that day
    QString portion;  // first character used; empty means "0"
    int pieces = 0;   // of the order; a record carries one at most
};

// What building the records noticed beside the lines.
struct TRecordNotes
{
    // Boarders left out because their number or chip code would break the fixed positions, each
    // with the reason.
    QList<QPair<int, QString>> skipped;
    // Boarders with orders a record cannot carry (more than one piece, two courses of one slot
    // on a day): the terminals hold one piece of one course for them.
    QList<int> uncarried;
    // The export statement failed (its error has been shown).
    bool failed = false;
};

// The driver of one router-connected ordering source. The router program watches a folder; the
// driver writes Request.cfg there, waits for RexCom.sta (two counts IN and OUT) and reads the
// answer lines of Output.txt. Free of widgets: progress texts and log lines go to the handlers
// handed in. Called on the user-interface thread: the waits keep the event loop running, and
// the heavy database work (the export, the merge of an answer, the price split) runs on a worker
// thread of its own meanwhile. One seat at a time per source: every operation holds the
// source's server lock.
class TTerminalKD
{
public:
    using TStatusHandler = std::function<void(const QString &text)>;
    using TLogHandler = std::function<void(const QString &text, int sourceId)>;

    // Expected OUT of requests whose answer may hold any number of lines.
    static constexpr int AnyCount = -2;
    // Another seat holds the ordering source: nothing was sent.
    static constexpr int SourceBusy = 11;
    // The boarder cannot be put into a record (LastError says why): nothing was sent.
    static constexpr int BoarderUnfit = 12;
    // The answer has other lines than the router counted, or damaged ones: nothing of it was
    // taken (LastError says how many lines came, or were whole, of how many).
    static constexpr int IncompleteAnswer = 13;
    static QString IncompleteText(qsizetype whole, qsizetype counted);
    // The day a missing or unreadable time answer stands for.
    static QDateTime NoTerminalTime() { return QDateTime(QDate(2005, 1, 1), QTime(0, 0, 0)); }

    TTerminalKD(int dataTimeout, int commandTimeout, const QString &routerDir, int sourceId);

    // The settings file with the stored statements of section "Terminal" (empty: the seat's
    // MainSet.dat).
    void SetMainSetFile(const QString &mainSetFile) { m_mainSetFile = mainSetFile; }
    // Seconds that replace the source's stored time-outs (0: the stored ones).
    void SetTimeoutOverride(int seconds) { m_timeoutOverride = seconds; }
    // How long reading or writing one boarder waits for another seat's operation on the source
    // to end before it is refused (10 seconds unless set); the other operations do not wait.
    void SetLockWait(int seconds) { m_lockWait = seconds; }

    void SetOnStatus(TStatusHandler handler) { m_onStatus = std::move(handler); }
    void SetOnLog(TLogHandler handler) { m_onLog = std::move(handler); }

    // One request and its answer, under the source's lock; returns a result code (see
    // ResultText).
    int SendRequest(const QString &request, int expectedIn, int expectedOut, bool useDataTimeout);

    int SetTerminalDateTime(const QDateTime &moment);
    QDateTime GetTerminalDateTime();
    // kind 0 everything running, 1 everything blocked, 2 ordering blocked, 3 dispensing blocked.
    int SetBlocking(int kind);

    // Operations on the orders. Each holds the source's lock (SourceBusy when another seat has
    // it), reads the source's state afresh first (another seat may have moved the data) and
    // returns 10 when the source has no row. Their database work runs off the user-interface
    // thread.
    int UpdateFromTerminal();
    // A boarder that cannot be written now (another seat kept the source past the wait, the
    // router did not answer) waits in the pending list; every successful exchange with the
    // terminals writes the pending boarders too.
    int WriteBoarder(int boarderId);
    // Writes the pending boarders of the source (while the terminals hold the data).
    int FlushPending();
    int ReadBoarder(int boarderId);
    int Download();
    int TransferToTerminal(const QDate &week1, const QDate &week2);

    // The state of the source in tzdrojeobj.
    int LoadSourceState();
    bool SaveSourceState();
    bool IsDataInTerminal();
    bool DataInTerminal() const { return m_dataInTerminal; }
    // Without saving (the service button of the settings window).
    void SetDataInTerminal(bool inTerminal) { m_dataInTerminal = inTerminal; }
    void SetWeek1(const QDate &week);
    void SetWeek2(const QDate &week);
    int SourceId() const { return m_sourceId; }
    // The record lines of one boarder (0: all) for the two weeks, from the export statement, on
    // the calling thread's connection.
    QStringList Records(const QDate &week1, const QDate &week2, int boarderId,
                        TRecordNotes *notes = nullptr);
    // Only the order cells of the boarders' records as the database gives them now, by boarder
    // and line kind (each boarder is given a record), read on the calling thread's connection,
    // so inside its transaction.
    bool OrderCells(const QDate &week1, const QDate &week2, const QList<int> &boarders,
                    QHash<int, QHash<QChar, QString>> &cells);
    // Boarders whose orders the last full send could not carry whole.
    int UncarriedCount() const { return m_uncarriedCount; }
    // Cells the terminal and the desk both changed, in the last merged answer.
    int LastConflicts() const { return m_lastConflicts; }

    // The request texts.
    static QString DateTimeRequest(const QDateTime &moment);
    static QDateTime ParseTerminalDateTime(const QString &line);
    // Empty when the boarder number does not fit the four places of a record.
    static QString ReadBoarderRequest(int boarderId, const QString &chip);

    // The record lines of the boarders in rows (grouped by boarder) for the weeks of w1 and w2.
    // Rows that would break the fixed positions are skipped and reported through log, as are the
    // orders a record cannot carry; notes (when given) lists both.
    static QStringList BuildRecords(const std::vector<TTerminalRow> &rows, const QDate &week1,
                                    const QDate &week2,
                                    const std::function<void(const QString &)> &log = {},
                                    TRecordNotes *notes = nullptr);
    static QString BalanceText(double balance);
    static QString StripDiacritics(const QString &text);
    static QString ResultText(int code);
    // Both counts must be what the request expects: accepting either one would let a transfer
    // that lost lines pass as done.
    static bool CountsMatch(int expectedIn, int expectedOut, int in, int out);

    bool StatusFound() const { return m_statusFound; }
    int InCount() const { return m_inCount; }
    int OutCount() const { return m_outCount; }
    QString LastError() const { return m_lastError; }
    QStringList Answer() const { return m_answer; }
    QString RouterDir() const { return m_routerDir; }
    int DataTimeout() const { return m_dataTimeout; }
    int CommandTimeout() const { return m_commandTimeout; }
    void SetTimeouts(int dataTimeout, int commandTimeout);
    QDate Week1() const { return m_week1; }
    QDate Week2() const { return m_week2; }
    void SetWeeks(const QDate &week1, const QDate &week2);
    bool Busy() const { return m_busy; }

private:
    void Status(const QString &text);
    void Log(const QString &text);
    int Exchange(const QString &request, int expectedIn, int expectedOut, bool useDataTimeout);
    // Every operation: refused while another one waits or another seat holds the source, the
    // source's state read afresh first when asked, the steps run only when the source has its
    // row, and the status cleared after.
    int Operation(const std::function<int()> &steps, bool loadState = true, int lockWait = 0);
    // The records built off the user-interface thread; the log lines follow on this thread.
    QStringList RecordsOffThread(const QDate &week1, const QDate &week2, int boarderId,
                                 TRecordNotes &notes);
    // Merges the answer lines of the last request into the orders and splits the prices of the
    // whole months the two weeks touch for the boarders changed, off the user-interface thread;
    // 1, or 99 when a boarder could not be merged.
    int ApplyAnswer();
    // The expression that numbers the stretch of an order's day between the days a period, a
    // price or a closing starts or ends (ExportZlomy); empty when they could not be read.
    QString StretchOfDay(const QString &boarderFilter) const;
    // Writes one boarder's records under the held lock; keeps what was sent.
    int WriteOne(int boarderId);
    // Writes the pending boarders under the held lock, one by one, or in packets when a bulk
    // change left many; 1 when none is left.
    int WritePending();
    int WritePendingPackets(const QList<int> &pending);
    static constexpr int kPendingOneByOne = 20;
    static constexpr int kPendingPacket = 200;
    // The status text with the seconds elapsed (and the share done, when known).
    void Progress(const QString &text, int seconds, int percent = -1);
    void ApplyTimeoutOverride();
    QString Statement(const QString &key, bool lowerCase) const;

    QString m_mainSetFile;
    int m_timeoutOverride = 0;
    int m_uncarriedCount = 0;
    int m_lastConflicts = 0;
    int m_lockWait = 10;
    bool m_dataInTerminal = false;

    TStatusHandler m_onStatus;
    TLogHandler m_onLog;
    QString m_routerDir;
    int m_sourceId;
    int m_dataTimeout;
    int m_commandTimeout;
    bool m_statusFound = false;
    int m_inCount = 0;
    int m_outCount = 0;
    QString m_lastError;
    QStringList m_answer;
    QDate m_week1;
    QDate m_week2;
    bool m_busy = false;
};
