#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The program's event log: a daily program file and daily terminal files in the folder "Log/" of
// the program folder, the table ulog (only once the start-up has finished), the chip history in
// tcipylog, and a line for every dialog the operator answers. One object for the whole program;
// while it exists it is the dialog door's hook. User-interface thread only.
class TLogger
{
public:
    using TClock = std::function<QDateTime()>;
    using TUserIdSource = std::function<int()>;
    using TIdentSource = std::function<QString()>;

    // The program code written into ulog.prog.
    static constexpr QLatin1StringView ProgramCode{"str"};

    TLogger();
    ~TLogger();
    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

    // Where the logged-in operator's id comes from (users.id, 0 before log-in): the start-up
    // hands in the rights manager's UserId, read at each row. Without a source rows carry 0.
    void SetUserIdSource(TUserIdSource source);
    // Where the installation identifier (Set.ini [System] idt) comes from; empty until set.
    void SetIdentSource(TIdentSource source);
    // The time of the file names and lines; the system clock unless set (tests fix the day).
    void SetClock(TClock clock);

    // A program event: a line in the day's program file, and a ulog row while started. False
    // when the line could not be written; it never throws, since it is called from every
    // window's handlers and a lost log line must not end the operator's work.
    bool Log(const QString &text);
    // The same into the day's file of that terminal.
    bool LogTerminal(const QString &text, int terminal);
    // One tcipylog row. The event number, the further integers and texts are taken from the
    // callers' chip events but not stored.
    void LogChip(const QString &code1, const QString &code2, int value1, int value2, int event,
                 int boarderId, int chipId, const QString &text1, const QString &text2,
                 const QString &description);

    // A line written without a logger object, by the command tool (no start-up, no dialog hook):
    // the day's program file and a ulog row with the operator's id.
    static bool LogDirect(const QString &text, int userId);

    // Every line written to the program log also goes here (velimo: the error output, which
    // the journal keeps under systemd). Set once before logging starts; none: nowhere.
    static void SetEcho(std::function<void(const QString &)> echo);

    // A security event (a refused log-in, a refused right, service mode entered) carries this
    // prefix in the program log and in ulog, so an administrator finds them all with one search.
    static QString SecurityText(const QString &event);
    // Logs the event with the prefix through the program's logger, handed to the
    // user-interface thread from any other. Without a logger (a command that keeps none) it
    // goes to the echo alone.
    static void LogSecurity(const QString &event);

    // Removes the seat's log files older than `days` days before `today`: the daily files of
    // Log/ by the day in their names, the service mode's files of LOGS/ by their last change.
    // Other files stay. Returns how many were removed; `days` 0 or less removes none.
    static int RemoveOldFiles(int days, const QDate &today);
    // Set.ini [Protokol] Dny: how many days of log files a seat keeps (90 unless set).
    static int KeptDays();
    static constexpr int DefaultKeptDays = 90;

    // The file names of that day.
    static QString ProgramFileName(const QDate &day);
    static QString TerminalFileName(int terminal, const QDate &day);
    // The folder the files go to, with a trailing "/".
    static QString Folder();

    // ulog.text of the event text: the CP1250 bytes scrambled with the seed r (0 to 999).
    static QString EncodeText(const QString &text, int r);

private:
    bool WriteEvent(const QString &fileName, const QDateTime &now, const QString &text);
    void LogAnswer(const QString &message, int result, const QString &buttonCaption);

    TClock m_clock;
    TUserIdSource m_userId;
    TIdentSource m_ident;
    bool m_insertingUlog = false;
};
