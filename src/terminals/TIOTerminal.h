#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// The driver of an ordering source served by a remote executor through the command queue
// tpovelyio: each operation is one new row, polled until the executor sets its result. It
// offers the router driver's operations and returns the same result codes. The program only
// inserts rows and reads its own rows back by id, so several seats can queue at once. The
// waits keep the event loop running; on a time-out the operator decides whether to wait again.
class TIOTerminal
{
public:
    using TStatusHandler = std::function<void(const QString &text)>;

    enum TRequest {
        ReadBoarderRequest = 1,
        WriteBoarderRequest = 2,
        UpdateRequest = 3,
        DownloadRequest = 4,
        TransferRequest = 5,
        GetTimeRequest = 6,
        SetTimeRequest = 7,
        StatusRequest = 8,
        BlockingRequest = 11 // + kind 0-3
    };

    // Reads the two weeks the source's row records.
    explicit TIOTerminal(int sourceId);

    void SetOnStatus(TStatusHandler handler) { m_onStatus = std::move(handler); }
    // Seconds that replace the source's stored time-outs (0: the stored ones).
    void SetTimeoutOverride(int seconds) { m_timeoutOverride = seconds; }

    // One command and its result code, under the source's lock; 0 when the operator gave up
    // waiting (the row stays queued), -1 when the row could not be queued or a command is already
    // waiting, SourceBusy (nothing queued) when another seat holds the source.
    int SubmitCommand(int type, int boarderId = 0, const QDate &first = {},
                      const QDate &second = {}, const QDateTime &moment = {});

    static constexpr int SourceBusy = 11;

    int ReadBoarder(int boarderId);
    int WriteBoarder(int boarderId);
    int UpdateFromTerminal();
    int Download();
    int TransferToTerminal(const QDate &week1, const QDate &week2);
    // Invalid when the executor did not answer: an older reading is not the terminal's time.
    QDateTime GetTerminalDateTime();
    int SetTerminalDateTime(const QDateTime &moment);
    bool QueryStatus();
    int SetBlocking(int kind);
    bool IsDataInTerminal();
    int CommandTimeout();
    int DataTimeout();

    int SourceId() const { return m_sourceId; }
    QDateTime TerminalTime() const { return m_terminalTime; }
    bool StatusInTerminal() const { return m_statusInTerminal; }
    QDate Week1() const { return m_week1; }
    QDate Week2() const { return m_week2; }
    qint64 LastCommandId() const { return m_lastCommandId; }

    static QString StatusText(int type);
    // The retry question after a time-out.
    static QString TimeoutQuestion(int timeoutSeconds);

private:
    void Status(const QString &text);

    TStatusHandler m_onStatus;
    int m_sourceId;
    QDateTime m_terminalTime;
    bool m_statusInTerminal = false;
    QDate m_week1;
    QDate m_week2;
    qint64 m_lastCommandId = 0;
    int m_timeoutOverride = 0;
    bool m_busy = false;
};
