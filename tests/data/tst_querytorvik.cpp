/*
 * Tests TADOQueryTorvik against a temporary test database. initTestCase opens the program
 * connection, creates two tables and writes two stored statements into the MainSet data file. The
 * DataSQL tests then look those statements up by section and key, fill in escaped arguments and
 * run them. The other tests check that ReadDoubleMon rounds money to two decimal places, and that
 * Create names the query, sets its parent and keeps its statement. The folder and connection set
 * here are global, so cleanupTestCase clears both.
 */
#include "TTestDatabase.h"
#include "base/SeatFiles.h"
#include "base/TDataFile.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryTorvik.h"
#include "data/TDbConnection.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstQueryTorvik : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The program folder points into the temporary directory, which QTemporaryDir removes when
        // the test object is destroyed.
        TProgram::SetFolder(m_dir.path());
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        QCOMPARE(ExecSQL(u"CREATE TABLE tstravnicistat (Stravnik_Id INT AUTO_INCREMENT PRIMARY "
                         "KEY, StravnikPrijmeni VARCHAR(60))"_s),
                 0);
        QCOMPARE(ExecSQL(u"CREATE TABLE castky (Id INT PRIMARY KEY, Pevna DECIMAL(14,4), "
                         "Plovouci DOUBLE)"_s),
                 0);

        TDataFile mainSet(MainSetFileName());
        // Mixed case, CRLF and the %0:s / %1:d placeholders are deliberate. The test below expects
        // the text lower-cased, filled in and ended with CRLF, and lower-casing makes
        // tStravnicistat match the table.
        QVERIFY(mainSet.WriteString(u"SQLCommand"_s, u"StravnikPodleJmena"_s,
                                    u"SELECT Stravnik_Id, StravnikPrijmeni FROM tStravnicistat\r\n"
                                    "WHERE StravnikPrijmeni = \"%0:s\" AND Stravnik_Id > %1:d"_s)
                > 0);
        // The quoted literal here must keep its case: the Faktury test expects "Faktura F001", not
        // a lower-cased text.
        QVERIFY(mainSet.WriteString(u"Faktury"_s, u"ZadaniPlateb"_s,
                                    u"SELECT \"Faktura %0:s\" AS Text"_s)
                > 0);
    }

    void cleanupTestCase()
    {
        TDbConnection::SetProgram(nullptr);
        TProgram::SetFolder({});
    }

    void dataSqlFormatsTheLowerCasedStatementWithEscapedValues()
    {
        const QString surname = u"O\"Brien \\ Žluťoučký"_s;
        QVERIFY(InsertGetIdFmt(u"INSERT INTO tstravnicistat (StravnikPrijmeni) VALUES (\"%0:s\")"_s,
                               {surname})
                > 0);
        // A row whose surname is only the prefix 'O', so RecordCount 1 proves the escaped value
        // matched whole.
        QVERIFY(ExecSQL(u"INSERT INTO tstravnicistat (StravnikPrijmeni) VALUES ('O')"_s) > 0);
        TADOQueryTorvik query(nullptr, u"qStravnik"_s);
        // The bare file name here and the full path with lower-cased section and key below must
        // reach the same entry.
        query.DataSQL(u"MainSet.dat"_s, u"SQLCommand"_s, 2, {surname, 0}, u"StravnikPodleJmena"_s);
        QCOMPARE(query.SQL(), u"select stravnik_id, stravnikprijmeni from tstravnicistat\r\n"
                              "where stravnikprijmeni = \"O\\\"Brien \\\\ Žluťoučký\" and "
                              "stravnik_id > 0\r\n"_s);
        QVERIFY(query.DataSQLOpen(MainSetFileName(), u"sqlcommand"_s, 2, {surname, 0},
                                  u"stravnikpodlejmena"_s));
        QCOMPARE(query.RecordCount(), 1);
        QCOMPARE(query.AsString(u"StravnikPrijmeni"_s), surname);
    }

    void dataSqlKeepsTheCaseOfTextsReadUnchanged()
    {
        TADOQueryTorvik query;
        QVERIFY(
            query.DataSQLOpen(u"MainSet.dat"_s, u"Faktury"_s, 1, {u"F001"_s}, u"ZadaniPlateb"_s));
        QCOMPARE(query.AsString(u"Text"_s), u"Faktura F001"_s);
    }

    void readDoubleMonRoundsToHellers_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("exact half up") << u"Pevna"_s << u"1.005"_s << 1.01;
        // As a DOUBLE, 1.005 is stored just below the half, yet 1.01 is expected, so rounding
        // cannot use the raw binary value.
        QTest::newRow("half below in binary") << u"Plovouci"_s << u"1.005"_s << 1.01;
        QTest::newRow("2.675 in binary") << u"Plovouci"_s << u"2.675"_s << 2.68;
        QTest::newRow("negative half away from zero") << u"Pevna"_s << u"-1.005"_s << -1.01;
        QTest::newRow("below half") << u"Pevna"_s << u"0.0049"_s << 0.0;
        QTest::newRow("many decimals") << u"Plovouci"_s << u"10.123449"_s << 10.12;
        QTest::newRow("large amount") << u"Pevna"_s << u"123456.785"_s << 123456.79;
        // A NULL amount reads as 0.0.
        QTest::newRow("NULL") << u"Pevna"_s << u"NULL"_s << 0.0;
    }

    void readDoubleMonRoundsToHellers()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(double, expected);
        QVERIFY(ExecSQL(u"DELETE FROM castky"_s) >= 0);
        // TSqlFragment puts the column name and the value in unquoted, so the text NULL becomes
        // SQL NULL.
        QCOMPARE(ExecSQLFmt(u"INSERT INTO castky (Id, %0:s) VALUES (1, %1:s)"_s,
                            {TSqlFragment{column}, TSqlFragment{stored}}),
                 1);
        TADOQueryTorvik query;
        QVERIFY(query.OpenText(u"SELECT * FROM castky"_s));
        const double value = query.ReadDoubleMon(column);
        QCOMPARE(value, expected);
        // QCOMPARE on doubles is fuzzy, so the ten-decimal text catches differences it would let
        // pass.
        QCOMPARE(QString::number(value, 'f', 10), QString::number(expected, 'f', 10));
    }

    void factoryNamesOwnsAndHoldsTheStatement()
    {
        auto *owner = new QObject;
        QPointer<TADOQueryTorvik> owned
            = TADOQueryTorvik::Create(u"G_Torvik"_s, owner, u"SELECT 7 AS sedm"_s);
        QCOMPARE(owned->objectName(), u"G_Torvik"_s);
        QVERIFY(owned->Open());
        QCOMPARE(owned->AsInteger(u"sedm"_s), 7);
        // Deleting the parent deletes the query too, which the guarded QPointer shows by becoming
        // null.
        delete owner;
        QVERIFY(owned.isNull());

        std::unique_ptr<TADOQueryTorvik> own = TADOQueryTorvik::Create(u"Defaults_in"_s);
        QCOMPARE(own->objectName(), u"Defaults_in"_s);
        QCOMPARE(own->parent(), nullptr);
        QVERIFY(own->OpenText(u"SELECT DATABASE() AS db"_s));
        // DATABASE() names the test database, so a query made without a connection uses the
        // program's.
        QCOMPARE(own->AsString(u"db"_s), m_db.DatabaseName());
    }

private:
    QTemporaryDir m_dir;
    TTestDatabase m_db{u"querytorvik"_s};
};

QTEST_GUILESS_MAIN(TstQueryTorvik)
#include "tst_querytorvik.moc"
