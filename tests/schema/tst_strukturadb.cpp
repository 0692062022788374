/*
 * Checks the schema upgrade against a live test database. initTestCase writes reference CREATE
 * statements into a temporary settings file. Each slot then builds a TStrukturaDB on that file,
 * shapes the live tables with ExecSQL, and compares what CollectChanges proposes with what Upgrade
 * leaves behind. init drops every table the slots touch, so each slot starts from a database
 * without them and slot order does not matter. The snapshot slot writes only into a copy of
 * m_mainSet, and the shared-table slot uses a settings file of its own.
 */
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
        // Every later slot runs its statements through this connection, so a failed open stops the
        // whole run here and prints the server's error text.
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
        m_mainSet = m_dir.filePath(u"MainSet.dat"_s);
        TDataFile file(m_mainSet);
        // Entries go under the Reinkarnace section, keyed by table name. tskupiny combines a
        // doubled quote inside a default ('a''b'), an unsigned auto-increment key, a function
        // default with ON UPDATE and a two-column index, which the differences rows change one at
        // a time.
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
        // Most slots leave tvydejny missing, so its CREATE shows up among the changes and is
        // filtered out where only tskupiny matters.
        file.WriteString(u"Reinkarnace"_s, u"tvydejny"_s,
                         TStrukturaDB::DefinitionEntry(u"tvydejny"_s,
                             u"CREATE TABLE `tvydejny` (\n"
                             "  `Vydejna_Id` int(11) NOT NULL AUTO_INCREMENT,\n"
                             "  `VydejnaTxt` varchar(30) DEFAULT NULL,\n"
                             "  PRIMARY KEY (`Vydejna_Id`)\n"
                             ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"_s));
        // tobjednavky carries the four-column unique key ixObjednavka that the colliding-orders
        // row cannot build over duplicated rows.
        file.WriteString(u"Reinkarnace"_s, u"tobjednavky"_s,
                         TStrukturaDB::DefinitionEntry(u"tobjednavky"_s,
                             u"CREATE TABLE `tobjednavky` (\n"
                             "  `Objednavka_Id` int(11) NOT NULL AUTO_INCREMENT,\n"
                             "  `Stravnik_Id` int(11) NOT NULL,\n"
                             "  `Prijmeni` varchar(25) DEFAULT NULL,\n"
                             "  `Datum` date NOT NULL,\n"
                             "  `Chod_Id` int(11) NOT NULL,\n"
                             "  `Vydejna_Id` int(11) NOT NULL DEFAULT 1,\n"
                             "  `Kusu` int(11) NOT NULL DEFAULT 0,\n"
                             "  PRIMARY KEY (`Objednavka_Id`),\n"
                             "  UNIQUE KEY `ixObjednavka` (`Stravnik_Id`,`Datum`,`Chod_Id`,`Vydejna_Id`)\n"
                             ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"_s));
        // Not a program table: never created.
        file.WriteString(u"Reinkarnace"_s, u"cizi"_s,
                         u"#cizi\r\nCREATE TABLE %0:s (a int)/*\t*/"_s);
    }

    // Resets the connection's program to null once every slot has run.
    void cleanupTestCase() { TDbConnection::SetProgram(nullptr); }

    void init()
    {
        // Dropping every table a slot may create puts each slot back at a database without them,
        // whatever the previous slot left. cizi is dropped too, so its absence after an upgrade
        // shows that nothing created it.
        ExecSQL(u"DROP TABLE IF EXISTS tskupiny, tvydejny, tobjednavky, cizi, ttmp"_s);
    }

    void listsAreComplete()
    {
        // Exact counts pin the lists, so a table added or removed fails here. bufpokladny counting
        // 2 shows the list can hold a name twice, so size() counts entries, not distinct tables.
        QCOMPARE(ProgramTables().size(), 72);
        QVERIFY(ProgramTables().contains(u"tsluzby"_s));
        QCOMPARE(ProgramTables().count(u"bufpokladny"_s), 2);
        QCOMPARE(FamilyTables().size(), 81);
    }

    void emptyDatabaseGetsEveryTable()
    {
        TStrukturaDB structure(m_mainSet);
        QStringList texts;
        // Only the first status callback is set; it collects one progress text per definition
        // entry, with its position out of the total.
        structure.SetStatus({[&](const QString &t) { texts << t; }, {}, {}});
        const QStringList changes = structure.CollectChanges();
        // Four entries are read but only three changes come back: cizi is counted in progress as 4
        // / 4 yet yields no statement.
        QCOMPARE(changes.size(), 3);
        // Each change starts with a # line naming its table, followed by the statement, here the
        // CREATE from the definition.
        QVERIFY(changes.at(0).startsWith(u"#tskupiny\r\nCREATE TABLE `tskupiny`"_s));
        QCOMPARE(texts, (QStringList{u"Test tskupiny 1 / 4"_s, u"Test tvydejny 2 / 4"_s,
                                     u"Test tobjednavky 3 / 4"_s, u"Test cizi 4 / 4"_s}));
        // A second CollectChanges must come back empty after the upgrade, so the created tables
        // match their definitions exactly.
        QVERIFY(structure.Upgrade());
        QVERIFY(structure.CollectChanges().isEmpty());
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SHOW TABLES LIKE 'cizi'"_s));
        QVERIFY(!q.HasRecords());
    }

    void differences_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // upToDate is the tskupiny definition without backticks and with the DEFAULT NULL clauses
        // left implicit, so the comparison must treat these spellings as the same table. Each row
        // below edits one part of it.
        const QString upToDate = u"CREATE TABLE tskupiny (Skupina_Id smallint(5) unsigned NOT NULL AUTO_INCREMENT, "
                                 "SkupinaTxt varchar(30), ZkrS varchar(4) NOT NULL DEFAULT 'a''b', SkupDo varchar(11), "
                                 "DT timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(), "
                                 "PRIMARY KEY (Skupina_Id), KEY ixTxt (SkupinaTxt, ZkrS))"_s;
        QTest::newRow("up to date") << upToDate << QString();
        // An extra live column yields no DROP COLUMN, so data in columns the definition lacks is
        // kept.
        QTest::newRow("extra column survives") << QString(upToDate).replace(u"SkupDo varchar(11),"_s, u"SkupDo varchar(11), Navic int,"_s)
                                               << QString();
        // Both the column and its index entry are renamed in lower case. The empty result shows
        // that column names compare without regard to case.
        QTest::newRow("case-only name is the same column")
            << QString(upToDate).replace(u"SkupinaTxt varchar(30),"_s, u"skupinatxt varchar(30),"_s).replace(u"KEY ixTxt (SkupinaTxt"_s, u"KEY ixTxt (skupinatxt"_s)
            << QString();
        // Only the length differs (5 against 11), and the fix is one MODIFY COLUMN carrying the
        // definition's type.
        QTest::newRow("changed type")
            << QString(upToDate).replace(u"SkupDo varchar(11)"_s, u"SkupDo varchar(5)"_s)
            << u"ALTER TABLE `tskupiny`\r\nMODIFY COLUMN `SkupDo` varchar(11)\r\n"_s;
        // Removing ZkrS also removes ixTxt, which uses it. The expected ALTER adds the column with
        // the doubled quote rewritten as a backslash escape. It also drops the primary key even
        // though it matches, and after an empty line re-adds it together with the index.
        QTest::newRow("missing column with a quoted default")
            << QString(upToDate).replace(u"ZkrS varchar(4) NOT NULL DEFAULT 'a''b', "_s, QString()).replace(u", KEY ixTxt (SkupinaTxt, ZkrS)"_s, QString())
            << u"ALTER TABLE `tskupiny`\r\nADD COLUMN `ZkrS` varchar(4) NOT NULL  DEFAULT 'a\\'b',\r\nDROP PRIMARY KEY,\r\n"
               "\r\nADD PRIMARY KEY (`Skupina_Id`),\r\nADD INDEX `ixTxt` (`SkupinaTxt`,`ZkrS`)"_s;
        // With no key at all the column also lacks AUTO_INCREMENT. The fix restores it through
        // MODIFY and adds the primary key in the same ALTER, since the server accepts an
        // auto-increment column only as a key. Nothing is dropped because nothing exists to drop.
        QTest::newRow("no indexes at all")
            << u"CREATE TABLE tskupiny (Skupina_Id smallint(5) unsigned NOT NULL, SkupinaTxt varchar(30), "
               "ZkrS varchar(4) NOT NULL DEFAULT 'a''b', SkupDo varchar(11), "
               "DT timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp())"_s
            << u"ALTER TABLE `tskupiny`\r\nMODIFY COLUMN `Skupina_Id` smallint(5) unsigned NOT NULL  auto_increment,\r\n"
               "\r\nADD PRIMARY KEY (`Skupina_Id`),\r\nADD INDEX `ixTxt` (`SkupinaTxt`,`ZkrS`)"_s;
        // A UNIQUE index where the definition has a plain one counts as different: both keys are
        // dropped and re-added in the definition's form.
        QTest::newRow("uniqueness differs")
            << QString(upToDate).replace(u"KEY ixTxt"_s, u"UNIQUE KEY ixTxt"_s)
            << u"ALTER TABLE `tskupiny`\r\nDROP PRIMARY KEY,\r\nDROP INDEX `ixTxt`,\r\n\r\nADD PRIMARY KEY (`Skupina_Id`),\r\n"
               "ADD INDEX `ixTxt` (`SkupinaTxt`,`ZkrS`)\r\n"_s;
        // DT became a nullable timestamp without a default. The MODIFY restores
        // current_timestamp() unquoted, so the server takes it as a function rather than text, and
        // ON UPDATE comes back in lower case.
        QTest::newRow("function default unquoted")
            << QString(upToDate).replace(u"DT timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp()"_s, u"DT timestamp NULL"_s)
            << u"ALTER TABLE `tskupiny`\r\nMODIFY COLUMN `DT` timestamp NOT NULL  DEFAULT current_timestamp() on update current_timestamp()\r\n"_s;
    }

    void differences()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        // The >= 0 check accepts a CREATE, which affects no rows.
        QVERIFY(ExecSQL(actual) >= 0);
        // Row 7 is the data whose survival is checked after the upgrade.
        QVERIFY(ExecSQL(u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (7, \"1.A\")"_s) == 1);
        TStrukturaDB structure(m_mainSet);
        const QStringList changes = structure.CollectChanges();
        // tvydejny is missing here, so its CREATE comes too.
        QStringList forSkupiny;
        // Keeps every change whose # line names neither of the other two tables. Joining with '|'
        // makes a wrong number of statements show in the comparison.
        for (const QString &c : changes) {
            if (!c.startsWith(u"#tvydejny"_s) && !c.startsWith(u"#tobjednavky"_s))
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

    // An older database against the definitions: no stored value may be lost. A column wider
    // than its definition stays wide; a change the stored values do not fit fails in strict
    // mode and says why, for a unique key with the rows that collide.
    void upgradeKeepsStoredValues_data()
    {
        // create is the older CREATE and rows is the VALUES list inserted into it. succeeds is the
        // expected Upgrade result, said is the text that must appear in the notes on success or in
        // Failures otherwise, and stored is the first row's Prijmeni afterwards.
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored");
        // %1 sets the Prijmeni type, %2 the Kusu type, and %3 is either the unique key or nothing.
        const QString older = u"CREATE TABLE tobjednavky (Objednavka_Id int NOT NULL AUTO_INCREMENT, "
                              "Stravnik_Id int NOT NULL, Prijmeni %1, Datum date NOT NULL, "
                              "Chod_Id int NOT NULL, Vydejna_Id int NOT NULL DEFAULT 1, Kusu %2, "
                              "PRIMARY KEY (Objednavka_Id) %3)"_s;
        const QString key = u", UNIQUE KEY ixObjednavka (Stravnik_Id, Datum, Chod_Id, Vydejna_Id)"_s;
        // The surname is 37 characters long: too long for the definition's varchar(25) but within
        // the live varchar(40).
        const QString surname = u"Dlouhé-Příjmení-Se-Třiceti-Sedmi-Znak"_s;
        QTest::newRow("wider column kept")
            << older.arg(u"varchar(40)"_s, u"int NOT NULL DEFAULT 0"_s, key)
            << u"(5, '%1', '2026-03-02', 1, 1, 1)"_s.arg(surname) << true
            << u"Sloupec tobjednavky.Prijmeni zůstává varchar(40), širší než varchar(25)"_s
            << surname;
        // Three copies make 111 characters, which fit only because the text column is kept.
        QTest::newRow("wider text kept")
            << older.arg(u"text"_s, u"int NOT NULL DEFAULT 0"_s, key)
            << u"(5, '%1', '2026-03-02', 1, 1, 1)"_s.arg(surname.repeated(3)) << true
            << u"zůstává text"_s << surname.repeated(3);
        // Kusu is varchar(10) holding 'dva'. Turning it into the definition's int cannot keep that
        // value, so the upgrade fails and the row stays as it was.
        QTest::newRow("number that is no number")
            << older.arg(u"varchar(25)"_s, u"varchar(10)"_s, key)
            << u"(5, 'Nový', '2026-03-02', 1, 1, 'dva')"_s << false
            << u"Úprava struktury tabulky tobjednavky se nezdařila"_s << u"Nový"_s;
        // With no unique key live, the rows break it. Stravnik 5 on 2026-03-02 with Chod 1 at
        // Vydejna 1 occurs twice (Kusu 1 and 2), Stravnik 6 on 2026-03-03 with Chod 1 at Vydejna 2
        // three times, and the Chod 2 row is single. The message lists each group with its count
        // and gives dates in d.M.yyyy form.
        QTest::newRow("colliding orders")
            << older.arg(u"varchar(25)"_s, u"int NOT NULL DEFAULT 0"_s, QString())
            << u"(5, 'Nový', '2026-03-02', 1, 1, 1), (5, 'Nový', '2026-03-02', 1, 1, 2), "
               "(5, 'Nový', '2026-03-02', 2, 1, 1), (6, 'Starý', '2026-03-03', 1, 2, 1), "
               "(6, 'Starý', '2026-03-03', 1, 2, 1), (6, 'Starý', '2026-03-03', 1, 2, 1)"_s
            << false
            << u"Klíč ixObjednavka (Stravnik_Id, Datum, Chod_Id, Vydejna_Id) nelze vytvořit, tyto "
               "hodnoty se v tabulce opakují:\nStravnik_Id=5, Datum=2.3.2026, Chod_Id=1, "
               "Vydejna_Id=1: 2×\nStravnik_Id=6, Datum=3.3.2026, Chod_Id=1, Vydejna_Id=2: 3×"_s
            << u"Nový"_s;
    }

    void upgradeKeepsStoredValues()
    {
        QFETCH(QString, create);
        QFETCH(QString, rows);
        QFETCH(bool, succeeds);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        QVERIFY(ExecSQL(create) >= 0);
        // rows is appended to a fixed column list, so Objednavka_Id comes from AUTO_INCREMENT and
        // the ORDER BY lines up rows before and after.
        QVERIFY(ExecSQL(u"INSERT INTO tobjednavky (Stravnik_Id, Prijmeni, Datum, Chod_Id, "
                        "Vydejna_Id, Kusu) VALUES "_s + rows) > 0);
        TADOQueryX before;
        // Read before the upgrade, so each field can be compared row by row afterwards.
        QVERIFY(before.OpenText(u"SELECT * FROM tobjednavky ORDER BY Objednavka_Id"_s));

        TDialogScript script;
        // Only a failing upgrade gets a scripted message, answered with Ok.
        if (!succeeds)
            script.Expect(said, u"Ok"_s);
        QStringList notes;
        TStrukturaDB structure(m_mainSet);
        // The fourth status callback collects notes such as the kept-wider-column one.
        structure.SetStatus({{}, {}, {}, [&](const QString &note) { notes << note; }});
        QCOMPARE(structure.Upgrade(), succeeds);
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
        // On success said is looked for in the notes, on failure in structure.Failures(). Both are
        // printed when the check fails.
        QVERIFY2((succeeds ? notes.join(u'\n') : structure.Failures().join(u'\n')).contains(said),
                 qPrintable(notes.join(u'\n') + structure.Failures().join(u'\n')));

        // Every stored value is still there, and the session is back in the program's own mode.
        TADOQueryX after;
        QVERIFY(after.OpenText(u"SELECT * FROM tobjednavky ORDER BY Objednavka_Id"_s));
        QCOMPARE(after.RecordCount(), before.RecordCount());
        // Ordering by Objednavka_Id pairs the rows, and Prijmeni, Kusu and Datum must read the
        // same text before and after.
        for (before.First(), after.First(); !before.Eof(); before.Next(), after.Next()) {
            for (const QString &field : {u"Prijmeni"_s, u"Kusu"_s, u"Datum"_s})
                QCOMPARE(after.AsString(field), before.AsString(field));
        }
        after.First();
        QCOMPARE(after.AsString(u"Prijmeni"_s), stored);
        TADOQueryX mode;
        QVERIFY(mode.OpenText(u"SELECT @@SESSION.sql_mode AS m"_s));
        // After the upgrade, whether it succeeded or failed, the session mode must include
        // STRICT_TRANS_TABLES but not STRICT_ALL_TABLES.
        QVERIFY(!mode.AsString(u"m"_s).contains(u"STRICT_ALL_TABLES"_s));
        QVERIFY(mode.AsString(u"m"_s).contains(u"STRICT_TRANS_TABLES"_s));
        // A kept column is not proposed again at the next start.
        if (succeeds)
            QVERIFY(structure.CollectChanges().filter(u"tobjednavky"_s).isEmpty());
    }

    // The menu table another program keeps as well: a missing one is created whole; an existing
    // one, narrower, without the date index and with a column of its own, only gains the column
    // it lacks, and its rows stay.
    void sharedTableOnlyGainsMissingColumns()
    {
        // A settings file of its own holding only jidlo, so CollectChanges here sees a single
        // definition.
        const QString mainSet = m_dir.filePath(u"Shared.dat"_s);
        {
            TDataFile file(mainSet);
            file.WriteString(u"Reinkarnace"_s, u"jidlo"_s,
                             TStrukturaDB::DefinitionEntry(u"jidlo"_s,
                                 u"CREATE TABLE `jidlo` (\n"
                                 "  `id` int(11) NOT NULL AUTO_INCREMENT,\n"
                                 "  `datum` date DEFAULT NULL,\n"
                                 "  `str` varchar(255) DEFAULT NULL,\n"
                                 "  `poradi` int(11) DEFAULT NULL,\n"
                                 "  PRIMARY KEY (`id`),\n"
                                 "  KEY `ixDatum` (`datum`)\n"
                                 ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"_s));
        }
        // init does not drop jidlo, so it is dropped here first and again at the end.
        ExecSQL(u"DROP TABLE IF EXISTS jidlo"_s);
        TStrukturaDB structure(mainSet);
        QStringList changes = structure.CollectChanges();
        // With the table missing, the one change is its full CREATE.
        QCOMPARE(changes.size(), 1);
        QVERIFY(changes.first().startsWith(u"#jidlo\r\nCREATE TABLE `jidlo`"_s));

        // The live table differs in datum's type (datetime) and str's width (40), has an extra
        // vlastni column, and lacks both ixDatum and poradi.
        QVERIFY(ExecSQL(u"CREATE TABLE jidlo (id int NOT NULL AUTO_INCREMENT, datum datetime, "
                        "str varchar(40), vlastni int, PRIMARY KEY (id))"_s) >= 0);
        QVERIFY(ExecSQL(u"INSERT INTO jidlo (datum, str, vlastni) VALUES "
                        "('2026-03-02 11:00', 'Guláš', 7)"_s) == 1);
        changes = structure.CollectChanges();
        // Only the missing poradi is added: the list holds no MODIFY, no index and no DROP.
        QCOMPARE(changes, QStringList{u"ALTER TABLE `jidlo`\r\nADD COLUMN `poradi` int(11)\r\n"_s});
        QVERIFY(structure.Upgrade());
        QVERIFY(structure.CollectChanges().isEmpty());
        TADOQueryX row;
        QVERIFY(row.OpenText(u"SELECT CONCAT_WS('|', datum, str, vlastni, IFNULL(poradi, '-')) AS r FROM jidlo"_s));
        // datum keeps its time of day, str its text and vlastni its value, while the new poradi is
        // NULL, shown by IFNULL as '-'.
        QCOMPARE(row.AsString(u"r"_s), u"2026-03-02 11:00:00|Guláš|7|-"_s);
        ExecSQL(u"DROP TABLE jidlo"_s);
    }

    void snapshotStoresTheLiveDefinition()
    {
        // The live tvydejny has a wider VydejnaTxt and an extra Navic column, both absent from the
        // definition.
        QVERIFY(ExecSQL(u"CREATE TABLE tvydejny (Vydejna_Id int NOT NULL AUTO_INCREMENT, VydejnaTxt varchar(40), "
                        "Navic int, PRIMARY KEY (Vydejna_Id))"_s) >= 0);
        const QString copy = m_dir.filePath(u"Snapshot.dat"_s);
        // The snapshot writes into a copy, so m_mainSet keeps its definitions for the other slots.
        QVERIFY(QFile::copy(m_mainSet, copy));
        TStrukturaDB structure(copy);
        // Replaces the tvydejny entry in the copy with the definition the server holds now.
        structure.SnapshotDefinitions(u"tvydejny"_s);
        TDataFile file(copy, TDataFile::TAccess::ReadOnly);
        const QString entry = file.ReadText(u"Reinkarnace"_s, u"tvydejny"_s);
        // After the # line, the table name inside the stored CREATE becomes `%0:s`, the same
        // placeholder the cizi entry uses.
        QVERIFY2(entry.startsWith(u"#tvydejny\r\nCREATE TABLE `%0:s`"_s), qPrintable(entry));
        QVERIFY(entry.contains(u"`Navic`"_s));
        QVERIFY(entry.endsWith(u"/*\t*/\r\n"_s));
        // The other entries stay.
        QVERIFY(file.ValueExists(u"Reinkarnace"_s, u"tskupiny"_s));
    }

private:
    // The named test database every slot uses; initTestCase opens it.
    TTestDatabase m_db{u"strukturadb"_s};
    // Holds the settings files and is removed together with the test object.
    QTemporaryDir m_dir;
    QString m_mainSet;
};

QTEST_GUILESS_MAIN(TstStrukturaDB)
#include "tst_strukturadb.moc"
