/*
 * Tests TCanteenCalendar, which decides the days the canteen serves nothing, on one shared test
 * database. It covers computed public holidays, closures added and removed over two connections or
 * from two threads at once, and the checks on closure input. It then checks that template
 * write-out by TSablony and week cells by TObdobi skip closed days, and weekends unless weekend
 * service is on. The last tests run the velimo calendar command as a separate process. With no
 * init, tests that write closures delete them at their end, and the command rows depend on running
 * in order.
 */
#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TCanteenCalendar.h"
#include "orders/TObdobi.h"
#include "orders/TSablony.h"

#include <QProcess>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

// The days the canteen serves nothing: holidays, closures entered at the desk, weekends by the
// shared setting; and the writing-out of templates and week cells leaving them out.
class TstCanteenCalendar : public QObject
{
    Q_OBJECT

private:
    // Returns the first value of the query result as text.
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    // Day-of-month numbers of all orders, ascending, e.g. "1,2,7".
    static QString OrderDays()
    {
        return Text(u"SELECT GROUP_CONCAT(DAY(Datum) ORDER BY Datum) FROM tobjednavky"_s);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // One boarder, lunch every day of the week by the canteen's template and by his week
        // cells.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu) VALUES (1, 'Oběd', 'O', 1)"_s,
            u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt) VALUES (1, 'Žáci')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, Cena1VcetneDPH, Cena2VcetneDPH) VALUES (1, 1, '2026-01-01', 30, 60)"_s,
            u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni) VALUES (1, 'Adam')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, Kategorie_Id) VALUES (1, '2026-01-01', 1)"_s,
            u"INSERT INTO tsablony (SablonaTxt, TypSablony, Vlastnik_Id, Chod_Id, LichyTyden, SudyTyden) VALUES "
            "('Obědy', 0, 0, 1, '1111111', '')"_s,
            u"INSERT INTO tsabl (Stravnik_Id, Chod_Id, Vydejna_Id, CisloDne, Kusu) VALUES "
            "(1, 1, 1, 1, 1), (1, 1, 1, 2, 1), (1, 1, 1, 3, 1), (1, 1, 1, 4, 1), (1, 1, 1, 5, 1), "
            "(1, 1, 1, 6, 1), (1, 1, 1, 7, 1)"_s})
                >= 0);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void easterHolidays_data()
    {
        // The years include Good Fridays and Easter Mondays in different months, as in 2024 and
        // 2029.
        QTest::addColumn<QDate>("goodFriday");
        QTest::addColumn<QDate>("easterMonday");
        QTest::newRow("2024") << QDate(2024, 3, 29) << QDate(2024, 4, 1);
        QTest::newRow("2025") << QDate(2025, 4, 18) << QDate(2025, 4, 21);
        QTest::newRow("2026") << QDate(2026, 4, 3) << QDate(2026, 4, 6);
        QTest::newRow("2027") << QDate(2027, 3, 26) << QDate(2027, 3, 29);
        QTest::newRow("2028") << QDate(2028, 4, 14) << QDate(2028, 4, 17);
        QTest::newRow("2029") << QDate(2029, 3, 30) << QDate(2029, 4, 2);
        QTest::newRow("2030") << QDate(2030, 4, 19) << QDate(2030, 4, 22);
    }
    void easterHolidays()
    {
        QFETCH(QDate, goodFriday);
        QFETCH(QDate, easterMonday);
        // Easter Sunday is two days after Good Friday; in 2026, 3 April plus 2 gives 5 April.
        QCOMPARE(TCanteenCalendar::EasterSunday(goodFriday.year()), goodFriday.addDays(2));
        QCOMPARE(TCanteenCalendar::PublicHoliday(goodFriday), u"Velký pátek"_s);
        QCOMPARE(TCanteenCalendar::PublicHoliday(easterMonday), u"Velikonoční pondělí"_s);
        // Neither Maundy Thursday nor Easter Sunday nor the Tuesday after.
        for (const QDate &day : {goodFriday.addDays(-1), goodFriday.addDays(2), easterMonday.addDays(1)})
            QCOMPARE(TCanteenCalendar::PublicHoliday(day), QString());
    }

    void fixedHolidays_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        QTest::newRow("1.1.") << QDate(2026, 1, 1) << u"Den obnovy samostatného českého státu"_s;
        QTest::newRow("5.7.") << QDate(2026, 7, 5) << u"Den slovanských věrozvěstů Cyrila a Metoděje"_s;
        QTest::newRow("28.10.") << QDate(2027, 10, 28) << u"Den vzniku samostatného československého státu"_s;
        QTest::newRow("17.11.") << QDate(2026, 11, 17) << u"Den boje za svobodu a demokracii"_s;
        QTest::newRow("24.12.") << QDate(2026, 12, 24) << u"Štědrý den"_s;
        QTest::newRow("26.12.") << QDate(2026, 12, 26) << u"2. svátek vánoční"_s;
        // The day after 26 December is no holiday.
        QTest::newRow("27.12.") << QDate(2026, 12, 27) << QString();
        QTest::newRow("Good Friday before it was one") << QDate(2015, 4, 3) << QString();
    }
    void fixedHolidays()
    {
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QCOMPARE(TCanteenCalendar::PublicHoliday(day), name);
        // The year's list agrees with the day's answer.
        const QList<TCanteenCalendar::THoliday> year = TCanteenCalendar::PublicHolidays(day.year());
        // 13 holidays from 2016 on, 12 before; the 2015 row shows Good Friday as the one not yet
        // counted.
        QCOMPARE(year.size(), day.year() >= 2016 ? 13 : 12);
        // The year's list comes sorted by day.
        QVERIFY(std::is_sorted(year.begin(), year.end(),
                               [](const auto &a, const auto &b) { return a.day < b.day; }));
        const auto found = std::find_if(year.begin(), year.end(),
                                        [&day](const auto &h) { return h.day == day; });
        // For every row, the list and PublicHoliday agree, including when the day is no holiday.
        QCOMPARE(found == year.end() ? QString() : found->name, name);
    }

    // Closures entered at two seats: a range in one go, no day twice, each seat told what it did.
    void closures()
    {
        // A second connection stands for the second seat; calls that pass otherSeat act as that
        // seat.
        const std::unique_ptr<TDbConnection> otherSeat = m_db.Connect();
        QVERIFY(otherSeat->IsOpen());
        // 26 to 28 October, three new days. The padded reason with a doubled space is stored
        // normalised, which is why Reason below reads it single-spaced and the next call matches
        // it.
        TCanteenCalendar::TChange change = TCanteenCalendar::AddClosure(
            QDate(2026, 10, 26), QDate(2026, 10, 28), u" Podzimní  prázdniny "_s, u"Nováková"_s);
        QVERIFY2(change.ok, qPrintable(change.message));
        QCOMPARE(change.message, u"Uzavření zapsáno (nově uzavřené dny: 3)."_s);
        // Overlapping 27 to 30 from the other seat: 29 and 30 are new, while 27 and 28 are already
        // closed with the same reason.
        change = TCanteenCalendar::AddClosure(QDate(2026, 10, 27), QDate(2026, 10, 30),
                                              u"Podzimní prázdniny"_s, u"Svoboda"_s,
                                              otherSeat.get());
        QVERIFY2(change.ok, qPrintable(change.message));
        QCOMPARE(change.message,
                 u"Uzavření zapsáno (nově uzavřené dny: 2, dny uzavřené už dříve: 2)."_s);
        // The same day with a different reason counts as a new reason, not a new closure.
        change = TCanteenCalendar::AddClosure(QDate(2026, 10, 30), QDate(2026, 10, 30),
                                              u"Ředitelské volno"_s, u"Svoboda"_s);
        QCOMPARE(change.message, u"Uzavření zapsáno (dny s novým důvodem: 1)."_s);
        // Who closed a day first stays while its reason stays.
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(CONCAT(DAY(Datum), ' ', Zapsal) ORDER BY Datum) "
                      "FROM provozniuzavreni"_s),
                 u"26 Nováková,27 Nováková,28 Nováková,29 Svoboda,30 Svoboda"_s);

        TCanteenCalendar calendar;
        QVERIFY(calendar.Load(QDate(2026, 10, 1), QDate(2026, 10, 31)));
        QCOMPARE(calendar.Reason(QDate(2026, 10, 27)), u"Podzimní prázdniny"_s);
        // A holiday's name goes before the closure's reason.
        QCOMPARE(calendar.Reason(QDate(2026, 10, 28)),
                 u"Den vzniku samostatného československého státu"_s);
        QCOMPARE(calendar.Kind(QDate(2026, 10, 30)), TCanteenCalendar::TDayKind::Closure);
        QVERIFY(!calendar.IsClosed(QDate(2026, 10, 23)));
        // Five closure rows, including the one on the holiday.
        QCOMPARE(calendar.Closures().size(), 5);

        // Removing 29 October to 2 November opens only the two closed days in that range.
        change = TCanteenCalendar::RemoveClosure(QDate(2026, 10, 29), QDate(2026, 11, 2),
                                                 otherSeat.get());
        QCOMPARE(change.message, u"Uzavření odebráno: otevřené dny 2."_s);
        change = TCanteenCalendar::RemoveClosure(QDate(2026, 10, 29), QDate(2026, 10, 30));
        QVERIFY(change.ok);
        // Nothing left to open still counts as success.
        QCOMPARE(change.message, u"V zadaném období nebyl žádný den uzavřen."_s);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM provozniuzavreni"_s), u"3"_s);
        // Leaves the table empty for later tests, which count rows from zero.
        QVERIFY(ExecSQL(u"DELETE FROM provozniuzavreni"_s) >= 0);
    }

    // Two seats closing the same days at the same moment: each day once, and between them the
    // two results count every day exactly once as new.
    void sameDaysAtOnce()
    {
        // -1 marks a seat whose call failed, so a failure breaks the sums.
        int added[2] = {-1, -1};
        int before[2] = {-1, -1};
        QList<QThread *> seats;
        for (int seat = 0; seat < 2; ++seat)
            seats << QThread::create([this, seat, &added, &before] {
                // Each thread opens its own connection from the connection string.
                TDbConnection connection;
                connection.Open(m_db.ConnectionString());
                // 21 December 2026 to 1 January 2027 is 12 days.
                const TCanteenCalendar::TChange change = TCanteenCalendar::AddClosure(
                    QDate(2026, 12, 21), QDate(2027, 1, 1), u"Vánoční prázdniny"_s,
                    u"Místo %1"_s.arg(seat), &connection);
                if (change.ok) {
                    added[seat] = change.added;
                    before[seat] = change.unchanged;
                }
            });
        for (QThread *seat : std::as_const(seats))
            seat->start();
        for (QThread *seat : std::as_const(seats)) {
            QVERIFY(seat->wait());
            delete seat;
        }
        // Each day is new for one seat and unchanged for the other: 12 added and 12 unchanged
        // between them, in 12 rows.
        QCOMPARE(added[0] + added[1], 12);
        QCOMPARE(before[0] + before[1], 12);
        QCOMPARE(Text(u"SELECT COUNT(*) FROM provozniuzavreni"_s), u"12"_s);
        QVERIFY(ExecSQL(u"DELETE FROM provozniuzavreni"_s) >= 0);
    }

    void refusals_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("from after to") << QDate(2026, 5, 2) << QDate(2026, 5, 1) << u"Volno"_s
                                       << u"Datum od nesmí být po datu do."_s;
        // 1 January 2026 to 2 January 2027 is 367 days inclusive, one over the limit.
        QTest::newRow("longer than a year") << QDate(2026, 1, 1) << QDate(2027, 1, 2) << u"Volno"_s
                                            << u"Najednou lze zadat nejvýše 366 dní."_s;
        // Only spaces, so the reason is blank once trimmed.
        QTest::newRow("no reason") << QDate(2026, 5, 4) << QDate(2026, 5, 4) << u"   "_s
                                   << u"Zadejte důvod uzavření."_s;
        // 101 characters against a limit of 100.
        QTest::newRow("reason too long") << QDate(2026, 5, 4) << QDate(2026, 5, 4)
                                         << QString(101, u'x')
                                         << u"Důvod uzavření smí mít nejvýše 100 znaků."_s;
    }
    void refusals()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        const TCanteenCalendar::TChange change
            = TCanteenCalendar::AddClosure(from, to, reason, u"Nováková"_s);
        QVERIFY(!change.ok);
        QCOMPARE(change.message, message);
        // A refused call writes no row.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM provozniuzavreni"_s), u"0"_s);
    }

    // 1 to 8 April 2026: Good Friday the 3rd, the weekend, Easter Monday the 6th, a closure on
    // the 8th. Templates and week cells order every day of the week; only open days get orders.
    void writingOutLeavesClosedDaysOut()
    {
        // April 2026: Wednesday the 1st, Good Friday the 3rd, the weekend of the 4th and 5th,
        // Easter Monday the 6th, and a closure on Wednesday the 8th.
        QVERIFY(TCanteenCalendar::AddClosure(QDate(2026, 4, 8), QDate(2026, 4, 8),
                                             u"Ředitelské volno"_s, u"Nováková"_s)
                    .ok);
        TSablony::TRequest request;
        request.first = QDate(2026, 4, 1);
        request.last = QDate(2026, 4, 8);
        TSablony::TResult result = TSablony(m_db.MainSetFile()).Run(request);
        QVERIFY2(result.ok, qPrintable(result.message));
        // The closed 3rd, 4th, 5th, 6th and 8th make five, leaving the 1st, 2nd and 7th.
        QCOMPARE(result.closedDays, 5);
        QCOMPARE(OrderDays(), u"1,2,7"_s);

        // The canteen serves at weekends now: the Saturday and Sunday are written too.
        QVERIFY(TCanteenCalendar::WriteWeekendService(true));
        QVERIFY(TCanteenCalendar::ReadWeekendService());
        // Rerun over the same period: with the 4th and 5th open, 3 days stay closed and 2 orders
        // are inserted, while the orders already on the 1st, 2nd and 7th stay.
        result = TSablony(m_db.MainSetFile()).Run(request);
        QCOMPARE(result.closedDays, 3);
        QCOMPARE(result.inserted, 2);
        QCOMPARE(OrderDays(), u"1,2,4,5,7"_s);

        // The week cells of the period the same way, the day list without the closed days.
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky"_s) >= 0);
        // Orders were cleared first, so the week-cell write-out alone must produce the same days;
        // its tsabl rows with day number 0 carry the written dates.
        const TObdobi::TResult period
            = TObdobi(m_db.MainSetFile()).WriteOut(true, request.first, request.last);
        QVERIFY2(period.ok, qPrintable(period.message));
        QCOMPARE(period.closedDays, 3);
        QCOMPARE(OrderDays(), u"1,2,4,5,7"_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(DAY(ProDatum) ORDER BY ProDatum) FROM tsabl "
                      "WHERE CisloDne = 0"_s),
                 u"1,2,4,5,7"_s);

        // Weekend service is turned off again, as it is a shared setting, so the calendar names
        // the weekend days below.
        QVERIFY(TCanteenCalendar::WriteWeekendService(false));
        TCanteenCalendar calendar;
        QVERIFY(calendar.Load(request.first, request.last));
        QCOMPARE(calendar.Reason(QDate(2026, 4, 4)), u"Sobota"_s);
        QCOMPARE(calendar.Reason(QDate(2026, 4, 5)), u"Neděle"_s);
        // Cleanup for the command tests, which start from no orders and no closures.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tobjednavky"_s,
                                      u"DELETE FROM provozniuzavreni"_s})
                >= 0);
    }

    // "velimo calendar" as a technician or a job runs it; the rows run in order on one
    // database.
    void command_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("says");
        // Exit 2 means a missing action or option, 1 a value the command rejects, and 0 success.
        QTest::newRow("no action") << QStringList{} << 2 << u"chybí add, remove nebo list"_s;
        QTest::newRow("add without --from")
            << QStringList{u"add"_s, u"--reason"_s, u"Volno"_s} << 2 << u"chybí --from DATUM"_s;
        QTest::newRow("add, no such date")
            << QStringList{u"add"_s, u"--from"_s, u"30.2.2026"_s, u"--reason"_s, u"Volno"_s}
            << 1 << u"Chybné datum 30.2.2026"_s;
        QTest::newRow("add, from after to")
            << QStringList{u"add"_s, u"--from"_s, u"2026-10-30"_s, u"--to"_s, u"2026-10-26"_s,
                           u"--reason"_s, u"Volno"_s}
            << 1 << u"Datum od nesmí být po datu do."_s;
        QTest::newRow("add, empty reason")
            << QStringList{u"add"_s, u"--from"_s, u"2026-10-26"_s, u"--reason"_s, u" "_s}
            << 1 << u"Zadejte důvod uzavření."_s;
        // Dates are accepted as d.M.yyyy and as ISO; 26 and 27 October are new.
        QTest::newRow("add")
            << QStringList{u"add"_s, u"--from"_s, u"26.10.2026"_s, u"--to"_s, u"2026-10-27"_s,
                           u"--reason"_s, u"Podzimní prázdniny"_s}
            << 0 << u"Uzavření zapsáno (nově uzavřené dny: 2)."_s;
        // Only the 27th, already closed by the previous row.
        QTest::newRow("add again")
            << QStringList{u"add"_s, u"--from"_s, u"2026-10-27"_s, u"--reason"_s,
                           u"Podzimní prázdniny"_s}
            << 0 << u"Uzavření zapsáno (dny uzavřené už dříve: 1)."_s;
        QTest::newRow("list")
            << QStringList{u"list"_s, u"--year"_s, u"2026"_s} << 0
            << u"3.4.2026\tsvátek\tVelký pátek\n6.4.2026\tsvátek\tVelikonoční pondělí\n"
               "1.5.2026"_s;
        // "--year=2026" works like "--year 2026", and each closure shows the operator given with
        // --operator.
        QTest::newRow("list, the closure with who entered it")
            << QStringList{u"list"_s, u"--year=2026"_s} << 0
            << u"28.9.2026\tsvátek\tDen české státnosti\n"
               "26.10.2026\tuzavřeno\tPodzimní prázdniny\tVedoucí\n"
               "27.10.2026\tuzavřeno\tPodzimní prázdniny\tVedoucí\n"
               "28.10.2026\tsvátek\t"_s;
        QTest::newRow("list, no such year")
            << QStringList{u"list"_s, u"--year"_s, u"dvacet"_s} << 1 << u"Chybný rok dvacet"_s;
        // Relies on the "add" rows having closed the 26th and 27th.
        QTest::newRow("remove")
            << QStringList{u"remove"_s, u"--from"_s, u"2026-10-26"_s, u"--to"_s, u"2026-10-31"_s}
            << 0 << u"Uzavření odebráno: otevřené dny 2."_s;
        QTest::newRow("remove again") << QStringList{u"remove"_s, u"--from"_s, u"2026-10-26"_s}
                                      << 0 << u"V zadaném období nebyl žádný den uzavřen."_s;
    }
    void command()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, says);
        QProcess tool;
        // Runs the calendar command as the operator given with --operator; the row's text only has
        // to appear somewhere in stdout and stderr together.
        tool.start(TestPath(VELIMO_TOOL),
                   QStringList{u"--dsn"_s, m_db.ConnectionString(), u"--operator"_s,
                               u"Vedoucí"_s, u"calendar"_s}
                       + arguments);
        QVERIFY(tool.waitForFinished(60000));
        const QString output
            = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exit);
        QVERIFY2(output.contains(says), qPrintable(output));
    }

    // "velimo calendar add" over days with orders never decides alone: without a choice it
    // names them and changes nothing; --keep-orders keeps them, --cancel-orders cancels them
    // with the closure.
    void commandOverOrders()
    {
        // One order of two pieces, not dispensed, on 10 November, and no closures.
        QVERIFY(ExecMulti(QStringList{
                    u"DELETE FROM provozniuzavreni"_s, u"DELETE FROM tobjednavky"_s,
                    u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) "
                    "VALUES (1, '2026-11-10', 1, 1, 2)"_s})
                >= 0);
        // Every run adds the same closure of 10 November; only the choice arguments differ.
        const auto run = [this](const QStringList &arguments) {
            QProcess tool;
            tool.start(TestPath(VELIMO_TOOL),
                       QStringList{u"--dsn"_s, m_db.ConnectionString(), u"calendar"_s, u"add"_s,
                                   u"--from"_s, u"10.11.2026"_s, u"--reason"_s, u"Sanitace"_s}
                           + arguments);
            tool.waitForFinished(60000);
            return std::pair{tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()
                                                                + tool.readAllStandardError())};
        };
        // With no choice: exit 1, the orders counted in the message, and no closure written.
        auto [code, output] = run({});
        QCOMPARE(code, 1);
        QVERIFY2(output.contains(u"V uzavíraných dnech jsou nevydané objednávky: 1 (jídel: 2, "
                                 "strávníků: 1). Zadejte --cancel-orders"_s),
                 qPrintable(output));
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM provozniuzavreni"_s), u"0"_s);
        // --keep-orders closes the day and leaves the order in place.
        std::tie(code, output) = run({u"--keep-orders"_s});
        QCOMPARE(code, 0);
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM tobjednavky"_s), u"1"_s);
        // --cancel-orders over the same day, already closed by the previous run, still cancels its
        // order.
        std::tie(code, output) = run({u"--cancel-orders"_s});
        QCOMPARE(code, 0);
        QVERIFY2(output.contains(u"Zrušené objednávky: 1."_s), qPrintable(output));
        QCOMPARE(TSQLFuncions().FirstText(u"SELECT COUNT(*) FROM tobjednavky"_s), u"0"_s);
        // Leaves no closures behind.
        QVERIFY(ExecSQL(u"DELETE FROM provozniuzavreni"_s) >= 0);
    }

private:
    // Test database opened in initTestCase and shared by every test and every tool run.
    TProgramDatabase m_db{u"kalendar"_s};
};

// Test entry point with an application object.
QTEST_MAIN(TstCanteenCalendar)
#include "tst_canteencalendar.moc"
