#include "prices/TDotCeny.h"
#include "prices/TRozpisCen.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Which stretch charges an order, and the order the walk takes the orders in, whatever order
// they come in.
class TstRozpisCen : public QObject
{
    Q_OBJECT

private slots:
    // The months a split runs one by one, joined where an entitlement's period crosses their
    // boundary (the cap walks its whole period at once).
    void stretches_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QList<QDate>>("entitlement"); // first and last day, or nothing
        QTest::addColumn<QString>("expected");
        const QDate jan1(2026, 1, 1), mar31(2026, 3, 31);
        QTest::newRow("months") << jan1 << mar31 << QList<QDate>{}
                                << u"1.1.-31.1. 1.2.-28.2. 1.3.-31.3."_s;
        QTest::newRow("inside a month") << jan1 << mar31 << QList<QDate>{QDate(2026, 2, 1), QDate(2026, 2, 28)}
                                        << u"1.1.-31.1. 1.2.-28.2. 1.3.-31.3."_s;
        QTest::newRow("across two") << jan1 << mar31 << QList<QDate>{QDate(2026, 1, 15), QDate(2026, 2, 14)}
                                    << u"1.1.-28.2. 1.3.-31.3."_s;
        QTest::newRow("across three") << jan1 << mar31 << QList<QDate>{QDate(2026, 1, 31), QDate(2026, 3, 1)}
                                      << u"1.1.-31.3."_s;
        QTest::newRow("range ends inside") << jan1 << QDate(2026, 2, 10)
                                           << QList<QDate>{QDate(2026, 1, 15), QDate(2026, 2, 14)}
                                           << u"1.1.-10.2."_s;
    }
    void stretches()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QList<QDate>, entitlement);
        QFETCH(QString, expected);
        QList<TNarokyWalk::TEntitlement> entitlements;
        if (!entitlement.isEmpty())
            entitlements.append({1, TDotCeny::DayNumber(entitlement.at(0)),
                                 TDotCeny::DayNumber(entitlement.at(1)), 10, {1}});
        QStringList stretches;
        for (const auto &[from, to] : TDotCeny::Stretches(first, last, entitlements))
            stretches << from.toString(u"d.M."_s) + u'-' + to.toString(u"d.M."_s);
        QCOMPARE(stretches.join(u' '), expected);
    }

    // Each case: orders "id:boarder:course:day", stretches "boarder:course:first:last:type" (the
    // type tells the stretches apart) and the charged orders "id=type" as they stay.
    void charge_data()
    {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("stretches");
        QTest::addColumn<QString>("expected");
        QTest::newRow("days inside and outside a stretch")
            << u"1:7:2:89;2:7:2:90;3:7:2:110;4:7:2:111"_s << u"7:2:90:110:5"_s << u"2=5,3=5"_s;
        QTest::newRow("the stretch that holds the day, stretches in any order")
            << u"1:7:2:99;2:7:2:100;3:7:2:131"_s << u"7:2:100:130:6;7:2:90:99:5;7:2:131:140:7"_s
            << u"1=5,2=6,3=7"_s;
        QTest::newRow("another boarder's or course's stretch charges nothing")
            << u"1:7:2:100;2:7:3:100;3:8:2:100"_s << u"8:2:90:110:5;7:2:101:110:6;7:1:90:110:4"_s
            << u"3=5"_s;
        QTest::newRow("no stretches") << u"1:7:2:100"_s << QString() << QString();
    }

    void charge()
    {
        QFETCH(QString, orders);
        QFETCH(QString, stretches);
        QFETCH(QString, expected);
        QList<TRozpisCen::TOrder> list;
        for (const QString &text : orders.split(u';', Qt::SkipEmptyParts)) {
            const QStringList f = text.split(u':');
            TRozpisCen::TOrder o;
            o.objednavkaId = f[0].toLongLong();
            o.stravnikId = f[1].toInt();
            o.chodId = f[2].toInt();
            o.day = f[3].toLongLong();
            list.append(o);
        }
        QList<TRozpisCen::TStretch> stretchList;
        for (const QString &text : stretches.split(u';', Qt::SkipEmptyParts)) {
            const QStringList f = text.split(u':');
            TRozpisCen::TStretch s;
            s.stravnikId = f[0].toInt();
            s.chodId = f[1].toInt();
            s.firstDay = f[2].toLongLong();
            s.lastDay = f[3].toLongLong();
            s.typChodu = f[4].toInt();
            s.dm = 1;
            s.pocetDot = 2;
            s.poradiChodu = 3;
            s.dotChod = 1;
            s.pocetKusuDo = 4;
            stretchList.append(s);
        }
        TRozpisCen::Charge(list, stretchList);
        QStringList got;
        for (const TRozpisCen::TOrder &o : list) {
            got.append(QString::number(o.objednavkaId) + u'=' + QString::number(o.typChodu));
            // The stretch's other limits come along.
            QCOMPARE(QList<int>({o.dm, o.pocetDot, o.poradiChodu, o.dotChod, o.pocetKusuDo}),
                     QList<int>({1, 2, 3, 1, 4}));
        }
        QCOMPARE(got.join(u','), expected);
    }

    // Each case: orders "id:boarder:DM:day:month:type:course order:course:serving point" in the
    // order they come, and the ids in the walk's order.
    void order_data()
    {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("month: a type's days together")
            << u"1:7:1:100:3:2:2:2:1;2:7:1:101:3:1:1:1:1;3:7:1:102:3:2:2:2:1"_s << u"2,1,3"_s;
        QTest::newRow("day: each day on its own, types inside it")
            << u"1:7:0:100:3:2:2:2:1;2:7:0:101:3:1:1:1:1;3:7:0:100:3:1:1:1:1"_s << u"3,1,2"_s;
        QTest::newRow("one type one day: course order, course, serving point, order")
            << u"5:7:0:100:3:2:3:2:1;4:7:0:100:3:2:2:3:1;3:7:0:100:3:2:2:2:2;2:7:0:100:3:2:2:2:1;"
               "1:7:0:100:3:2:2:2:1"_s
            << u"1,2,3,4,5"_s;
        QTest::newRow("boarders apart, each put in order")
            << u"1:7:0:101:3:1:1:1:1;2:7:0:100:3:1:1:1:1;3:9:0:101:3:1:1:1:1;4:9:0:100:3:1:1:1:1"_s
            << u"2,1,4,3"_s;
        QTest::newRow("boarders mixed up")
            << u"1:9:0:101:3:1:1:1:1;2:7:0:101:3:1:1:1:1;3:9:0:100:3:1:1:1:1;4:7:0:100:3:1:1:1:1"_s
            << u"4,2,3,1"_s;
    }

    void order()
    {
        QFETCH(QString, orders);
        QFETCH(QString, expected);
        QList<TRozpisCen::TOrder> list;
        for (const QString &text : orders.split(u';')) {
            const QStringList f = text.split(u':');
            TRozpisCen::TOrder o;
            o.objednavkaId = f[0].toLongLong();
            o.stravnikId = f[1].toInt();
            o.dm = f[2].toInt();
            o.day = f[3].toLongLong();
            o.mon = f[4].toLongLong();
            o.typChodu = f[5].toInt();
            o.poradiChodu = f[6].toInt();
            o.chodId = f[7].toInt();
            o.vydejnaId = f[8].toInt();
            list.append(o);
        }
        TRozpisCen::Order(list);
        QStringList ids;
        for (const TRozpisCen::TOrder &o : list)
            ids.append(QString::number(o.objednavkaId));
        QCOMPARE(ids.join(u','), expected);
    }
};

QTEST_GUILESS_MAIN(TstRozpisCen)
#include "tst_rozpiscen.moc"
