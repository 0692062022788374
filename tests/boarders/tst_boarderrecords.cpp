/*
 * Tests the boarder register on a real database created by TProgramDatabase with the program's
 * tables. Each slot seeds rows with raw SQL through ExecSQL or ExecMulti, calls one
 * TBoarderRecords method, then checks both the returned value and the rows, read back with Text.
 * init empties the six register tables and drops the test trigger before every slot and data row,
 * so slots need no particular order. Dialogs the register raises are answered by a TDialogScript
 * declared before the call, and its Done is checked after it. One slot uses a second thread and
 * the test's own transaction to show the row lock a period deletion takes.
 */
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "base/TWebCredentials.h"
#include "boarders/TBoarderRecords.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "schema/TVersionSteps.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

// The register's writes on a real database with the program's tables.
class TstBoarderRecords : public QObject
{
    Q_OBJECT

private:
    // Reads the first value of a query as text, so checks compare strings such as "0", "1" or a
    // CONCAT of several columns built inside the query itself.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

private slots:
    // Opens the database once for all slots and reports the connection's error text on failure.
    // The main settings file it names is kept for the slots that construct a TBoarderRecords
    // object.
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_db.MainSetFile();
    }

    // Runs once after the last slot and detaches the program from TDbConnection.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Every slot seeds its own rows with fixed ids, so all of them must be gone first. The trigger
    // is dropped here as well as inside failedCopyChangesNothing, because a check there that fails
    // returns before its own drop. A negative ExecMulti result counts as failure.
    void init()
    {
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tstravnici"_s, u"DELETE FROM tstravnicistat"_s,
                                      u"DELETE FROM tobjednavky"_s, u"DELETE FROM tplatby"_s,
                                      u"DELETE FROM tuzaverka"_s, u"DELETE FROM tsabl"_s,
                                      u"DROP TRIGGER IF EXISTS refuse_end"_s})
                >= 0);
    }

    void newBoarderHasOneOpenPeriodAndNoCategory()
    {
        // The surname mixes a double quote, a backslash and single quotes. Reading it back
        // unchanged shows that Create does not let the characters break or alter its statement.
        const auto created = TBoarderRecords::Create(u"O\"Brien \\ 'x'"_s, QString(), QDate(2026, 9, 1));
        // Both ids must be positive: the boarder's row in tstravnicistat and the row of its first
        // period in tstravnici.
        QVERIFY(created.boarderId > 0 && created.periodId > 0);
        QCOMPARE(Text(u"SELECT StravnikPrijmeni FROM tstravnicistat WHERE Stravnik_Id = %1"_s
                          .arg(created.boarderId)),
                 u"O\"Brien \\ 'x'"_s);
        // Exactly one period, starting on the date given to Create, with an invalid end date,
        // which is how the register reports an open end.
        const QList<TBoarderPeriod> periods = TBoarderRecords::Periods(created.boarderId);
        QCOMPARE(periods.size(), 1);
        QCOMPARE(periods.first().from, QDate(2026, 9, 1));
        QVERIFY(!periods.first().to.isValid());
        // The new period's Kategorie_Id reads "0": it is created without a category.
        QCOMPARE(Text(u"SELECT Kategorie_Id FROM tstravnici WHERE Stravnici_Id = %1"_s
                          .arg(created.periodId)),
                 u"0"_s);
    }

    // Each row places boarder 5's period holding symbol 777 relative to the check day 2026-12-12.
    // asked says whether DuplicateVarSymbol reports it. A period counts when it starts on or
    // before the day and its end is NULL, the zero date, or on or after the day. So "ended before
    // today" (ends 2026-06-30) and "starts after today" (starts 2027-01-01) are not reported.
    void duplicateVarSymbol_data()
    {
        QTest::addColumn<QString>("otherFrom");
        QTest::addColumn<QString>("otherTo");
        QTest::addColumn<bool>("asked");
        // otherTo is SQL text put into the insert as it stands, so dates carry their own quotes
        // and NULL has none.
        QTest::newRow("valid today, open") << u"2026-09-01"_s << u"NULL"_s << true;
        QTest::newRow("valid today, zero end") << u"2026-09-01"_s << u"'0000-00-00'"_s << true;
        QTest::newRow("valid today, ends later") << u"2026-09-01"_s << u"'2027-06-30'"_s << true;
        QTest::newRow("ends today") << u"2026-09-01"_s << u"'2026-12-12'"_s << true;
        QTest::newRow("ended before today") << u"2025-09-01"_s << u"'2026-06-30'"_s << false;
        QTest::newRow("starts after today") << u"2027-01-01"_s << u"NULL"_s << false;
    }

    void duplicateVarSymbol()
    {
        QFETCH(QString, otherFrom);
        QFETCH(QString, otherTo);
        QFETCH(bool, asked);
        // Boarder 6, holding 999, is the one being checked. Boarder 5 holds 777 in the period the
        // data row describes.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES (5, 'Novák', 'Jan'), (6, 'Malá', 'Eva')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, StravnikVarSymbol) VALUES "
            "(5, '%1', %2, '777'), (6, '2026-01-01', NULL, '999')"_s.arg(otherFrom, otherTo)}) >= 0);
        // Arguments: the symbol, the day the check is made for, and the boarder whose own periods
        // are left out.
        const QString found = TBoarderRecords::DuplicateVarSymbol(u"777"_s, QDate(2026, 12, 12), 6);
        QCOMPARE(!found.isEmpty(), asked);
        if (asked)
            QVERIFY2(found.startsWith(u"Novák Jan, ID5 ("_s + QDate::fromString(otherFrom, Qt::ISODate).toString(u"d.M.yyyy"_s)),
                     qPrintable(found));
        // The boarder's own periods never count.
        QCOMPARE(TBoarderRecords::DuplicateVarSymbol(u"777"_s, QDate(2026, 12, 12), 5).isEmpty(), true);
        // VarSymbolInUse takes no day, so any period holding 777 counts. That makes it true in
        // every data row, including the two that DuplicateVarSymbol ignores.
        QVERIFY(TBoarderRecords::VarSymbolInUse(u"777"_s));
        // The value carries a quoted OR clause that would match every row if it were read as SQL.
        // Finding nothing shows the symbol is compared only as a value.
        QVERIFY(!TBoarderRecords::VarSymbolInUse(u"778\" OR \"1\"=\"1"_s));
    }

    // "Nová platnost": the copy gets the days asked for, the copied period ends the day before,
    // and the chip moves only to a copy that starts by today.
    void copyPeriod_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("copiedEnd");
        QTest::addColumn<QString>("copyChip");
        QTest::addColumn<QString>("copiedChip");
        // today is the date passed to CopyPeriod as its last argument, not the clock. The copied
        // period always ends the day before the copy starts: 2026-12-12 gives 2026-12-11,
        // 2026-11-01 gives 2026-10-31, and 2027-01-01 gives 2026-12-31. Only a copy starting by
        // 2026-12-12 takes chip 44; otherwise the chip stays on period 70.
        const QDate today(2026, 12, 12);
        QTest::newRow("from today") << today << QDate() << u"2026-12-11"_s << u"44"_s << u"0"_s;
        QTest::newRow("from the past") << QDate(2026, 11, 1) << QDate() << u"2026-10-31"_s << u"44"_s << u"0"_s;
        QTest::newRow("from the future keeps the chip")
            << QDate(2027, 1, 1) << QDate(2027, 6, 30) << u"2026-12-31"_s << u"0"_s << u"44"_s;
    }

    void copyPeriod()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, copiedEnd);
        QFETCH(QString, copyChip);
        QFETCH(QString, copiedChip);
        // Period 70 of boarder 7 starts 2026-01-01 with no end, category 3, chip 44 and symbol
        // 123. These are the values the copy is checked against.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (7, 'Dvořák')"_s,
            u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, Kategorie_Id, Cip_Id, StravnikVarSymbol) "
            "VALUES (70, 7, '2026-01-01', 3, 44, '123')"_s}) >= 0);
        // The register is built with the main settings file. The script holds no expected dialogs,
        // and Done is checked right after the copy.
        TBoarderRecords records(m_mainSet);
        TDialogScript script;
        // Arguments: the period to copy, the copy's first and last day (an invalid last day
        // meaning an open end), and the day taken as today.
        const auto change = records.CopyPeriod(70, from, to, QDate(2026, 12, 12));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY2(change.done, qPrintable(change.refusal));
        // Two periods: the copied one at index 0, cut short, and the copy at index 1, with the id
        // CopyPeriod returned and the days asked for.
        const QList<TBoarderPeriod> periods = TBoarderRecords::Periods(7);
        QCOMPARE(periods.size(), 2);
        QCOMPARE(periods.at(0).to.toString(Qt::ISODate), copiedEnd);
        QCOMPARE(periods.at(1).id, change.periodId);
        QCOMPARE(periods.at(1).from, from);
        QCOMPARE(periods.at(1).to, to);
        // Category 3 and symbol 123 are carried to the copy in every row; only the chip depends on
        // where the copy starts.
        QCOMPARE(Text(u"SELECT CONCAT(Cip_Id, '/', Kategorie_Id, '/', StravnikVarSymbol) FROM tstravnici WHERE Stravnici_Id = %1"_s
                          .arg(change.periodId)),
                 copyChip + u"/3/123"_s);
        QCOMPARE(Text(u"SELECT Cip_Id FROM tstravnici WHERE Stravnici_Id = 70"_s), copiedChip);
    }

    // A statement of the copy that fails undoes the copy: the boarder keeps his period and chip.
    void failedCopyChangesNothing()
    {
        // The trigger raises SQLSTATE 45000 with the message "refused" on any update that sets
        // PlatnostDo to 2026-12-11. That is exactly the end CopyPeriod gives period 70 for a copy
        // starting 2026-12-12, so that update is the statement that fails.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, Cip_Id) VALUES (70, 7, '2026-01-01', 44)"_s,
            u"CREATE TRIGGER refuse_end BEFORE UPDATE ON tstravnici FOR EACH ROW "
            "BEGIN IF NEW.PlatnostDo = '2026-12-11' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END"_s}) >= 0);
        TBoarderRecords records(m_mainSet);
        TDialogScript script;
        // The database error reaches the operator as a dialog whose text holds the trigger's
        // message, answered "Ok".
        script.Expect(u"refused"_s, u"Ok"_s);
        const auto change = records.CopyPeriod(70, QDate(2026, 12, 12), QDate(), QDate(2026, 12, 12));
        // Dropped at once so that later updates in this slot are not refused.
        QVERIFY(ExecSQL(u"DROP TRIGGER refuse_end"_s) >= 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QVERIFY(!change.done);
        // One row, still open, still holding chip 44. Neither a copied period nor a moved chip is
        // left behind by the failed copy.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(Stravnici_Id, '/', IFNULL(PlatnostDo, 'NULL'), '/', Cip_Id)) FROM tstravnici WHERE Stravnik_Id = 7"_s),
                 u"70/NULL/44"_s);
    }

    // Reversed and overlapping periods are refused, naming the other period; nothing is written.
    void periodDates_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        // Period 80 runs from 2026-01-01 with the zero date as its end; period 81 starts
        // 2026-09-01 and is open. Ends are inclusive, so an end of 2026-09-01 already overlaps 81
        // while 2026-08-31 does not. stored is row 80 afterwards: a refused change leaves
        // "2026-01-01|NULL".
        QTest::newRow("closed") << QDate(2026, 2, 1) << QDate(2026, 6, 30) << QString() << u"2026-02-01|2026-06-30"_s;
        QTest::newRow("open") << QDate(2026, 2, 1) << QDate() << u"překrývá s jinou platností strávníka (1.9.2026 - )"_s
                              << u"2026-01-01|NULL"_s;
        QTest::newRow("reaching the next") << QDate(2026, 2, 1) << QDate(2026, 9, 1)
                                           << u"(1.9.2026 - )"_s << u"2026-01-01|NULL"_s;
        QTest::newRow("up to the day before the next") << QDate(2026, 2, 1) << QDate(2026, 8, 31) << QString()
                                                       << u"2026-02-01|2026-08-31"_s;
        QTest::newRow("reversed") << QDate(2026, 6, 1) << QDate(2026, 5, 31)
                                  << u"Konec platnosti (31.5.2026) je před jejím začátkem (1.6.2026)."_s
                                  << u"2026-01-01|NULL"_s;
    }

    void periodDates()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        // Boarder 8 has no tstravnicistat row; the periods alone are enough here. ExecSQL returns
        // the number of rows inserted.
        QVERIFY(ExecSQL(u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, PlatnostDo) VALUES "
                        "(80, 8, '2026-01-01', '0000-00-00'), (81, 8, '2026-09-01', NULL)"_s) == 2);
        // The zero date reads as an open end.
        QVERIFY(!TBoarderRecords::Period(80)->to.isValid());
        // On success the new days are written. On refusal, refusal names the other period or
        // states the reversed dates.
        const auto change = TBoarderRecords::SetPeriodDates(80, from, to);
        QCOMPARE(change.done, refusal.isEmpty());
        // For rows that succeed, the expected refusal is empty, and contains() of an empty string
        // is always true. Those rows are checked by done and by the stored row instead.
        QVERIFY2(change.refusal.contains(refusal), qPrintable(change.refusal));
        // NULLIF turns the zero date into NULL, so an untouched zero-date end and a real NULL both
        // print as "NULL".
        QCOMPARE(Text(u"SELECT CONCAT(PlatnostOd, '|', IFNULL(NULLIF(PlatnostDo, '0000-00-00'), 'NULL')) FROM tstravnici WHERE Stravnici_Id = 80"_s),
                 stored);
    }

    void lastPeriodIsNeverDeleted()
    {
        // Boarder 9 has two periods. Deleting 91 leaves 90 as the only one, so deleting 90 must be
        // refused with LastPeriod. DeletePeriod takes the boarder id first, then the period id.
        QCOMPARE(ExecSQL(u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd) VALUES (90, 9, '2026-01-01'), (91, 9, '2026-05-01')"_s), 2);
        QCOMPARE(TBoarderRecords::DeletePeriod(9, 91), TBoarderRecords::TPeriodDeletion::Deleted);
        QCOMPARE(TBoarderRecords::DeletePeriod(9, 90), TBoarderRecords::TPeriodDeletion::LastPeriod);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tstravnici WHERE Stravnik_Id = 9"_s), u"1"_s);
    }

    // Two seats deleting the boarder's last two periods at once: the second waits for the
    // first's lock, then counts one period and refuses.
    void twoSeatsCannotDeleteTheLastTwoPeriods()
    {
        QCOMPARE(ExecSQL(u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd) VALUES (90, 9, '2026-01-01'), (91, 9, '2026-05-01')"_s), 2);
        // Seat one is in the middle of its deletion: the periods locked, one deleted, not committed.
        QSqlDatabase seatOne = m_db.Connection();
        QVERIFY(seatOne.transaction());
        QSqlQuery one(seatOne);
        QVERIFY(one.exec(u"SELECT COUNT(*) FROM tstravnici WHERE Stravnik_Id = 9 FOR UPDATE"_s));
        QVERIFY(one.exec(u"DELETE FROM tstravnici WHERE Stravnici_Id = 90"_s));
        // -1 marks that DeletePeriod has not yet returned in the other thread. Its result is
        // stored as an int so the atomic can hold it.
        std::atomic<int> second{-1};
        // The thread runs DeletePeriod for period 91 while seat one still holds the lock. The test
        // expects this call to block until that lock is released.
        std::unique_ptr<QThread> seatTwo(QThread::create([&second] {
            second = int(TBoarderRecords::DeletePeriod(9, 91));
        }));
        seatTwo->start();
        // Gives the thread 300 ms to reach the locked rows. Its result must still be unset
        // afterwards.
        QTest::qWait(300);
        QCOMPARE(second.load(), -1); // waiting for seat one's lock
        // The commit releases the lock. The thread's count then sees only period 91, so it refuses
        // with LastPeriod.
        QVERIFY(seatOne.commit());
        // Waits at most 30 seconds for the thread to finish.
        QVERIFY(seatTwo->wait(30000));
        QCOMPARE(second.load(), int(TBoarderRecords::TPeriodDeletion::LastPeriod));
        // Only 91 is left: seat one's committed delete of 90 stands, and seat two deleted nothing.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Stravnici_Id) FROM tstravnici WHERE Stravnik_Id = 9"_s), u"91"_s);
    }

    // The name is the surname without diacritics, first letter upper case and the rest lower case,
    // cut to five characters, followed by the digits as given. So Nováková becomes Novak123456, Ry
    // keeps both letters, ŘEHOŘ becomes Rehor, and O"Neil keeps its quote as one of the five
    // characters. The digit "9" is not padded.
    void webLoginName_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("name");
        QTest::newRow("Nováková") << u"Nováková"_s << u"123456"_s << u"Novak123456"_s;
        QTest::newRow("short surname") << u"Ry"_s << u"000007"_s << u"Ry000007"_s;
        QTest::newRow("capital inside") << u"ŘEHOŘ"_s << u"045000"_s << u"Rehor045000"_s;
        QTest::newRow("quote") << u"O\"Neil"_s << u"9"_s << u"O\"nei9"_s;
    }

    void webLoginName()
    {
        QFETCH(QString, surname);
        QFETCH(QString, digits);
        QFETCH(QString, name);
        QCOMPARE(TBoarderRecords::WebLoginName(surname, digits), name);
    }

    // The desk hands out a name with random digits and a password whose hash alone is stored;
    // printing again keeps the name and replaces the password.
    void issuedWebLogin()
    {
        // Boarder 31 starts with an old login name and a plain stored password. NewName must
        // replace both.
        QVERIFY(
            ExecSQL(u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                    "StravnikLoginName, StravnikPassword) VALUES (31, 'Nováková', 'Jana', "
                    "'stare', 'ABCDEF1')"_s)
            == 1);
        const auto login
            = TBoarderRecords::IssueWebLogin(31, TBoarderRecords::TWebLoginIssue::NewName);
        QVERIFY(login);
        // Built from the surname Nováková, the name is Novak followed by exactly six digits.
        static const QRegularExpression name(u"^Novak[0-9]{6}$"_s);
        QVERIFY2(name.match(login->name).hasMatch(), qPrintable(login->name));
        QCOMPARE(login->password.size(), TWebCredentials::GeneratedLength);
        QCOMPARE(Text(u"SELECT StravnikLoginName FROM tstravnicistat WHERE Stravnik_Id = 31"_s),
                 login->name);
        // Only a hash is stored. It does not contain the issued password, yet the password
        // verifies against it.
        const QString stored
            = Text(u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 31"_s);
        QVERIFY(TWebCredentials::IsHash(stored));
        QVERIFY(!stored.contains(login->password));
        QVERIFY(TWebCredentials::Verify(stored, login->password));

        // KeepName leaves the login name alone and issues a fresh password. The stored hash now
        // accepts only the new one.
        const auto again
            = TBoarderRecords::IssueWebLogin(31, TBoarderRecords::TWebLoginIssue::KeepName);
        QVERIFY(again);
        QCOMPARE(again->name, login->name);
        QVERIFY(again->password != login->password);
        const QString now
            = Text(u"SELECT StravnikPassword FROM tstravnicistat WHERE Stravnik_Id = 31"_s);
        QVERIFY(TWebCredentials::Verify(now, again->password));
        QVERIFY(!TWebCredentials::Verify(now, login->password));
        // A boarder without a name gets one when only a password is asked for.
        QVERIFY(
            ExecSQL(
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (32, 'Ry')"_s)
            == 1);
        // Boarder 32 has no login name, so even KeepName creates one: "Ry" plus six digits, eight
        // characters in all.
        const auto first
            = TBoarderRecords::IssueWebLogin(32, TBoarderRecords::TWebLoginIssue::KeepName);
        QVERIFY(first && first->name.startsWith(u"Ry"_s) && first->name.size() == 8);
        // An id with no boarder row gives an empty result.
        QVERIFY(!TBoarderRecords::IssueWebLogin(999, TBoarderRecords::TWebLoginIssue::NewName));
    }

    void accessSheet()
    {
        // %0:s and %1:s in the template take the name and the password, and the text is split into
        // lines at CRLF. With false the letters lose their diacritics ("Přístup" becomes
        // "Pristup"); with true they keep them.
        const TBoarderRecords::TWebLogin login{u"Novak123456"_s, u"ab3DefG7hjkm"_s};
        const QString text = u"Přístup do objednávek\r\nJméno: %0:s\r\nHeslo: %1:s"_s;
        QCOMPARE(TBoarderRecords::AccessSheetLines(text, login, false),
                 (QStringList{u"Pristup do objednavek"_s, u"Jmeno: Novak123456"_s,
                              u"Heslo: ab3DefG7hjkm"_s}));
        QCOMPARE(TBoarderRecords::AccessSheetLines(text, login, true).first(), u"Přístup do objednávek"_s);
    }

    void deletionWithHistoryIsAllOrNothing()
    {
        // Boarder 11 has two periods and a row in each of the other history tables. Boarder 12 has
        // one period and one order, which must survive the deletion of 11.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (11, 'Pryč'), (12, 'Zůstává')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd) VALUES (11, '2026-01-01'), (11, '2026-06-01'), (12, '2026-01-01')"_s,
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) VALUES (11, '2026-03-02', 1, 1, 1), (12, '2026-03-02', 1, 1, 1)"_s,
            u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby) VALUES (11, '2026-03-01')"_s,
            u"INSERT INTO tuzaverka (Stravnik_Id, DatumUzaverky) VALUES (11, '2026-02-28')"_s,
            u"INSERT INTO tsabl (Stravnik_Id, CisloDne, Kusu, Chod_Id, Vydejna_Id) VALUES (11, 1, 1, 1, 1)"_s}) >= 0);
        // Arguments: the boarder, a user name, and nullptr for the last parameter. Afterwards none
        // of the six tables holds a row of boarder 11.
        QVERIFY(TBoarderRecords::DeleteWithHistory(11, u"Správce"_s, nullptr));
        for (const QString &table : {u"tstravnici"_s, u"tstravnicistat"_s, u"tobjednavky"_s, u"tplatby"_s, u"tuzaverka"_s, u"tsabl"_s})
            QCOMPARE(Text(u"SELECT COUNT(*) FROM %1 WHERE Stravnik_Id = 11"_s.arg(table)), u"0"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE Stravnik_Id = 12"_s), u"1"_s);

        // A failing statement midway leaves everything in place.
        QVERIFY(ExecSQL(u"ALTER TABLE tuzaverka RENAME TO tuzaverka_pryc"_s) >= 0);
        TDialogScript script;
        // The error dialog mentions the missing table and is answered "Ok".
        script.Expect(u"tuzaverka"_s, u"Ok"_s);
        QVERIFY(!TBoarderRecords::DeleteWithHistory(12, u"Správce"_s, nullptr));
        // The table is renamed back before any check, so a failing check leaves the schema whole
        // for the later slots.
        QVERIFY(ExecSQL(u"ALTER TABLE tuzaverka_pryc RENAME TO tuzaverka"_s) >= 0);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tstravnici WHERE Stravnik_Id = 12"_s), u"1"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE Stravnik_Id = 12"_s), u"1"_s);

        // A payment of a paired bank item keeps the boarder: the item would claim money gone.
        QVERIFY(ExecSQL(u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, ImportPlatby_Id, "
                        "Doklad, Doklad_Id) VALUES (12, '2026-03-02', 500, 44, 2, 44)"_s)
                == 1);
        // The refusal names the payment's own id, read as MAX(Platba_Id) since it is the row just
        // inserted, and the statement item 44.
        const QString refusal = u"Strávník má platbu %1, která patří k dokladu (položka výpisu 44); "
                                "strávníka nelze odstranit, dokud doklad nezrušíte."_s
                                    .arg(Text(u"SELECT MAX(Platba_Id) FROM tplatby"_s));
        // DeleteRefusal returns the text without acting. DeleteWithHistory shows the same text as
        // a dialog and deletes nothing.
        QCOMPARE(TBoarderRecords::DeleteRefusal(12), std::optional<QString>(refusal));
        {
            // A script of its own, scoped to this block, so its Done covers only the refused
            // deletion.
            TDialogScript refused;
            refused.Expect(refusal, u"Ok"_s);
            QVERIFY(!TBoarderRecords::DeleteWithHistory(12, u"Správce"_s, nullptr));
            QVERIFY2(refused.Done(), qPrintable(refused.Failures().join(u'\n')));
        }
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tplatby WHERE Stravnik_Id = 12"_s), u"1"_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tstravnici WHERE Stravnik_Id = 12"_s), u"1"_s);
    }

private:
    // Opens the test database under a name of its own for this test program.
    TProgramDatabase m_db{u"boarderrecords"_s};
    QTemporaryDir m_dir;
    QString m_mainSet;
};

QTEST_GUILESS_MAIN(TstBoarderRecords)
#include "tst_boarderrecords.moc"
