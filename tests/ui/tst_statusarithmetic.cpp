/*
 * Exercises three pure calculations behind the status display. ClockHands turns a time into end
 * points for three hands, TGlobalStatus::PercentOf turns a count into a clamped whole percent, and
 * ParseMultiComm with MultiCommPercent reads a "MultiComm index / last" progress text. Each is a
 * data-driven slot, and no widget or event loop takes part.
 */
#include "ui/ClockHands.h"
#include "ui/SqlProgressText.h"
#include "base/TGlobalStatus.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstStatusArithmetic : public QObject
{
    Q_OBJECT

private slots:
    void clockHands_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QPoint>("second");
        QTest::addColumn<QPoint>("minute");
        QTest::addColumn<QPoint>("hour");
        // The expected points fit a centre of (62, 63), second and minute hands 45 long and an
        // hour hand 30 long, with y growing downwards. At 15 s the second hand has made a quarter
        // turn, so it ends at (62 + 45, 63) = (107, 63).
        QTest::newRow("03:00:15") << QTime(3, 0, 15) << QPoint(107, 63) << QPoint(62, 18) << QPoint(92, 63);
        QTest::newRow("midnight: all up, hour hand shorter") << QTime(0, 0, 0) << QPoint(62, 18) << QPoint(62, 18) << QPoint(62, 33);
        QTest::newRow("afternoon hour as the morning one") << QTime(15, 0, 15) << QPoint(107, 63) << QPoint(62, 18) << QPoint(92, 63);
        // The hour hand moves with the minutes: 6.5 h is 195 degrees, giving (62 + 30 sin 195°, 63
        // - 30 cos 195°) = (54.2, 91.98), so the values are rounded, not truncated.
        QTest::newRow("06:30:45 hour hand half way") << QTime(6, 30, 45) << QPoint(17, 63) << QPoint(62, 108) << QPoint(54, 92);
        QTest::newRow("09:45:30") << QTime(9, 45, 30) << QPoint(62, 108) << QPoint(17, 63) << QPoint(34, 52);
        // The minute hand ignores the seconds, sitting at minute 59 just as the second hand sits
        // at second 59: 354 degrees gives (57.3, 18.2).
        QTest::newRow("23:59:59 just before twelve") << QTime(23, 59, 59) << QPoint(57, 18) << QPoint(57, 18) << QPoint(62, 33);
    }

    void clockHands()
    {
        QFETCH(QTime, time);
        QFETCH(QPoint, second);
        QFETCH(QPoint, minute);
        QFETCH(QPoint, hour);
        const TClockHands hands = ClockHands(time);
        QCOMPARE(hands.second, second);
        QCOMPARE(hands.minute, minute);
        QCOMPARE(hands.hour, hour);
    }

    void percentOf_data()
    {
        QTest::addColumn<qint64>("i");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<int>("percent");
        // The total counts as at least 1 and the result stays within 0 to 100, as this row and the
        // last rows show.
        QTest::newRow("0 of 0 counts as 0 of 1") << qint64(0) << qint64(0) << 0;
        QTest::newRow("1 of 0 counts as 1 of 1") << qint64(1) << qint64(0) << 100;
        QTest::newRow("1 of 3 rounds down") << qint64(1) << qint64(3) << 33;
        QTest::newRow("2 of 3") << qint64(2) << qint64(3) << 66;
        QTest::newRow("all") << qint64(7) << qint64(7) << 100;
        QTest::newRow("beyond the end") << qint64(9) << qint64(7) << 100;
        QTest::newRow("negative never closes the window") << qint64(-1) << qint64(100) << 0;
        // 40,000,000 * 100 lies beyond a 32-bit int, so this row holds only if the product is
        // formed in 64 bits or avoided.
        QTest::newRow("large counts do not overflow") << qint64(40'000'000) << qint64(80'000'000) << 50;
    }

    void percentOf()
    {
        QFETCH(qint64, i);
        QFETCH(qint64, n);
        QFETCH(int, percent);
        QCOMPARE(TGlobalStatus::PercentOf(i, n), percent);
    }

    void multiComm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("percent");
        QTest::newRow("first of ten") << u"MultiComm 0 / 9"_s << true << 0 << 9 << 0;
        // The percent counts the statements done out of last + 1: 3 * 100 / 10 = 30, and 1 * 100 /
        // 3 = 33 for the second of three.
        QTest::newRow("fourth of ten") << u"MultiComm 3 / 9"_s << true << 3 << 9 << 30;
        QTest::newRow("last of ten") << u"MultiComm 9 / 9"_s << true << 9 << 9 << 90;
        QTest::newRow("single statement") << u"MultiComm 0 / 0"_s << true << 0 << 0 << 0;
        QTest::newRow("second of three") << u"MultiComm 1 / 2"_s << true << 1 << 2 << 33;
        QTest::newRow("end of run") << QString() << false << 0 << 0 << 0;
        QTest::newRow("other text") << u"Ukládám objednávky"_s << false << 0 << 0 << 0;
        QTest::newRow("missing count") << u"MultiComm 3 /"_s << false << 0 << 0 << 0;
        // A number beyond the int range makes the whole text invalid.
        QTest::newRow("too large a number") << u"MultiComm 99999999999 / 3"_s << false << 0 << 0 << 0;
    }

    void multiComm()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, index);
        QFETCH(int, last);
        QFETCH(int, percent);
        const std::optional<TMultiCommStep> step = ParseMultiComm(text);
        QCOMPARE(step.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(step->index, index);
        QCOMPARE(step->last, last);
        QCOMPARE(MultiCommPercent(*step), percent);
    }
};

// Needs no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstStatusArithmetic)
#include "tst_statusarithmetic.moc"
