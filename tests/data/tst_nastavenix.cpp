/*
 * Tests TNastaveniX, which keeps declared settings items and loads or saves them across a DAT
 * file, an INI file, a file-backed registry store, a shared table and a per-user table. Before
 * each test the files are removed and both tables are recreated with only their key columns, so
 * saving has to add every option column itself. The helpers configure every store, declare one
 * item of each kind in each store, and read values through the accessor matching each kind. Checks
 * then read the stored form back through the same file, registry and query classes that other code
 * uses.
 */
#include "TDialogScript.h"
#include "TTestDatabase.h"
#include "base/SeatFiles.h"
#include "base/TDataFile.h"
#include "base/TIniFile.h"
#include "base/TProgram.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TNastaveniX.h"
#include "base/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One declared item: its name, its store, the section used by the file stores (empty for the table
// and registry items below), and the control kind that decides the value type.
struct TDeclared
{
    QString name;
    TStoreType store;
    QString section;
    TVCLType type;
};

// One item of every kind in every store.
const QList<TDeclared> AllItems = {
    {u"DatChecked"_s, TStoreType::stDAT, u"Options"_s, TVCLType::tv_Checked},
    {u"DatIndex"_s, TStoreType::stDAT, u"Options"_s, TVCLType::tv_ItemIndex},
    {u"DatText"_s, TStoreType::stDAT, u"Terminal"_s, TVCLType::tv_Text},
    {u"GlobChecked"_s, TStoreType::stGlobalDB, {}, TVCLType::tv_Checked},
    {u"GlobValue"_s, TStoreType::stGlobalDB, {}, TVCLType::tv_Value},
    {u"GlobText"_s, TStoreType::stGlobalDB, {}, TVCLType::tv_Text},
    {u"GlobCaption"_s, TStoreType::stGlobalDB, {}, TVCLType::tv_Caption},
    {u"IniChecked"_s, TStoreType::stINI, u"System"_s, TVCLType::tv_Checked},
    {u"IniIndex"_s, TStoreType::stINI, u"System"_s, TVCLType::tv_ItemIndex},
    {u"IniText"_s, TStoreType::stINI, u"Con"_s, TVCLType::tv_Text},
    {u"RegText"_s, TStoreType::stREG, {}, TVCLType::tv_Text},
    {u"RegValue"_s, TStoreType::stREG, {}, TVCLType::tv_Value},
    {u"UserChecked"_s, TStoreType::stUserDB, {}, TVCLType::tv_Checked},
    {u"UserText"_s, TStoreType::stUserDB, {}, TVCLType::tv_Text},
};

// A value of the item's kind; the second set differs from the first in every item.
QVariant SampleValue(TVCLType type, bool second)
{
    // The first set uses true, 4242 and a text with quotes, a backslash and Czech letters, so
    // storage must carry them intact. The second set uses false, −7 and a plain text, so every
    // item differs between the sets.
    switch (type) {
    case TVCLType::tv_Checked:
        return !second;
    case TVCLType::tv_ItemIndex:
    case TVCLType::tv_Value:
        return second ? -7 : 4242;
    case TVCLType::tv_Caption:
    case TVCLType::tv_Text:
        break;
    }
    return second ? u"jiný"_s : u"O\"Brien \\ 'x' Žluťoučký"_s;
}

void ConfigureAllStores(TNastaveniX &component, TDbConnection *connection, int userId)
{
    // Points every store at its target: the connection, the shared table, the per-user table keyed
    // by u_id for the given user, the two file names and a registry key under the current user.
    component.SetConnection(connection);
    component.SetGlobalDB(u"tnastaveni"_s);
    component.SetUserDB(u"tuserset"_s, u"u_id"_s, userId);
    component.SetIniFile(u"Set.ini"_s);
    component.SetDatFile(u"LocalSet.dat"_s);
    component.SetRegistry(TRegistryRoot::CurrentUser, u"Software\\TorvikSQL"_s);
}

void DeclareAll(TNastaveniX &component, bool second)
{
    // Every item gets one sample set as its default. A load replaces a default only where a store
    // holds a value.
    for (const TDeclared &d : AllItems)
        component.Add(d.name, d.store, d.section, d.type, SampleValue(d.type, second));
}

QVariant ItemValue(TNastaveniX &component, const TDeclared &d)
{
    // Each item is read through the accessor of its kind, so the result has the same QVariant type
    // that SampleValue produces.
    switch (d.type) {
    case TVCLType::tv_Checked:
        return component.AsBoolean(d.name);
    case TVCLType::tv_ItemIndex:
    case TVCLType::tv_Value:
        return component.AsInteger(d.name);
    case TVCLType::tv_Caption:
    case TVCLType::tv_Text:
        break;
    }
    return component.AsString(d.name);
}

QStringList ColumnDefinition(const QString &table, const QString &column)
{
    TADOQueryX q;
    // The column's type, nullability and default are read from information_schema for the current
    // database. An unknown table or column gives an empty list, which tests use to show that no
    // column was added.
    if (!q.OpenFormat(u"SELECT COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT FROM "
                      "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                      "TABLE_NAME = \"%0:s\" AND COLUMN_NAME = \"%1:s\""_s,
                      {table, column})
        || !q.HasRecords())
        return {};
    return {q.AsString(u"COLUMN_TYPE"_s), q.AsString(u"IS_NULLABLE"_s),
            q.AsStringDef(u"COLUMN_DEFAULT"_s, u"<null>"_s)};
}

int RowCount(const QString &table)
{
    return int(OpenFmtInteger(u"SELECT COUNT(*) AS n FROM %0:s"_s, u"n"_s, {TSqlFragment{table}}));
}

} // namespace

class TstNastaveniX : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One temporary directory holds both the program folder and the registry store's folder
        // for the whole suite, so init can delete the settings files by their fixed names.
        QVERIFY(m_dir.isValid());
        TProgram::SetFolder(m_dir.path());
        RegistryStore::SetFolder(m_dir.filePath(u"config"_s));
        QVERIFY2(m_db.OpenAsProgram(), qPrintable(m_db.ErrorText()));
    }

    void cleanupTestCase()
    {
        // The connection and both folders are cleared so that nothing outlives the suite.
        TDbConnection::SetProgram(nullptr);
        TProgram::SetFolder({});
        RegistryStore::SetFolder({});
    }

    // Fresh stores: no files, and options tables without any option column.
    void init()
    {
        // The three settings files are removed by name; their paths follow from the folders set in
        // initTestCase.
        QFile::remove(LocalSetFileName());
        QFile::remove(SetIniFileName());
        QFile::remove(RegistryStore::FileName());
        // Each table keeps only its key columns, so every option column must be created by
        // SaveConf. The DDL statements affect no rows, hence the comparison with 0.
        QCOMPARE(ExecSQL(u"DROP TABLE IF EXISTS tnastaveni, tuserset"_s), 0);
        QCOMPARE(ExecSQL(u"CREATE TABLE tnastaveni (Nastaveni_id INT AUTO_INCREMENT PRIMARY KEY, "
                         "TiskFilter VARCHAR(250))"_s),
                 0);
        QCOMPARE(ExecSQL(u"CREATE TABLE tuserset (id INT AUTO_INCREMENT PRIMARY KEY, u_id INT)"_s),
                 0);
    }

    void everyStoreRoundTrips()
    {
        TNastaveniX saved;
        ConfigureAllStores(saved, m_db.Program(), 1);
        DeclareAll(saved, false);
        // The before and after signals each fire once per SaveConf call, not once per item or
        // store.
        QSignalSpy beforeSave(&saved, &TNastaveniX::OnNasBeforeSaveConf);
        QSignalSpy afterSave(&saved, &TNastaveniX::OnNasAfterSaveConf);
        QVERIFY(saved.SaveConf());
        QCOMPARE(beforeSave.count(), 1);
        QCOMPARE(afterSave.count(), 1);

        TNastaveniX loaded;
        ConfigureAllStores(loaded, m_db.Program(), 1);
        // The loading component is declared with the second set, so any first-set value it shows
        // after LoadConf must have come from the stores.
        DeclareAll(loaded, true);
        QVERIFY(loaded.LoadConf());
        for (const TDeclared &d : AllItems)
            QCOMPARE(ItemValue(loaded, d), SampleValue(d.type, false));

        // Where the values went, as the seats and the other routines read them.
        TDataFile dat(LocalSetFileName(), TDataFile::TAccess::ReadOnly);
        // The files and the registry are read directly to show the stored form: a checked item is
        // 1 in the INI file, and a number is text in the registry store.
        QCOMPARE(dat.ReadBool(u"Options"_s, u"DatChecked"_s, false), true);
        QCOMPARE(dat.ReadInteger(u"Options"_s, u"DatIndex"_s, 0), 4242);
        QCOMPARE(dat.ReadString(u"Terminal"_s, u"DatText"_s),
                 SampleValue(TVCLType::tv_Text, false).toString());
        const TIniFile ini(SetIniFileName());
        QCOMPARE(ini.ReadString(u"System"_s, u"IniChecked"_s), u"1"_s);
        QCOMPARE(ini.ReadInteger(u"System"_s, u"IniIndex"_s), 4242);
        RegistryStore registry;
        QVERIFY(registry.OpenKeyReadOnly(u"Software\\TorvikSQL"_s));
        QCOMPARE(registry.ReadString(u"RegValue"_s), u"4242"_s);
        // Each table has one row after saving, and the per-user row carries the user id.
        QCOMPARE(RowCount(u"tnastaveni"_s), 1);
        QCOMPARE(RowCount(u"tuserset"_s), 1);
        QCOMPARE(OpenFmtInteger(u"SELECT GlobChecked FROM tnastaveni"_s, u"GlobChecked"_s, {}), 1);
        QCOMPARE(OpenFmtInteger(u"SELECT u_id FROM tuserset"_s, u"u_id"_s, {}), 1);

        // Saving the other values updates the same rows.
        loaded.Clear();
        DeclareAll(loaded, true);
        QVERIFY(loaded.SaveConf());
        // The first component reloads and now shows the second set.
        QVERIFY(saved.LoadConf());
        for (const TDeclared &d : AllItems)
            QCOMPARE(ItemValue(saved, d), SampleValue(d.type, true));
        QCOMPARE(RowCount(u"tnastaveni"_s), 1);
        QCOMPARE(RowCount(u"tuserset"_s), 1);
    }

    void missingColumnIsAddedWithTheTypeOfItsControl_data()
    {
        QTest::addColumn<bool>("perUser");
        QTest::addColumn<TVCLType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("definition");
        QTest::addColumn<QString>("stored");
        // A checked item becomes an unsigned tinyint that is not null with default 0. Item index
        // and value become int, nullable without a default. A caption becomes varchar(50) and a
        // text varchar(250).
        const QStringList checked{u"tinyint(3) unsigned"_s, u"NO"_s, u"0"_s};
        const QStringList integer{u"int(11)"_s, u"YES"_s, u"NULL"_s};
        // Every kind is tried once for the shared table and once for the per-user table.
        for (bool perUser : {false, true}) {
            const char *table = perUser ? "per-user" : "shared";
            QTest::addRow("%s, checked true", table)
                << perUser << TVCLType::tv_Checked << QVariant(true) << checked << u"1"_s;
            QTest::addRow("%s, checked false", table)
                << perUser << TVCLType::tv_Checked << QVariant(false) << checked << u"0"_s;
            QTest::addRow("%s, caption", table)
                << perUser << TVCLType::tv_Caption << QVariant(u"Nápis"_s)
                << QStringList{u"varchar(50)"_s, u"YES"_s, u"NULL"_s} << u"Nápis"_s;
            QTest::addRow("%s, text", table)
                << perUser << TVCLType::tv_Text << QVariant(u"a\"b"_s)
                << QStringList{u"varchar(250)"_s, u"YES"_s, u"NULL"_s} << u"a\"b"_s;
            QTest::addRow("%s, item index", table)
                << perUser << TVCLType::tv_ItemIndex << QVariant(-1) << integer << u"-1"_s;
            // A value item given the text 42 still gets an integer column, and 42 is stored as a
            // number.
            QTest::addRow("%s, value from a text", table)
                << perUser << TVCLType::tv_Value << QVariant(u"42"_s) << integer << u"42"_s;
        }
    }

    void missingColumnIsAddedWithTheTypeOfItsControl()
    {
        QFETCH(bool, perUser);
        QFETCH(TVCLType, type);
        QFETCH(QVariant, value);
        QFETCH(QStringList, definition);
        QFETCH(QString, stored);
        const QString table = perUser ? u"tuserset"_s : u"tnastaveni"_s;
        TNastaveniX component;
        // User 3 is used so that the stored u_id can be told apart from a default of 0.
        ConfigureAllStores(component, m_db.Program(), 3);
        component.Add(u"Nova"_s, perUser ? TStoreType::stUserDB : TStoreType::stGlobalDB, {}, type,
                      value);
        QVERIFY(component.SaveConf());
        QCOMPARE(ColumnDefinition(table, u"Nova"_s), definition);
        TADOQueryX q;
        QVERIFY(q.OpenFormat(u"SELECT * FROM %0:s"_s, {TSqlFragment{table}}));
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.AsString(u"Nova"_s), stored);
        if (perUser)
            QCOMPARE(q.AsInteger(u"u_id"_s), 3);
    }

    // Two items saved into an empty table share the one row the first one inserted.
    void emptySharedTableGetsItsSingleRow()
    {
        TNastaveniX component;
        ConfigureAllStores(component, m_db.Program(), 0);
        component.Add(u"NaslCislo"_s, TStoreType::stGlobalDB, {}, TVCLType::tv_Value, 42);
        component.Add(u"openplatbacip"_s, TStoreType::stGlobalDB, {}, TVCLType::tv_Checked, true);
        QVERIFY(component.SaveConf());
        // The second save changes one value and must update the row inserted by the first save,
        // not add another.
        component.SetAsInteger(u"NaslCislo"_s, 43);
        QVERIFY(component.SaveConf());
        TADOQueryX q;
        QVERIFY(q.OpenText(u"SELECT * FROM tnastaveni"_s));
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.AsInteger(u"NaslCislo"_s), 43);
        QCOMPARE(q.AsInteger(u"openplatbacip"_s), 1);
    }

    void usersKeepTheirOwnRows()
    {
        for (int user : {1, 2}) {
            TNastaveniX component;
            ConfigureAllStores(component, m_db.Program(), user);
            // Each user saves a different text under the same item name, which gives one row per
            // user id.
            component.Add(u"Filtr"_s, TStoreType::stUserDB, {}, TVCLType::tv_Text,
                          u"uživatel %1"_s.arg(user));
            QVERIFY(component.SaveConf());
        }
        QCOMPARE(RowCount(u"tuserset"_s), 2);
        // Reloading in reverse order with no default shows that each component reads only its own
        // user's row.
        for (int user : {2, 1}) {
            TNastaveniX component;
            ConfigureAllStores(component, m_db.Program(), user);
            component.Add(u"Filtr"_s, TStoreType::stUserDB, {}, TVCLType::tv_Text);
            QVERIFY(component.LoadConf());
            // The lowercase name finds the item declared as Filtr.
            QCOMPARE(component.AsString(u"filtr"_s), u"uživatel %1"_s.arg(user));
        }
    }

    void unavailableStoresKeepValuesAndWriteNothing()
    {
        TNastaveniX component;
        // The table stores lack a connection, the per-user one also a user; the files and the
        // registry have no names.
        component.SetGlobalDB(u"tnastaveni"_s);
        // A user id of 0 means no user, so the per-user table is unavailable even when a
        // connection is set.
        component.SetUserDB(u"tuserset"_s, u"u_id"_s, 0);
        // With no registry root, the registry store is unavailable.
        component.SetRegistry(std::nullopt, u"Software\\TorvikSQL"_s);
        DeclareAll(component, false);
        // Unavailable stores do not make LoadConf fail; every item keeps its default.
        QVERIFY(component.LoadConf());
        for (const TDeclared &d : AllItems)
            QCOMPARE(ItemValue(component, d), SampleValue(d.type, false));
        QVERIFY(component.SaveConf());
        // Saving created no file in the program folder, no registry file and no column in the
        // shared table.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(RegistryStore::FileName()));
        QCOMPARE(ColumnDefinition(u"tnastaveni"_s, u"GlobText"_s), QStringList());

        // With a connection, the per-user table still waits for a user.
        component.SetConnection(m_db.Program());
        component.Clear();
        // Only an item for the per-user table is declared now, so the check below isolates that
        // store.
        component.Add(u"UserText"_s, TStoreType::stUserDB, {}, TVCLType::tv_Text, u"x"_s);
        QVERIFY(component.SaveConf());
        QCOMPARE(ColumnDefinition(u"tuserset"_s, u"UserText"_s), QStringList());
    }

    void missingEntriesKeepValuesAndAnEmptyTableGivesNull()
    {
        // The columns now exist but the table has no row.
        QCOMPARE(ExecSQL(u"ALTER TABLE tnastaveni ADD COLUMN GlobChecked TINYINT, ADD COLUMN "
                         "GlobValue INTEGER, ADD COLUMN GlobText VARCHAR(250)"_s),
                 0);
        TNastaveniX component;
        ConfigureAllStores(component, m_db.Program(), 1);
        DeclareAll(component, false);
        QVERIFY(component.LoadConf());
        for (const TDeclared &d : AllItems) {
            // Items whose columns exist in the empty table come back as NULL read through their
            // accessor: false, 0 or an empty text, replacing the default. Every other item keeps
            // its default, because its file or column is absent.
            const bool emptyColumn
                = d.name == u"GlobChecked"_s || d.name == u"GlobValue"_s || d.name == u"GlobText"_s;
            const QVariant expected = !emptyColumn                     ? SampleValue(d.type, false)
                                      : d.type == TVCLType::tv_Checked ? QVariant(false)
                                      : d.type == TVCLType::tv_Value   ? QVariant(0)
                                                                       : QVariant(QString());
            QCOMPARE(ItemValue(component, d), expected);
        }
        // Loading does not create the DAT file.
        QVERIFY(!QFileInfo::exists(LocalSetFileName()));
    }

    void lookupIgnoresCaseAndNamesTheMissingItem()
    {
        TNastaveniX component;
        component.Add(u"ConnString"_s, TStoreType::stINI, u"Con"_s, TVCLType::tv_Text, u"a"_s);
        QCOMPARE(component.Item(u"connstring"_s).ValueName(), u"ConnString"_s);
        QCOMPARE(component.Item(u"CONNSTRING"_s).AsString(), u"a"_s);
        // An undeclared name throws TNastaveniError, and the message quotes the name as it was
        // asked for.
        try {
            component.Item(u"NaslCislo"_s);
            QFAIL("no error for an item not declared");
        } catch (const TNastaveniError &error) {
            QCOMPARE(error.Message(), u"Nastavení \"NaslCislo\" nebylo nalezeno."_s);
        }
    }

    void activeItemIsReloadedOnLookup()
    {
        TNastaveniX component;
        component.SetIniFile(u"Set.ini"_s);
        TNastaveniItem &item
            = component.Add(u"ConnString"_s, TStoreType::stINI, u"Con"_s, TVCLType::tv_Text);
        // The INI file is changed behind the component's back.
        QVERIFY(TIniFile(SetIniFileName()).WriteString(u"Con"_s, u"ConnString"_s, u"první"_s));
        // An inactive item returns its in-memory value, empty here, and ignores the file.
        QCOMPARE(component.AsString(u"ConnString"_s), QString());
        // Once the item is active, each lookup rereads the store, so the second write is seen
        // without calling LoadConf.
        item.Active = true;
        QCOMPARE(component.AsString(u"ConnString"_s), u"první"_s);
        QVERIFY(TIniFile(SetIniFileName()).WriteString(u"Con"_s, u"ConnString"_s, u"druhý"_s));
        QCOMPARE(component.AsString(u"ConnString"_s), u"druhý"_s);
    }

    void storeNameFollowsValueNameOnlyWhenEqual()
    {
        TNastaveniX component;
        TNastaveniItem &same = component.Add(u"A"_s, TStoreType::stINI, {}, TVCLType::tv_Text);
        // While the store name equals the value name, renaming the value renames the stored entry
        // too.
        same.SetValueName(u"B"_s);
        QCOMPARE(same.StoreName(), u"B"_s);
        TNastaveniItem &own = component.Add(u"A"_s, TStoreType::stINI, {}, TVCLType::tv_Text);
        // Once the item has its own store name, a new value name no longer changes it.
        own.SetStoreName(u"Sloupec"_s);
        own.SetValueName(u"B"_s);
        QCOMPARE(own.StoreName(), u"Sloupec"_s);
        // An empty section is kept as "Data".
        QCOMPARE(same.Section(), u"Data"_s);
    }

    void displayNames()
    {
        TNastaveniX component;
        QObject control;
        control.setObjectName(u"editConn"_s);
        // A control adds its object name and class to the display name; the bracket shows the
        // store name, kind and store.
        component.Add(u"ConnString"_s, TStoreType::stINI, u"Con"_s, TVCLType::tv_Text, {},
                      &control);
        TNastaveniItem &renamed
            = component.Add(u"NaslCislo"_s, TStoreType::stGlobalDB, {}, TVCLType::tv_Value);
        renamed.SetStoreName(u"Nasl"_s);
        // An item without a name is shown by its index.
        component.Add({}, TStoreType::stDAT, {}, TVCLType::tv_Checked);
        QCOMPARE(component.At(0).DisplayName(),
                 u"ConnString, editConn(QObject) [ConnString, tv_Text, stINI]"_s);
        QCOMPARE(component.At(1).DisplayName(), u"NaslCislo [Nasl, tv_Value, stGlobalDB]"_s);
        QCOMPARE(component.At(2).DisplayName(), u"Bez názvu index 2"_s);
    }

    void damagedSettingsFileIsNotTakenForEmpty()
    {
        QFile file(LocalSetFileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A hundred bytes of x are not a valid DAT file. LoadConf throws TDataFileFormatError
        // instead of treating the file as empty and keeping the defaults.
        file.write(QByteArray(100, 'x'));
        file.close();
        TNastaveniX component;
        component.SetDatFile(u"LocalSet.dat"_s);
        component.Add(u"BezDotace"_s, TStoreType::stDAT, u"Options"_s, TVCLType::tv_Checked);
        QVERIFY_THROWS_EXCEPTION(TDataFileFormatError, component.LoadConf());
    }

    void failingTableIsReportedOncePerPass()
    {
        TNastaveniX component;
        component.SetConnection(m_db.Program());
        // The shared table named here does not exist.
        component.SetGlobalDB(u"chybi"_s);
        component.Add(u"A"_s, TStoreType::stGlobalDB, {}, TVCLType::tv_Value, 5);
        component.Add(u"B"_s, TStoreType::stGlobalDB, {}, TVCLType::tv_Text, u"b"_s);
        TDialogScript script;
        // Two items use the failing table, yet one box is expected per LoadConf pass and one more
        // for the SaveConf pass.
        script.Expect(u"chybi"_s, u"Ok"_s);
        QVERIFY(!component.LoadConf());
        // After the failed load, the item still holds its default of 5.
        QCOMPARE(component.AsInteger(u"A"_s), 5);
        script.Expect(u"chybi"_s, u"Ok"_s);
        QVERIFY(!component.SaveConf());
        QVERIFY2(script.Done(), qPrintable(script.Failures().join(u'\n')));
    }

private:
    // Shared by all tests; init clears the files inside it before each test.
    QTemporaryDir m_dir;
    TTestDatabase m_db{u"nastavenix"_s};
};

QTEST_GUILESS_MAIN(TstNastaveniX)
#include "tst_nastavenix.moc"
