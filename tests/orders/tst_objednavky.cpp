/*
 * Exercises the order grid against a test database that initTestCase fills with courses, one
 * category, a price list, serving points 2 and 300 and boarder 5. Cases that load or save first
 * call ResetOrders, then load TObjednavky for a serving point and month, read its columns and cell
 * texts, or save cells recorded in a TObjednavkyList. They then check the stored rows in
 * tobjednavky directly through Rows and Text. The static DayEditable and ParseCell are checked on
 * their own with data tables.
 */
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TObjednavky.h"
#include "orders/TObjednavkyList.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The order grid's logic on one boarder in March 2026: which courses get a column, what the
// cells show, and what typed cells write, at serving point 1 unless told otherwise.
// Courses: 1 lunch "O", 2 soup "P", 3 supper "V" hidden, 4 a snack whose prices ended in
// February, 5 a breakfast priced only from April (open end).
class TstObjednavky : public QObject
{
    Q_OBJECT

private:
    // Returns the first value of the statement's result as text through TSQLFuncions, so counts
    // and concatenations are compared as strings.
    static QString Text(const QString &statement) { return TSQLFuncions().FirstText(statement); }

    // "kusu/vydano@point" of every order of the day and course, or empty.
    static QString Rows(int day, int course)
    {
        // The day is padded to two digits, so day 2 gives '2026-03-02'. Orders of several serving
        // points are joined in serving-point order, for example "1/0@1,0/0@2".
        return Text(u"SELECT GROUP_CONCAT(CONCAT(Kusu, '/', VydanoKusu, '@', Vydejna_Id) ORDER BY "
                    "Vydejna_Id) FROM tobjednavky WHERE Stravnik_Id = 5 AND Datum = '2026-03-%1' "
                    "AND Chod_Id = %2"_s.arg(day, 2, 10, QChar(u'0'))
                        .arg(course));
    }

    void ResetOrders()
    {
        // Five orders of boarder 5: a lunch of 1 on the 2nd, a zero soup at point 2 on the 4th, an
        // undispensed lunch of 3 on the 5th, a snack of 2 on the 6th that has no column, and a
        // hidden supper of 1 on the 9th.
        QVERIFY(
            ExecMulti(QStringList{
                u"DELETE FROM tobjednavky"_s,
                u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, "
                "VydanoKusu) VALUES (5, '2026-03-02', 1, 1, 1, 0), (5, '2026-03-04', 2, 2, 0, 0), "
                "(5, '2026-03-05', 1, 1, 3, 0), (5, '2026-03-06', 4, 1, 2, 0), "
                "(5, '2026-03-09', 3, 1, 1, 0)"_s})
            >= 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // The soup's end date '0000-00-00' still gives a column in March, as columnsAndCells
        // checks, so that date counts as an open end. Serving points 2 and 300 are upserted so
        // that an existing row with that id does not fail the insert.
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, ZobrazitChod, "
                "TypChodu) VALUES (1, 'Oběd', 'O', 1, 1, 1), (2, 'Polévka', 'P', 2, 1, 2), "
                "(3, 'Večeře', 'V', 3, 0, 3), (4, 'Svačina', 'S', 4, 1, 4), "
                "(5, 'Snídaně', 'Sn', 5, 1, 5)"_s,
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES "
                "(1, 'Zaměstnanci', 22, 1)"_s,
                u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, "
                "Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', NULL, 30, 60), "
                "(1, 2, '2026-01-01', '0000-00-00', 10, 15), (1, 3, '2026-01-01', NULL, 40, 50), "
                "(1, 4, '2025-01-01', '2026-02-28', 5, 5), (1, 5, '2026-04-01', NULL, 20, 20)"_s,
                u"INSERT INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (2, 'Druhá'), "
                "(300, 'Vzdálená') ON DUPLICATE KEY UPDATE VydejnaTxt = VALUES(VydejnaTxt)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                "VALUES (5, 'Novák', 'Jan')"_s,
                u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, Kategorie_Id) "
                "VALUES (50, 5, '2026-01-01', 1)"_s})
            >= 0);
        ResetOrders();
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Prices that ended before the month, or start after it with an open end, give no column;
    // a hidden course only with right 37. An order of a course without a column is listed,
    // never put under another course; a zero order of another serving point shows "*".
    void columnsAndCells()
    {
        ResetOrders();
        TObjednavky orders(m_db.MainSetFile());
        // Any date of the month loads the whole month: the 17th gives 31 day rows. The last
        // argument decides whether the hidden supper gets a column; it is false here.
        QVERIFY(orders.Load(5, 1, QDate(2026, 3, 17), false));
        QStringList titles;
        for (const TObjednavky::TColumn &column : orders.Columns())
            titles << column.title;
        QCOMPARE(titles, (QStringList{u"O"_s, u"P"_s}));
        QCOMPARE(orders.Days(), 31);
        QCOMPARE(orders.CellText(0, 2, TObjednavky::Ordered), u"1"_s);
        QCOMPARE(orders.CellText(0, 3, TObjednavky::Ordered), u"0"_s);
        // Column 1 is the soup, and day 4's only soup order is the zero one at serving point 2,
        // while this grid is loaded for point 1.
        QCOMPARE(orders.CellText(1, 4, TObjednavky::Ordered), u"*"_s);
        QCOMPARE(orders.CellText(0, 5, TObjednavky::NotCollected), u"3"_s);
        // The snack's prices ended in February, so its order on the 6th is listed as text with its
        // name, day and pieces.
        QCOMPARE(orders.Unplaced(), QStringList{u"Svačina 6.3.: 2 ks"_s});

        // Loaded with true, the supper becomes the third column and its order on the 9th shows.
        QVERIFY(orders.Load(5, 1, QDate(2026, 3, 1), true));
        titles.clear();
        for (const TObjednavky::TColumn &column : orders.Columns())
            titles << column.title;
        QCOMPARE(titles, (QStringList{u"O"_s, u"P"_s, u"V"_s}));
        QCOMPARE(orders.CellText(2, 9, TObjednavky::Ordered), u"1"_s);
        QCOMPARE(TObjednavky::RowHeader(QDate(2026, 3, 2)), u"2. po"_s);
    }

    void typedCells_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rows"); // of course 1 on that day afterwards
        // Views are given as ints: 0 ordered pieces, 1 dispensed pieces, 2 not collected. The rows
        // column is course 1 on that day after the save, at every serving point.
        QTest::newRow("0 deletes the order of this serving point")
            << 0 << 1 << 2 << u"0"_s << QString();
        QTest::newRow("0 at another serving point deletes nothing here")
            << 0 << 2 << 2 << u"0"_s << u"1/0@1"_s;
        // Day 10 has no order, so the delete finds nothing to remove and adds no row.
        QTest::newRow("0 without an order writes nothing") << 0 << 1 << 10 << u"00"_s << QString();
        QTest::newRow("* makes a zero order") << 0 << 1 << 11 << u"*"_s << u"0/0@1"_s;
        QTest::newRow("3 over 1 gives 3") << 0 << 1 << 2 << u"3"_s << u"3/0@1"_s;
        // In the dispensed view an empty day gets a new order with as many ordered as dispensed,
        // while day 5 keeps its ordered 3 and changes only the dispensed count.
        QTest::newRow("dispensed 2 over nothing") << 1 << 1 << 12 << u"2"_s << u"2/2@1"_s;
        QTest::newRow("dispensed 2 over 3 keeps 3 ordered") << 1 << 1 << 5 << u"2"_s << u"3/2@1"_s;
        QTest::newRow("dispensed 0 clears the dispensing") << 1 << 1 << 5 << u"0"_s << u"3/0@1"_s;
        QTest::newRow("abc is never written") << 0 << 1 << 13 << u"abc"_s << QString();
        QTest::newRow("a signed number is never written") << 0 << 1 << 13 << u"-2"_s << QString();
        QTest::newRow("serving point 300") << 0 << 300 << 7 << u"2"_s << u"2/0@300"_s;
        QTest::newRow("not collected is read-only") << 2 << 1 << 2 << u"5"_s << u"1/0@1"_s;
    }

    void typedCells()
    {
        QFETCH(int, view);
        QFETCH(int, point);
        QFETCH(int, day);
        QFETCH(QString, text);
        QFETCH(QString, rows);
        ResetOrders();
        TObjednavky orders(m_db.MainSetFile());
        // Loaded at the row's serving point, so the typed cell is written there.
        QVERIFY(orders.Load(5, point, QDate(2026, 3, 1), false));
        TObjednavkyList changes;
        // The change list needs one slot per column before Record; column 0 is the lunch.
        changes.Resize(int(orders.Columns().size()));
        changes.Record(0, day, text);
        // The script is given no expected dialog here, unlike in failedSplitFailsTheSave, and
        // Done() must still pass after the save.
        TDialogScript script;
        // Save returns how many changes failed; a save with no failures also leaves the change
        // list empty.
        QCOMPARE(orders.Save(changes, view, nullptr), 0);
        QVERIFY(!changes.HasChanges());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Rows(day, 1), rows);
    }

    // Every save splits the month's prices of the boarder.
    void splitAfterSave()
    {
        ResetOrders();
        // Zeroing both price parts of every row first shows that the split rewrites the month's
        // orders, not only the one saved.
        QVERIFY(ExecSQL(u"UPDATE tobjednavky SET KusuC1 = 0, KusuC2 = 0"_s) >= 0);
        TObjednavky orders(m_db.MainSetFile());
        QVERIFY(orders.Load(5, 1, QDate(2026, 3, 1), false));
        TObjednavkyList changes;
        changes.Resize(int(orders.Columns().size()));
        changes.Record(0, 16, u"2"_s);
        QCOMPARE(orders.Save(changes, TObjednavky::Ordered, nullptr), 0);
        QCOMPARE(Text(u"SELECT KusuC1 + KusuC2 FROM tobjednavky WHERE Datum = '2026-03-16'"_s),
                 u"2"_s);
        // Only the courses with a column in this load, lunch and soup, are checked.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE Chod_Id IN (1, 2) AND KusuC1 + "
                      "KusuC2 <> Kusu"_s),
                 u"0"_s);
    }

    // A split that fails after the orders went in (here the price list cannot be read) leaves
    // them charged at the full price: the save must not read as done, so that it is saved again.
    void failedSplitFailsTheSave()
    {
        ResetOrders();
        TObjednavky orders(m_db.MainSetFile());
        QVERIFY(orders.Load(5, 1, QDate(2026, 3, 1), false));
        TObjednavkyList changes;
        changes.Resize(int(orders.Columns().size()));
        changes.Record(0, 17, u"2"_s);
        // Renaming the price list makes the split's read fail after the order has been written.
        // The script expects one dialog naming tcenik and answers it with Ok.
        QVERIFY(ExecSQL(u"RENAME TABLE tcenik TO tcenik_pryc"_s) >= 0);
        TDialogScript script;
        script.Expect(u"tcenik"_s, u"Ok"_s);
        const int failed = orders.Save(changes, TObjednavky::Ordered, nullptr);
        // Renamed back before any check can end the test, so later cases still find tcenik.
        QVERIFY(ExecSQL(u"RENAME TABLE tcenik_pryc TO tcenik"_s) >= 0);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // One failure is reported even though Rows shows that the order was stored with 2 pieces.
        QCOMPARE(failed, 1);
        QCOMPARE(Rows(17, 1), u"2/0@1"_s);
    }

    // Two seats save the same cell: each statement sets the pieces, the last save wins.
    void twoSeatsLastSaveWins()
    {
        ResetOrders();
        TObjednavky first(m_db.MainSetFile());
        TObjednavky second(m_db.MainSetFile());
        QVERIFY(first.Load(5, 1, QDate(2026, 3, 1), false));
        QVERIFY(second.Load(5, 1, QDate(2026, 3, 1), false));
        TObjednavkyList a;
        TObjednavkyList b;
        // Two slots, matching the two columns O and P that this load gives.
        a.Resize(2);
        b.Resize(2);
        a.Record(0, 2, u"4"_s);
        b.Record(0, 2, u"2"_s);
        QCOMPARE(first.Save(a, TObjednavky::Ordered, nullptr), 0);
        QCOMPARE(second.Save(b, TObjednavky::Ordered, nullptr), 0);
        // The result is 2, not 6: the second save sets the pieces over the 4 the first wrote,
        // rather than adding to them.
        QCOMPARE(Rows(2, 1), u"2/0@1"_s);
    }

    void editable_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("right9");
        QTest::addColumn<bool>("right38");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("editable");
        // A fixed "today" is passed to DayEditable, so the rows do not depend on the clock.
        const QDate today(2026, 3, 12);
        QTest::newRow("today") << 0 << true << false << today << true;
        QTest::newRow("yesterday is locked") << 0 << true << false << today.addDays(-1) << false;
        // Right 38 opens a past day of the current month, but not a day of an earlier month.
        QTest::newRow("yesterday with right 38") << 1 << true << true << today.addDays(-1) << true;
        QTest::newRow("a past month is locked")
            << 0 << true << false << QDate(2026, 2, 27) << false;
        QTest::newRow("a future month is open") << 1 << true << false << QDate(2026, 4, 1) << true;
        // Without right 9 no day is editable, even with right 38.
        QTest::newRow("without right 9") << 0 << false << true << today << false;
        QTest::newRow("not collected") << 2 << true << true << today << false;
    }

    void editable()
    {
        QFETCH(int, view);
        QFETCH(bool, right9);
        QFETCH(bool, right38);
        QFETCH(QDate, day);
        QFETCH(bool, editable);
        QCOMPARE(TObjednavky::DayEditable(view, right9, right38, day, QDate(2026, 3, 12)),
                 editable);
    }

    void parseCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // 99 for nothing recorded
        // ParseCell gives -1 for a text that deletes the order, -2 for a zero order and the pieces
        // otherwise. Anything else gives nullopt, which shows here as 99.
        QTest::newRow("0") << u"0"_s << -1;
        QTest::newRow("00") << u"00"_s << -1;
        QTest::newRow("*") << u"*"_s << -2;
        QTest::newRow("12") << u"12"_s << 12;
        QTest::newRow("empty") << QString() << 99;
        QTest::newRow("-2") << u"-2"_s << 99;
        QTest::newRow("+2") << u"+2"_s << 99;
        QTest::newRow("abc") << u"abc"_s << 99;
        // Eleven digits are too large for an int, so the text is refused.
        QTest::newRow("too many pieces") << u"99999999999"_s << 99;
    }

    void parseCell()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(TObjednavkyList::ParseCell(text).value_or(99), value);
    }

private:
    TProgramDatabase m_db{u"objednavky"_s};
};

QTEST_GUILESS_MAIN(TstObjednavky)
#include "tst_objednavky.moc"
