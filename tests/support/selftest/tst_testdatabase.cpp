#include "TTestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// The test server as every database test finds it: reachable through ODBC, case-insensitive
// table names, Czech texts stored whole.
class TstTestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void serverAsTheTestsExpectIt()
    {
        TTestDatabase db(u"selftest"_s);
        QVERIFY2(db.Open(), qPrintable(db.ErrorText()));
        QSqlQuery q(db.Connection());
        QVERIFY2(q.exec(u"SELECT @@lower_case_table_names, DATABASE()"_s), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), db.DatabaseName());

        QVERIFY(q.exec(u"CREATE TABLE TStravnici (Jmeno varchar(40))"_s));
        QVERIFY(q.exec(u"INSERT INTO tstravnici VALUES ('Příliš žluťoučký kůň')"_s));
        QVERIFY(q.exec(u"SELECT Jmeno FROM TSTRAVNICI"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"Příliš žluťoučký kůň"_s);
    }
};

QTEST_GUILESS_MAIN(TstTestDatabase)
#include "tst_testdatabase.moc"
