/*
 * Tests RegistryStore, a registry-style key and value store that writes a TorvikSQL.ini file in
 * the folder given to SetFolder. init hands each test its own folder that does not exist yet, so
 * keys written by one test never reach the next. The tests show that key paths and value names
 * ignore case and accept either slash direction and leading or trailing separators. They also show
 * that OpenKey creates a missing key only when asked, that read-only keys refuse changes, and that
 * roots, parent keys and child keys keep separate values.
 */
#include "base/RegistryStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstRegistryStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // m_dir is created once per test object; if the temporary directory could not be made,
        // every test fails here.
        QVERIFY(m_dir.isValid());
        // A folder that does not exist yet, as on a fresh account.
        m_folder = m_dir.filePath(u"config-%1"_s.arg(++m_run));
        // The counter m_run makes each folder name unique, so the store always starts from
        // nothing.
        RegistryStore::SetFolder(m_folder);
    }

    // Clearing the folder after the last test leaves no global path into the temporary directory,
    // which QTemporaryDir removes when the test object is destroyed.
    void cleanupTestCase() { RegistryStore::SetFolder({}); }

    void valuesRoundTripUnderTheKey_data()
    {
        QTest::addColumn<QString>("value");
        // The rows cover semicolons and equals signs, surrounding quotes and blanks, characters
        // outside a single-byte code page, and a null string. All must read back unchanged.
        QTest::newRow("connection string")
            << u"Provider=MSDASQL.1;Persist Security Info=False;Data Source=velimo"_s;
        QTest::newRow("enclosing quotes and spaces") << u"  \"quoted\"  "_s;
        QTest::newRow("beyond CP1250") << u"Řeřicha ☺ 漢"_s;
        QTest::newRow("empty") << QString();
    }

    void valuesRoundTripUnderTheKey()
    {
        QFETCH(QString, value);
        {
            // The writer lives only in this block, so it has been destroyed before the file and
            // the read-back are checked.
            RegistryStore registry;
            QVERIFY(registry.OpenKey(u"Software\\TorvikSQL"_s, true));
            QVERIFY(registry.WriteString(u"ConnString"_s, value));
        }
        QVERIFY(QFileInfo::exists(m_folder + u"/TorvikSQL.ini"_s));
        QCOMPARE(RegistryStore::FileName(), m_folder + u"/TorvikSQL.ini"_s);
        RegistryStore registry;
        // The value is read back through a path with forward slashes, other case and a trailing
        // slash, and through value names in other case, so all of these must address the same key
        // and value.
        QVERIFY(registry.OpenKeyReadOnly(u"software/torviksql/"_s));
        QVERIFY(registry.ValueExists(u"CONNSTRING"_s));
        QCOMPARE(registry.ReadString(u"connstring"_s), value);
    }

    void typedValues()
    {
        RegistryStore registry;
        QVERIFY(registry.OpenKey(u"\\Software\\TorvikSQL"_s, true));
        // Integers, including negative ones, and bools round-trip. A missing name returns the
        // given default (7) or an empty string.
        QVERIFY(registry.WriteInteger(u"Pocet"_s, -42));
        QVERIFY(registry.WriteBool(u"Zapnuto"_s, true));
        QCOMPARE(registry.ReadInteger(u"pocet"_s, 7), -42);
        QCOMPARE(registry.ReadBool(u"ZAPNUTO"_s, false), true);
        QCOMPARE(registry.ReadInteger(u"Chybi"_s, 7), 7);
        QCOMPARE(registry.ReadString(u"Chybi"_s), QString());
        // ValueNames keeps the case the names were written with, not the case of later queries.
        QCOMPARE(registry.ValueNames(), (QStringList{u"Pocet"_s, u"Zapnuto"_s}));
        // Deleting by a name in other case removes the value.
        QVERIFY(registry.DeleteValue(u"POCET"_s));
        QVERIFY(!registry.ValueExists(u"Pocet"_s));
    }

    void missingKeyOpensOnlyWhenCreated()
    {
        RegistryStore registry;
        // With create false, a missing key fails to open. The store then rejects writes, returns
        // defaults on reads and creates no file.
        QVERIFY(!registry.OpenKey(u"Software\\TorvikSQL"_s, false));
        QVERIFY(!registry.OpenKeyReadOnly(u"Software\\TorvikSQL"_s));
        QVERIFY(!registry.WriteString(u"x"_s, u"y"_s));
        QCOMPARE(registry.ReadInteger(u"x"_s, 5), 5);
        QVERIFY(!QFileInfo::exists(RegistryStore::FileName()));

        QVERIFY(registry.OpenKey(u"Software\\TorvikSQL"_s, true));
        // CurrentPath keeps the path as it was passed to OpenKey.
        QCOMPARE(registry.CurrentPath(), u"Software\\TorvikSQL"_s);
        QVERIFY(registry.KeyExists(u"SOFTWARE\\torviksql"_s));
        // An ancestor of the open key exists as well, while a sibling that was never written does
        // not.
        QVERIFY(registry.KeyExists(u"Software"_s));
        QVERIFY(!registry.KeyExists(u"Software\\Jiny"_s));
    }

    void readOnlyKeyRefusesWrites()
    {
        RegistryStore writer;
        QVERIFY(writer.OpenKey(u"Software\\TorvikSQL"_s, true));
        QVERIFY(writer.WriteString(u"ConnString"_s, u"a"_s));
        RegistryStore reader;
        QVERIFY(reader.OpenKeyReadOnly(u"Software\\TorvikSQL"_s));
        // The reader's failed write and delete leave the writer's value in place.
        QVERIFY(!reader.WriteString(u"ConnString"_s, u"b"_s));
        QVERIFY(!reader.DeleteValue(u"ConnString"_s));
        QCOMPARE(writer.ReadString(u"ConnString"_s), u"a"_s);
    }

    void rootsAndKeysAreApart()
    {
        RegistryStore user;
        // A store for the LocalMachine root writes the same path without touching the root of a
        // default-constructed store.
        RegistryStore machine(TRegistryRoot::LocalMachine);
        QVERIFY(user.OpenKey(u"Software\\TorvikSQL"_s, true));
        QVERIFY(machine.OpenKey(u"Software\\TorvikSQL"_s, true));
        QVERIFY(user.WriteString(u"ConnString"_s, u"user"_s));
        QVERIFY(machine.WriteString(u"ConnString"_s, u"machine"_s));
        QCOMPARE(user.ReadString(u"ConnString"_s), u"user"_s);
        QCOMPARE(machine.ReadString(u"ConnString"_s), u"machine"_s);

        RegistryStore sub;
        QVERIFY(sub.OpenKey(u"Software\\TorvikSQL\\Okna"_s, true));
        // A child key does not see its parent's values.
        QVERIFY(!sub.ValueExists(u"ConnString"_s));
        QVERIFY(sub.WriteInteger(u"Sirka"_s, 350));

        // Deleting a key takes its sub-keys along, and nothing of the other root.
        QVERIFY(user.DeleteKey(u"software\\torviksql"_s));
        QVERIFY(!user.KeyExists(u"Software\\TorvikSQL\\Okna"_s));
        QVERIFY(!user.KeyExists(u"Software\\TorvikSQL"_s));
        // Deleting the key that the store has open also clears its CurrentPath.
        QCOMPARE(user.CurrentPath(), QString());
        QCOMPARE(machine.ReadString(u"ConnString"_s), u"machine"_s);
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;
    // Counts init calls to give each test its own folder name.
    int m_run = 0;
};

QTEST_GUILESS_MAIN(TstRegistryStore)
#include "tst_registrystore.moc"
