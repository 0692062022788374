/*
 * Tests TRozpisCen::Order, which sorts a list of TOrder in place, by feeding orders in scrambled
 * order and checking the resulting id sequence. The data rows cover month orders (DM 1), where one
 * type's days stay together, and day orders (DM 0), where each day is taken on its own with types
 * inside it. Within one type and day the cases show the ties broken by course order, course,
 * serving point and order id, and boarders are kept apart by boarder id. The test slot parses each
 * colon-separated record into TOrder fields in the listed order.
 */
#include "orders/TRozpisCen.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The order the walk takes the orders in, whatever order they come in.
class TstRozpisCen : public QObject
{
    Q_OBJECT

private slots:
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
        // Sorts the list in place; the ids are then read back from it.
        TRozpisCen::Order(list);
        QStringList ids;
        for (const TRozpisCen::TOrder &o : list)
            ids.append(QString::number(o.objednavkaId));
        QCOMPARE(ids.join(u','), expected);
    }
};

QTEST_GUILESS_MAIN(TstRozpisCen)
#include "tst_rozpiscen.moc"
