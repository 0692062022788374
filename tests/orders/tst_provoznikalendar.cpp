/*
 * Tests the window TfProvozniKalendar: the per-year list of public holidays and closures with its
 * model, the coloured year grid, adding a closure through TfPridatUzavreni, removing one, closing
 * days that hold orders, and read-only use. initTestCase seeds six closure days, among them a
 * Christmas closure that runs into 2027. Later slots change these rows. addAndRemove adds a spring
 * closure and removes the autumn one, and each closingDaysWithOrders row clears orders and waiting
 * terminal rows before building its own. Dialogs are answered by TDialogScript, and the one modal
 * dialog the window opens itself is driven by a polling timer.
 */
#include "FittingTexts.h"
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TCanteenCalendarModel.h"
#include "orders/TfPridatUzavreni.h"
#include "orders/TfProvozniKalendar.h"
#include "users/RightsCatalogue.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The window "Provozní kalendář" as the operator uses it.
class TstProvozniKalendar : public QObject
{
    Q_OBJECT

private:
    // Reads the first value of a query's result as text.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }

    TfProvozniKalendar::TContext Context(bool mayChange) const
    {
        TfProvozniKalendar::TContext context;
        context.mainSetFile = m_db.MainSetFile();
        // Without mayChange only Right::OrderCalendar is refused; every other right is granted.
        context.hasRight = [mayChange](int right) {
            return mayChange || right != Right::OrderCalendar;
        };
        // The user name is what the window records as Zapsal; addAndRemove checks it in the table.
        context.userName = u"Nováková"_s;
        return context;
    }

    // The list's rows as "from-to kind text".
    static QStringList ListRows(const TfProvozniKalendar &window)
    {
        QStringList rows;
        const TCanteenCalendarModel *model = window.Model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto cell = [&](int column) {
                return model->index(row, column).data().toString();
            };
            // From and To carry the weekday abbreviation, for example "čt 29.10.2026-pá 30.10.2026
            // Uzavřeno Podzimní prázdniny".
            rows << cell(TCanteenCalendarModel::From) + u'-' + cell(TCanteenCalendarModel::To)
                        + u' ' + cell(TCanteenCalendarModel::Kind) + u' '
                        + cell(TCanteenCalendarModel::Text);
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Six rows: the autumn closure 29–30 Oct, Christmas 30 Dec 2026–1 Jan 2027 and inventory
        // on 4 Jan 2027.
        QVERIFY(ExecSQL(u"INSERT INTO provozniuzavreni (Datum, Duvod, Zapsal, Zapsano) VALUES "
                        "('2026-10-29', 'Podzimní prázdniny', 'Nováková', '2026-09-01 08:00:00'), "
                        "('2026-10-30', 'Podzimní prázdniny', 'Nováková', '2026-09-01 08:00:00'), "
                        "('2026-12-30', 'Vánoční prázdniny', 'Nováková', '2026-09-01 08:00:00'), "
                        "('2026-12-31', 'Vánoční prázdniny', 'Nováková', '2026-09-01 08:00:00'), "
                        "('2027-01-01', 'Vánoční prázdniny', 'Nováková', '2026-09-01 08:00:00'), "
                        "('2027-01-04', 'Inventura', 'Svoboda', '2026-09-01 08:00:00')"_s)
                == 6);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void yearAndList()
    {
        TfProvozniKalendar window(Context(true));
        // The tester checks the model's consistency for as long as it lives and reports through
        // QtTest.
        QAbstractItemModelTester tester(window.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.ShowYear(2026);
        // The holidays by date, the closures a row per range; the Christmas one whole, though
        // it ends in the next year; January's inventory belongs to that year only.
        const QStringList rows = ListRows(window);
        // Thirteen holiday rows plus two closures for 2026, autumn and Christmas; the January 2027
        // inventory belongs to 2027 only.
        QCOMPARE(rows.size(), 13 + 2);
        QCOMPARE(rows.last(), u"st 30.12.2026-pá 1.1.2027 Uzavřeno Vánoční prázdniny"_s);
        QCOMPARE(rows.first(), u"čt 1.1.2026-čt 1.1.2026 Státní svátek "
                               "Den obnovy samostatného českého státu"_s);
        const int autumn
            = int(rows.indexOf(u"čt 29.10.2026-pá 30.10.2026 Uzavřeno Podzimní prázdniny"_s));
        QVERIFY2(autumn >= 0, qPrintable(rows.join(u'\n')));
        // EnteredBy joins Zapsal with Zapsano, printed without leading zeros or seconds.
        QCOMPARE(window.Model()->index(autumn, TCanteenCalendarModel::EnteredBy).data().toString(),
                 u"Nováková 1.9.2026 8:00"_s);

        // The year view: a holiday, a closure, a weekend, an open day, no 30 February.
        const QTableWidget *year = window.YearView();
        // Rows are months and columns days, both zero-based, hence the - 1.
        const auto colour = [year](int month, int day) {
            return year->item(month - 1, day - 1)->background().color();
        };
        // 24 December and 1 January are both holidays and must share a colour.
        QCOMPARE(colour(12, 24), colour(1, 1));
        // Two closure days share a colour that differs from the holidays'.
        QCOMPARE(colour(10, 29), colour(12, 31));
        QVERIFY(colour(10, 29) != colour(12, 24));
        // 7 March 2026 is a Saturday; weekends get their own colour, neither closure nor white.
        QVERIFY(colour(3, 7) != colour(10, 29) && colour(3, 7) != Qt::white); // a Saturday
        QCOMPARE(colour(3, 9), QColor(Qt::white));
        // Row 1, column 29 is 30 February, which does not exist and cannot be selected.
        QCOMPARE(year->item(1, 29)->flags(), Qt::NoItemFlags);
        // Row 9, column 28 is 29 October, whose hint gives the weekday and the closure's reason.
        QCOMPARE(year->item(9, 28)->toolTip(),
                 u"čtvrtek 29.10.2026 - Podzimní prázdniny"_s);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window must fit a 1024×768 screen.
        QVERIFY(window.width() <= 1024 && window.height() <= 768);
        QTest::qWait(30);
        QVERIFY(window.grab().save(QCoreApplication::applicationDirPath()
                                   + u"/tst_provoznikalendar.png"_s));
        QVERIFY2(ClippedTexts(&window).isEmpty(), qPrintable(ClippedTexts(&window).join(u"; "_s)));

        // The next year lists Christmas again, and its own closure.
        window.ShowYear(2027);
        // A closure that crosses the year end shows in both years' lists.
        QVERIFY(ListRows(window).contains(u"st 30.12.2026-pá 1.1.2027 Uzavřeno Vánoční prázdniny"_s));
        QVERIFY(ListRows(window).contains(u"po 4.1.2027-po 4.1.2027 Uzavřeno Inventura"_s));
    }

    // "Přidat uzavření…" on a day of the year view, then "Odebrat" of a listed closure.
    void addAndRemove()
    {
        TfProvozniKalendar window(Context(true));
        window.ShowYear(2026);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // AskAndAdd blocks in the dialog's own event loop, so a timer polls every 20 ms for the
        // modal dialog and fills it in from there.
        QTimer watch;
        watch.setInterval(20);
        bool shot = false;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<TfPridatUzavreni *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            watch.stop();
            QCOMPARE(dialog->From(), QDate(2026, 2, 16));
            // Save starts disabled and becomes usable only after the end date and reason are
            // entered.
            QVERIFY(!dialog->SaveButton()->isEnabled());
            dialog->ToEdit()->setDate(QDate(2026, 2, 20));
            dialog->ReasonEdit()->setText(u"Jarní prázdniny"_s);
            shot = dialog->grab().save(QCoreApplication::applicationDirPath()
                                       + u"/tst_provoznikalendar_pridat.png"_s);
            QVERIFY2(ClippedTexts(dialog).isEmpty(),
                     qPrintable(ClippedTexts(dialog).join(u"; "_s)));
            // Clicking Save closes the dialog and gives control back to AskAndAdd, which then
            // shows the scripted message.
            dialog->SaveButton()->click();
        });
        watch.start();
        {
            TDialogScript script;
            // 16–20 February 2026 runs Monday to Friday, five days, none of them closed before.
            script.Expect(u"Uzavření zapsáno (nově uzavřené dny: 5)."_s, u"Ok"_s);
            window.AskAndAdd(QDate(2026, 2, 16));
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        }
        // Stops the timer in case the dialog never appeared.
        watch.stop();
        QVERIFY(shot);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(DAY(Datum) ORDER BY Datum) FROM provozniuzavreni "
                      "WHERE Duvod = 'Jarní prázdniny' AND Zapsal = 'Nováková'"_s),
                 u"16,17,18,19,20"_s);
        QVERIFY(ListRows(window).contains(u"po 16.2.2026-pá 20.2.2026 Uzavřeno Jarní prázdniny"_s));

        // A holiday cannot be removed; the autumn closure can, after the question.
        window.List()->selectRow(0);
        QVERIFY(!window.RemoveButton()->isEnabled());
        const int autumn = int(ListRows(window).indexOf(
            u"čt 29.10.2026-pá 30.10.2026 Uzavřeno Podzimní prázdniny"_s));
        window.List()->selectRow(autumn);
        QVERIFY(window.RemoveButton()->isEnabled());
        TDialogScript script;
        script.Expect(u"Odebrat uzavření 29.10.2026 - 30.10.2026 (Podzimní prázdniny) ?"_s,
                      u"Ano"_s);
        window.RemoveButton()->click();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // Only the autumn closure had days in October, so none are left.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM provozniuzavreni WHERE MONTH(Datum) = 10"_s), u"0"_s);
        QVERIFY(!ListRows(window).join(u'\n').contains(u"Podzimní"_s));
    }

    // Closing days with orders names them first: cancelled with the closure (the terminals
    // holding the week are to be given the boarders again), kept, or nothing closed at all.
    // What was dispensed stays whatever is chosen.
    void closingDaysWithOrders_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("logged");
        // "orders" lists what remains as boarder:day:dispensed. The seed has undispensed orders on
        // 10 Nov for boarders 1 and 2 (3 pieces), a dispensed one on 11 Nov and one on 12 Nov
        // outside the range; "pending" lists the boarders handed back to the terminals.
        QTest::newRow("cancelled")
            << u"Zrušit objednávky"_s
            << u"Uzavření zapsáno (nově uzavřené dny: 2). Zrušené objednávky: 2."_s
            << u"1:11:1,1:12:0"_s << u"2"_s << u"1,2"_s << u", zrušeno objednávek: 2"_s;
        QTest::newRow("kept") << u"Ponechat objednávky"_s
                              << u"Uzavření zapsáno (nově uzavřené dny: 2)."_s
                              << u"1:10:0,1:11:1,1:12:0,2:10:0"_s << u"2"_s << QString()
                              << u", objednávky ponechány: 2"_s;
        // Storno closes nothing and writes no log line; the question is the only dialog.
        QTest::newRow("gone back") << u"Storno"_s << QString() << u"1:10:0,1:11:1,1:12:0,2:10:0"_s
                                   << u"0"_s << QString() << QString();
    }

    void closingDaysWithOrders()
    {
        QFETCH(QString, button);
        QFETCH(QString, told);
        QFETCH(QString, orders);
        QFETCH(QString, closed);
        QFETCH(QString, pending);
        QFETCH(QString, logged);
        // Reopens 10–11 Nov and empties orders and waiting terminal rows, so each data row starts
        // alike. Source 4 marked with DataVT for 9–16 Nov holds the week the closure falls in.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM provozniuzavreni WHERE Datum BETWEEN '2026-11-10' AND "
                    "'2026-11-11'"_s,
                    u"DELETE FROM tobjednavky"_s, u"DELETE FROM tterminalcekajici"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, "
                    "VydanoKusu) VALUES (1, '2026-11-10', 1, 1, 1, 0), (2, '2026-11-10', 1, 1, "
                    "2, 0), (1, '2026-11-11', 1, 1, 1, 1), (1, '2026-11-12', 1, 1, 1, 0)"_s,
                    u"INSERT INTO tzdrojeobj (ZdrojObj_Id, ZdrojObjTxt, DataVT, Datum1, Datum2) "
                    "VALUES (4, 'Terminály', 1, '2026-11-09', '2026-11-16') ON DUPLICATE KEY "
                    "UPDATE DataVT = 1, Datum1 = '2026-11-09', Datum2 = '2026-11-16'"_s})
                >= 0);
        QStringList log;
        TfProvozniKalendar::TContext context = Context(true);
        context.log = [&log](const QString &line) { log << line; };
        TfProvozniKalendar window(context);
        window.ShowYear(2026);
        TDialogScript script;
        script.Expect(u"V uzavíraných dnech jsou nevydané objednávky: 2 (jídel: 3, strávníků: 2). "
                      "Už vydané objednávky (1) zůstanou."_s,
                      button);
        if (!told.isEmpty())
            script.Expect(told, u"Ok"_s);
        // Add returns true only when the closure was written.
        QCOMPARE(window.Add(QDate(2026, 11, 10), QDate(2026, 11, 11), u"Sanitární den"_s),
                 !told.isEmpty());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(Stravnik_Id, ':', DAY(Datum), ':', VydanoKusu) "
                      "ORDER BY Stravnik_Id, Datum) FROM tobjednavky"_s),
                 orders);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM provozniuzavreni WHERE Duvod = 'Sanitární den'"_s),
                 closed);
        QCOMPARE(Text(u"SELECT IFNULL(GROUP_CONCAT(DISTINCT Stravnik_Id ORDER BY Stravnik_Id), '') "
                      "FROM tterminalcekajici"_s),
                 pending);
        // A successful add writes one log line ending with what happened to the orders.
        QCOMPARE(log.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty())
            QCOMPARE(log.constFirst(), u"Provozní kalendář: uzavřeno 10.11.2026 - 11.11.2026 "
                                       "(Sanitární den)"_s + logged);
    }

    // Without the right to write out calendars the window only shows.
    void readOnlyWithoutRight()
    {
        TfProvozniKalendar window(Context(false));
        window.ShowYear(2026);
        // The last row is the Christmas closure, not a holiday, yet Remove stays disabled without
        // the right.
        window.List()->selectRow(window.Model()->rowCount() - 1);
        QVERIFY(!window.AddButton()->isEnabled());
        QVERIFY(!window.RemoveButton()->isEnabled());
        TDialogScript quiet;
        // Without the right AskAndAdd opens no dialog at all; the empty script fails otherwise.
        window.AskAndAdd(QDate(2026, 3, 2));
        QVERIFY2(quiet.Done(), qPrintable(quiet.Failures().join(u'\n')));
    }

private:
    // One database named provoznikalendar serves every slot in this class.
    TProgramDatabase m_db{u"provoznikalendar"_s};
};

QTEST_MAIN(TstProvozniKalendar)
#include "tst_provoznikalendar.moc"
