#include "TTestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// The test server as a canteen's administrator runs it: reachable through ODBC, table names
// compared by letter case, ids handed out with gaps, Czech texts stored whole.
class TstTestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void serverAsTheTestsExpectIt()
    {
        TTestDatabase db(u"selftest"_s);
        QVERIFY2(db.Open(), qPrintable(db.ErrorText()));
        QSqlQuery q(db.Connection());
        QVERIFY2(q.exec(u"SELECT @@lower_case_table_names, @@auto_increment_increment, DATABASE()"_s),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(q.value(1).toInt() > 1);
        QCOMPARE(q.value(2).toString(), db.DatabaseName());

        QVERIFY(q.exec(u"CREATE TABLE tstravnici (Jmeno varchar(40))"_s));
        QVERIFY(q.exec(u"INSERT INTO tstravnici VALUES ('Příliš žluťoučký kůň')"_s));
        QVERIFY(!q.exec(u"SELECT Jmeno FROM TSTRAVNICI"_s));
        QVERIFY(!q.exec(u"SELECT TS.Jmeno FROM tstravnici ts"_s));
        QVERIFY(q.exec(u"SELECT Jmeno FROM tstravnici"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"Příliš žluťoučký kůň"_s);
    }
};

QTEST_GUILESS_MAIN(TstTestDatabase)
#include "tst_testdatabase.moc"
