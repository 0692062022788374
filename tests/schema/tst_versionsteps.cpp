/*
 * Runs TVersionSteps against a live test database, with definitions and default rows stored in a
 * temporary settings file. initTestCase points the program folder at the temporary directory, and
 * init drops the tables so each slot starts empty. Slots call RunStructureSteps first, then
 * RunDefaultSteps, and read the stamped version back through DatabaseVersion. SetSwitches,
 * SetBackup and service mode change what a run does or whether it runs at all, and dialogs the
 * steps raise are answered through TDialogScript.
 */
#include "base/TDataFile.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TSQLFuncions.h"
#include "schema/TDatabaseBackup.h"
#include "schema/TDefaultContents.h"
#include "schema/TStrukturaDB.h"
#include "schema/TVersionSteps.h"

#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The version stamp, the structure step and the default rows, on a settings file of the test's
// own with a few tables.
class TstVersionSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        // The seat: where an upgrade of existing tables puts its backup.
        TProgram::SetFolder(m_dir.path());
        m_mainSet = m_dir.filePath(u"MainSet.dat"_s);
        TDataFile file(m_mainSet);
        // Stores one CREATE per table under Reinkarnace, in the form DefinitionEntry builds.
        auto define = [&](const QString &table, const QString &create) {
            file.WriteString(u"Reinkarnace"_s, table, TStrukturaDB::DefinitionEntry(table, create));
        };
        define(u"verze"_s, u"CREATE TABLE `verze` (`id` int(11) NOT NULL, `stravne` varchar(20) DEFAULT NULL, "
                           "PRIMARY KEY (`id`)) ENGINE=InnoDB"_s);
        define(u"users"_s, u"CREATE TABLE `users` (`id` int(11) NOT NULL AUTO_INCREMENT, `jmeno` varchar(30) DEFAULT NULL, "
                           "`heslo` varchar(30) DEFAULT NULL, `stravne` varchar(100) NOT NULL DEFAULT '', "
                           "PRIMARY KEY (`id`)) ENGINE=InnoDB"_s);
        define(u"tstravnici"_s, u"CREATE TABLE `tstravnici` (`Stravnici_Id` int(11) NOT NULL AUTO_INCREMENT, "
                                "`PlatnostDo` date DEFAULT NULL, PRIMARY KEY (`Stravnici_Id`)) ENGINE=InnoDB"_s);
        define(u"tzpusobplatby"_s, u"CREATE TABLE `tzpusobplatby` (`ZpusobPlatby_Id` smallint(6) NOT NULL AUTO_INCREMENT, "
                                   "`ZpusobPlatbyTxt` varchar(30) DEFAULT NULL, `ZpusobPlabtyHotovost` smallint(6) DEFAULT NULL, "
                                   "`Zalozeno` date DEFAULT NULL, PRIMARY KEY (`ZpusobPlatby_Id`)) ENGINE=InnoDB"_s);
        // A Default entry is a header of name:type[:size] fields followed by one line per row; the
        // users row leaves heslo empty.
        file.WriteString(u"Default"_s, u"users"_s, u"id:ftAutoInc, jmeno:ftString:30, heslo:ftString:30\r\n1,Admin,\r\n"_s);
        // The header names Neni, which the table lacks. The rows include an empty date, a short
        // third row with only three values, and quoted text with doubled quotes; all three rows
        // must still load.
        file.WriteString(u"Default"_s, u"tzpusobplatby"_s,
                         u"ZpusobPlatby_Id:ftSmallint,ZpusobPlatbyTxt:ftString:30,ZpusobPlabtyHotovost:ftInteger,"
                         "Zalozeno:ftDate,Neni:ftString:5\r\n"
                         "1,Hotově,1,2026-01-31,x\r\n2,\"Bankovní převod\",4,,\r\n3,\"Řekl \"\"ne\"\"\",0\r\n"_s);
    }

    void cleanupTestCase()
    {
        TDbConnection::SetProgram(nullptr);
        TProgram::SetFolder({});
    }

    void init()
    {
        // verze is dropped too, so every slot starts with no stamped version.
        ExecSQL(u"DROP TABLE IF EXISTS verze, users, tstravnici, tzpusobplatby, ttmp"_s);
    }

    void defaultContentsParse()
    {
        TDefaultContents contents;
        // Spaces around names and types are trimmed, the size is the third part and the fourth (x)
        // is ignored. ftTime maps to QDateTime and the unknown ftNeznamy to UnknownType, yet
        // parsing still succeeds.
        QVERIFY(contents.Parse(u" id : ftAutoInc , Nazev:ftString:30:x, Kdy:ftTime, Co:ftNeznamy\r\n"
                               "5,\"Oběd 1\",\"2026-03-01 11:30:00\",abc\r\n\r\n"_s));
        QCOMPARE(contents.Fields().size(), 4);
        QCOMPARE(contents.Fields().at(1).name, u"Nazev"_s);
        QCOMPARE(contents.Fields().at(1).size, 30);
        QCOMPARE(contents.Fields().at(2).type, QMetaType::QDateTime);
        QCOMPARE(contents.Fields().at(3).type, QMetaType::UnknownType);
        // The trailing empty line does not make a second record.
        QCOMPARE(contents.Records().size(), 1);
        // 5 reads back as a number and the quoted text without its quotes.
        QCOMPARE(contents.Records().at(0).at(0).toLongLong(), 5);
        QCOMPARE(contents.Records().at(0).at(1).toString(), u"Oběd 1"_s);
        // Empty text has no header, so Parse fails.
        QVERIFY(!contents.Parse(QString()));
    }

    void emptyDatabaseGetsTablesVersionAndDefaults()
    {
        TVersionSteps steps(m_mainSet, u"2.3.4.15"_s);
        QStringList splash;
        steps.SetSplashLine([&](const QString &line) { splash << line; });
        // With no verze table the structure step is due, and the splash gets one UPDATE line for
        // the run.
        QVERIFY(steps.RunStructureSteps());
        steps.RunDefaultSteps();
        QCOMPARE(splash, QStringList{u"UPDATE"_s});
        QCOMPARE(TVersionSteps::DatabaseVersion(), u"2.3.4.15"_s);
        // Tables only made, nothing changed: no backup.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"Zalohy"_s)));
        TSQLFuncions f;
        // Column 0 of the single verze row is its id, 1.
        QCOMPARE(f.ColumnCommaText(u"SELECT id, stravne FROM verze"_s, 0), u"1"_s);
        // Read back as comma text, the quoted value round-trips with its doubled quotes.
        QCOMPARE(f.ColumnCommaText(u"SELECT ZpusobPlatbyTxt FROM tzpusobplatby ORDER BY ZpusobPlatby_Id"_s),
                 u"Hotově,\"Bankovní převod\",\"Řekl \"\"ne\"\"\""_s);
        // The 2026-01-31 default is stored as a date and read back as 31.1.2026.
        QCOMPARE(f.FirstText(u"SELECT Zalozeno FROM tzpusobplatby WHERE ZpusobPlatby_Id = 1"_s), u"31.1.2026"_s);
        QCOMPARE(f.FieldInteger(u"SELECT ZpusobPlabtyHotovost AS h FROM tzpusobplatby WHERE ZpusobPlatby_Id = 2"_s, u"h"_s), 4);
        // The operator without rights gets all of them.
        QCOMPARE(f.FirstText(u"SELECT stravne FROM users WHERE jmeno = \"Admin\""_s), QString(45, u'1'));

        // The same version again: nothing is due, nothing changes, defaults stay single.
        TVersionSteps again(m_mainSet, u"2.3.4.15"_s);
        // The stamped version equals the program's, so RunStructureSteps returns false.
        QVERIFY(!again.RunStructureSteps());
        again.RunDefaultSteps();
        // Running the defaults a second time leaves three rows, not six.
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tzpusobplatby"_s, u"n"_s), 3);
    }

    void versionsCompareNumberByNumber()
    {
        TVersionSteps steps(m_mainSet, u"1.2.3.15"_s);
        QVERIFY(!steps.StructureDue(u"1.2.4.4"_s));
        QVERIFY(steps.StructureDue(u"1.2.3.9"_s));
        QVERIFY(!steps.StructureDue(u"1.2.3.15"_s));
        QVERIFY(steps.StructureDue(QString()));
    }

    void nostrLeavesStructureAndVersion()
    {
        QVERIFY(ExecSQL(u"CREATE TABLE verze (id int primary key, stravne varchar(20))"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO verze VALUES (1, \"1.0.0.0\")"_s) == 1);
        TVersionSteps steps(m_mainSet, u"2.0.0.0"_s);
        steps.SetSwitches({false, true, false, false});
        QVERIFY(!steps.RunStructureSteps());
        // The version stays as it was, and below, users is still missing.
        QCOMPARE(TVersionSteps::DatabaseVersion(), u"1.0.0.0"_s);
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SHOW TABLES LIKE 'users'"_s));
        QVERIFY(!q.HasRecords());
    }

    void twoVersionRowsCollapseToOne()
    {
        QVERIFY(ExecSQL(u"CREATE TABLE verze (id int primary key, stravne varchar(20))"_s) >= 0);
        // Two version rows, with ids 1 and 5.
        QVERIFY(ExecSQL(u"INSERT INTO verze VALUES (1, \"1.0.0.0\"), (5, \"0.9.0.0\")"_s) == 2);
        TVersionSteps steps(m_mainSet, u"1.0.0.0"_s);
        steps.SetSwitches({true, false, false, false}); // dostr: run although not due
        // Afterwards only row 1 remains, carrying the program's version.
        QVERIFY(steps.RunStructureSteps());
        TSQLFuncions f;
        QCOMPARE(f.ColumnCommaText(u"SELECT CONCAT(id, '=', stravne) FROM verze"_s), u"1=1.0.0.0"_s);
    }

    void nodefSkipsDefaultsAndDateFixButNotRights()
    {
        // The structure step runs first, so the tables exist before rows are inserted.
        TVersionSteps steps(m_mainSet, u"3.0.0.0"_s);
        QVERIFY(steps.RunStructureSteps());
        QVERIFY(ExecSQL(u"INSERT INTO users (jmeno, stravne) VALUES (\"Nový\", \"\")"_s) == 1);
        // A user with empty rights and a zero date are the two things the default steps repair.
        QVERIFY(ExecSQL(u"INSERT INTO tstravnici (PlatnostDo) VALUES ('0000-00-00')"_s) == 1);
        // Third switch (nodef) set, fourth (dodef) clear.
        steps.SetSwitches({false, false, true, false});
        steps.RunDefaultSteps();
        TSQLFuncions f;
        // With nodef there are no default rows and the zero date stays, yet the empty rights still
        // become 45 ones.
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tzpusobplatby"_s, u"n"_s), 0);
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tstravnici WHERE PlatnostDo IS NULL"_s, u"n"_s), 0);
        QCOMPARE(f.FirstText(u"SELECT stravne FROM users"_s), QString(45, u'1'));

        steps.SetSwitches({false, false, true, true}); // dodef overrides nodef
        // With both switches set, the defaults are inserted and the zero date becomes NULL.
        steps.RunDefaultSteps();
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tzpusobplatby"_s, u"n"_s), 3);
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM tstravnici WHERE PlatnostDo IS NULL"_s, u"n"_s), 1);
    }

    // Stamped after a failed statement, the database would pass for up to date and the change
    // would never be tried again.
    void failedStatementLeavesTheVersionUnstamped()
    {
        QVERIFY(ExecSQL(u"CREATE TABLE verze (id int primary key, stravne varchar(20))"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO verze VALUES (1, \"1.0.0.0\")"_s) == 1);
        // users has no primary key and holds id 1 twice, so adding the definition's key fails.
        QVERIFY(ExecSQL(u"CREATE TABLE users (id int NOT NULL, jmeno varchar(30), heslo varchar(30), "
                        "stravne varchar(100) NOT NULL DEFAULT '')"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO users (id, jmeno) VALUES (1, 'A'), (1, 'B')"_s) == 2);
        TDialogScript script;
        script.Expect(u"Úprava struktury tabulky users se nezdařila"_s, u"Ok"_s);
        TVersionSteps steps(m_mainSet, u"2.0.0.0"_s);
        QVERIFY(!steps.RunStructureSteps());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // StructureFailed and a single failure naming the duplicate id=1 with its count of 2
        // report why.
        QVERIFY(steps.StructureFailed());
        QCOMPARE(steps.Failures().size(), 1);
        QVERIFY2(steps.Failures().first().contains(u"id=1: 2×"_s), qPrintable(steps.Failures().first()));
        QCOMPARE(TVersionSteps::DatabaseVersion(), u"1.0.0.0"_s);

        QVERIFY(ExecSQL(u"DELETE FROM users WHERE jmeno = 'B'"_s) == 1);
        QVERIFY(steps.RunStructureSteps());
        QVERIFY(!steps.StructureFailed());
        QCOMPARE(TVersionSteps::DatabaseVersion(), u"2.0.0.0"_s);
    }

    // An upgrade that changes existing tables backs the database up first; when the backup
    // cannot be made it changes nothing and leaves the version for the next start.
    void upgradeWaitsForItsBackup()
    {
        QVERIFY(ExecSQL(u"CREATE TABLE verze (id int primary key, stravne varchar(20))"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO verze VALUES (1, \"1.0.0.0\")"_s) == 1);
        QVERIFY(ExecSQL(u"CREATE TABLE users (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                        "jmeno varchar(30))"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO users (jmeno) VALUES ('A'), ('B')"_s) == 2);
        // blocker is a plain file, so no folder can be created beneath it and the backup fails.
        const QString blocker = m_dir.filePath(u"soubor"_s);
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QStringList logged;
        TDatabaseBackup::TSettings settings;
        settings.folder = blocker + u"/Zalohy"_s;
        // Collects each logged backup line so its count and text can be checked.
        settings.log = [&logged](const QString &line) { logged.append(line); };
        {
            TDialogScript script;
            script.Expect(u"Zálohu databáze před krokem „aktualizace struktury databáze“ nelze "
                          "vytvořit"_s,
                          u"Ok"_s);
            // users exists and differs from its definition, so this run changes an existing table
            // and needs a backup first.
            TVersionSteps steps(m_mainSet, u"2.0.0.0"_s);
            steps.SetBackup(settings);
            QVERIFY(!steps.RunStructureSteps());
            QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
            QVERIFY(steps.StructureFailed());
            QVERIFY2(steps.Failures().first().contains(u"Krok nebyl proveden."_s),
                     qPrintable(steps.Failures().first()));
        }
        TSQLFuncions f;
        QCOMPARE(TVersionSteps::DatabaseVersion(), u"1.0.0.0"_s);
        // users still has only its two columns, so the structure step did not run.
        QCOMPARE(f.FieldInteger(u"SELECT COUNT(*) AS n FROM information_schema.COLUMNS WHERE "
                                "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'users'"_s, u"n"_s), 2);
        // One line is logged for the failed attempt.
        QCOMPARE(logged.size(), 1);

        // A writable folder under the temporary directory lets the backup succeed.
        settings.folder = m_dir.filePath(u"zalohy_upgradu"_s);
        logged.clear();
        TVersionSteps steps(m_mainSet, u"2.0.0.0"_s);
        steps.SetBackup(settings);
        QVERIFY(steps.RunStructureSteps());
        QCOMPARE(TVersionSteps::DatabaseVersion(), u"2.0.0.0"_s);
        // Exactly one backup of this database exists in the folder, and the log line names it.
        const QStringList backups = TDatabaseBackup::Backups(settings.folder, m_db.DatabaseName());
        QCOMPARE(backups.size(), 1);
        QCOMPARE(logged, QStringList{u"Záloha databáze před krokem „aktualizace struktury "
                                     "databáze“: "_s + backups.first()});
        // Taken before the change: the old table with its rows, the old version.
        const TDatabaseBackup::TCheck check = TDatabaseBackup::Check(backups.first());
        QVERIFY2(check.ok, qPrintable(check.problem));
        QCOMPARE(check.header.rows.value(u"users"_s), 2);
    }

    void serviceModeAsksFirst()
    {
        // In service mode the run asks first, and the scripted answer declines.
        TProgram::SetServiceMode(true);
        TDialogScript script;
        script.Expect(u"Struktury ?"_s, u"Ne"_s);
        TVersionSteps steps(m_mainSet, u"4.0.0.0"_s);
        QVERIFY(!steps.RunStructureSteps());
        // Service mode is switched off before any check that could end the slot early, so later
        // slots do not inherit it.
        TProgram::SetServiceMode(false);
        QVERIFY(script.Done());
        // init dropped verze and nothing ran, so there is no version.
        QCOMPARE(TVersionSteps::DatabaseVersion(), QString());
    }

private:
    TTestDatabase m_db{u"versionsteps"_s};
    QTemporaryDir m_dir;
    QString m_mainSet;
};

QTEST_GUILESS_MAIN(TstVersionSteps)
#include "tst_versionsteps.moc"
