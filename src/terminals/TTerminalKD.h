#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TDotCeny;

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
};

// The driver of one router-connected ordering source. The router program watches a folder; the
// driver writes Request.cfg there, waits for RexCom.sta (two counts IN and OUT) and reads the
// answer lines of Output.txt. Free of widgets: progress texts and log lines go to the handlers
// handed in. User-interface thread only; the waits keep the event loop running.
class TTerminalKD
{
public:
    using TStatusHandler = std::function<void(const QString &text)>;
    using TLogHandler = std::function<void(const QString &text, int sourceId)>;

    // Expected OUT of requests whose answer may hold any number of lines.
    static constexpr int AnyCount = -2;
    // The day a missing or unreadable time answer stands for.
    static QDateTime NoTerminalTime() { return QDateTime(QDate(2005, 1, 1), QTime(0, 0, 0)); }

    TTerminalKD(int dataTimeout, int commandTimeout, const QString &routerDir, int sourceId);

    // The settings file with the stored statements of section "Terminal" (empty: the seat's
    // MainSet.dat).
    void SetMainSetFile(const QString &mainSetFile) { m_mainSetFile = mainSetFile; }
    // The program's subsidised-price split, run after answer lines rewrite orders (none: one of
    // the driver's own).
    void SetPrices(TDotCeny *prices) { m_prices = prices; }

    void SetOnStatus(TStatusHandler handler) { m_onStatus = std::move(handler); }
    void SetOnLog(TLogHandler handler) { m_onLog = std::move(handler); }

    // One request and its answer; returns a result code (see ResultText).
    int SendRequest(const QString &request, int expectedIn, int expectedOut, bool useDataTimeout);

    int SetTerminalDateTime(const QDateTime &moment);
    QDateTime GetTerminalDateTime();
    // kind 0 everything running, 1 everything blocked, 2 ordering blocked, 3 dispensing blocked.
    int SetBlocking(int kind);

    // Operations on the orders. Each reads the source's state afresh first (another seat may
    // have moved the data) and returns 10 when the source has no row.
    int UpdateFromTerminal();
    int WriteBoarder(int boarderId);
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
    // The record lines of one boarder (0: all) for the two weeks, from the export statement.
    QStringList Records(const QDate &week1, const QDate &week2, int boarderId);

    // The request texts.
    static QString DateTimeRequest(const QDateTime &moment);
    static QDateTime ParseTerminalDateTime(const QString &line);
    // Empty when the boarder number does not fit the four places of a record.
    static QString ReadBoarderRequest(int boarderId, const QString &chip);

    // The record lines of the boarders in rows (grouped by boarder) for the weeks of w1 and w2.
    // Rows that would break the fixed positions are skipped and reported through log.
    static QStringList BuildRecords(const std::vector<TTerminalRow> &rows, const QDate &week1,
                                    const QDate &week2,
                                    const std::function<void(const QString &)> &log = {});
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
    // Every order operation: refused while another one waits, the source's state read afresh
    // first, the steps run only when the source has its row, and the status cleared after.
    int Operation(const std::function<int()> &steps);
    // Rewrites the orders from the answer lines of the last request and splits the prices of
    // the boarders rewritten; 1, or 99 when a boarder could not be rewritten.
    int ApplyAnswer();
    QString Statement(const QString &key, bool lowerCase) const;

    QString m_mainSetFile;
    TDotCeny *m_prices = nullptr;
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
