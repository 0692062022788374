#include "base/TDataFile.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "schema/ProgramTables.h"
#include "schema/TStrukturaDB.h"

#include "TDialogScript.h"
#include "TTestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The structure upgrade against the real server, with reference definitions written into a
// settings file of the test's own.
class TstStrukturaDB : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_dir.filePath(u"MainSet.dat"_s);
        TDataFile file(m_mainSet);
        file.WriteString(u"Reinkarnace"_s, u"tskupiny"_s,
                         TStrukturaDB::DefinitionEntry(u"tskupiny"_s,
                             u"CREATE TABLE `tskupiny` (\n"
                             "  `Skupina_Id` smallint(5) unsigned NOT NULL AUTO_INCREMENT,\n"
                             "  `SkupinaTxt` varchar(30) DEFAULT NULL,\n"
                             "  `ZkrS` varchar(4) NOT NULL DEFAULT 'a''b',\n"
                             "  `SkupDo` varchar(11) DEFAULT NULL,\n"
                             "  `DT` timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),\n"
                             "  PRIMARY KEY (`Skupina_Id`),\n"
                             "  KEY `ixTxt` (`SkupinaTxt`,`ZkrS`)\n"
                             ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"_s));
        file.WriteString(u"Reinkarnace"_s, u"tvydejny"_s,
                         TStrukturaDB::DefinitionEntry(u"tvydejny"_s,
                             u"CREATE TABLE `tvydejny` (\n"
                             "  `Vydejna_Id` int(11) NOT NULL AUTO_INCREMENT,\n"
                             "  `VydejnaTxt` varchar(30) DEFAULT NULL,\n"
                             "  PRIMARY KEY (`Vydejna_Id`)\n"
                             ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"_s));
        // Not a program table: never created.
        file.WriteString(u"Reinkarnace"_s, u"cizi"_s,
                         u"#cizi\r\nCREATE TABLE %0:s (a int)/*\t*/"_s);
    }

    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        ExecSQL(u"DROP TABLE IF EXISTS tskupiny, tvydejny, cizi, ttmp"_s);
    }

    void listsAreComplete()
    {
        QCOMPARE(ProgramTables().size(), 52);
        QCOMPARE(ProgramTables().count(u"bufpokladny"_s), 2);
        QCOMPARE(FamilyTables().size(), 80);
    }

    void emptyDatabaseGetsEveryTable()
    {
        TStrukturaDB structure(m_mainSet);
        QStringList texts;
        structure.SetStatus({[&](const QString &t) { texts << t; }, {}, {}});
        const QStringList changes = structure.CollectChanges();
        QCOMPARE(changes.size(), 2);
        QVERIFY(changes.at(0).startsWith(u"#tskupiny\r\nCREATE TABLE `tskupiny`"_s));
        QCOMPARE(texts, (QStringList{u"Test tskupiny 1 / 3"_s, u"Test tvydejny 2 / 3"_s, u"Test cizi 3 / 3"_s}));
        structure.Upgrade();
        QVERIFY(structure.CollectChanges().isEmpty());
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SHOW TABLES LIKE 'cizi'"_s));
        QVERIFY(!q.HasRecords());
    }

    void differences_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const QString upToDate = u"CREATE TABLE tskupiny (Skupina_Id smallint(5) unsigned NOT NULL AUTO_INCREMENT, "
                                 "SkupinaTxt varchar(30), ZkrS varchar(4) NOT NULL DEFAULT 'a''b', SkupDo varchar(11), "
                                 "DT timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(), "
                                 "PRIMARY KEY (Skupina_Id), KEY ixTxt (SkupinaTxt, ZkrS))"_s;
        QTest::newRow("up to date") << upToDate << QString();
        QTest::newRow("extra column survives") << QString(upToDate).replace(u"SkupDo varchar(11),"_s, u"SkupDo varchar(11), Navic int,"_s)
                                               << QString();
        QTest::newRow("case-only name is the same column")
            << QString(upToDate).replace(u"SkupinaTxt varchar(30),"_s, u"skupinatxt varchar(30),"_s).replace(u"KEY ixTxt (SkupinaTxt"_s, u"KEY ixTxt (skupinatxt"_s)
            << QString();
        QTest::newRow("changed type")
            << QString(upToDate).replace(u"SkupDo varchar(11)"_s, u"SkupDo varchar(5)"_s)
            << u"ALTER TABLE `tskupiny`\r\nMODIFY COLUMN `SkupDo` varchar(11)\r\n"_s;
        QTest::newRow("missing column with a quoted default")
            << QString(upToDate).replace(u"ZkrS varchar(4) NOT NULL DEFAULT 'a''b', "_s, QString()).replace(u", KEY ixTxt (SkupinaTxt, ZkrS)"_s, QString())
            << u"ALTER TABLE `tskupiny`\r\nADD COLUMN `ZkrS` varchar(4) NOT NULL  DEFAULT 'a\\'b',\r\nDROP PRIMARY KEY,\r\n"
               "\r\nADD PRIMARY KEY (`Skupina_Id`),\r\nADD INDEX `ixTxt` (`SkupinaTxt`,`ZkrS`)"_s;
        QTest::newRow("no indexes at all")
            << u"CREATE TABLE tskupiny (Skupina_Id smallint(5) unsigned NOT NULL, SkupinaTxt varchar(30), "
               "ZkrS varchar(4) NOT NULL DEFAULT 'a''b', SkupDo varchar(11), "
               "DT timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp())"_s
            << u"ALTER TABLE `tskupiny`\r\nMODIFY COLUMN `Skupina_Id` smallint(5) unsigned NOT NULL  auto_increment,\r\n"
               "\r\nADD PRIMARY KEY (`Skupina_Id`),\r\nADD INDEX `ixTxt` (`SkupinaTxt`,`ZkrS`)"_s;
        QTest::newRow("uniqueness differs")
            << QString(upToDate).replace(u"KEY ixTxt"_s, u"UNIQUE KEY ixTxt"_s)
            << u"ALTER TABLE `tskupiny`\r\nDROP PRIMARY KEY,\r\nDROP INDEX `ixTxt`,\r\n\r\nADD PRIMARY KEY (`Skupina_Id`),\r\n"
               "ADD INDEX `ixTxt` (`SkupinaTxt`,`ZkrS`)\r\n"_s;
        QTest::newRow("function default unquoted")
            << QString(upToDate).replace(u"DT timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp()"_s, u"DT timestamp NULL"_s)
            << u"ALTER TABLE `tskupiny`\r\nMODIFY COLUMN `DT` timestamp NOT NULL  DEFAULT current_timestamp() on update current_timestamp()\r\n"_s;
    }

    void differences()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QVERIFY(ExecSQL(actual) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (7, \"1.A\")"_s) == 1);
        TStrukturaDB structure(m_mainSet);
        const QStringList changes = structure.CollectChanges();
        // tvydejny is missing here, so its CREATE comes too.
        QStringList forSkupiny;
        for (const QString &c : changes) {
            if (!c.startsWith(u"#tvydejny"_s))
                forSkupiny << c;
        }
        QCOMPARE(forSkupiny.join(u'|'), expected);
        // Every statement runs on the server and leaves the table up to date, its row intact.
        structure.Upgrade();
        QCOMPARE(structure.CollectChanges(), QStringList());
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SELECT SkupinaTxt FROM tskupiny WHERE Skupina_Id = 7"_s));
        QCOMPARE(q.AsString(u"SkupinaTxt"_s), u"1.A"_s);
    }

    void snapshotStoresTheLiveDefinition()
    {
        QVERIFY(ExecSQL(u"CREATE TABLE tvydejny (Vydejna_Id int NOT NULL AUTO_INCREMENT, VydejnaTxt varchar(40), "
                        "Navic int, PRIMARY KEY (Vydejna_Id))"_s) >= 0);
        const QString copy = m_dir.filePath(u"Snapshot.dat"_s);
        QVERIFY(QFile::copy(m_mainSet, copy));
        TStrukturaDB structure(copy);
        structure.SnapshotDefinitions(u"tvydejny"_s);
        TDataFile file(copy, TDataFile::TAccess::ReadOnly);
        const QString entry = file.ReadText(u"Reinkarnace"_s, u"tvydejny"_s);
        QVERIFY2(entry.startsWith(u"#tvydejny\r\nCREATE TABLE `%0:s`"_s), qPrintable(entry));
        QVERIFY(entry.contains(u"`Navic`"_s));
        QVERIFY(entry.endsWith(u"/*\t*/\r\n"_s));
        // The other entries stay.
        QVERIFY(file.ValueExists(u"Reinkarnace"_s, u"tskupiny"_s));
    }

private:
    TTestDatabase m_db{u"strukturadb"_s};
    QTemporaryDir m_dir;
    QString m_mainSet;
};

QTEST_GUILESS_MAIN(TstStrukturaDB)
#include "tst_strukturadb.moc"
