/*
 * Checks, without a database, the two parts of the entitlement import that need none:
 * TNarokyCsv::Read turns a file's bytes into symbol and count pairs or into a Czech refusal naming
 * the line, and TNarokyWalk::Walk caps the subsidised pieces of a boarder's orders at an
 * entitlement. The helpers Read and Text flatten each result into one string, so every data row
 * states its expectation as plain text.
 */
#include "banking/TNarokyCsv.h"
#include "prices/TNarokyWalk.h"
#include "base/CodePage.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registers the order list as a metatype so it can serve as a QTest column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(QList<TNarokyWalk::TOrder>)

namespace {

// "symbol=count; …" of what was read, or the refusal.
QString Read(const QByteArray &bytes)
{
    // A non-empty refusal is returned in place of any pairs, so each row expects either the
    // message or the pairs, never a mix.
    const TNarokyCsv::TResult result = TNarokyCsv::Read(bytes);
    if (!result.refusal.isEmpty())
        return result.refusal;
    QStringList parts;
    for (const TNarokyCsv::TNarok &narok : result.naroky)
        parts << u"%1=%2"_s.arg(narok.varSymbol).arg(narok.pocet);
    // A file with only its heading yields no pairs and so an empty string, which is what the "no
    // lines" row expects.
    return parts.join(u"; "_s);
}

// "id:c1/c2 …" of the orders.
QString Text(const QList<TNarokyWalk::TOrder> &orders)
{
    QStringList parts;
    for (const TNarokyWalk::TOrder &order : orders)
        parts << u"%1:%2/%3"_s.arg(order.objednavkaId).arg(order.kusuC1).arg(order.kusuC2);
    return parts.join(u' ');
}

} // namespace

// The entitlement file and the cap of an entitlement on the orders, without a database.
class TstNaroky : public QObject
{
    Q_OBJECT

private slots:
    void csv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("read");
        // The first line is always taken as the heading, blanks around values are trimmed and a
        // trailing ';' is dropped, so " 42 , 3" reads as 42=3.
        QTest::newRow("heading skipped, ';' removed, empty lines skipped")
            << QByteArray("Symbol,Pocet\r\n0815,10;\r\n\r\n 42 , 3\r\n") << u"0815=10; 42=3"_s;
        QTest::newRow("UTF-8 with its mark")
            << (QByteArray("\xEF\xBB\xBF") + u"Variabilní symbol,Počet\nŽ1,2\n"_s.toUtf8())
            << u"Ž1=2"_s;
        // The text is converted to the program's code page, so the reader must also accept bytes
        // that carry no UTF-8 mark.
        QTest::newRow("CP1250") << ToProgramCodePage(u"Symbol,Počet\r\nŠ9,0\r\n"_s) << u"Š9=0"_s;
        QTest::newRow("no lines") << QByteArray("Symbol,Pocet\r\n") << QString();
        QTest::newRow("three values") << QByteArray("h\n1,2,3\n")
                                      << u"Řádek 2: očekáván variabilní symbol a počet oddělené "
                                         "čárkou."_s;
        QTest::newRow("symbol too long")
            << QByteArray("h\n1,1\n12345678901,2\n")
            << u"Řádek 3: variabilní symbol „12345678901“ chybí nebo je delší než 10 znaků."_s;
        QTest::newRow("symbol empty")
            << QByteArray("h\n ,2\n")
            << u"Řádek 2: variabilní symbol „“ chybí nebo je delší než 10 znaků."_s;
        QTest::newRow("count negative") << QByteArray("h\n1,-1\n")
                                        << u"Řádek 2: počet „-1“ není celé číslo od 0."_s;
        QTest::newRow("count decimal") << QByteArray("h\n1,2.5\n")
                                       << u"Řádek 2: počet „2.5“ není celé číslo od 0."_s;
        QTest::newRow("symbol twice") << QByteArray("h\n7,1\n8,1\n7,2\n")
                                      << u"Řádek 4: variabilní symbol „7“ je uveden podruhé."_s;
        // Quotes have no CSV meaning here: both marks stay inside the symbol.
        QTest::newRow("quote kept as text") << QByteArray("h\nO\"B',4\n") << u"O\"B'=4"_s;
    }
    void csv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, read);
        QCOMPARE(Read(bytes), read);
    }

    void walk_data()
    {
        QTest::addColumn<int>("pocet");
        QTest::addColumn<QList<TNarokyWalk::TOrder>>("orders");
        QTest::addColumn<QString>("changed");
        using O = TNarokyWalk::TOrder;
        // Trace: orders 1 and 2 use 8 of the 10, which leaves 2 for order 3, so 2 of its 4
        // subsidised pieces move to full price and 4/1 becomes 2/3. Only changed orders are
        // returned.
        QTest::newRow("10 of three times 4 keeps 4, 4 and 2")
            << 10 << QList<O>{{1, 4, 0}, {2, 4, 0}, {3, 4, 1}} << u"3:2/3"_s;
        QTest::newRow("within the entitlement") << 12 << QList<O>{{1, 4, 0}, {2, 4, 0}, {3, 4, 0}}
                                                << QString();
        QTest::newRow("later orders lose all")
            << 3 << QList<O>{{1, 2, 0}, {2, 2, 0}, {3, 1, 2}} << u"2:1/1 3:0/3"_s;
        // With 0 every subsidised piece moves; order 2 has none, so it does not change and is not
        // returned.
        QTest::newRow("entitlement 0") << 0 << QList<O>{{1, 1, 0}, {2, 0, 2}} << u"1:0/1"_s;
        // Orders without subsidised pieces use none of the entitlement, so the single allowed
        // piece goes to order 2 and nothing changes.
        QTest::newRow("full-price orders pass") << 1 << QList<O>{{1, 0, 3}, {2, 1, 0}, {3, 0, 1}}
                                                << QString();
    }
    void walk()
    {
        QFETCH(int, pocet);
        QFETCH(QList<TNarokyWalk::TOrder>, orders);
        QFETCH(QString, changed);
        const QList<TNarokyWalk::TOrder> result = TNarokyWalk::Walk(pocet, orders);
        QCOMPARE(Text(result), changed);
        // Moving pieces between the two columns must keep each order's total; every returned order
        // is matched to its input by objednavkaId.
        for (const TNarokyWalk::TOrder &order : result) {
            const auto it = std::find_if(orders.cbegin(), orders.cend(), [&](const auto &o) {
                return o.objednavkaId == order.objednavkaId;
            });
            QCOMPARE(order.kusuC1 + order.kusuC2, it->kusuC1 + it->kusuC2);
        }
    }
};

QTEST_GUILESS_MAIN(TstNaroky)
#include "tst_naroky.moc"
