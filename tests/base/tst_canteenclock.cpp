#include "base/TCanteenClock.h"

#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;

// The canteen's day and time come from its own zone, whatever zone the process runs in: a web
// server on a host kept in UTC closes orders at the canteen's deadline, not an hour later.
class TstCanteenClock : public QObject
{
    Q_OBJECT

private:
    static void UseProcessZone(const QByteArray &tz)
    {
        qputenv("TZ", tz);
        tzset();
    }

private slots:
    void cleanup()
    {
        TCanteenClock::SetZone(TCanteenClock::DefaultZone);
        UseProcessZone("Europe/Prague");
    }

    // One instant read as the canteen's wall clock under processes of three zones: always the
    // canteen's, also across its midnight and its change to summer time.
    void wallClockWhateverTheProcessZone_data()
    {
        QTest::addColumn<QByteArray>("process");
        QTest::addColumn<QByteArray>("canteen");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QDateTime>("wall");
        const QDateTime lateUtc(QDate(2026, 12, 14), QTime(23, 30), Qt::UTC);
        const QDateTime summerUtc(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC);
        const QDateTime nextDay(QDate(2026, 12, 15), QTime(0, 30));
        const QDateTime summer(QDate(2026, 3, 29), QTime(3, 30));
        for (const QByteArray process : {"UTC", "Europe/Prague", "America/New_York"}) {
            QTest::addRow("%s, before midnight in UTC", process.constData())
                << process << QByteArray("Europe/Prague") << lateUtc << nextDay;
            QTest::addRow("%s, summer time begun", process.constData())
                << process << QByteArray("Europe/Prague") << summerUtc << summer;
        }
        QTest::newRow("another canteen zone")
            << QByteArray("Europe/Prague") << QByteArray("Europe/London") << lateUtc
            << QDateTime(QDate(2026, 12, 14), QTime(23, 30));
    }
    void wallClockWhateverTheProcessZone()
    {
        QFETCH(QByteArray, process);
        QFETCH(QByteArray, canteen);
        QFETCH(QDateTime, instant);
        QFETCH(QDateTime, wall);
        UseProcessZone(process);
        QVERIFY(TCanteenClock::SetZone(canteen));
        const QDateTime read = TCanteenClock::At(instant);
        QCOMPARE(read.date(), wall.date());
        QCOMPARE(read.time(), wall.time());
        // A deadline built as the program builds it (day and time) compares with it as a wall
        // clock: 14:00 of the canteen's day is still ahead at 0:30 of it, past at 23:30.
        QCOMPARE(read < QDateTime(read.date(), QTime(14, 0)), wall.time() < QTime(14, 0));
    }

    // A name this computer does not know keeps the canteen at the default zone.
    void unknownZoneKeepsTheDefault()
    {
        QVERIFY(!TCanteenClock::SetZone("Mars/Olympus"));
        QCOMPARE(TCanteenClock::Zone(), QByteArray(TCanteenClock::DefaultZone));
        QVERIFY(!TCanteenClock::SetZone(""));
        QCOMPARE(TCanteenClock::Zone(), QByteArray(TCanteenClock::DefaultZone));
    }
};

QTEST_GUILESS_MAIN(TstCanteenClock)
#include "tst_canteenclock.moc"
