/*
 * Runs the built command tool as its own process on a seat folder. The seat's Set.ini names an
 * ODBC data source, which initTestCase writes into a private odbc.ini pointing at this test's
 * database. Each case writes MainSet.dat into the seat with StoreMainSet and starts the tool with
 * Setup. It then judges the exit code, the tool's output and the database: its tables, the version
 * in verze and rows. QTest runs the slots in declaration order. damagedMainSet expects a database
 * without tables, so it must stay ahead of the cases that first run a successful set-up.
 */
#include "TTestDatabase.h"
#include "base/TDataFile.h"
#include "data/SqlRoutines.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "platform/OdbcInstaller.h"
#include "TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray Contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// "velimo setup" on a seat of its own (Set.ini naming a data source of the test database): it
// ends with status 1 and a clear message on a damaged MainSet.dat and on a failed upgrade
// statement, and leaves the version unstamped then.
class TstSetupCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Opens the test database; m_db.DatabaseName() below names it for the data source.
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        // The tool reads the seat's data source from this odbc.ini of the test's own.
        QVERIFY(QFile::copy(qEnvironmentVariable("ODBCINI"), m_odbc.filePath(u"odbc.ini"_s)));
        // Set after the copy, so the copy reads the original file. The tool, started later,
        // inherits this variable and reads the private copy.
        qputenv("ODBCINI", QFile::encodeName(m_odbc.filePath(u"odbc.ini"_s)));
        OdbcInstaller::SetScope(OdbcInstaller::TScope::UserOnly);
        const QString server = TTestDatabase::DataSourceFromEnvironment();
        // Server, port, user and password are taken from the environment's data source string, and
        // the database is this test's own. The name velimo_setup must match the one Set.ini names.
        QVERIFY(OdbcInstaller::WriteDataSource(
            u"velimo_setup"_s, u"MariaDB Unicode"_s,
            {{u"Server"_s, OdbcInstaller::Setting(server, u"SERVER"_s)},
             {u"Port"_s, OdbcInstaller::Setting(server, u"PORT"_s)},
             {u"User"_s, OdbcInstaller::Setting(server, u"UID"_s)},
             {u"Password"_s, OdbcInstaller::Setting(server, u"PWD"_s)},
             {u"Database"_s, m_db.DatabaseName()}}));
        QFile ini(m_seat.filePath(u"Set.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Written with CRLF line ends. The Data Source value ties the seat to the data source
        // written above.
        ini.write("[Con]\r\nConnString=Provider=MSDASQL.1;Persist Security Info=False;"
                  "Data Source=velimo_setup\r\n");
        // The shipped file comes from the test's resources; an empty result means it could not be
        // read.
        m_shipped = Contents(u":/MainSet.dat"_s);
        QVERIFY(!m_shipped.isEmpty());
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    // Nothing is changed in the database when the definitions cannot all be read.
    void damagedMainSet_data()
    {
        QTest::addColumn<QByteArray>("mainSet");
        QTest::addColumn<QString>("message");
        // The copy only exists to list the entries and is removed when the function returns.
        QTemporaryDir dir;
        const QString copy = dir.filePath(u"MainSet.dat"_s);
        QFile::copy(u":/MainSet.dat"_s, copy);
        const QList<TDataFile::THeader> entries
            = TDataFile(copy, TDataFile::TAccess::ReadOnly).Entries();
        // More than 20 entries keep the cut at entry index 10 well inside the file.
        QVERIFY(entries.size() > 20);
        // boundary is the byte offset where the entry at index 10 ends. Cutting 100 bytes past it
        // leaves a partial entry, and the message must name that offset. Cutting exactly at it
        // leaves whole entries but no table definitions.
        const qint64 boundary = entries.at(10).End();
        QTest::newRow("cut in an entry") << m_shipped.left(boundary + 100)
                                         << u"od bajtu %1 netvoří celé položky"_s.arg(boundary);
        QTest::newRow("cut after an entry")
            << m_shipped.left(boundary) << u"chybí v něm definice tabulek"_s;
        QByteArray firstByte = m_shipped;
        // XOR with 0x40 flips one bit of the first byte, so the file no longer passes as a
        // settings file.
        firstByte[0] = char(firstByte.at(0) ^ 0x40);
        QTest::newRow("first byte changed") << firstByte << u"nemá formát souboru nastavení"_s;
        // An empty file gives the same message as one cut after a whole entry.
        QTest::newRow("empty") << QByteArray() << u"chybí v něm definice tabulek"_s;
    }

    void damagedMainSet()
    {
        QFETCH(QByteArray, mainSet);
        QFETCH(QString, message);
        StoreMainSet(mainSet);
        const TResult run = Setup();
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(u"je poškozený"_s) && run.err.contains(message),
                 qPrintable(run.err));
        // No tables at all means the tool wrote nothing before refusing the file.
        QCOMPARE(TablesOfDatabase(), QString());
        // The seat's file is left exactly as stored.
        QCOMPARE(Contents(m_seat.filePath(u"MainSet.dat"_s)), mainSet);
    }

    // Two orders of one boarder, day, course and serving point in an older database: the unique
    // key the order upserts rely on cannot be added. The set-up says where and why, exits 1 and
    // leaves the version as it was, so the next run tries again.
    void collidingOrdersLeaveTheVersionUnstamped()
    {
        StoreMainSet(m_shipped);
        // First brings the database to the current structure from the shipped file.
        QCOMPARE(Setup().exit, 0);
        QVERIFY(
            ExecMulti(QStringList{
                u"ALTER TABLE tobjednavky DROP INDEX ixObjednavka"_s,
                u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) VALUES "
                "(5, '2026-03-02', 1, 1, 1), (5, '2026-03-02', 1, 1, 2), (5, '2026-03-02', 2, 1, 1)"_s,
                u"UPDATE verze SET stravne = '0.9.0.0'"_s})
            >= 0);

        const TResult failed = Setup();
        QCOMPARE(failed.exit, 1);
        QVERIFY2(failed.err.contains(u"Úprava struktury tabulky tobjednavky se nezdařila"_s),
                 qPrintable(failed.err));
        // The message must name the key's columns and the colliding group with its count, 2×, and
        // the date as day.month.year. It must not mention the course 2 row, which collides with
        // nothing.
        QVERIFY2(
            failed.err.contains(u"Klíč ixObjednavka (Stravnik_Id, Datum, Chod_Id, Vydejna_Id)"_s)
                && failed.err.contains(
                    u"Stravnik_Id=5, Datum=2.3.2026, Chod_Id=1, Vydejna_Id=1: 2×"_s)
                && !failed.err.contains(u"Chod_Id=2"_s),
            qPrintable(failed.err));
        QVERIFY2(failed.err.contains(u"verze programu nebyla zapsána"_s), qPrintable(failed.err));
        // The version stays as it was and all three rows are kept, so nothing was discarded to
        // make the key fit.
        QCOMPARE(Version(), u"0.9.0.0"_s);
        QCOMPARE(TSQLFuncions().ColumnCommaText(u"SELECT COUNT(*) FROM tobjednavky"_s), u"3"_s);

        // Removing the Kusu = 2 row leaves one row per key; ExecSQL must report exactly one
        // affected row.
        QVERIFY(ExecSQL(u"DELETE FROM tobjednavky WHERE Kusu = 2"_s) == 1);
        const TResult repaired = Setup();
        QVERIFY2(repaired.exit == 0, qPrintable(repaired.err));
        QVERIFY(Version() != u"0.9.0.0"_s);
        // With the key back, this upsert hits the existing course 1 row and sets Kusu to 7.
        // Without the key it would add a second row, and the query below would give two values
        // instead of "7".
        QVERIFY(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id) "
                        "VALUES (5, '2026-03-02', 1, 1) ON DUPLICATE KEY UPDATE Kusu = 7"_s)
                >= 0);
        QCOMPARE(
            TSQLFuncions().ColumnCommaText(u"SELECT Kusu FROM tobjednavky WHERE Chod_Id = 1"_s),
            u"7"_s);
    }

    // The default rows come out the same through a seat and through a data source; rows a
    // latin1 seat wrote garbled are mended, an operator's own text is not touched.
    void defaultTextsThroughBothPaths_data()
    {
        QTest::addColumn<bool>("throughSeat");
        QTest::newRow("seat") << true;
        QTest::newRow("data source") << false;
    }

    void defaultTextsThroughBothPaths()
    {
        QFETCH(bool, throughSeat);
        StoreMainSet(m_shipped);
        QCOMPARE(Setup().exit, 0);
        // Emptying both tables makes the next run insert their default rows again.
        QVERIFY(ExecMulti(QStringList{u"DELETE FROM tdruhplatby"_s, u"DELETE FROM tvydejny"_s}) >= 0);
        // Without arguments Setup goes through the seat's Set.ini; with --dsn it names the data
        // source directly.
        TResult run = throughSeat ? Setup() : Setup({u"--dsn"_s, u"velimo_setup"_s, u"setup"_s});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        TSQLFuncions f;
        QCOMPARE(f.FirstText(u"SELECT DruhPlatbyTxt FROM tdruhplatby WHERE DruhPlatby_Id = 2"_s),
                 u"Záloha za čip"_s);
        // Comparing the HEX of the stored value checks that the bytes are the UTF-8 encoding of
        // the text, not only that the text reads back right.
        QCOMPARE(f.FirstText(u"SELECT HEX(DruhPlatbyTxt) FROM tdruhplatby WHERE DruhPlatby_Id = 2"_s),
                 QString::fromLatin1(u"Záloha za čip"_s.toUtf8().toHex().toUpper()));

        // What a latin1 seat left: the default exactly garbled, and an operator's text.
        QVERIFY(ExecMulti(QStringList{
            u"UPDATE tdruhplatby SET DruhPlatbyTxt = 'Záloha za èip' WHERE DruhPlatby_Id = 2"_s,
            u"UPDATE tdruhplatby SET DruhPlatbyTxt = 'Odvody, pøíjmy navíc' WHERE DruhPlatby_Id = 4"_s}) >= 0);
        // On this run only the value equal to the garbled default is mended, and stdout reports
        // it. Row 4 keeps its text as written.
        run = throughSeat ? Setup() : Setup({u"--dsn"_s, u"velimo_setup"_s, u"setup"_s});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(u"výchozích textů tabulky tdruhplatby"_s), qPrintable(run.out));
        QCOMPARE(f.FirstText(u"SELECT DruhPlatbyTxt FROM tdruhplatby WHERE DruhPlatby_Id = 2"_s),
                 u"Záloha za čip"_s);
        QCOMPARE(f.FirstText(u"SELECT DruhPlatbyTxt FROM tdruhplatby WHERE DruhPlatby_Id = 4"_s),
                 u"Odvody, pøíjmy navíc"_s);
    }

private:
    struct TResult
    {
        // Stays -1 when the tool times out or does not exit normally.
        int exit = -1;
        QString out;
        QString err;
    };

    void StoreMainSet(const QByteArray &bytes)
    {
        QFile file(m_seat.filePath(u"MainSet.dat"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The wait is 300000 ms, five minutes. Both output streams are read as UTF-8 after the tool
    // has finished.
    TResult Setup(QStringList arguments = {})
    {
        if (arguments.isEmpty())
            arguments = {u"--seat"_s, m_seat.path(), u"setup"_s};
        QProcess tool;
        tool.start(TestPath(VELIMO_TOOL), arguments);
        if (!tool.waitForFinished(300000))
            return {-1, {}, u"the tool did not finish"_s};
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    // SHOW TABLES as a comma list, which is empty when the database has no tables.
    static QString TablesOfDatabase() { return TSQLFuncions().ColumnCommaText(u"SHOW TABLES"_s); }

    static QString Version()
    {
        return TSQLFuncions().ColumnCommaText(u"SELECT stravne FROM verze"_s);
    }

    TTestDatabase m_db{u"setupcommand"_s};
    // The temporary folders live as long as the test object and are removed with it.
    QTemporaryDir m_odbc;
    QTemporaryDir m_seat;
    QByteArray m_shipped;
};

QTEST_GUILESS_MAIN(TstSetupCommand)
#include "tst_setupcommand.moc"
