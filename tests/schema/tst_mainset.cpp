#include "base/TDataFile.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "base/TVersionInfo.h"
#include "schema/ProgramTables.h"
#include "schema/TShippedMainSet.h"
#include "schema/TStrukturaDB.h"
#include "schema/TVersionSteps.h"

#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The MainSet.dat that ships inside the program: its table definitions and default rows, run
// through the start-up steps on an empty database.
class TstMainSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        // The seat: where an upgrade of existing tables puts its backup.
        TProgram::SetFolder(m_dir.path());
        m_mainSet = m_dir.filePath(u"MainSet.dat"_s);
        QVERIFY2(QFile::copy(u":/MainSet.dat"_s, m_mainSet), "the program carries no MainSet.dat");

        // A definition the server refuses or a default row it rejects shows an error box.
        TDialogScript script;
        TVersionSteps steps(m_mainSet, u"1.2.3.4"_s);
        QVERIFY(steps.RunStructureSteps());
        steps.RunDefaultSteps();
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    void cleanupTestCase()
    {
        TDbConnection::SetProgram(nullptr);
        TProgram::SetFolder({});
    }

    void everyProgramTableIsDefinedAndCreated()
    {
        TDataFile file(m_mainSet, TDataFile::TAccess::ReadOnly);
        const QStringList keys = file.ReadSection(u"Reinkarnace"_s);
        const QStringList programTables = ProgramTables();
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
                 QSet<QString>(programTables.begin(), programTables.end()));
        QCOMPARE(keys.size(), 71); // bufpokladny is listed twice, defined once
        // The definitions come in the order of the program table list.
        QStringList distinct = programTables;
        distinct.removeDuplicates();
        QCOMPARE(keys, distinct);

        TSQLFuncions f;
        const QStringList existing = f.ColumnCommaText(u"SHOW TABLES"_s).toLower().split(u',');
        for (const QString &table : distinct)
            QVERIFY2(existing.contains(table), qPrintable(table));

        for (const QString &table : file.ReadSection(u"Default"_s))
            QVERIFY2(programTables.contains(table), qPrintable(table));
    }

    // Each definition is the server's own text for the table it creates, so a snapshot of the
    // live tables gives the shipped definitions back, and comparing a table with its scratch
    // copy finds nothing to change.
    void definitionsAreTheServersOwnText()
    {
        TDataFile file(m_mainSet, TDataFile::TAccess::ReadOnly);
        static const QRegularExpression counter(u" AUTO_INCREMENT=\\d+"_s);
        auto normal = [](QString text) {
            text.replace(u"\r\n"_s, u"\n"_s);
            while (text.endsWith(u'\n'))
                text.chop(1);
            return text;
        };
        for (const QString &table : file.ReadSection(u"Reinkarnace"_s)) {
            TADOQueryX create;
            QVERIFY(create.OpenText(u"SHOW CREATE TABLE `"_s + table + u'`'));
            const QString live = create.AsString(u"Create Table"_s).remove(counter);
            QCOMPARE(normal(file.ReadText(u"Reinkarnace"_s, table)),
                     normal(TStrukturaDB::DefinitionEntry(table, live)));
        }
        QCOMPARE(TStrukturaDB(m_mainSet).CollectChanges(), QStringList());
        QCOMPARE(TVersionSteps::DatabaseVersion(), u"1.2.3.4"_s);
    }

    void firstStartIsUsable()
    {
        TSQLFuncions f;
        // One operator, no password, and every right once the start-up has run.
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM users"_s, u"n"_s), 1);
        QCOMPARE(f.FieldText(u"SELECT heslo FROM users"_s, u"heslo"_s), QString());
        QCOMPARE(f.FieldText(u"SELECT stravne FROM users"_s, u"stravne"_s), QString(45, u'1'));
        // A kind and a method for every class code, the meals kind counting in the balance.
        QCOMPARE(f.ColumnCommaText(u"SELECT DISTINCT DruhPlatbyTyp FROM tdruhplatby ORDER BY 1"_s),
                 u"1,2,3,4,5"_s);
        QCOMPARE(f.ColumnCommaText(u"SELECT DruhPlatbyKonto FROM tdruhplatby WHERE DruhPlatbyTyp = 1"_s),
                 u"1"_s);
        QCOMPARE(f.ColumnCommaText(u"SELECT DISTINCT ZpusobPlabtyHotovost FROM tzpusobplatby ORDER BY 1"_s),
                 u"1,2,3,4,5,6"_s);
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tzpusobplatby WHERE ZpusobPlatbyTxt = '' "
                                "OR ZpusobPlatbyTxt IS NULL OR NextNum <> 1"_s, u"n"_s), 0);
        // The rows that other rows point to by default, and the single settings row.
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tvydejny WHERE Vydejna_Id = 1"_s, u"n"_s), 1);
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM bufpokladny WHERE id = 1"_s, u"n"_s), 1);
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tzdrojeobj WHERE ZdrojObj_Id = 1"_s, u"n"_s), 1);
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tvlastchodu WHERE VlastChodu_Id = 1"_s, u"n"_s), 1);
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tnastaveni"_s, u"n"_s), 1);
    }

    // Rows written without the columns the statements leave out get the values the program
    // relies on.
    void columnDefaults_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("order from a template")
            << u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Kusu, Chod_Id) VALUES (901, '2024-03-04', 2, 1)"_s
            << u"SELECT CONCAT_WS(',', Vydejna_Id, ZdrojObj_Id, KusuC1, KusuC2, VydanoKusu, VlastChodu_Id) "
               "FROM tobjednavky WHERE Stravnik_Id = 901"_s
            << u"1,1,0,0,0,1"_s;
        QTest::newRow("chip added by the reader is in stock")
            << u"INSERT INTO tcipy (CipPoradCislo, CipKod) VALUES ('0042', '00A1B2C3')"_s
            << u"SELECT CipStav FROM tcipy WHERE CipKod = '00A1B2C3'"_s << u"1"_s;
        QTest::newRow("print count of a deduction payment counts up")
            << u"INSERT INTO tplatby(DatumPlatby, ZpusobPlatby_Id, DruhPlatby_id, Castka, Pokladna_id, Stravnik_id) "
               "VALUES ('2024-03-01', 6, 1, '12.5', 1, 902); UPDATE tplatby SET PRN = PRN + 1 WHERE Stravnik_Id = 902"_s
            << u"SELECT PRN FROM tplatby WHERE Stravnik_Id = 902"_s << u"1"_s;
        QTest::newRow("method added by an import numbers from 1")
            << u"insert into tzpusobplatby(zpusobplatbytxt) values('Složenka')"_s
            << u"SELECT NextNum FROM tzpusobplatby WHERE ZpusobPlatbyTxt = 'Složenka'"_s << u"1"_s;
        QTest::newRow("new boarder eats at serving point 1 with course variant 1")
            << u"INSERT INTO tstravnicistat (StravnikPrijmeni, StravnikJmeno) VALUES ('Nový', 'Jan')"_s
            << u"SELECT CONCAT(v.VydejnaTxt <> '', ',', c.VlastChoduTxt <> '') FROM tstravnicistat s "
               "JOIN tvydejny v ON v.Vydejna_Id = s.DefaultVydejna "
               "JOIN tvlastchodu c ON c.VlastChodu_Id = s.DefVlastChodu_id WHERE s.StravnikPrijmeni = 'Nový'"_s
            << u"1,1"_s;
        QTest::newRow("new period has no chip and no credit")
            << u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd) VALUES (903, '2024-03-01')"_s
            << u"SELECT CONCAT_WS(',', Cip_Id, SimulaceKr, LimitKr, PlatnostDo IS NULL) FROM tstravnici "
               "WHERE Stravnik_Id = 903"_s
            << u"0,0,0,1"_s;
        QTest::newRow("first read of a shared flag inserts the settings row")
            << u"DELETE FROM tnastaveni; insert into tnastaveni (openplatbacip) values (0)"_s
            << u"SELECT CONCAT_WS(',', NaslCislo, openzadaniporadcisla, UctenkaTxtPart1 = '') FROM tnastaveni"_s
            << u"0,0,1"_s;
    }

    void columnDefaults()
    {
        QFETCH(QString, insert);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        TDialogScript script;
        for (const QString &statement : insert.split(u"; "_s))
            QVERIFY(ExecSQL(statement) >= 1);
        QCOMPARE(TSQLFuncions().FirstText(check), expected);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    // The order upsert changes the row of its boarder, day, course and serving point; the same
    // course at another serving point is an order of its own.
    void orderKeyHoldsOneRowPerServingPoint()
    {
        const QString upsert =
            u"INSERT INTO tobjednavky (Stravnik_Id, Datum, DatumObj, CasObj, Kusu, Chod_Id, Vydejna_Id)"
            "VALUES (%0:d, \"%1:s\", CurDate(), CurTime(), %5:d, %6:d, %7:d)"
            "ON DUPLICATE KEY UPDATE DatumObj = CurDate(), CasObj = CurTime(), Kusu = %5:d, Vydejna_Id = %7:d"_s;
        auto write = [&](int pieces, int servingPoint) {
            return ExecSQLFmt(upsert, {911, u"2024-03-05"_s, 0, 0, 0, pieces, 3, servingPoint});
        };
        QVERIFY(write(1, 1) >= 1);
        QVERIFY(write(3, 1) >= 1);
        TSQLFuncions f;
        QCOMPARE(f.ColumnCommaText(u"SELECT CONCAT(Vydejna_Id, ':', Kusu) FROM tobjednavky "
                                   "WHERE Stravnik_Id = 911 ORDER BY Vydejna_Id"_s),
                 u"1:3"_s);
        QVERIFY(write(2, 2) >= 1);
        QCOMPARE(f.ColumnCommaText(u"SELECT CONCAT(Vydejna_Id, ':', Kusu) FROM tobjednavky "
                                   "WHERE Stravnik_Id = 911 ORDER BY Vydejna_Id"_s),
                 u"1:3,2:2"_s);
        // A template row without a serving point lands on serving point 1, so it meets the
        // key too.
        QCOMPARE(ExecSQL(u"INSERT IGNORE INTO tobjednavky (Stravnik_Id, Datum, Kusu, Chod_Id) "
                         "VALUES (911, '2024-03-05', 5, 3)"_s),
                 0);
    }

    void writtenPeriodsKeepOneRowPerRange()
    {
        const QString record = u"INSERT INTO tobdobi(DatumOd, DatumDo, DT) VALUES('%0:s', '%1:s', Now()) "
                               "ON DUPLICATE KEY UPDATE DatumOd = '%0:s', DatumDo = '%1:s', DT = Now()"_s;
        QVERIFY(ExecSQLFmt(record, {u"2024-04-01"_s, u"2024-04-30"_s}) >= 1);
        QVERIFY(ExecSQLFmt(record, {u"2024-04-01"_s, u"2024-04-30"_s}) >= 0);
        QVERIFY(ExecSQLFmt(record, {u"2024-05-01"_s, u"2024-05-31"_s}) >= 1);
        QCOMPARE(TSQLFuncions().FieldInteger(u"SELECT COUNT(*) AS n FROM tobdobi"_s, u"n"_s), 2);
    }

    // The day list of a writing-out shares the table with the template cells and their key.
    void templateTableTakesDayListRows()
    {
        TDialogScript script;
        QVERIFY(ExecSQL(u"INSERT INTO tsabl(Stravnik_Id, CisloDne, Kusu, Chod_Id, Vydejna_Id) VALUES (921, 1, 1, 2, 1)"_s) == 1);
        QCOMPARE(ExecSQL(u"INSERT IGNORE INTO tsabl(Stravnik_Id, CisloDne, Kusu, Chod_Id, Vydejna_Id) "
                         "VALUES (921, 1, 0, 2, 1)"_s),
                 0);
        QVERIFY(ExecSQL(u"DELETE FROM tsabl WHERE CisloDne = 0"_s) >= 0);
        for (const QString &day : {u"2024-03-01"_s, u"2024-03-04"_s, u"2024-03-05"_s})
            QVERIFY(ExecSQLFmt(u"INSERT INTO tsabl(ProDatum) VALUES ('%0:s')"_s, {day}) == 1);
        TSQLFuncions f;
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tsabl WHERE CisloDne = 0 AND ProDatum IS NOT NULL"_s, u"n"_s), 3);
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tsabl WHERE CisloDne > 0"_s, u"n"_s), 1);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

    // A table of an older version gets the missing columns and the indexes, its rows stay, and
    // the e-mail column of the old name carries its values over.
    void olderTableIsBroughtUpToDate()
    {
        QVERIFY(ExecSQL(u"DROP TABLE tstravnici"_s) >= 0);
        QVERIFY(ExecSQL(u"CREATE TABLE tstravnici (Stravnici_Id int NOT NULL, Stravnik_Id int, PlatnostOd date, "
                        "StravnikVarSymbol varchar(8), `StravnikE-Mail` varchar(30))"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO tstravnici VALUES (5, 931, '2023-09-01', '12345678', 'jan@skola.cz')"_s) == 1);

        TDialogScript script;
        TVersionSteps steps(m_mainSet, u"1.2.3.5"_s);
        QVERIFY(steps.RunStructureSteps());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));

        QCOMPARE(TStrukturaDB(m_mainSet).CollectChanges(), QStringList());
        TSQLFuncions f;
        QCOMPARE(f.FirstText(u"SELECT CONCAT_WS(',', Stravnici_Id, Stravnik_Id, StravnikVarSymbol, StravnikEMail, Cip_Id) "
                             "FROM tstravnici"_s),
                 u"5,931,12345678,jan@skola.cz,0"_s);
        QStringList keys = f.ColumnCommaText(u"SHOW INDEX FROM tstravnici"_s, 2).split(u',');
        keys.removeDuplicates();
        QCOMPARE(keys, (QStringList{u"PRIMARY"_s, u"ixStravnik"_s, u"ixPlatnost"_s, u"ixCip"_s,
                                    u"ixVarSymbol"_s, u"ixCislo"_s}));
        // The key counts on from the kept rows (the server hands out ids with gaps).
        QVERIFY(InsertGetId(u"period"_s, u"INSERT INTO tstravnici (Stravnik_Id) VALUES (931)"_s) > 5);
    }

    // A seat's copy older than the program's (or carrying no version) is replaced, the old one
    // kept beside it; an equal or newer one is kept; a missing one is written.
    void seatCopyIsReplacedWhenOlder_data()
    {
        QTest::addColumn<QString>("seatVersion");
        QTest::addColumn<int>("outcome");
        QTest::newRow("missing") << u"-"_s << int(TShippedMainSet::TOutcome::Written);
        QTest::newRow("older") << u"0.9.0.0"_s << int(TShippedMainSet::TOutcome::Replaced);
        QTest::newRow("without a version") << QString() << int(TShippedMainSet::TOutcome::Replaced);
        QTest::newRow("same") << TVersionInfo::OfProgram().Text() << int(TShippedMainSet::TOutcome::Kept);
        QTest::newRow("newer") << u"99.0.0.0"_s << int(TShippedMainSet::TOutcome::Kept);
    }

    void seatCopyIsReplacedWhenOlder()
    {
        QFETCH(QString, seatVersion);
        QFETCH(int, outcome);
        QCOMPARE(TShippedMainSet::ShippedVersion(), TVersionInfo::OfProgram().Text());
        QTemporaryDir seat;
        const QString file = seat.filePath(u"MainSet.dat"_s);
        if (seatVersion != u"-"_s) {
            QVERIFY(QFile::copy(u":/MainSet.dat"_s, file));
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            TDataFile data(file);
            QVERIFY(data.DeleteEntry(u"Verze"_s, u"Program"_s));
            if (!seatVersion.isEmpty())
                QVERIFY(data.WriteString(u"Verze"_s, u"Program"_s, seatVersion) >= 0);
            // An older copy lacks a statement the program reads.
            QVERIFY(data.DeleteEntry(u"SQLCommand"_s, u"KopieStrav"_s));
            QCOMPARE(TShippedMainSet::MissingStatements(file), QStringList{u"SQLCommand/KopieStrav"_s});
        }
        const TShippedMainSet::TResult result = TShippedMainSet::Install(file);
        QCOMPARE(int(result.outcome), outcome);
        const bool shippedNow = outcome != int(TShippedMainSet::TOutcome::Kept);
        QCOMPARE(TShippedMainSet::MissingStatements(file).isEmpty(), shippedNow);
        QCOMPARE(QFile::exists(file + u".bak"_s), outcome == int(TShippedMainSet::TOutcome::Replaced));
        if (outcome == int(TShippedMainSet::TOutcome::Replaced))
            QCOMPARE(TShippedMainSet::VersionOf(file + u".bak"_s), seatVersion);
    }

private:
    TTestDatabase m_db{u"mainset"_s};
    QTemporaryDir m_dir;
    QString m_mainSet;
};

QTEST_GUILESS_MAIN(TstMainSet)
#include "tst_mainset.moc"
