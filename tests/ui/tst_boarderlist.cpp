/*
 * Tests the SQL statement that TBoarderList builds for a month and a search text, and the month
 * stepping of TPeriodMonth. initTestCase creates the tables and gives each boarder id one validity
 * period around January 2024. listOfTheMonth runs the statement for each data row and compares the
 * ids it returns. blockedChipShowsB reads the chip columns of one row, and periodMoves checks how
 * a period steps at its bounds and across a year. The program connection opened first is cleared
 * again in cleanupTestCase.
 */
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "ui/TBoarderList.h"

#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The main window's boarder list: which validity periods a month shows and the prefix search.
class TstBoarderList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // ExecMulti, ExecSQLFmt and the queries below take no connection of their own, so this
        // open must succeed before any of them runs.
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        // Only category 1 and chip 5 exist here, and boarder 1 is the only one pointing at that
        // chip.
        QVERIFY(ExecMulti(QStringList{
            u"CREATE TABLE tstravnicistat (Stravnik_Id int primary key, StravnikPrijmeni varchar(25), "
            "StravnikJmeno varchar(25), defaultVydejna int)"_s,
            u"CREATE TABLE tstravnici (Stravnici_Id int auto_increment primary key, Stravnik_Id int, "
            "PlatnostOd date, PlatnostDo date, StravnikCis int, StravnikUliceCislo varchar(35), StravnikMesto varchar(35), "
            "StravnikPSC varchar(6), StravnikCisloUctu varchar(20), StravnikKodBanky varchar(4), StravnikVarSymbol varchar(20), "
            "Kategorie_Id int, Skupina_Id int, Trida_Id int, Cip_Id int)"_s,
            u"CREATE TABLE tkategorie (Kategorie_Id int primary key, KategorieTxt varchar(30))"_s,
            u"CREATE TABLE tskupiny (Skupina_Id int primary key, SkupinaTxt varchar(30))"_s,
            u"CREATE TABLE ttridy (Trida_Id int primary key, TridaTxt varchar(30))"_s,
            u"CREATE TABLE tcipy (Cip_Id int primary key, CipKod varchar(10), CipPoradCislo varchar(8), CipStav int)"_s,
            u"INSERT INTO tkategorie VALUES (1, \"Žáci\")"_s,
            u"INSERT INTO tcipy VALUES (5, \"AB12\", \"0005\", 2)"_s,
        }) >= 0);
        // Periods around January 2024, and ids for the prefix search.
        const QList<std::tuple<int, QString, QString, QString>> periods = {
            {1, u"Novák"_s, u"'2023-09-01'"_s, u"'2024-01-01'"_s},  // ends on the first day
            {2, u"Nováková"_s, u"'2024-01-31'"_s, u"NULL"_s},       // starts on the last day
            {3, u"Dvořák"_s, u"'2023-01-01'"_s, u"'0000-00-00'"_s}, // open by zero date
            {12, u"O\"Brien"_s, u"'2024-02-01'"_s, u"NULL"_s},      // starts after
            {120, u"Malý"_s, u"'2023-01-01'"_s, u"'2023-12-31'"_s}, // ended before
            {125, u"Velký"_s, u"'2024-01-10'"_s, u"'2024-01-20'"_s},
            {212, u"Střední"_s, u"'2024-01-10'"_s, QString()},
        };
        // Each id gets one status row and one period row; an empty end date becomes SQL NULL, so
        // 212 is open-ended like 2 and 12. A chip id of 0 matches no tcipy row.
        for (const auto &[id, name, from, to] : periods) {
            // Exactly one row must be inserted, and a name such as O"Brien must arrive whole for
            // the "quote in search" row to find it.
            QCOMPARE(ExecSQLFmt(u"INSERT INTO tstravnicistat VALUES (%0:d, \"%1:s\", \"\", 1)"_s, {id, name}), 1);
            // The dates already carry their own quotes, so they go in as TSqlFragment rather than
            // through the quoted text slot used for the name.
            QVERIFY(ExecSQLFmt(u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, Kategorie_Id, Cip_Id) "
                               "VALUES (%0:d, %1:s, %2:s, 1, %3:d)"_s,
                               {id, TSqlFragment{from}, TSqlFragment{to.isEmpty() ? u"NULL"_s : to}, id == 1 ? 5 : 0}) == 1);
        }
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void listOfTheMonth_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("ids");
        // In January, 1 (ending on the 1st) and 2 (starting on the 31st) both count, and 3's zero
        // end date counts as open. 12 starts in February and 120 ended in December, so both drop
        // out.
        QTest::newRow("January 2024") << 1 << 2024 << 0 << QString() << u"1,2,3,125,212"_s;
        // By February, 1 and 125 have ended in January, 120 is still out, and 12 counts from its
        // first day.
        QTest::newRow("February 2024") << 2 << 2024 << 0 << QString() << u"2,3,12,212"_s;
        // Column 0 matches surname prefixes: "Nov" takes Novák and Nováková, both valid in
        // January.
        QTest::newRow("surname prefix") << 1 << 2024 << 0 << u"Nov"_s << u"1,2"_s;
        // Column 8 matches id prefixes. In December 2023, "12" would match 12, 120 and 125, but
        // only 120 is valid then.
        QTest::newRow("id prefix") << 12 << 2023 << 8 << u"12"_s << u"120"_s;
        // In February 2024, 120 and 125 have both ended, so only 12 remains of the "12…" ids.
        QTest::newRow("id prefix across") << 2 << 2024 << 8 << u"12"_s << u"12"_s;
        // A double quote inside the search text must not break the statement.
        QTest::newRow("quote in search") << 2 << 2024 << 0 << u"O\"B"_s << u"12"_s;
        // Column 2 matches the category text; every boarder has category 1, so all of January's
        // ids come back.
        QTest::newRow("category") << 1 << 2024 << 2 << u"Žá"_s << u"1,2,3,125,212"_s;
    }

    void listOfTheMonth()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, column);
        QFETCH(QString, search);
        QFETCH(QString, ids);
        TADOQueryX q;
        // The order is appended here so that the joined ids compare in a fixed order.
        QVERIFY(q.OpenText(TBoarderList::Statement(TBoarderList::PeriodDate(month, year), column, search)
                           + u" ORDER BY TS.Stravnik_Id"_s));
        QCOMPARE(q.ColumnValues(u"Stravnik_Id"_s).join(u','), ids);
    }

    void blockedChipShowsB()
    {
        TADOQueryX q;
        // The search "Novák" also returns Nováková, so Locate picks id 1 before reading its chip.
        QVERIFY(q.OpenText(TBoarderList::Statement(QDate(2024, 1, 1), 0, u"Novák"_s)));
        QVERIFY(q.Locate(u"Stravnik_Id"_s, 1));
        // Chip 5 has CipStav 2, which the statement turns into "B" in CStav.
        QCOMPARE(q.AsString(u"CStav"_s), u"B"_s);
        QCOMPARE(q.AsString(u"CipKod"_s), u"AB12"_s);
    }

    void periodMoves_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("newMonth");
        QTest::addColumn<int>("newYear");
        // Periods run from January 2003 to December 2100; a step past either end returns false and
        // leaves month and year unchanged.
        QTest::newRow("back at the first month") << 1 << 2003 << false << false << 1 << 2003;
        QTest::newRow("forth at the last month") << 12 << 2100 << true << false << 12 << 2100;
        // Stepping forward from December rolls into January of the next year.
        QTest::newRow("into the next year") << 12 << 2023 << true << true << 1 << 2024;
        QTest::newRow("into the previous year") << 1 << 2024 << false << true << 12 << 2023;
    }

    void periodMoves()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(bool, forward);
        QFETCH(bool, moved);
        QFETCH(int, newMonth);
        QFETCH(int, newYear);
        TPeriodMonth period(month, year);
        // Next and Previous report whether the period actually moved.
        QCOMPARE(forward ? period.Next() : period.Previous(), moved);
        QCOMPARE(period.Month(), newMonth);
        QCOMPARE(period.Year(), newYear);
        // PeriodDate is always the first day of the period's month.
        QCOMPARE(period.PeriodDate(), QDate(newYear, newMonth, 1));
    }

private:
    TTestDatabase m_db{u"boarderlist"_s};
};

// No widget is built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstBoarderList)
#include "tst_boarderlist.moc"
