/*
 * Drives TOrdersPage against a test database through the calls an operator would make: opening a
 * boarder's month, switching views, typing cells and saving, with dialogs answered by
 * TDialogScript. initTestCase seeds courses, one category with prices, two serving points, boarder
 * 5 (record 50) and five March 2026 orders. Each slot builds its own page from Context() and opens
 * boarder 5 for March 2026, then checks grid text, page state and rows in tobjednavky. All slots
 * share one database. Slots that turn on SimulaceKr or add orders undo that at their end, so later
 * slots find the seeded state.
 */
#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "controls/TStringGridModel.h"
#include "controls/TStringGridX.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TOrdersPage.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The order page as the operator uses it: the three views with their look, typing and the
// question about typed changes, and saving with a negative balance.
class TstOrdersPage : public QObject
{
    Q_OBJECT

private:
    // Reads the first value of a query's result as text; the tests use it for counts, Kusu values
    // and GROUP_CONCAT lists.
    static QString Text(const QString &statement) { return TSQLFuncions().FirstText(statement); }

    TOrdersPage::TContext Context() const
    {
        TOrdersPage::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        // Grants every right so no action is hidden or refused.
        context.hasRight = [](int) { return true; };
        // A fixed today keeps the page's idea of past and future days apart from the real clock.
        context.today = [] { return QDate(2026, 3, 1); };
        return context;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // A result below zero from ExecMulti counts as failure. Boarder 5 has 2 lunches ordered on
        // 3 March with 1 dispensed. That day gives the three views their values 2, 1 and 1 in
        // views(). The 4 March order with Kusu 0 is what views() expects to see as "*".
        QVERIFY(
            ExecMulti(QStringList{
                u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) "
                "VALUES (1, 'Oběd', 'O', 1, 1), (2, 'Polévka', 'P', 2, 2), (3, 'Svačina', 'Sv', "
                "3, 3)"_s,
                u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Zaměstnanci')"_s,
                u"INSERT INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (1, 'Jídelna'), "
                "(300, 'Vzdálená') ON DUPLICATE KEY UPDATE VydejnaTxt = VALUES(VydejnaTxt)"_s,
                u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, Cena1VcetneDPH, "
                "Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 60, 60), (1, 2, '2026-01-01', 15, "
                "15), (1, 3, '2026-01-01', 20, 20)"_s,
                u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                "VALUES (5, 'Novák', 'Jan')"_s,
                u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, Kategorie_Id, "
                "SimulaceKr) VALUES (50, 5, '2026-01-01', 1, 0)"_s,
                u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, "
                "VydanoKusu) VALUES (5, '2026-03-02', 1, 1, 1, 1), (5, '2026-03-03', 1, 1, 2, 1), "
                "(5, '2026-03-03', 2, 1, 1, 0), (5, '2026-03-04', 3, 1, 0, 0), "
                "(5, '2026-03-05', 1, 1, 1, 0)"_s})
            >= 0);
    }

    // Detaches the program from TDbConnection after the last slot, before m_db goes with the test
    // object.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void views()
    {
        TOrdersPage page(Context());
        // A fixed size makes the screenshots and the ClippedTexts check repeatable.
        page.resize(420, 620);
        page.Open(5, 50, QDate(2026, 3, 1));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Cells takes the grid column first and the row second: column 1 is the first course
        // (Oběd) and row 3 is 3 March.
        QCOMPARE(page.Grid()->Cells(1, 3), u"2"_s);
        QCOMPARE(page.Grid()->Cells(3, 4), u"*"_s);
        QCOMPARE(page.ServingPointBox()->currentText(), u"Jídelna"_s);
        const QString names[] = {u"ordered"_s, u"dispensed"_s, u"notcollected"_s};
        const QString day3[] = {u"2"_s, u"1"_s, u"1"_s};
        // View indexes 0, 1 and 2 are ordered, dispensed and not collected; for 3 March the last
        // is 2 ordered minus 1 dispensed.
        for (int view = 0; view < 3; ++view) {
            page.SetView(view);
            QCOMPARE(page.View(), view);
            QCOMPARE(page.Grid()->Cells(1, 3), day3[view]);
            // Lets the repaint after the view switch finish before the widget is grabbed.
            QTest::qWait(50);
            // The screenshot is saved beside the test binary, one file per view.
            QVERIFY(page.grab().save(QCoreApplication::applicationDirPath() + u"/orderspage-"_s
                                     + names[view] + u".png"_s));
            // ClippedTexts lists the texts that do not fit; the joined list becomes the failure
            // message.
            QVERIFY2(ClippedTexts(&page).isEmpty(), qPrintable(ClippedTexts(&page).join(u"; "_s)));
        }
    }

    // Changing the view with typed changes asks; "Storno" stays with the changes, "Zrušit"
    // drops them.
    void typedChangesAreSettled()
    {
        TOrdersPage page(Context());
        page.Open(5, 50, QDate(2026, 3, 1));
        // TypeCell counts course columns from 0, so this types 3 lunches on 10 March, a day with
        // no order.
        page.TypeCell(0, 10, u"3"_s);
        QVERIFY(page.HasChanges());
        {
            TDialogScript script;
            script.Expect(u"Objednávky byly změněny ! Vyberte akci ?"_s, u"Storno"_s);
            // The view switch raises the question. With "Storno" the page stays on view 0 and the
            // combo box is put back to 0.
            page.SetView(1);
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QCOMPARE(page.View(), 0);
            QCOMPARE(page.ViewBox()->currentIndex(), 0);
            QVERIFY(page.HasChanges());
        }
        TDialogScript script;
        script.Expect(u"Objednávky byly změněny ! Vyberte akci ?"_s, u"Zrušit"_s);
        page.SetView(1);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(page.View(), 1);
        QVERIFY(!page.HasChanges());
        // After "Zrušit" the typed 3 pieces are gone without being written.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE Datum = '2026-03-10'"_s), u"0"_s);
    }

    // Changes that would take the account below zero ask before anything is written: "Ne"
    // writes nothing and keeps them typed, "Ano" writes them. A cancellation, or a boarder who
    // may order on credit, is never asked.
    void negativeBalance()
    {
        TOrdersPage page(Context());
        page.Open(5, 50, QDate(2026, 3, 1));
        // Two lunches on 11 March. Boarder 5 is not on free credit (SimulaceKr 0), and the test
        // expects this change to take the account below zero.
        page.TypeCell(0, 11, u"2"_s);
        {
            TDialogScript script;
            script.Expect(u"Konto strávníka je záporné. Přejete si pokračovat ?"_s, u"Ne"_s);
            // SaveOrders returns false when the operator answers "Ne".
            QVERIFY(!page.SaveOrders());
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE Datum = '2026-03-11'"_s), u"0"_s);
        QVERIFY(page.HasChanges());
        // The typed value stays in the grid (course column 0 shows as grid column 1) so it can be
        // saved later.
        QCOMPARE(page.Grid()->Cells(1, 11), u"2"_s);
        {
            TDialogScript script;
            script.Expect(u"Konto strávníka je záporné. Přejete si pokračovat ?"_s, u"Ano"_s);
            QVERIFY(page.SaveOrders());
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        QCOMPARE(Text(u"SELECT Kusu FROM tobjednavky WHERE Datum = '2026-03-11'"_s), u"2"_s);

        // Taking a piece back lowers the debt: no question.
        page.Reload();
        page.TypeCell(0, 11, u"1"_s);
        {
            // With no expectations set, Done() fails if any dialog came up.
            TDialogScript quiet;
            QVERIFY(page.SaveOrders());
            QVERIFY2(quiet.Done(), qPrintable(quiet.Failures().join(u'\n')));
        }
        QCOMPARE(Text(u"SELECT Kusu FROM tobjednavky WHERE Datum = '2026-03-11'"_s), u"1"_s);

        // With free credit nothing is asked.
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET SimulaceKr = 1 WHERE Stravnici_Id = 50"_s) >= 0);
        page.Reload();
        page.TypeCell(0, 12, u"1"_s);
        {
            TDialogScript quiet;
            QVERIFY(page.SaveOrders());
            QVERIFY2(quiet.Done(), qPrintable(quiet.Failures().join(u'\n')));
        }
        // Puts the boarder and the orders back so later slots start from the seeded state.
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET SimulaceKr = 0 WHERE Stravnici_Id = 50"_s) >= 0);
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky WHERE Datum IN ('2026-03-11', '2026-03-12')"_s)
                >= 0);
    }

    // The save button writes and keeps the page open with the orders as stored and a word that
    // they are saved; typing again takes the word away.
    void saveKeepsThePageOpen()
    {
        // Free credit keeps the balance question out of the way of the button click.
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET SimulaceKr = 1 WHERE Stravnici_Id = 50"_s) >= 0);
        TOrdersPage page(Context());
        page.Open(5, 50, QDate(2026, 3, 1));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.TypeCell(0, 13, u"1"_s);
        // Clicks the real button, so its clicked handler is tested and not just SaveOrders.
        QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
        QVERIFY(page.isVisible());
        QVERIFY(!page.HasChanges());
        QCOMPARE(page.SavedNotice()->text(), u"Objednávky jsou uloženy."_s);
        QCOMPARE(page.Grid()->Cells(1, 13), u"1"_s);
        QCOMPARE(Text(u"SELECT Kusu FROM tobjednavky WHERE Datum = '2026-03-13'"_s), u"1"_s);
        // Typing again clears the saved notice.
        page.TypeCell(0, 16, u"1"_s);
        QVERIFY(page.SavedNotice()->text().isEmpty());
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET SimulaceKr = 0 WHERE Stravnici_Id = 50"_s) >= 0);
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky WHERE Datum = '2026-03-13'"_s) >= 0);
    }

    // Text that records nothing replaces a value typed before it: "3" then "abc" saves nothing.
    void textThatRecordsNothingDropsTheValue_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("stored");
        // "stored" is the number of rows expected for 20 March, not a piece count: the rows ending
        // in abc or an empty text store none, and "abc then 4" stores one.
        QTest::newRow("3 then abc") << QStringList{u"3"_s, u"abc"_s} << u"0"_s;
        QTest::newRow("3 then empty") << QStringList{u"3"_s, QString()} << u"0"_s;
        QTest::newRow("abc then 4") << QStringList{u"abc"_s, u"4"_s} << u"1"_s;
    }

    void textThatRecordsNothingDropsTheValue()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, stored);
        // Each data row starts with no order on 20 March, so the count checked at the end comes
        // from this row alone.
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky WHERE Datum = '2026-03-20'"_s) >= 0);
        TOrdersPage page(Context());
        page.Open(5, 50, QDate(2026, 3, 1));
        for (const QString &text : std::as_const(typed))
            page.TypeCell(0, 20, text);
        // A change is expected only when the last typed text records a value.
        QCOMPARE(page.HasChanges(), stored != u"0"_s);
        // Free credit makes sure no balance question interrupts the save in any row.
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET SimulaceKr = 1 WHERE Stravnici_Id = 50"_s) >= 0);
        TDialogScript quiet;
        QVERIFY(page.SaveOrders());
        QVERIFY2(quiet.Done(), qPrintable(quiet.Failures().join(u'\n')));
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET SimulaceKr = 0 WHERE Stravnici_Id = 50"_s) >= 0);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE Datum = '2026-03-20'"_s), stored);
    }

    // The balance check before saving prices the changes as the finance panels read the
    // account: with work without subsidies (BezDotace) every piece costs price 1, here nothing,
    // so no debt.
    void negativeBalanceHonoursBezDotace_data()
    {
        // Category 2 charges 0 at price 1 and 100 at price 2, so which price is used decides
        // whether the save runs into debt.
        QTest::addColumn<bool>("bezDotace");
        QTest::newRow("with subsidies: price 2, a debt") << false;
        QTest::newRow("without subsidies: price 1, no debt") << true;
    }

    void negativeBalanceHonoursBezDotace()
    {
        QFETCH(bool, bezDotace);
        // INSERT IGNORE and the DELETEs make the setup repeatable, so each data row starts with
        // boarder 6 (record 60) in category 2, no credit and no orders.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT IGNORE INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (2, 'Hosté')"_s,
                    u"DELETE FROM tcenik WHERE Kategorie_Id = 2"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, Cena1VcetneDPH, "
                    "Cena2VcetneDPH) VALUES (2, 1, '2026-01-01', 0, 100)"_s,
                    u"DELETE FROM tstravnici WHERE Stravnik_Id = 6"_s,
                    u"DELETE FROM tobjednavky WHERE Stravnik_Id = 6"_s,
                    u"INSERT IGNORE INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (6, 'Host')"_s,
                    u"INSERT INTO tstravnici (Stravnici_Id, Stravnik_Id, PlatnostOd, Kategorie_Id, "
                    "SimulaceKr) VALUES (60, 6, '2026-01-01', 2, 0)"_s})
                >= 0);
        TOrdersPage::TContext context = Context();
        // Overrides only the bezDotace provider; everything else comes from Context().
        context.bezDotace = [bezDotace] { return bezDotace; };
        TOrdersPage page(context);
        page.Open(6, 60, QDate(2026, 3, 1));
        page.TypeCell(0, 12, u"1"_s);
        TDialogScript script;
        // Only the price-2 row, where one lunch costs 100, expects the question; the script's
        // Done() check fails if the price-1 row asks.
        if (!bezDotace)
            script.Expect(u"Konto strávníka je záporné. Přejete si pokračovat ?"_s, u"Ano"_s);
        QVERIFY(page.SaveOrders());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // Both rows end with one lunch written, since the question is answered "Ano".
        QCOMPARE(Text(u"SELECT Kusu FROM tobjednavky WHERE Stravnik_Id = 6 AND Datum = '2026-03-12'"_s),
                 u"1"_s);
    }

    // Opening reads the boarder from the terminals and then tells the finance panels to read
    // the account again.
    void openingTellsTheTerminalRead()
    {
        TOrdersPage page(Context());
        // The spy is connected before Open so the signal sent while opening is caught; exactly one
        // emission is expected.
        QSignalSpy read(&page, &TOrdersPage::TerminalRead);
        page.Open(5, 50, QDate(2026, 3, 1));
        QCOMPARE(read.count(), 1);
    }

    // A closed day: its row header greyed with the reason as a hint; an order typed for it is
    // saved after a warning, as the desk may serve that day after all.
    void closedDays()
    {
        // Exactly one row is expected, so a closure left over from an earlier run would fail here.
        QVERIFY(ExecSQL(u"INSERT INTO provozniuzavreni (Datum, Duvod) VALUES "
                        "('2026-03-25', 'Ředitelské volno')"_s)
                == 1);
        TOrdersPage page(Context());
        page.resize(420, 620);
        page.Open(5, 50, QDate(2026, 3, 1));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Scrolls to the end of the month so the closed 25th is in the screenshot.
        page.Grid()->scrollToBottom();
        QTest::qWait(50);
        QVERIFY(page.grab().save(QCoreApplication::applicationDirPath()
                                 + u"/orderspage-closed.png"_s));
        const struct
        {
            int day;
            QString reason;
        } days[] = {{25, u"Ředitelské volno"_s}, {7, u"Sobota"_s}, {8, u"Neděle"_s}, {24, {}}};
        for (const auto &[day, reason] : days) {
            // Header rows are zero-based while grid rows are numbered by day, hence day - 1 here
            // and day below.
            QCOMPARE(page.Grid()->Model()->headerData(day - 1, Qt::Vertical, Qt::ToolTipRole)
                         .toString(),
                     reason);
            QCOMPARE(page.Grid()->CellProps(1, day).Hint, reason);
            // Painted grey, the open days black.
            QCOMPARE(page.Grid()->CellProps(0, day).Font.FontColor,
                     reason.isEmpty() ? QColor(Qt::black) : QColor(128, 128, 128));
        }

        // Free credit so the only dialog left is the closed-day warning.
        QVERIFY(ExecSQL(u"UPDATE tstravnici SET SimulaceKr = 1 WHERE Stravnici_Id = 50"_s) >= 0);
        page.TypeCell(0, 24, u"1"_s);
        page.TypeCell(0, 25, u"2"_s);
        // 28 March is a Saturday, yet with a zero order it stays out of the warning.
        page.TypeCell(1, 28, u"*"_s); // a zero order orders nothing: no warning for it
        TDialogScript script;
        // The warning names only the 25th: the 24th is open and the 28th orders nothing.
        script.Expect(u"Jídelna v tyto dny nevydává, objednávky se přesto uloží:\n"
                      "25.3.2026 - Ředitelské volno"_s,
                      u"Ok"_s);
        QVERIFY(page.SaveOrders());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // All three days are written, the closed 25th included; the result reads day:Kusu.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(DAY(Datum), ':', Kusu) ORDER BY Datum) "
                      "FROM tobjednavky WHERE Stravnik_Id = 5 AND Datum > '2026-03-23'"_s),
                 u"24:1,25:2,28:0"_s);
        // Removes the orders, the closure and the free credit so later slots start from the seeded
        // state.
        QVERIFY(ExecMulti(QStringList{
                    u"UPDATE tstravnici SET SimulaceKr = 0 WHERE Stravnici_Id = 50"_s,
                    u"DELETE FROM tobjednavky WHERE Stravnik_Id = 5 AND Datum > '2026-03-23'"_s,
                    u"DELETE FROM provozniuzavreni"_s})
                >= 0);
    }

private:
    // One database named orderspage serves every slot in this class.
    TProgramDatabase m_db{u"orderspage"_s};
};

QTEST_MAIN(TstOrdersPage)
#include "tst_orderspage.moc"
