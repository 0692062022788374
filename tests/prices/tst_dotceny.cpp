/*
 * Tests TDotCeny::Prepare, which splits each order's pieces (Kusu) into subsidised KusuC1 and
 * unsubsidised KusuC2, on a test database with the program's tables. initTestCase fills tchody
 * once for all slots. init empties orders, boarders, categories and price rows before every slot,
 * and each slot inserts only its own rows. A slot then runs Prepare for one boarder, or for 0,
 * which covers every boarder in these tests, and reads the two columns back. Further slots cover a
 * second connection that changes rows mid-run, the shared named lock, the progress callbacks and a
 * two-year range.
 */
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TNamedLock.h"
#include "data/TSQLFuncions.h"
#include "prices/TDotCeny.h"
#include "schema/TVersionSteps.h"

#include "TDialogScript.h"
#include "TProgramDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

// The subsidised-price split on the program's own tables and stored statement: which orders
// are charged, in which order the allowances go, and what the set-based write leaves alone.
class TstDotCeny : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Every TDotCeny below is built from this file.
        m_mainSet = m_db.MainSetFile();
        // Course types: soup 1, two lunches of type 2 (in this order), a snack of type 3.
        QVERIFY(ExecSQL(u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) VALUES "
                        "(1, 'Polévka', 'Pol', 1, 1), (2, 'Oběd 1', 'O1', 2, 2), (3, 'Oběd 2', 'O2', 3, 2), "
                        "(4, 'Svačina', 'Sv', 4, 3)"_s) == 4);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // tchody is not emptied, because initTestCase filled it once for every slot.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tobjednavky"_s, u"DELETE FROM tstravnici"_s,
                                      u"DELETE FROM tkategorie"_s, u"DELETE FROM tcenik"_s}) >= 0);
    }

    // Each case: categories "id:PocetDot:DM", periods of boarder 1 "category:from:to", price
    // rows "category:course:DotChod:PocetKusuDo[:from:to]", orders of March 2026 "day:course:
    // pieces" and the expected "KusuC1/KusuC2" of each order. Orders start at 7/7, so 7/7
    // expected means "not charged, left alone".
    void split_data()
    {
        QTest::addColumn<QString>("categories");
        QTest::addColumn<QString>("periods");
        QTest::addColumn<QString>("priceRows");
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("expected");
        // Category 1 from 1 January with an empty end, which date() turns into NULL, so the period
        // is open-ended.
        const QString open = u"1:2026-01-01:"_s;

        QTest::newRow("one a day, two types of one piece")
            << u"1:1:0"_s << open << u"1:1:1:1;1:2:1:1"_s << u"2:1:1;2:2:1"_s << u"1/0;0/1"_s;
        // Course 2 orders 3 pieces under a type limit of 1, so it is split 1/2. The 3 pieces still
        // leave nothing of the day's allowance of 2 for course 4, which gets 0/1.
        QTest::newRow("larger order uses up the day, later type gets none")
            << u"1:2:0"_s << open << u"1:2:1:1;1:4:1:1"_s << u"2:2:3;2:4:1"_s << u"1/2;0/1"_s;
        QTest::newRow("zero order")
            << u"1:2:0"_s << open << u"1:2:1:1"_s << u"2:2:0"_s << u"0/0"_s;
        // DM 1 gives an allowance of 2 for the whole month. Days 2 and 3 take it although day 4
        // was inserted first.
        QTest::newRow("month allowance shared by the days, earlier days first")
            << u"1:2:1"_s << open << u"1:2:1:5"_s << u"4:2:1;2:2:1;3:2:1"_s << u"0/1;1/0;1/0"_s;
        QTest::newRow("month allowance goes type by type, not day by day")
            << u"1:3:1"_s << open << u"1:1:1:1;1:2:1:1"_s << u"2:2:1;3:1:1;4:2:1"_s
            << u"1/0;1/0;0/1"_s;
        // The same orders as two rows above but with DM 0: the allowance of 2 starts again each
        // day, so all three single pieces are subsidised.
        QTest::newRow("day allowance renews every day")
            << u"1:2:0"_s << open << u"1:2:1:5"_s << u"4:2:1;2:2:1;3:2:1"_s << u"1/0;1/0;1/0"_s;
        // Course 1 has DotChod 0, so its 2 pieces are 0/2 and course 2 still gets the day's single
        // subsidised piece.
        QTest::newRow("unsubsidised course consumes nothing")
            << u"1:1:0"_s << open << u"1:1:0:1;1:2:1:1"_s << u"2:1:2;2:2:1"_s << u"0/2;1/0"_s;
        QTest::newRow("category without subsidy")
            << u"1:0:0"_s << open << u"1:2:1:1"_s << u"2:2:2"_s << u"0/2"_s;
        // A PocetKusuDo of 0 on type 1 grants nothing there, and the day's allowance stays for
        // course 2.
        QTest::newRow("type of the group's first row without allowance")
            << u"1:3:0"_s << open << u"1:1:1:0;1:2:1:2"_s << u"2:1:1;2:2:1"_s << u"0/1;1/0"_s;
        // Course 3 is inserted first, but course 2, earlier by PoradiChodu, takes the type's one
        // piece.
        QTest::newRow("within a type the course order decides")
            << u"1:5:0"_s << open << u"1:2:1:1;1:3:1:1"_s << u"2:3:1;2:2:1"_s << u"0/1;1/0"_s;
        // On the 15th the second row applies (DotChod 0). Its '0000-00-00' end counts as open,
        // like NULL.
        QTest::newRow("price row ending mid-month, the next one open by zero date")
            << u"1:5:0"_s << open << u"1:2:1:1:2026-01-01:2026-03-14;1:2:0:1:2026-03-15:0000-00-00"_s
            << u"14:2:1;15:2:1"_s << u"1/0;0/1"_s;
        // Course 4 has no price row, so its order keeps the 7/7 it was inserted with.
        QTest::newRow("course without a price row is not charged")
            << u"1:5:0"_s << open << u"1:2:1:1"_s << u"2:4:1;2:2:1"_s << u"7/7;1/0"_s;
        // Both ends of the period count: days 10 and 20 are split, days 9 and 21 are not.
        QTest::newRow("days outside the validity period are not charged")
            << u"1:5:0"_s << u"1:2026-03-10:2026-03-20"_s << u"1:2:1:1"_s
            << u"9:2:1;10:2:1;20:2:1;21:2:1"_s << u"7/7;1/0;1/0;7/7"_s;
        // On the 9th category 1 applies (PocetDot 0, so 0/1); on the 10th category 2 applies
        // (PocetDot 1, so 1/0).
        QTest::newRow("category of the period that covers the day")
            << u"1:0:0;2:1:0"_s << u"1:2026-01-01:2026-03-09;2:2026-03-10:0000-00-00"_s
            << u"1:2:1:1;2:2:1:1"_s << u"9:2:1;10:2:1"_s << u"0/1;1/0"_s;
        // Two matching price rows with a limit of 1 each give 1/1, not 2/0, so the order is
        // counted once.
        QTest::newRow("overlapping price rows charge an order once")
            << u"1:5:0"_s << open << u"1:2:1:1:2026-01-01:;1:2:1:1:2026-03-01:"_s << u"2:2:2"_s << u"1/1"_s;
        QTest::newRow("overlapping periods charge an order once")
            << u"1:5:0"_s << u"1:2026-01-01:;1:2026-03-01:2026-03-31"_s << u"1:2:1:1"_s << u"2:2:2"_s
            << u"1/1"_s;
        QTest::newRow("negative type limit grants nothing")
            << u"1:5:0"_s << open << u"1:2:1:-1"_s << u"2:2:2"_s << u"0/2"_s;
    }

    void split()
    {
        QFETCH(QString, categories);
        QFETCH(QString, periods);
        QFETCH(QString, priceRows);
        QFETCH(QString, orders);
        QFETCH(QString, expected);
        // An empty field becomes SQL NULL; anything else is quoted, including '0000-00-00'.
        auto date = [](const QString &text) {
            return text.isEmpty() ? TSqlFragment{u"NULL"_s} : TSqlFragment{u"'"_s + text + u"'"_s};
        };
        for (const QString &c : categories.split(u';')) {
            const QStringList f = c.split(u':');
            QCOMPARE(ExecSQLFmt(u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) "
                                "VALUES (%0:s, 'K', %1:s, %2:s)"_s,
                                {TSqlFragment{f[0]}, TSqlFragment{f[1]}, TSqlFragment{f[2]}}), 1);
        }
        for (const QString &p : periods.split(u';')) {
            const QStringList f = p.split(u':');
            QCOMPARE(ExecSQLFmt(u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, PlatnostOd, PlatnostDo) "
                                "VALUES (1, %0:s, %1:s, %2:s)"_s,
                                {TSqlFragment{f[0]}, date(f[1]), date(f[2])}), 1);
        }
        // Fields 4 and 5 are optional. A missing start defaults to 1 January, and a missing end
        // gives NULL.
        for (const QString &p : priceRows.split(u';')) {
            const QStringList f = p.split(u':');
            QCOMPARE(ExecSQLFmt(u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, DotChod, PocetKusuDo, "
                                "PlatnostCenyOd, PlatnostCenyDo) VALUES (%0:s, %1:s, %2:s, %3:s, %4:s, %5:s)"_s,
                                {TSqlFragment{f[0]}, TSqlFragment{f[1]}, TSqlFragment{f[2]}, TSqlFragment{f[3]},
                                 date(f.value(4, u"2026-01-01"_s)), date(f.value(5))}), 1);
        }
        QList<qint64> ids;
        for (const QString &o : orders.split(u';')) {
            const QStringList f = o.split(u':');
            // Every order starts at 7/7, so a row that Prepare never writes can be told apart from
            // one it set.
            ids.append(InsertGetIdFmt(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, "
                                      "KusuC1, KusuC2) VALUES (1, '%0:s', %1:s, 1, %2:s, 7, 7)"_s,
                                      {QDate(2026, 3, f[0].toInt()), TSqlFragment{f[1]}, TSqlFragment{f[2]}}));
            QVERIFY(ids.last() > 0);
        }
        // An order of another boarder the same days must not be touched by a one-boarder run.
        QVERIFY(ExecSQL(u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, PlatnostOd) VALUES (2, 1, '2026-01-01')"_s) == 1);
        // This row must stay 7/7 after a run for boarder 1 only.
        QVERIFY(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) "
                        "VALUES (2, '2026-03-02', 2, 1, 7, 7)"_s) == 1);

        TDialogScript script;
        TDotCeny prices(m_mainSet);
        // Boarder 1, the whole of March.
        QVERIFY(prices.Prepare(1, QDate(2026, 3, 1), QDate(2026, 3, 31)));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));

        QStringList got;
        TSQLFuncions f;
        // Reading by id in insertion order makes the joined text line up with the expected column.
        for (qint64 id : ids)
            got.append(f.FirstText(FormatSql(u"SELECT CONCAT(KusuC1, '/', KusuC2) FROM tobjednavky "
                                              "WHERE Objednavka_Id = %0:d"_s, {id})));
        QCOMPARE(got.join(u';'), expected);
        QCOMPARE(f.FirstText(u"SELECT CONCAT(KusuC1, '/', KusuC2) FROM tobjednavky WHERE Stravnik_Id = 2"_s),
                 u"7/7"_s);

        // Nothing changed: the second run reads the same and sends nothing to write, not even
        // the temporary table.
        const TDotCeny::TStats first = prices.LastStats();
        // On the first run every changed order was written; nothing was skipped.
        QCOMPARE(first.written, first.changed);
        // These MariaDB session counters grow with inserts, updates, created tables and started
        // transactions. Equal sums before and after the second run mean it wrote nothing at all.
        const QString writes = u"SELECT SUM(VARIABLE_VALUE) FROM information_schema.SESSION_STATUS "
                               "WHERE VARIABLE_NAME IN ('COM_INSERT', 'COM_UPDATE', "
                               "'COM_UPDATE_MULTI', 'COM_CREATE_TABLE', 'COM_BEGIN')"_s;
        const QString writesBefore = f.FirstText(writes);
        QVERIFY(prices.Prepare(1, QDate(2026, 3, 1), QDate(2026, 3, 31)));
        QCOMPARE(prices.LastStats().read, first.read);
        QCOMPARE(prices.LastStats().changed, 0);
        QCOMPARE(f.FirstText(writes), writesBefore);
    }

    // Another seat changes an order between the read and the write: that order keeps what the
    // other seat left, the others are written, and every written order adds up.
    void changedMeanwhileIsLeftAlone()
    {
        // Category 1 allows 3 subsidised pieces a month (DM 1), and the price row's limit of 9
        // never binds. KusuC1 and KusuC2 are left at their column defaults.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tkategorie (Kategorie_Id, PocetDot, DM) VALUES (1, 3, 1)"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, PlatnostOd) VALUES (1, 1, '2026-01-01'), "
            "(2, 1, '2026-01-01')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, DotChod, PocetKusuDo, PlatnostCenyOd) VALUES (1, 2, 1, 9, '2026-01-01')"_s,
            u"INSERT INTO tobjednavky (Objednavka_Id, Stravnik_Id, Datum, Chod_Id, Kusu) VALUES "
            "(11, 1, '2026-03-02', 2, 1), (12, 1, '2026-03-03', 2, 1), (13, 1, '2026-03-04', 2, 2), "
            "(21, 2, '2026-03-02', 2, 2), (22, 2, '2026-03-03', 2, 2)"_s}) >= 0);

        // A second connection, standing in for another seat.
        std::unique_ptr<TDbConnection> otherSeat = m_db.Connect();
        QVERIFY(otherSeat && otherSeat->IsOpen());
        TDotCeny prices(m_mainSet);
        QStringList texts;
        // The callback fires when Prepare reports that it is sending changes. By then the split
        // has been read, so the update to order 12 lands between the read and the write.
        prices.SetOnProgress([&](const QString &text) {
            texts.append(text);
            if (text == u"Posílání změn do DB"_s) {
                TADOQueryX other;
                other.SetConnection(otherSeat.get());
                QCOMPARE(other.ExecText(u"UPDATE tobjednavky SET Kusu = 4 WHERE Objednavka_Id = 12"_s), 1);
            }
        });
        {
            // Progress texts reach the callback only while a TProgressOn is alive. The block ends
            // it before the check below.
            const TDotCeny::TProgressOn progress;
            QVERIFY(prices.Prepare(0, QDate(2026, 3, 1), QDate(2026, 3, 31)));
        }
        QVERIFY(!TProgram::ShowProgress());
        // All five orders needed a change, but order 12 changed under the run and was not written.
        QCOMPARE(prices.LastStats().changed, 5);
        QCOMPARE(prices.LastStats().written, 4);
        QCOMPARE(texts.first(), u"Rozpis..."_s);
        QVERIFY(texts.contains(u"Příprava dotovaných cen 4 / 4"_s));
        // The last text is empty, sent when the progress ends.
        QCOMPARE(texts.last(), QString());

        TSQLFuncions f;
        auto splits = [&f] {
            return f.ColumnCommaText(u"SELECT CONCAT(Objednavka_Id, '=', Kusu, ':', KusuC1, '/', KusuC2) "
                                     "FROM tobjednavky ORDER BY Objednavka_Id"_s);
        };
        // Boarder 1 has three subsidised pieces in March: 1 + 1 (as read) + 1 of 2.
        QCOMPARE(splits(), u"11=1:1/0,12=4:0/0,13=2:1/1,21=2:2/0,22=2:1/1"_s);
        // The other seat's save splits again; then every order adds up.
        QVERIFY(prices.Prepare(1, QDate(2026, 3, 1), QDate(2026, 3, 31)));
        // The rerun reads order 12 as 4 pieces. With 3 a month, order 11 takes 1 and order 12
        // takes 2 of its 4 (2/2), which leaves order 13 at 0/2.
        QCOMPARE(splits(), u"11=1:1/0,12=4:2/2,13=2:0/2,21=2:2/0,22=2:1/1"_s);
    }

    // A range that cuts a month is widened to the whole month when a category counts its
    // allowance by the month: three subsidised lunches in March, not three from the 15th on.
    void rangeCuttingAMonthOfAMonthlyAllowance_data()
    {
        QTest::addColumn<int>("dm");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QString>("splits");
        // DM 1 widens the start to 1 March, so days 2 and 3 take two of the three and day 20 the
        // last, leaving day 21 at 0/1.
        QTest::newRow("monthly, from mid-month") << 1 << QDate(2026, 3, 15) << u"1/0,1/0,1/0,0/1"_s;
        // With DM 0 the range stays from the 15th: days 2 and 3 keep 7/7, and days 20 and 21 each
        // get their own day's allowance.
        QTest::newRow("daily, from mid-month") << 0 << QDate(2026, 3, 15) << u"7/7,7/7,1/0,1/0"_s;
    }

    void rangeCuttingAMonthOfAMonthlyAllowance()
    {
        QFETCH(int, dm);
        QFETCH(QDate, first);
        QFETCH(QString, splits);
        QVERIFY(ExecMulti(QStringList{
            FormatSql(u"INSERT INTO tkategorie (Kategorie_Id, PocetDot, DM) VALUES (1, 3, %0:d)"_s, {dm}),
            u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, PlatnostOd) VALUES (1, 1, '2026-01-01')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, DotChod, PocetKusuDo, PlatnostCenyOd) VALUES (1, 2, 1, 9, '2026-01-01')"_s,
            u"INSERT INTO tobjednavky (Objednavka_Id, Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) VALUES "
            "(1, 1, '2026-03-02', 2, 1, 7, 7), (2, 1, '2026-03-03', 2, 1, 7, 7), "
            "(3, 1, '2026-03-20', 2, 1, 7, 7), (4, 1, '2026-03-21', 2, 1, 7, 7)"_s}) >= 0);
        TDotCeny prices(m_mainSet);
        QVERIFY(prices.Prepare(1, first, QDate(2026, 3, 31)));
        // LastFirst reports the start actually used, widened only for a monthly allowance.
        QCOMPARE(prices.LastFirst(), dm != 0 ? QDate(2026, 3, 1) : first);
        QCOMPARE(TSQLFuncions().ColumnCommaText(u"SELECT CONCAT(KusuC1, '/', KusuC2) FROM tobjednavky "
                                                "ORDER BY Objednavka_Id"_s),
                 splits);
    }

    // A second seat's split waits for the one holding the canteen's split lock; an order changed
    // meanwhile is split from its new pieces, as a fresh run would split it.
    void secondSeatWaitsAndSplitsWhatItFinds()
    {
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tkategorie (Kategorie_Id, PocetDot, DM) VALUES (1, 2, 1)"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, PlatnostOd) VALUES (1, 1, '2026-01-01')"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, DotChod, PocetKusuDo, PlatnostCenyOd) VALUES (1, 2, 1, 9, '2026-01-01')"_s,
            u"INSERT INTO tobjednavky (Objednavka_Id, Stravnik_Id, Datum, Chod_Id, Kusu) VALUES "
            "(1, 1, '2026-03-02', 2, 1), (2, 1, '2026-03-03', 2, 1)"_s}) >= 0);
        QSqlDatabase firstSeat = m_db.Connection();
        QSqlQuery lock(firstSeat);
        // Takes the canteen's split lock on the first connection with a zero timeout. A result of
        // 1 means it was acquired.
        QVERIFY(lock.exec(u"SELECT GET_LOCK(%1, 0)"_s.arg(TNamedLock::ServerName(u"velimo_prices"_s)))
                && lock.next() && lock.value(0).toInt() == 1);
        std::atomic<bool> done{false};
        std::atomic<bool> ok{false};
        // The second seat runs Prepare on its own thread. The flags are atomic because the main
        // thread reads them.
        std::unique_ptr<QThread> secondSeat(QThread::create([&] {
            TDotCeny prices(m_mainSet);
            ok = prices.Prepare(1, QDate(2026, 3, 1), QDate(2026, 3, 31));
            done = true;
        }));
        secondSeat->start();
        QTest::qWait(300);
        // 300 ms later the second seat has not finished, so it is waiting on the lock.
        QVERIFY(!done);
        // The first seat saves a larger first order, then lets go.
        QVERIFY(lock.exec(u"UPDATE tobjednavky SET Kusu = 3 WHERE Objednavka_Id = 1"_s));
        QVERIFY(lock.exec(u"SELECT RELEASE_LOCK(%1)"_s.arg(TNamedLock::ServerName(u"velimo_prices"_s))));
        QVERIFY(secondSeat->wait(30000));
        QVERIFY(ok);
        const QString seen = TSQLFuncions().ColumnCommaText(
            u"SELECT CONCAT(KusuC1, '/', KusuC2) FROM tobjednavky ORDER BY Objednavka_Id"_s);
        // The monthly allowance of 2 goes to order 1's 3 pieces (2/1), which leaves order 2 at
        // 0/1.
        QCOMPARE(seen, u"2/1,0/1"_s);
        TDotCeny fresh(m_mainSet);
        QVERIFY(fresh.Prepare(1, QDate(2026, 3, 1), QDate(2026, 3, 31)));
        // A fresh run changes nothing, so the waiting seat split the data as it stood after the
        // update.
        QCOMPARE(fresh.LastStats().changed, 0);
    }

    // Without the progress flag nobody hears the texts; invalid dates do nothing.
    void progressOnlyWhenAskedAndInvalidRange()
    {
        TDotCeny prices(m_mainSet);
        int heard = 0;
        prices.SetOnProgress([&](const QString &) { ++heard; });
        // Without a TProgressOn the callback is never called. A reversed range succeeds but reads
        // no order.
        QVERIFY(prices.Prepare(0, QDate(2026, 3, 31), QDate(2026, 3, 1)));
        QCOMPARE(heard, 0);
        QCOMPARE(prices.LastStats().read, 0);
        // An invalid first date makes Prepare fail.
        QVERIFY(!prices.Prepare(0, QDate(), QDate(2026, 3, 1)));
    }

    // A long range is read a month at a time; the monthly allowances come out as in one piece.
    void longRangeByMonths()
    {
        // 400 boarders, each with orders on the 5th and 6th of every month from January 2024 to
        // December 2025, which is 24 months. A monthly allowance of 1 lets only the 5th be
        // subsidised.
        QVERIFY(ExecMulti(QStringList{
            u"INSERT INTO tkategorie (Kategorie_Id, PocetDot, DM) VALUES (1, 1, 1)"_s,
            u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, DotChod, PocetKusuDo, PlatnostCenyOd) VALUES (1, 2, 1, 9, '2020-01-01')"_s,
            u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, PlatnostOd) "
            "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) SELECT i, 1, '2020-01-01' FROM n"_s,
            // Two orders a month of two years for every boarder: the first of each month is subsidised.
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu) "
            "WITH RECURSIVE m (d) AS (SELECT DATE('2024-01-05') UNION ALL SELECT d + INTERVAL 1 MONTH FROM m WHERE d < '2025-12-05') "
            "SELECT t.Stravnik_Id, m.d + INTERVAL k.k DAY, 2, 1 FROM tstravnici t JOIN m JOIN (SELECT 0 AS k UNION SELECT 1) k"_s}) >= 0);
        TDotCeny prices(m_mainSet);
        QVERIFY(prices.Prepare(0, QDate(2024, 1, 1), QDate(2025, 12, 31)));
        // 400 boarders × 24 months × 2 orders = 19200 orders, each read and written once.
        QCOMPARE(prices.LastStats().read, 400 * 24 * 2);
        QCOMPARE(prices.LastStats().written, 400 * 24 * 2);
        TSQLFuncions f;
        // Half of the 19200 pieces are subsidised and half are not. The third sum, 400 × 24 =
        // 9600, shows that the subsidised one is always the 5th of its month, even across the
        // monthly reads.
        QCOMPARE(f.FirstText(u"SELECT CONCAT(SUM(KusuC1), '/', SUM(KusuC2), '/', SUM(DAYOFMONTH(Datum) = 5 AND KusuC1 = 1)) "
                             "FROM tobjednavky"_s),
                 u"9600/9600/9600"_s);
    }

private:
    TProgramDatabase m_db{u"dotceny"_s};
    QTemporaryDir m_dir;
    QString m_mainSet;
};

QTEST_GUILESS_MAIN(TstDotCeny)
#include "tst_dotceny.moc"
