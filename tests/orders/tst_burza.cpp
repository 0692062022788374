/*
 * Exercises TBurza, the lunch exchange, against a seeded test database: a boarder offers a lunch
 * past its deadline, another boarder takes it, or the giver withdraws it. Every TBurza here is
 * built with a fixed instant, so deadlines and serving ends are judged at one moment whatever the
 * real clock says. init empties orders, offers and terminal queues before each test function and
 * resets the credit rule. The table-driven test seeds orders, prices the month with TDotCeny and
 * runs scripted steps. It then checks TKonto balances, unchanged piece counts, one log line per
 * success and the boarders queued for the terminal.
 */
#include "TDialogScript.h"
#include "TProgramDatabase.h"
#include "TestPaths.h"
#include "base/TCanteenClock.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "orders/TBurza.h"
#include "orders/TCreditRule.h"
#include "prices/TDotCeny.h"
#include "prices/TKonto.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

// The meal exchange on a small canteen of three subsidised categories, one lunch a day
// subsidised: pupils (1, 2) pay 30 or 60, staff (3, 4) 50 or 90, and boarder 5 has one
// subsidised lunch a month at 40, the others at 80. Lunch 1 and lunch 2 (courses 1 and 2) are
// one slot. Boarder 6 has no period in March. Now is Tuesday 10 March 2026, 9:00 in Prague:
// the 10th is past its deadline (9 March 14:00), the 12th is not.
class TstBurza : public QObject
{
    Q_OBJECT

private:
    // Returns the first value of the query result as text, so every single-value check below
    // compares strings, e.g. a count reads as "0".
    static QString Text(const QString &sql) { return TSQLFuncions().FirstText(sql); }
    // 8:00 UTC is 9:00 in Prague in March, before summer time begins; the stored offer times below
    // read 09:00 because of it.
    static QDateTime Instant() { return QDateTime(QDate(2026, 3, 10), QTime(8, 0), Qt::UTC); }
    // Each call builds a fresh TBurza on the test database, passes "test" as its second argument
    // and installs the fixed instant, so every test sees the same moment.
    TBurza Burza() const
    {
        TBurza burza(m_db.MainSetFile(), u"test"_s);
        burza.SetInstant(&Instant);
        return burza;
    }
    // Reads the boarder's March account. When Account yields nothing the result is 1e9, so a
    // comparison with any expected balance fails instead of passing as 0.
    double Balance(int boarder) const
    {
        const auto stav
            = TKonto(m_db.MainSetFile()).Account(boarder, QDate(2026, 3, 1), QDate(2026, 3, 31));
        return stav ? stav->zustatek : 1e9;
    }
    // Pieces of every day and course: a take moves a lunch, it never makes or loses one.
    static QString Counts()
    {
        // Yields one string of "date/course/pieces" groups in date and course order, e.g.
        // "2026-03-10/1/1" for a single seeded lunch. Two snapshots are equal only if no group
        // gained or lost pieces.
        return Text(u"SELECT GROUP_CONCAT(CONCAT(Datum, '/', Chod_Id, '/', n) ORDER BY Datum, "
                    "Chod_Id) FROM (SELECT Datum, Chod_Id, SUM(Kusu) AS n FROM tobjednavky GROUP "
                    "BY Datum, Chod_Id) c"_s);
    }

private slots:
    void initTestCase()
    {
        // Runs once; if the database cannot be opened with its tables, the error text is shown and
        // the class goes no further.
        QVERIFY2(m_db.OpenWithTables(), qPrintable(m_db.ErrorText()));
        // Course 3 is priced only for category 1, at 20 with DotChod 0, which is why a pupil with
        // a soup ends at -50 below. Boarder 2's end date '0000-00-00' still lets him take lunches
        // on the 10th, as the rows expect. The serving-point insert uses ON DUPLICATE KEY UPDATE,
        // so it also succeeds where both points already exist.
        QVERIFY(ExecMulti(QStringList{
                    u"INSERT INTO tchody (Chod_Id, ChodTxt, PoradiChodu, SymbolTerminalu) VALUES "
                    "(1, 'Oběd 1', 1, 'O'), (2, 'Oběd 2', 2, 'o '), (3, 'Polévka', 3, NULL)"_s,
                    u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM) VALUES "
                    "(1, 'Žáci', 1, 0), (2, 'Zaměstnanci', 1, 0), (3, 'Důchodci', 1, 1)"_s,
                    u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, DotChod, PocetKusuDo, "
                    "PlatnostCenyOd, Cena1VcetneDPH, Cena2VcetneDPH) VALUES "
                    "(1, 1, 1, 1, '2026-01-01', 30, 60), (1, 2, 1, 1, '2026-01-01', 30, 60), "
                    "(2, 1, 1, 1, '2026-01-01', 50, 90), (2, 2, 1, 1, '2026-01-01', 50, 90), "
                    "(3, 1, 1, 1, '2026-01-01', 40, 80), (3, 2, 1, 1, '2026-01-01', 40, 80), "
                    "(1, 3, 0, 1, '2026-01-01', 20, 20)"_s,
                    u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno, "
                    "DefaultVydejna) VALUES (1, 'Malá', 'Ema', 1), (2, 'Malý', 'Jan', 1), "
                    "(3, 'Kuchař', 'Petr', 2), (4, 'O''Brien', 'Ann', 1), (5, 'Stará', 'Věra', 1), "
                    "(6, 'Bývalý', 'Karel', 1)"_s,
                    u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, PlatnostOd, PlatnostDo) "
                    "VALUES (1, 1, '2026-01-01', NULL), (2, 1, '2026-01-01', '0000-00-00'), "
                    "(3, 2, '2026-01-01', NULL), (4, 2, '2026-01-01', NULL), "
                    "(5, 3, '2026-01-01', NULL), (6, 1, '2025-09-01', '2026-02-28')"_s,
                    u"INSERT INTO tvydejny (Vydejna_Id, VydejnaTxt) VALUES (1, 'Jídelna'), (2, "
                    u"'Dílny') "
                    "ON DUPLICATE KEY UPDATE VydejnaTxt = VALUES(VydejnaTxt)"_s,
                    // Terminals that hold the week of the 9th: they are to be given both
                    // boarders of a take.
                    u"INSERT INTO tzdrojeobj (ZdrojObj_Id, ZdrojObjTxt, DataVT, Datum1) VALUES "
                    "(7, 'Terminál', 1, '2026-03-09')"_s})
                >= 0);
    }

    // Runs before every test function and before each of its data rows.
    void init()
    {
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tobjednavky"_s, u"DELETE FROM tburza"_s,
                                      u"DELETE FROM tterminalcekajici"_s})
                >= 0);
        // A default TCreditRule is written each time, so the rule that creditRule enables does not
        // carry into later tests.
        QVERIFY(TCreditRule::Write(TCreditRule{}));
    }

    // Clears the program's connection once all tests have run.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Orders "boarder:day:course[:dispensed]" of March; steps "o:boarder:day:course" (offer),
    // "t:n:boarder" (take the row's n-th offer), "w:n" (withdraw it), each "=ok" or "=" the
    // start of its refusal; the March balances "boarder:balance" afterwards.
    void sequences_data()
    {
        // Seeded orders, the scripted steps with their expected outcomes, and the March balances
        // checked after all steps.
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("balances");

        // Prices follow the taker's own category: the pupil pays 30 for the staff lunch, and the
        // staff boarder, charged 50 before, ends at 0.
        QTest::newRow("pupil takes a staff lunch, at his own price")
            << u"3:10:1"_s << u"o:3:10:1=ok;t:1:1=ok"_s << u"1:-30;3:0"_s;
        QTest::newRow("staff takes a pupil's lunch, at his own price")
            << u"1:10:1"_s << u"o:1:10:1=ok;t:1:4=ok"_s << u"1:0;4:-50"_s;
        // Boarder 5's lunch on the 2nd uses his one subsidised lunch at 40, so the lunch taken on
        // the 10th costs 80: 40 + 80 = 120.
        QTest::newRow("the monthly allowance used up: the taken lunch at the full price")
            << u"5:2:1;1:10:2"_s << u"o:1:10:2=ok;t:1:5=ok"_s << u"1:0;5:-120"_s;
        // Before the offer, boarder 5 pays 40 for the 10th and 80 for the 11th. Once the 10th is
        // taken, the 11th becomes the subsidised one, leaving -40, while pupil 2 pays 30.
        QTest::newRow("the giver's allowance goes to his next lunch of the month")
            << u"5:10:1;5:11:1"_s << u"o:5:10:1=ok;t:1:2=ok"_s << u"2:-30;5:-40"_s;
        QTest::newRow("withdrawn: the giver keeps lunch and charge")
            << u"1:10:1"_s
            << u"o:1:10:1=ok;w:1=ok;t:1:2=Nabídka byla stažena;w:1=Nabídka už byla stažena"_s
            << u"1:-30;2:0"_s;
        QTest::newRow("offered and not taken: still the giver's charge")
            << u"3:10:1"_s << u"o:3:10:1=ok"_s << u"3:-50"_s;
        // After a take, both a second take and a withdrawal are refused with the same message
        // start.
        QTest::newRow("a second taker is told it is gone, withdrawing too")
            << u"1:10:1"_s
            << u"o:1:10:1=ok;t:1:2=ok;t:1:4=Oběd už si vzal někdo jiný.;w:1=Oběd už"_s
            << u"1:0;2:-30;4:0"_s;
        // Boarder 2 passes on the lunch he took as offer 2; staff boarder 3 takes it at 50, and
        // both pupils end at 0.
        QTest::newRow("the lunch taken is offered on again")
            << u"1:10:1"_s << u"o:1:10:1=ok;t:1:2=ok;o:2:10:1=ok;t:2:3=ok"_s << u"1:0;2:0;3:-50"_s;
        // Courses 1 and 2 are one slot, so owning lunch 2 blocks taking lunch 1.
        QTest::newRow("taker with lunch 2 of his own: the same slot")
            << u"1:10:1;2:10:2"_s << u"o:1:10:1=ok;t:1:2=Strávník 2 už má"_s << u"1:-30;2:-30"_s;
        // The soup lies outside the lunch slot: the taker pays 30 for the lunch plus 20 for the
        // soup, -50.
        QTest::newRow("taker with a soup only is free for lunch")
            << u"1:10:1;2:10:3"_s << u"o:1:10:1=ok;t:1:2=ok"_s << u"1:0;2:-50"_s;
        QTest::newRow("taker without a period that day")
            << u"1:10:1"_s << u"o:1:10:1=ok;t:1:6=Strávník 6 nemá"_s << u"1:-30"_s;
        QTest::newRow("the giver cannot take his own")
            << u"1:10:1"_s << u"o:1:10:1=ok;t:1:1=Vlastní oběd"_s << u"1:-30"_s;
        QTest::newRow("offered twice")
            << u"1:10:1"_s << u"o:1:10:1=ok;o:1:10:1=Oběd už je na burze"_s << u"1:-30"_s;
        // The 12th is still before its deadline, so the exchange refuses and points at cancelling
        // instead.
        QTest::newRow("before the deadline it is cancelled instead")
            << u"1:12:1"_s << u"o:1:12:1=Oběd na 12.3.2026 lze ještě odhlásit"_s << u"1:-30"_s;
        QTest::newRow("a dispensed lunch is not offered")
            << u"1:10:1:1"_s << u"o:1:10:1=Oběd už byl vydán"_s << u"1:-30"_s;
        QTest::newRow("yesterday's lunch: serving over")
            << u"1:9:1"_s << u"o:1:9:1=Výdej dne 9.3.2026 skončil"_s << u"1:-30"_s;
        // The "d:1" step marks offer 1's order as dispensed between the offer and the take.
        QTest::newRow("dispensed to the giver after all: the take refused")
            << u"1:10:1"_s << u"o:1:10:1=ok;d:1;t:1:2=Nabídka už neplatí: oběd byl vydán."_s
            << u"1:-30;2:0"_s;
        QTest::newRow("no such order")
            << u"1:10:1"_s << u"o:1:10:2=Strávník 1 nemá"_s << u"1:-30"_s;
        // With no successful offer, "t:99999" and "w:99999" fall back to 99999 as a raw offer id,
        // which does not exist.
        QTest::newRow("no such offer")
            << u"1:10:1"_s
            << u"t:99999:2=Nabídka 99999 na burze není;w:99999=Nabídka 99999 na burze není"_s
            << u"1:-30"_s;
    }

    void sequences()
    {
        QFETCH(QString, orders);
        QFETCH(QString, steps);
        QFETCH(QString, balances);
        // Each "boarder:day:course[:dispensed]" becomes one row of one piece at serving point 1.
        // The dispensed count defaults to 0, and each insert must touch exactly one row.
        for (const QString &order : orders.split(u';')) {
            const QStringList f = order.split(u':');
            QCOMPARE(ExecSQLFmt(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, "
                                "Vydejna_Id, Kusu, VydanoKusu) VALUES (%0:d, '%1:s', %2:d, 1, 1, "
                                "%3:d)"_s,
                                {f[0].toInt(), QDate(2026, 3, f[1].toInt()), f[2].toInt(),
                                 f.value(3, u"0"_s).toInt()}),
                     1);
        }
        // Prices the month before any step, so balances start from the charges, e.g. -30 for a
        // pupil's lunch.
        QVERIFY(TDotCeny(m_db.MainSetFile()).Prepare(0, QDate(2026, 3, 1), QDate(2026, 3, 31)));
        // Snapshot of the seeded pieces, compared again after all steps.
        const QString counts = Counts();

        TBurza burza = Burza();
        QStringList logged;
        // Collects every line TBurza logs; their number is checked against the successful steps.
        burza.SetLog([&logged](const QString &line) { logged.append(line); });
        TDialogScript script;
        // offers holds the ids of successful offers in order, so "t:2" means the second one made.
        // pending collects givers and takers of successful takes, and done counts the steps
        // expected to succeed.
        QList<int> offers;
        QSet<QString> pending;
        int done = 0;
        for (const QString &step : steps.split(u';')) {
            // Everything after the first '=' is the expected outcome: "ok" or the start of the
            // refusal text.
            const QString expected = step.section(u'=', 1);
            const QStringList f = step.section(u'=', 0, 0).split(u':');
            TBurza::TResult result;
            // A "d:n" step is setup, not an exchange call: it must update exactly one order, is
            // not counted in done and skips the outcome check.
            if (f[0] == u"d"_s) {
                // A terminal dispenses the offered lunch to its own boarder after all.
                QCOMPARE(ExecSQLFmt(u"UPDATE tobjednavky o JOIN tburza b ON b.Objednavka_Id = "
                                    "o.Objednavka_Id SET o.VydanoKusu = o.Kusu WHERE b.Burza_Id = "
                                    "%0:d"_s,
                                    {offers.value(f[1].toInt() - 1)}),
                         1);
                continue;
            }
            if (f[0] == u"o"_s) {
                result = burza.Offer(f[1].toInt(), QDate(2026, 3, f[2].toInt()), f[3].toInt());
                if (result.ok)
                    offers.append(result.offerId);
            } else {
                // Picks the n-th successful offer, or n itself as an id when fewer offers exist;
                // with one offer, "t:1" gives its id and "t:99999" gives 99999.
                const int offer = offers.value(f[1].toInt() - 1, f[1].toInt());
                if (f[0] == u"t"_s) {
                    // The giver is read before the take, from the offer as it stands then.
                    const QString giver
                        = Text(u"SELECT Stravnik_Id FROM tburza WHERE Burza_Id = %1"_s.arg(offer));
                    result = burza.Take(offer, f[2].toInt());
                    // pending is a set, so a boarder who takes and later gives, as in "offered on
                    // again", is expected once.
                    if (result.ok)
                        pending << giver << f[2];
                } else {
                    result = burza.Withdraw(offer);
                }
            }
            if (expected == u"ok"_s) {
                QVERIFY2(result.ok, qPrintable(step + u": "_s + result.message));
                ++done;
            } else {
                // Refusals match by prefix, so the data carries only the start of each message.
                QVERIFY2(!result.ok && result.message.startsWith(expected),
                         qPrintable(step + u": "_s + result.message));
            }
        }
        // The script must report Done after all steps; otherwise its failures become the message.
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        for (const QString &pair : balances.split(u';')) {
            const int boarder = pair.section(u':', 0, 0).toInt();
            // Exact comparison of doubles; every expected balance here is a whole number.
            QCOMPARE(Balance(boarder), pair.section(u':', 1).toDouble());
        }
        QCOMPARE(Counts(), counts);
        // Each split leaves KusuC1 + KusuC2 = Kusu, the taken orders too.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM tobjednavky WHERE KusuC1 + KusuC2 <> Kusu"_s), u"0"_s);
        // One log line per successful offer, take or withdraw; refusals and "d" steps add none.
        QCOMPARE(logged.size(), done);
        // Terminal 7 holds the week of the 9th, so each take on the 10th should queue its giver
        // and taker there. SkipEmptyParts turns an empty result into an empty list, which matches
        // no takes.
        const QStringList waiting = Text(u"SELECT GROUP_CONCAT(Stravnik_Id ORDER BY Stravnik_Id) "
                                         "FROM tterminalcekajici WHERE ZdrojObj_Id = 7"_s)
                                        .split(u',', Qt::SkipEmptyParts);
        QCOMPARE(QSet<QString>(waiting.begin(), waiting.end()), pending);
    }

    // The taken lunch lands at the taker's serving point, marked as taken over the exchange,
    // and the offer records who took it and when, by the canteen's clock.
    void takenOrderAndOffer()
    {
        QCOMPARE(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, "
                         "Kusu) VALUES (1, '2026-03-10', 1, 1, 1)"_s),
                 1);
        TBurza burza = Burza();
        const TBurza::TResult offered = burza.Offer(1, QDate(2026, 3, 10), 1);
        QVERIFY2(offered.ok, qPrintable(offered.message));
        // The seeded order carries Burza 1 and the offer time, 09:00 local from the fixed 8:00
        // UTC.
        QCOMPARE(Text(u"SELECT CONCAT(Burza, '/', BurzaDatumCas) FROM tobjednavky"_s),
                 u"1/2026-03-10 09:00:00"_s);
        QVERIFY(burza.Take(offered.offerId, 3).ok);
        // After the take by staff boarder 3, the order is his, at his default serving point 2,
        // with Burza 2.
        QCOMPARE(
            Text(u"SELECT CONCAT(Stravnik_Id, '/', Vydejna_Id, '/', Burza) FROM tobjednavky"_s),
            u"3/2/2"_s);
        const auto offers = burza.List(QDate(2026, 3, 10));
        QVERIFY(offers && offers->size() == 1);
        const TBurza::TOffer &offer = offers->first();
        QCOMPARE(offer.state, int(TBurza::Prevzato));
        QCOMPARE(offer.takerId, 3);
        QCOMPARE(offer.giverName, u"Malá Ema"_s);
        QCOMPARE(offer.takerName, u"Kuchař Petr"_s);
        QCOMPARE(offer.courseName, u"Oběd 1"_s);
        // Offered and closed share 09:00 because both calls ran at the fixed instant.
        QCOMPARE(offer.offered, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        QCOMPARE(offer.closed, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        QCOMPARE(TBurza::StateText(offer, burza.Now()), u"převzato"_s);
        // Offered on by the taker and dispensed to him meanwhile: no longer valid.
        const TBurza::TResult again = burza.Offer(3, QDate(2026, 3, 10), 1);
        QVERIFY2(again.ok, qPrintable(again.message));
        // The new offer comes last in the list for the 10th.
        QCOMPARE(TBurza::StateText(burza.List(QDate(2026, 3, 10))->last(), burza.Now()),
                 u"nabízeno"_s);
        QCOMPARE(ExecSQL(u"UPDATE tobjednavky SET VydanoKusu = 1"_s), 1);
        QCOMPARE(TBurza::StateText(burza.List(QDate(2026, 3, 10))->last(), burza.Now()),
                 u"neplatí"_s);
    }

    // The web's credit rule: a take that leaves the taker's month below the tolerated debt is
    // refused and leaves everything as it was.
    void creditRule_data()
    {
        QTest::addColumn<double>("toleratedDebt");
        QTest::addColumn<QString>("message");
        QTest::newRow("debt of 50 tolerated") << 50.0 << QString();
        QTest::newRow("debt of 40 tolerated")
            << 40.0 << u"Oběd nelze převzít: na kontě strávníka 4 chybí 10,00 Kč."_s;
    }
    void creditRule()
    {
        QFETCH(double, toleratedDebt);
        QFETCH(QString, message);
        // The rule is enabled with the row's tolerated debt. Staff boarder 4 starts March at 0 and
        // would pay 50: a debt of 50 is allowed, while with 40 he is 10 short, the amount the
        // refusal names.
        QVERIFY(TCreditRule::Write(TCreditRule{true, toleratedDebt}));
        QCOMPARE(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, "
                         "Kusu) VALUES (1, '2026-03-10', 1, 1, 1)"_s),
                 1);
        QVERIFY(TDotCeny(m_db.MainSetFile()).Prepare(0, QDate(2026, 3, 1), QDate(2026, 3, 31)));
        TBurza burza = Burza();
        const TBurza::TResult offered = burza.Offer(1, QDate(2026, 3, 10), 1);
        QVERIFY(offered.ok);
        const TBurza::TResult taken = burza.Take(offered.offerId, 4);
        QCOMPARE(taken.ok, message.isEmpty());
        // On refusal nothing moved: the giver still owes 30, boarder 4 owes nothing, the offer
        // keeps state 0 and giver 1, and no terminal was queued.
        if (!taken.ok) {
            QCOMPARE(taken.message, message);
            QCOMPARE(Balance(1), -30.0);
            QCOMPARE(Balance(4), 0.0);
            QCOMPARE(Text(u"SELECT CONCAT(Stav, '/', Stravnik_Id) FROM tburza"_s), u"0/1"_s);
            QCOMPARE(Text(u"SELECT COUNT(*) FROM tterminalcekajici"_s), u"0"_s);
        } else {
            QCOMPARE(Balance(4), -50.0);
        }
    }

    // The end of serving is the canteen's 14:00, whatever the process's zone: in a canteen in
    // Tokyo it is over at 5:00 UTC, when Prague, the process's zone, has 6:00.
    void servingEndInCanteenZone_data()
    {
        // An instant on the 10th in UTC, and whether offering is still open then.
        QTest::addColumn<QTime>("utc");
        QTest::addColumn<bool>("open");
        QTest::newRow("13:59 in Tokyo") << QTime(4, 59) << true;
        QTest::newRow("14:00 in Tokyo") << QTime(5, 0) << false;
    }
    void servingEndInCanteenZone()
    {
        QFETCH(QTime, utc);
        QFETCH(bool, open);
        // Tokyo is UTC+9 without summer time, so 4:59 UTC is 13:59 there and 5:00 UTC is 14:00,
        // the default end. The guard restores the default zone even when a check returns early.
        QVERIFY(TCanteenClock::SetZone("Asia/Tokyo"));
        const auto restore
            = qScopeGuard([] { TCanteenClock::SetZone(TCanteenClock::DefaultZone); });
        QCOMPARE(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, "
                         "Kusu) VALUES (1, '2026-03-10', 1, 1, 1)"_s),
                 1);
        TBurza burza(m_db.MainSetFile(), u"test"_s);
        // This instance uses the row's instant instead of the shared fixed one.
        burza.SetInstant([utc] { return QDateTime(QDate(2026, 3, 10), utc, Qt::UTC); });
        const TBurza::TResult offered = burza.Offer(1, QDate(2026, 3, 10), 1);
        QCOMPARE(offered.ok, open);
        if (!open)
            QCOMPARE(offered.message,
                     u"Výdej dne 10.3.2026 skončil v 14:00, oběd už nabídnout nelze."_s);
        // A serving point's own end moves it.
        QCOMPARE(ExecSQL(u"UPDATE tvydejny SET KonecVydeje = '15:30' WHERE Vydejna_Id = 1"_s), 1);
        // Puts point 1's end back to 14:00 when the test leaves, so later tests see 14:00 again.
        const auto restoreEnd = qScopeGuard(
            [] { ExecSQL(u"UPDATE tvydejny SET KonecVydeje = '14:00' WHERE Vydejna_Id = 1"_s); });
        // Point 1 reads its own end and point 2 keeps 14:00; an unknown point 99 gets
        // DefaultServingEnd.
        QCOMPARE(TBurza::ServingEnd(1), QTime(15, 30));
        QCOMPARE(TBurza::ServingEnd(2), QTime(14, 0));
        QCOMPARE(TBurza::ServingEnd(99), TBurza::DefaultServingEnd());
        // At 14:00 Tokyo time, point 1 now serves until 15:30, so the offer refused above goes
        // through.
        if (!open)
            QVERIFY(burza.Offer(1, QDate(2026, 3, 10), 1).ok);
    }

    // Two seats take one offer at the same moment, each on its own connection: one gets the
    // lunch, the other is told so, and the lunch is charged once.
    void twoTakersAtOnce()
    {
        QCOMPARE(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, "
                         "Kusu) VALUES (3, '2026-03-10', 1, 1, 1)"_s),
                 1);
        // Staff boarder 3's lunch is offered once, at the shared fixed instant.
        const TBurza::TResult offered = Burza().Offer(3, QDate(2026, 3, 10), 1);
        QVERIFY(offered.ok);
        TBurza::TResult results[2];
        const int takers[2] = {1, 4};
        QList<QThread *> seats;
        // Each thread builds its own TBurza, so both takes run at the same time. results and
        // takers are captured by reference and read only after both threads have been joined.
        for (int seat = 0; seat < 2; ++seat)
            seats << QThread::create([this, seat, &results, &takers, &offered] {
                results[seat] = Burza().Take(offered.offerId, takers[seat]);
            });
        for (QThread *seat : std::as_const(seats))
            seat->start();
        for (QThread *seat : std::as_const(seats)) {
            // Waits up to 60 seconds for each thread, then deletes it.
            QVERIFY(seat->wait(60000));
            delete seat;
        }
        // Exactly one take may succeed.
        QCOMPARE(int(results[0].ok) + int(results[1].ok), 1);
        const int winner = results[0].ok ? 0 : 1;
        QCOMPARE(results[1 - winner].message, u"Oběd už si vzal někdo jiný."_s);
        QCOMPARE(Text(u"SELECT GROUP_CONCAT(Stravnik_Id) FROM tobjednavky"_s),
                 QString::number(takers[winner]));
        QCOMPARE(Balance(3), 0.0);
        // The winner pays his own category's price: pupil 1 pays 30, staff 4 pays 50; the giver
        // and the loser end at 0.
        QCOMPARE(Balance(takers[winner]), winner == 0 ? -30.0 : -50.0);
        QCOMPARE(Balance(takers[1 - winner]), 0.0);
    }

    // velimo exchange on today's lunch of the canteen, with the serving kept open all day; a
    // refusal ends with 1 and its text, and the ledger stays clean.
    void command()
    {
        // The tool runs on the real clock, not the fixed instant, so point 1 serves until 23:59:59
        // to keep today's lunch offerable; the guard puts 14:00 back.
        QCOMPARE(ExecSQL(u"UPDATE tvydejny SET KonecVydeje = '23:59:59' WHERE Vydejna_Id = 1"_s),
                 1);
        const auto restoreEnd = qScopeGuard(
            [] { ExecSQL(u"UPDATE tvydejny SET KonecVydeje = '14:00' WHERE Vydejna_Id = 1"_s); });
        const QDate today = TCanteenClock::Today();
        // Boarder 1 orders lunch 1 and boarder 2 lunch 2, both in the same slot, for the canteen's
        // today.
        QCOMPARE(ExecSQLFmt(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, "
                            "Kusu) VALUES (1, '%0:s', 1, 1, 1), (2, '%0:s', 2, 1, 1)"_s,
                            {today}),
                 2);
        // Runs the tool on the test database with stdin closed. It returns -1 on a 60-second
        // timeout, otherwise the exit code, joining stdout and stderr into out when given. Below,
        // 0 means done, 1 refused and 2 unusable arguments.
        const auto velimo = [this](const QStringList &arguments, QString *out = nullptr) {
            QProcess tool;
            tool.start(TestPath(VELIMO_TOOL),
                       QStringList{u"--dsn"_s, m_db.ConnectionString()} + arguments);
            tool.closeWriteChannel();
            if (!tool.waitForFinished(60000))
                return -1;
            if (out)
                *out = QString::fromUtf8(tool.readAllStandardOutput())
                       + QString::fromUtf8(tool.readAllStandardError());
            return tool.exitCode();
        };
        QString out;
        QCOMPARE(velimo({u"exchange"_s, u"offer"_s, u"1"_s, today.toString(u"d.M.yyyy"_s), u"1"_s},
                        &out),
                 0);
        QVERIFY2(out.contains(u"Oběd nabídnut na burze"_s), qPrintable(out));
        // init empties tburza, so the highest id is the offer just made.
        const QString offer = Text(u"SELECT MAX(Burza_Id) FROM tburza"_s);
        // Boarder 2 already has lunch 2, which is in the same slot.
        QCOMPARE(velimo({u"exchange"_s, u"take"_s, offer, u"2"_s}, &out), 1);
        QVERIFY2(out.contains(u"Strávník 2 už má"_s), qPrintable(out));
        QCOMPARE(velimo({u"exchange"_s, u"take"_s, offer, u"4"_s}, &out), 0);
        QCOMPARE(velimo({u"exchange"_s, u"take"_s, offer, u"3"_s}, &out), 1);
        QVERIFY2(out.contains(u"Oběd už si vzal někdo jiný."_s), qPrintable(out));
        QCOMPARE(velimo({u"exchange"_s, u"list"_s}, &out), 0);
        QVERIFY2(out.contains(u"Oběd 1\tJídelna\t1 Malá Ema\tpřevzato\t4 O'Brien Ann"_s),
                 qPrintable(out));
        // A taken offer cannot be withdrawn.
        QCOMPARE(velimo({u"exchange"_s, u"withdraw"_s, offer}, &out), 1);
        // A take without a taker and an unreadable date are both argument errors, exit 2.
        QCOMPARE(velimo({u"exchange"_s, u"take"_s, offer}), 2);
        QCOMPARE(velimo({u"exchange"_s, u"offer"_s, u"1"_s, u"x"_s, u"1"_s}), 2);
        // The tool's actions left rows in ulog.
        QCOMPARE(Text(u"SELECT COUNT(*) FROM ulog"_s).toInt() > 0, true);
        // The ledger check still passes after all these operations.
        QCOMPARE(velimo({u"ledger"_s, u"check"_s}, &out), 0);
    }

private:
    // Test database opened in initTestCase; its set file and connection string are used by TBurza,
    // TKonto, TDotCeny and the tool.
    TProgramDatabase m_db{u"burza"_s};
};

// Test entry point without a GUI application.
QTEST_GUILESS_MAIN(TstBurza)
#include "tst_burza.moc"
