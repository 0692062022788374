/*
 * Exercises TLogger against a temporary program folder and a throwaway test database, with the
 * logger's clock pinned to m_now so daily file names and line stamps are predictable. Each test
 * gets fresh ulog and tcipylog tables and a new logger. Results are read back as CP1250 files
 * split on CR LF, and as ulog rows decoded by DecodeUlogText, which inverts the logger's numeric
 * text encoding. TProgram's started flag decides whether events also reach ulog. TDialogScript
 * answers the message boxes that the logger's dialog hook records.
 */
#include "base/CodePage.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TLogger.h"

#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Reads a stored ulog.text back into the event text, the way the service tools read it.
QString DecodeUlogText(const QString &stored, int *seed = nullptr)
{
    // An empty stored text stands for an empty event, so there is no head number to check.
    if (stored.isEmpty())
        return {};
    // The stored text is the number list written backwards. Reversing it restores the order. The
    // letter O separates hexadecimal numbers and can never occur inside one.
    QString forward = stored;
    std::reverse(forward.begin(), forward.end());
    const QStringList numbers = forward.split(u'O');
    bool ok = false;
    // The first number holds the seed as 63 × r + 31500. Anything else gives a readable marker
    // instead of a throw, so a failing comparison shows a visible value. Example: head 7B0C is
    // 31500, which gives r = 0.
    const qint64 head = numbers.first().toLongLong(&ok, 16);
    if (!ok || (head - 31500) % 63 != 0)
        return u"<bad head>"_s;
    const qint64 r = (head - 31500) / 63;
    if (seed)
        *seed = int(r);
    // Each character c was stored as k × c − 32. The multiplier k starts at r + 500 and grows by
    // every decoded character code, so the loop must run in order. Example with r = 0: k = 500,
    // 7ED4 = 32468, and (32468 + 32) / 500 = 65, so the next k is 565.
    qint64 k = r + 500;
    QByteArray bytes;
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        const qint64 value = numbers.at(i).toLongLong(&ok, 16);
        if (!ok || (value + 32) % k != 0)
            return u"<bad number>"_s;
        const qint64 c = (value + 32) / k;
        bytes.append(char(c));
        k += c;
    }
    // The decoded values are bytes of the program code page, so they are turned back into text
    // with FromProgramCodePage.
    return FromProgramCodePage(bytes);
}

// An unopenable or missing file gives an empty array, so checks on absent files compare as empty
// instead of stopping the test.
QByteArray FileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FileLines(const QString &fileName)
{
    // Every line ends in CR LF, so splitting leaves an empty last item, which is dropped. For a
    // missing file, splitting the empty text gives one empty item, which is also removed, leaving
    // an empty list.
    QStringList lines = FromProgramCodePage(FileBytes(fileName)).split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The fixed moment the logger's clock returns unless a test moves m_now; file names and line
// stamps below are derived from it.
const QDateTime kMorning(QDate(2026, 3, 5), QTime(7, 8, 9));

} // namespace

class TstLogger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Opening the test database as the program connection gives the free SQL helpers used
        // below, such as ExecSQL and OpenFmtInteger, a connection without passing one.
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
    }

    void cleanupTestCase()
    {
        // The global connection and folder are cleared so that nothing outlives this suite in the
        // process.
        TDbConnection::SetProgram(nullptr);
        TProgram::SetFolder({});
    }

    void init()
    {
        // Each test gets its own temporary folder, so the Log subfolder and the daily files always
        // start absent. The folder is deleted when m_folder is replaced or destroyed.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        TProgram::SetFolder(m_folder->path());
        // Started is reset because ulog rows are only written after start-up; tests that need rows
        // set it themselves.
        TProgram::SetStarted(false);
        // The tables are dropped and recreated rather than emptied. This restarts the ids and also
        // restores ulog after failingUlogDoesNotRecurse drops it.
        QVERIFY(ExecSQL(u"DROP TABLE IF EXISTS ulog, tcipylog"_s) >= 0);
        QVERIFY(ExecSQL(u"CREATE TABLE ulog (id int auto_increment primary key, prog varchar(10), "
                        "text text, ident varchar(20), datum date, cas time, u_id int)"_s) >= 0);
        QVERIFY(ExecSQL(u"CREATE TABLE tcipylog (CipyLog_Id int auto_increment primary key, "
                        "Kod1 varchar(20), Kod2 varchar(20), U_id int, Popis varchar(250), "
                        "Stravnik_Id int, Cip_Id int, DT datetime)"_s) >= 0);
        m_now = kMorning;
        m_logger = std::make_unique<TLogger>();
        // The lambda captures this and reads m_now at each call, so a test moves time just by
        // assigning m_now.
        m_logger->SetClock([this] { return m_now; });
    }

    void cleanup()
    {
        // The logger is destroyed here so that no hook of it reaches into the next test;
        // dialogAnswersAreLogged shows that a destroyed logger stops recording boxes.
        m_logger.reset();
        TProgram::SetStarted(false);
    }

    void dailyFilesAndLines()
    {
        m_logger->Log(u"Start programu – Řízení"_s);
        m_logger->LogTerminal(u"Stažení výdejů"_s, 3);
        // One second later on the same day, the line is appended to the same daily file.
        m_now = kMorning.addSecs(1);
        m_logger->Log(u"Druhá událost"_s);
        // One second past midnight switches to a new file. The name carries the day as two-digit
        // year, month and day.
        m_now = QDateTime(QDate(2026, 3, 6), QTime(0, 0, 1));
        m_logger->Log(u"Nový den"_s);

        const QString folder = m_folder->path() + u"/Log/"_s;
        QCOMPARE(TLogger::Folder(), folder);
        // Terminal events go to their own file, named with the terminal number, and never into the
        // program file.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList({u"Prog_260305.log"_s, u"Prog_260306.log"_s, u"Term_3_260305.log"_s}));
        // CP1250 text and CR LF line ends.
        QCOMPARE(FileBytes(folder + u"Prog_260305.log"_s),
                 ToProgramCodePage(u"05.03.26 07:08:09 - Start programu – Řízení\r\n"
                                   "05.03.26 07:08:10 - Druhá událost\r\n"_s));
        QCOMPARE(FileLines(folder + u"Term_3_260305.log"_s),
                 QStringList({u"05.03.26 07:08:09 - Stažení výdejů"_s}));
        QCOMPARE(FileLines(folder + u"Prog_260306.log"_s),
                 QStringList({u"06.03.26 00:00:01 - Nový den"_s}));
        // Before the start-up has finished nothing goes to the table.
        QCOMPARE(OpenFmtInteger(u"SELECT COUNT(*) AS n FROM ulog"_s, u"n"_s, {}), 0);
    }

    void encodingReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("r");
        QTest::addColumn<QString>("encoded");
        // 0 × 63 + 31500 = 7B0C; k = 500, "A" = 65: 500 × 65 − 32 = 7ED4; reversed.
        QTest::newRow("one character, seed 0") << u"A"_s << 0 << u"4DE7OC0B7"_s;
        // 999 × 63 + 31500 = 94437 = 170E5; k = 1499: 1499 × 97 − 32 = 145371 = 237DB.
        QTest::newRow("one character, seed 999") << u"a"_s << 999 << u"BD732O5E071"_s;
        QTest::newRow("empty") << QString() << 17 << QString();
        QTest::newRow("czech") << u"Přihlášen uživatel Šťastný"_s << 431 << QString();
        QTest::newRow("quotes and backslash") << u"O\"Brien \\ D'Arc"_s << 5 << QString();
    }

    void encodingReadsBack()
    {
        QFETCH(QString, text);
        QFETCH(int, r);
        QFETCH(QString, encoded);
        // The seed is passed explicitly, which makes the stored text deterministic and comparable.
        const QString stored = TLogger::EncodeText(text, r);
        if (!encoded.isNull())
            QCOMPARE(stored, encoded);
        // Only uppercase hex digits and the separator O may appear. This is what lets
        // DecodeUlogText split on O without ambiguity.
        QVERIFY(std::all_of(stored.begin(), stored.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || c == u'O';
        }));
        int seed = -1;
        QCOMPARE(DecodeUlogText(stored, &seed), text);
        // An empty text stores nothing, so no seed can be recovered and seed stays at −1.
        if (!text.isEmpty())
            QCOMPARE(seed, r);
    }

    void ulogRowsWhileStarted()
    {
        // The user id and ident come from callbacks. Later in this test, swapping the user id
        // source changes the u_id of the next row.
        m_logger->SetUserIdSource([] { return 12; });
        m_logger->SetIdentSource([] { return u"K7Q2ZX1"_s; });
        // This event is logged before start-up, so it reaches the file only.
        m_logger->Log(u"Před startem"_s);
        TProgram::SetStarted(true);
        m_logger->Log(u"Smazána platba č. 15 – Dvořák"_s);
        // Terminal events also produce a ulog row, with the same prog value as program events.
        m_logger->LogTerminal(u"Terminál nedostupný"_s, 2);

        TADOQueryX q;
        // Stamped with the event's own moment on the canteen's clock, as the file line is.
        QVERIFY(q.OpenText(u"SELECT prog, text, ident, u_id, DATE_FORMAT(TIMESTAMP(datum, cas), "
                           "'%Y-%m-%d %H:%i:%s') AS chvile FROM ulog ORDER BY id"_s));
        QCOMPARE(q.RecordCount(), 2);
        const QStringList texts{u"Smazána platba č. 15 – Dvořák"_s, u"Terminál nedostupný"_s};
        for (const QString &text : texts) {
            QCOMPARE(q.AsString(u"prog"_s), u"str"_s);
            QCOMPARE(DecodeUlogText(q.AsString(u"text"_s)), text);
            QCOMPARE(q.AsString(u"ident"_s), u"K7Q2ZX1"_s);
            QCOMPARE(q.AsInteger(u"u_id"_s), 12);
            // m_now never moves in this test, so both rows carry the fixed moment in their datum
            // and cas columns.
            QCOMPARE(q.AsString(u"chvile"_s), m_now.toString(u"yyyy-MM-dd HH:mm:ss"_s));
            q.Next();
        }
        // The file has every event, the table only those after the start.
        QCOMPARE(FileLines(TLogger::Folder() + u"Prog_260305.log"_s).size(), 2);

        // Without a source the operator is 0 (before log-in).
        m_logger->SetUserIdSource({});
        m_logger->Log(u"Bez přihlášení"_s);
        // The newest row is taken by the highest id, because each insert gets a larger id.
        QCOMPARE(OpenFmtInteger(u"SELECT u_id FROM ulog ORDER BY id DESC LIMIT 1"_s, u"u_id"_s, {}), 0);
    }

    void chipRow()
    {
        m_logger->SetUserIdSource([] { return 7; });
        // The second code holds a quote and a backslash, so the comparison below shows it is
        // stored verbatim. TProgram is not started here, yet the row is written: chip rows do not
        // wait for start-up the way ulog rows do.
        m_logger->LogChip(u"00A1B2C3"_s, u"X\"Y\\Z"_s, 1, 2, 3, 4521, 88, u"a"_s, u"b"_s,
                          u"Záloha na čip \"zelený\""_s);
        TADOQueryX q;
        // DT is checked against the server's NOW() with a one-minute tolerance, not against the
        // logger's fixed clock.
        QVERIFY(q.OpenText(u"SELECT Kod1, Kod2, U_id, Popis, Stravnik_Id, Cip_Id, "
                           "ABS(TIMESTAMPDIFF(SECOND, DT, NOW())) < 60 AS ted FROM tcipylog"_s));
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.AsString(u"Kod1"_s), u"00A1B2C3"_s);
        QCOMPARE(q.AsString(u"Kod2"_s), u"X\"Y\\Z"_s);
        QCOMPARE(q.AsInteger(u"U_id"_s), 7);
        QCOMPARE(q.AsString(u"Popis"_s), u"Záloha na čip \"zelený\""_s);
        QCOMPARE(q.AsInteger(u"Stravnik_Id"_s), 4521);
        QCOMPARE(q.AsInteger(u"Cip_Id"_s), 88);
        QCOMPARE(q.AsInteger(u"ted"_s), 1);
        // Chip events write no program line.
        QVERIFY(!QFile::exists(TLogger::Folder() + u"Prog_260305.log"_s));
    }

    void dialogAnswersAreLogged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("line");
        // The expected line is the message, then the chosen button's caption and the modal result
        // name, each in brackets.
        QTest::newRow("question answered Ne") << 0 << u"Smazat objednávky?"_s << u"Ne"_s
                                             << u"Smazat objednávky? [Ne][mrNo]"_s;
        QTest::newRow("question answered Ano") << 0 << u"Smazat objednávky?"_s << u"Ano"_s
                                              << u"Smazat objednávky? [Ano][mrYes]"_s;
        // Kind 1 shows a warning box. Both CR LF and a lone LF become one space, so the whole
        // message stays on one log line.
        QTest::newRow("line breaks become spaces") << 1 << u"Chyba tisku\r\nZkontrolujte tiskárnu\nznovu"_s
                                                  << u"Ok"_s
                                                  << u"Chyba tisku Zkontrolujte tiskárnu znovu [Ok][mrOk]"_s;
    }

    void dialogAnswersAreLogged()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, answer);
        QFETCH(QString, line);
        TDialogScript script;
        // The box is expected by the first eight characters of its message and answered with the
        // given button.
        script.Expect(message.left(8), answer);
        if (kind == 0)
            AskQuestion(message);
        else
            ShowWarning(message);
        QVERIFY(script.Done());
        QCOMPARE(FileLines(TLogger::Folder() + u"Prog_260305.log"_s),
                 QStringList({u"05.03.26 07:08:09 - "_s + line}));

        // A logger that is gone no longer hears the dialogs.
        m_logger.reset();
        script.Expect(message.left(8), answer);
        // Both branches of the conditional operator must be void, hence the cast of AskQuestion's
        // result.
        kind == 0 ? void(AskQuestion(message)) : ShowWarning(message);
        QVERIFY(script.Done());
        // The file still has one line: with the logger gone, the second answer was not written.
        QCOMPARE(FileLines(TLogger::Folder() + u"Prog_260305.log"_s).size(), 1);
    }

    void failingUlogDoesNotRecurse()
    {
        TProgram::SetStarted(true);
        // With ulog gone, the row insert for the next event fails while the logger is started,
        // which raises an error box.
        QVERIFY(ExecSQL(u"DROP TABLE ulog"_s) >= 0);
        TDialogScript script;
        // Exactly one box mentioning ulog is expected. If the answer to that box were logged to
        // ulog again, further boxes would appear and the script would fail.
        script.Expect(u"ulog"_s, u"Ok"_s);
        m_logger->Log(u"Uzávěrka měsíce"_s);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // The error box's answer once, then the event itself; both in the file.
        const QStringList lines = FileLines(TLogger::Folder() + u"Prog_260305.log"_s);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).contains(u"ulog"_s));
        QVERIFY(lines.at(0).endsWith(u"[Ok][mrOk]"_s));
        QCOMPARE(lines.at(1), u"05.03.26 07:08:09 - Uzávěrka měsíce"_s);
    }

    void unwritableFileIsReportedNotThrown()
    {
        // A file where the folder should be: nothing can be written below it.
        QFile blocker(m_folder->path() + u"/Log"_s);
        // An empty file named Log takes the place of the folder, so the logger cannot create its
        // Log folder.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The failure comes back as a false result from Log, not as an exception.
        QVERIFY(!m_logger->Log(u"Nelze zapsat"_s));
        TDialogScript script;
        script.Expect(u"Informace pro obsluhu"_s, u"Ok"_s);
        // A box shown after the failed write is still handled and answered normally.
        ShowInfo(u"Informace pro obsluhu"_s);
        QVERIFY(script.Done());
    }

    // The seat keeps its daily files for the days set; files of other names stay.
    void oldFilesRemovedByAge()
    {
        // Daily files live in Log; the service mode's statement logs live in LOGS beside it.
        const QDir log(m_folder->path() + u"/Log"_s);
        const QDir statements(m_folder->path() + u"/LOGS"_s);
        QVERIFY(QDir().mkpath(log.path()) && QDir().mkpath(statements.path()));
        // The names mix files on both sides of the limit for both prefixes, plus a backup suffix
        // and an unrelated text file that must survive.
        const QStringList names{u"Prog_251204.log"_s,   u"Prog_251205.log"_s,
                                u"Prog_260305.log"_s,   u"Term_3_251001.log"_s,
                                u"Term_12_260101.log"_s, u"Prog_251204.log.bak"_s,
                                u"poznamky.txt"_s};
        for (const QString &name : names) {
            QFile file(log.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The service mode's files carry no day in their names: their last change counts.
        for (const QString &name : {u"Stary.log"_s, u"Novy.log"_s}) {
            QFile file(statements.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Only one statement log is backdated. The other keeps its creation time, so it is
            // newer than any limit.
            if (name == u"Stary.log")
                QVERIFY(file.setFileTime(QDateTime(QDate(2025, 1, 1), QTime(12, 0)),
                                         QFileDevice::FileModificationTime));
        }
        // A limit of zero days removes nothing.
        QCOMPARE(TLogger::RemoveOldFiles(0, QDate(2026, 3, 5)), 0);
        // With 90 days, a program file exactly 90 days old is kept and one 91 days old is removed.
        // The old terminal file and the backdated statement log also go, which makes 3 in total.
        QCOMPARE(TLogger::RemoveOldFiles(90, QDate(2026, 3, 5)), 3);
        QCOMPARE(log.entryList(QDir::Files, QDir::Name),
                 (QStringList{u"Prog_251204.log.bak"_s, u"Prog_251205.log"_s, u"Prog_260305.log"_s,
                              u"Term_12_260101.log"_s, u"poznamky.txt"_s}));
        QCOMPARE(statements.entryList(QDir::Files), QStringList{u"Novy.log"_s});
    }

    // Security events stand out in the file and in ulog; every line also reaches the echo.
    void securityEventsAndTheEcho()
    {
        QStringList echoed;
        // The echo is a static hook that receives each line's text without its time stamp.
        TLogger::SetEcho([&echoed](const QString &line) { echoed.append(line); });
        TProgram::SetStarted(true);
        // LogSecurity is static, yet its line lands in the same daily file and in ulog as the
        // logger's own events, with the prefix added.
        TLogger::LogSecurity(u"Nesprávné heslo při přihlášení operátora Jana"_s);
        m_logger->Log(u"Běžná událost"_s);
        // The echo is cleared before the checks so that no later line reaches a lambda holding a
        // reference to this test's local list.
        TLogger::SetEcho({});
        const QString security = u"BEZPEČNOST: Nesprávné heslo při přihlášení operátora Jana"_s;
        QCOMPARE(echoed, (QStringList{security, u"Běžná událost"_s}));
        QCOMPARE(FileLines(TLogger::Folder() + u"Prog_260305.log"_s).first(),
                 u"05.03.26 07:08:09 - "_s + security);
        TADOQueryX query;
        QVERIFY(query.OpenText(u"SELECT text FROM ulog ORDER BY id"_s) && query.HasRecords());
        QCOMPARE(DecodeUlogText(query.AsString(u"text"_s)), security);
    }

private:
    TTestDatabase m_db{u"logger"_s};
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TLogger> m_logger;
    // The value the logger's clock returns; tests assign it to move time forward.
    QDateTime m_now;
};

QTEST_GUILESS_MAIN(TstLogger)
#include "tst_logger.moc"
