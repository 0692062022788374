/*
 * Writes event lines into daily program and terminal files under Log/, mirrors each event into the
 * table ulog as scrambled text, adds chip rows, and logs every dialog answer through the dialog
 * hook. Log and LogTerminal take the time from the injectable clock and pass it to WriteEvent,
 * which inserts the ulog row, echoes the text and appends the line. The constructor registers the
 * object in g_program and as the dialog hook; LogSecurity reaches it through g_program on the
 * user-interface thread. LogDirect and RemoveOldFiles work without any object.
 */
#include "TLogger.h"

#include "base/TCanteenClock.h"
#include "SqlRoutines.h"
#include "TBackgroundWork.h"

#include "base/CodePage.h"
#include "base/FileRoutines.h"
#include "base/SetIni.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Arguments come in the order prog, text, ident, user id, date, time; the user id is the unquoted
// %3:d, so VALUES lists the placeholders in a different order.
const QString kInsertUlog = u"INSERT INTO ulog(prog, text, ident, datum, cas, u_id) "
                            "VALUES('%0:s', '%1:s', '%2:s', '%4:s', '%5:s', %3:d)"_s;
// The row comes from a SELECT without FROM; its time is the canteen clock's now, never the
// injectable clock.
const QString kInsertChip = u"INSERT INTO tcipylog(Kod1, Kod2, U_id, Popis, Stravnik_id, Cip_id, DT) "
                            "SELECT \"%0:s\", \"%1:s\", %2:d, \"%3:s\", %4:d, %5:d, '%6:s'"_s;

const QString kSecurityPrefix = u"BEZPEČNOST: "_s;

// The registered logger, read by LogSecurity's queued call; null while no object exists.
TLogger *g_program = nullptr;
// Shared by every object and by LogDirect; empty means lines are not echoed.
std::function<void(const QString &)> g_echo;

void Echo(const QString &text)
{
    if (g_echo)
        g_echo(text);
}

QString Hex(qint64 value)
{
    // Only a NUL byte gives a negative product (-32); it is written as a 32-bit word so that the
    // stored text still holds nothing but hexadecimal digits and O.
    if (value < 0)
        return QString::number(quint32(value), 16).toUpper();
    // Uppercase digits without leading zeros: 31500 gives "7B0C".
    return QString::number(value, 16).toUpper();
}

} // namespace

TLogger::TLogger()
{
    g_program = this;
    // The hook captures this; the destructor replaces it with an empty one, so no answer reaches a
    // destroyed object.
    SetDialogHook([this](const QString &message, int result, const QString &buttonCaption) {
        LogAnswer(message, result, buttonCaption);
    });
}

TLogger::~TLogger()
{
    // Cleared only when still this object, so a newer logger stays registered when an older one is
    // destroyed.
    if (g_program == this)
        g_program = nullptr;
    SetDialogHook({});
}

void TLogger::SetUserIdSource(TUserIdSource source)
{
    m_userId = std::move(source);
}

void TLogger::SetIdentSource(TIdentSource source)
{
    m_ident = std::move(source);
}

void TLogger::SetClock(TClock clock)
{
    m_clock = std::move(clock);
}

bool TLogger::Log(const QString &text)
{
    // The file name and the line take their day from the same now, so a line always lands in the
    // file of the date it carries.
    const QDateTime now = m_clock ? m_clock() : TCanteenClock::Now();
    return WriteEvent(ProgramFileName(now.date()), now, text);
}

bool TLogger::LogTerminal(const QString &text, int terminal)
{
    const QDateTime now = m_clock ? m_clock() : TCanteenClock::Now();
    return WriteEvent(TerminalFileName(terminal, now.date()), now, text);
}

void TLogger::LogChip(const QString &code1, const QString &code2, int value1, int value2,
                      int event, int boarderId, int chipId, const QString &text1,
                      const QString &text2, const QString &description)
{
    Q_UNUSED(value1)
    Q_UNUSED(value2)
    Q_UNUSED(event)
    Q_UNUSED(text1)
    Q_UNUSED(text2)
    ExecSQLFmt(kInsertChip,
               {code1, code2, m_userId ? m_userId() : 0, description, boarderId, chipId,
                TCanteenClock::Now()});
}

void TLogger::SetEcho(std::function<void(const QString &)> echo)
{
    g_echo = std::move(echo);
}

QString TLogger::SecurityText(const QString &event)
{
    return kSecurityPrefix + event;
}

void TLogger::LogSecurity(const QString &event)
{
    const QString text = SecurityText(event);
    // The text is copied into the call; g_program is read only when it runs on the user-interface
    // thread.
    TBackgroundWork::OnUserInterfaceThread([text] {
        if (g_program)
            g_program->Log(text);
        else
            Echo(text);
    });
}

int TLogger::KeptDays()
{
    return ReadSetIniInteger(u"Protokol"_s, u"Dny"_s, DefaultKeptDays);
}

int TLogger::RemoveOldFiles(int days, const QDate &today)
{
    // Returns before touching any folder.
    if (days <= 0)
        return 0;
    // With days 90 oldest is today minus 90; a file of exactly that day is kept, since the
    // comparisons are strict.
    const QDate oldest = today.addDays(-days);
    int removed = 0;
    // The daily files carry their day in the name; a copy or a touch does not make them younger.
    static const QRegularExpression daily(u"^(?:Prog|Term_\\d+)_(\\d{6})\\.log$"_s);
    // Only Prog_ and Term_<number>_ names with six digits match; anything else in Log/ is left
    // alone.
    const QDir log(Folder());
    for (const QString &name : log.entryList(QDir::Files)) {
        const auto match = daily.match(name);
        if (!match.hasMatch())
            continue;
        QDate day = QDate::fromString(match.captured(1), u"yyMMdd"_s);
        // Two-digit years read as 19xx; the program's files are all from this century.
        if (day.isValid() && day.year() < 2000)
            day = day.addYears(100);
        // A name with an impossible day, such as month 13, gives an invalid date and stays.
        if (day.isValid() && day < oldest && QFile::remove(log.filePath(name)))
            ++removed;
    }
    const QDir statements(TProgram::Folder() + u"LOGS/"_s);
    for (const QFileInfo &file : statements.entryInfoList({u"*.log"_s}, QDir::Files)) {
        if (file.lastModified().date() < oldest && QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
}

QString TLogger::ProgramFileName(const QDate &day)
{
    return u"Prog_"_s + day.toString(u"yyMMdd") + u".log"_s;
}

QString TLogger::TerminalFileName(int terminal, const QDate &day)
{
    return u"Term_"_s + QString::number(terminal) + u'_' + day.toString(u"yyMMdd") + u".log"_s;
}

QString TLogger::Folder()
{
    return TProgram::Folder() + u"Log/"_s;
}

QString TLogger::EncodeText(const QString &text, int r)
{
    // No seed header for empty text: the column gets an empty string.
    if (text.isEmpty())
        return {};
    // Trace for r 0 and the single byte 65: header "7B0C", k 500, 500*65-32 = 32468 gives "7ED4";
    // "7B0CO7ED4O" loses its last O and reversed reads "4DE7OC0B7". k grows by each byte, so equal
    // bytes encode differently.
    QString encoded = Hex(qint64(r) * 63 + 31500) + u'O';
    qint64 k = r + 500;
    const QByteArray bytes = ToProgramCodePage(text);
    for (const char byte : bytes) {
        const int c = static_cast<unsigned char>(byte);
        encoded += Hex(k * c - 32) + u'O';
        k += c;
    }
    encoded.chop(1);
    std::reverse(encoded.begin(), encoded.end());
    return encoded;
}

bool TLogger::LogDirect(const QString &text, int userId)
{
    const QDateTime now = TCanteenClock::Now();
    // Unlike WriteEvent, the insert does not wait for the start-up and carries an empty ident.
    ExecSQLFmt(kInsertUlog, {QString(ProgramCode),
                             EncodeText(text, int(QRandomGenerator::global()->bounded(1000))),
                             QString(), userId, now.date(), now.time().toString(u"HH:mm:ss"_s)});
    const QString folder = Folder();
    QDir().mkpath(folder);
    Echo(text);
    return AppendLine(folder + ProgramFileName(now.date()),
                      now.toString(u"dd.MM.yy hh:mm:ss") + u" - "_s + text);
}

bool TLogger::WriteEvent(const QString &fileName, const QDateTime &now, const QString &text)
{
    const QString folder = Folder();
    QDir().mkpath(folder);
    // Before the start-up has finished only the file is written.
    if (TProgram::Started() && !m_insertingUlog) {
        // A failing insert shows its error box, whose answer comes back here through the dialog
        // hook: that line goes to the file only, or a lost ulog table would raise boxes forever.
        const QScopedValueRollback guard(m_insertingUlog, true);
        ExecSQLFmt(kInsertUlog, {QString(ProgramCode),
                                 EncodeText(text, int(QRandomGenerator::global()->bounded(1000))),
                                 m_ident ? m_ident() : QString(), m_userId ? m_userId() : 0,
                                 now.date(), now.time().toString(u"HH:mm:ss"_s)});
    }
    // The file line carries the timestamp; the echo gets the bare text.
    const QString line = now.toString(u"dd.MM.yy hh:mm:ss") + u" - "_s + text;
    Echo(text);
    return AppendLine(folder + fileName, line);
}

void TLogger::LogAnswer(const QString &message, int result, const QString &buttonCaption)
{
    QString line = FormatText(u"%0:s [%1:s][%2:s]"_s,
                              {message, buttonCaption, ModalResultName(result)});
    // CR LF pairs go first, so each pair becomes one space rather than two.
    line.replace(u"\r\n"_s, u" "_s);
    // Driver messages break their lines with LF alone; one event must stay one line of the file.
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    // A line that cannot be written is lost quietly: telling of it would need another box.
    Log(line);
}
