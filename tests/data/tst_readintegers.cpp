#include "TDialogScript.h"
#include "TTestDatabase.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The query component's block-wise reading of whole numbers: every row across several blocks,
// the columns asked for in their order, NULL as 0, and the query component's way with failures.
class TstReadIntegers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        QCOMPARE(
            ExecSQL(
                u"CREATE TABLE cisla (Id int primary key, Kusu int, Den bigint, Text varchar(10))"_s),
            0);
        // More rows than one block holds, with a NULL on every seventh row.
        QVERIFY(
            ExecSQL(
                u"INSERT INTO cisla (Id, Kusu, Den, Text) "
                "WITH RECURSIVE d (i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < 49), "
                "n (i) AS (SELECT 1 + a.i * 50 + b.i FROM d a JOIN d b) "
                "SELECT i, IF(i % 7 = 0, NULL, i * 3), 740000 + i, 'x' FROM n"_s)
            == 2500);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void everyRowInTheAskedOrder()
    {
        TDialogScript script;
        TADOQueryX query;
        // A decimal without places, as the server types IFNULL over a small integer, counts too.
        query.SetSQL(
            u"SELECT CAST(Den AS DECIMAL(12, 0)) AS Den, Kusu AS kusu, Id, Text FROM cisla ORDER BY Id"_s);
        QList<qint64> values = {-1};
        QVERIFY(query.ReadIntegers({u"ID"_s, u"Kusu"_s, u"Den"_s}, values));
        QCOMPARE(values.size(), 1 + 2500 * 3);
        QCOMPARE(query.LastRecordCount(), 2500);
        QCOMPARE(values.first(), -1);
        for (int i = 1; i <= 2500; ++i) {
            const qint64 *row = values.constData() + 1 + (i - 1) * 3;
            QCOMPARE(row[0], qint64(i));
            QCOMPARE(row[1], i % 7 == 0 ? 0 : qint64(i) * 3);
            QCOMPARE(row[2], 740000 + qint64(i));
        }
        // The connection serves the next statement as before.
        QCOMPARE(
            OpenFmtInteger(u"SELECT COUNT(*) AS n FROM cisla WHERE Kusu IS NULL"_s, u"n"_s, {}),
            qint64(357));
        QVERIFY(script.Done());
    }

    void emptyResult()
    {
        TADOQueryX query;
        query.SetSQL(u"SELECT Id FROM cisla WHERE Id < 0"_s);
        QList<qint64> values;
        QVERIFY(query.ReadIntegers({u"Id"_s}, values));
        QVERIFY(values.isEmpty());
        QCOMPARE(query.LastRecordCount(), 0);
    }

    // Each failure shows one error box, leaves the values as they were and gives false.
    void failures_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        QTest::newRow("statement refused") << u"SELECT Id FROM chybi"_s << u"doesn't exist"_s;
        QTest::newRow("column missing")
            << u"SELECT Id FROM cisla"_s << u"Pole 'Kusu' nebylo nalezeno"_s;
        QTest::newRow("text") << u"SELECT Id, Text AS Kusu FROM cisla"_s
                              << u"Pole 'Kusu' není celé číslo"_s;
        QTest::newRow("decimal places")
            << u"SELECT Id, Kusu / 2 AS Kusu FROM cisla"_s << u"Pole 'Kusu' není celé číslo"_s;
    }

    void failures()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        TDialogScript script;
        script.Expect(message, u"Ok"_s);
        TADOQueryX query;
        query.SetSQL(statement);
        QList<qint64> values = {5};
        QVERIFY(!query.ReadIntegers({u"Id"_s, u"Kusu"_s}, values));
        QCOMPARE(values, QList<qint64>{5});
        QCOMPARE(script.LastRequest().caption, u"CHYBA"_s);
        QVERIFY(!query.Succeeded());
        QVERIFY(query.LastError().contains(message));
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

private:
    TTestDatabase m_db{u"readintegers"_s};
};

QTEST_GUILESS_MAIN(TstReadIntegers)
#include "tst_readintegers.moc"
