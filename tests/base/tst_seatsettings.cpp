/*
 * Tests the settings helpers that read from the program folder: named statements in the main set
 * file, the Set.ini routines, registry reads, and number building with TNumberPattern.
 * initTestCase points TProgram and RegistryStore at a temporary folder and writes statements with
 * TDataFile; later tests read them back by section and key. The rows fix which section and key
 * pairs come back lower-cased and which come back as stored, and that each text ends in CR LF.
 * cleanupTestCase clears both folders so neither points into the removed directory.
 */
#include "base/SeatFiles.h"
#include "base/SetIni.h"
#include "base/NamedTexts.h"
#include "base/TDataFile.h"
#include "base/TNumberPattern.h"
#include "base/TProgram.h"
#include "base/RegistryStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstSeatSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TProgram::SetFolder(m_dir.path());
        // The registry goes into a config subfolder that does not exist yet.
        RegistryStore::SetFolder(m_dir.filePath(u"config"_s));

        // The shipped statements as the build packs them: mixed case, several lines.
        TDataFile mainSet(MainSetFileName());
        // WriteString must return a positive count to pass. QVERIFY inside the lambda returns only
        // from the lambda, so a failed store is recorded and the remaining stores still run.
        const auto store = [&](const QString &section, const QString &key, const QString &text) {
            QVERIFY(mainSet.WriteString(section, key, text) > 0);
        };
        // This statement spans two lines joined by CR LF and carries a %0:s placeholder, which the
        // reads must keep intact.
        store(u"SQLCommand"_s, u"RozpisObj"_s,
              u"SELECT * FROM tObjednavky\r\nWHERE Datum = \"%0:s\""_s);
        store(u"SQLCommand"_s, u"RozpisObj_C1"_s, u"SELECT KusuC1 FROM tObjednavky"_s);
        store(u"Default"_s, u"tChody"_s, u"INSERT INTO tchody VALUES (1, \"Oběd\")"_s);
        store(u"Faktury"_s, u"ZadaniPlateb"_s, u"INSERT INTO tPlatby VALUES (\"Faktura\")"_s);
        store(u"Faktury"_s, u"Seznam"_s, u"SELECT * FROM tFaktury"_s);
        store(u"SQLPrint"_s, u"ZadaniPlateb"_s, u"SELECT Castka FROM tPlatby"_s);
        store(u"Sablony"_s, u"c_tmp_sabl"_s, u"CREATE TABLE c_Tmp (A INT)"_s);
        store(u"Sablony"_s, u"RozpisSabl"_s, u"INSERT INTO tSablony VALUES (\"Pondělí\")"_s);
        store(u"Sablony"_s, u"RozpisSablDEL"_s, u"DELETE FROM tSablony WHERE Den = \"Po\""_s);
        store(u"C_SQL"_s, u"ImportBDE"_s, u"SELECT * FROM \"C:\\TVK\\Sezstrav.dbf\""_s);
    }

    void cleanupTestCase()
    {
        TProgram::SetFolder({});
        RegistryStore::SetFolder({});
    }

    void namedTextsByCaseRule_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Statements under SQLCommand come back lower-cased, quotes and placeholder included, with
        // CR LF after every line including the last.
        QTest::newRow("statement lower-cased, lines with CR LF")
            << u"SQLCommand"_s << u"RozpisObj"_s
            << u"select * from tobjednavky\r\nwhere datum = \"%0:s\"\r\n"_s;
        // Section and key names match in any case.
        QTest::newRow("names in other case")
            << u"sqlcommand"_s << u"ROZPISOBJ_C1"_s << u"select kusuc1 from tobjednavky\r\n"_s;
        // The Default section is returned with its case as stored.
        QTest::newRow("default contents unchanged")
            << u"Default"_s << u"tChody"_s << u"INSERT INTO tchody VALUES (1, \"Oběd\")\r\n"_s;
        // Faktury/ZadaniPlateb keeps its case, yet another Faktury key and the same key under
        // SQLPrint are lower-cased. The rule therefore depends on section and key together.
        QTest::newRow("invoice payments unchanged")
            << u"Faktury"_s << u"zadaniplateb"_s
            << u"INSERT INTO tPlatby VALUES (\"Faktura\")\r\n"_s;
        QTest::newRow("other invoice statement lower-cased")
            << u"Faktury"_s << u"Seznam"_s << u"select * from tfaktury\r\n"_s;
        QTest::newRow("same key in another section lower-cased")
            << u"SQLPrint"_s << u"ZadaniPlateb"_s << u"select castka from tplatby\r\n"_s;
        // The three Sablony keys and C_SQL/ImportBDE keep their case.
        QTest::newRow("c_tmp_sabl unchanged")
            << u"Sablony"_s << u"c_tmp_sabl"_s << u"CREATE TABLE c_Tmp (A INT)\r\n"_s;
        QTest::newRow("RozpisSabl unchanged") << u"Sablony"_s << u"RozpisSabl"_s
                                              << u"INSERT INTO tSablony VALUES (\"Pondělí\")\r\n"_s;
        QTest::newRow("RozpisSablDEL unchanged")
            << u"Sablony"_s << u"RozpisSablDEL"_s
            << u"DELETE FROM tSablony WHERE Den = \"Po\"\r\n"_s;
        QTest::newRow("ImportBDE unchanged")
            << u"C_SQL"_s << u"ImportBDE"_s << u"SELECT * FROM \"C:\\TVK\\Sezstrav.dbf\"\r\n"_s;
        // A missing key gives an empty string, without CR LF.
        QTest::newRow("missing entry") << u"SQLCommand"_s << u"Nic"_s << QString();
    }

    void namedTextsByCaseRule()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(ReadNamedText(section, key), expected);
        // The overload that names MainSet.dat must give the same texts as the one using the
        // default file.
        QCOMPARE(ReadNamedText(u"MainSet.dat"_s, section, key), expected);
    }

    void missingSettingsFileGivesEmptyText()
    {
        // Reading from a settings file that does not exist gives empty text and does not create
        // the file.
        QCOMPARE(ReadNamedText(m_dir.filePath(u"Jiny.dat"_s), u"SQLCommand"_s, u"RozpisObj"_s),
                 QString());
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"Jiny.dat"_s)));
    }

    void variantWithoutSubsidies()
    {
        // With true, the name gains _C1 (RozpisObj becomes RozpisObj_C1); with false, it is
        // returned unchanged.
        QCOMPARE(NamedTextVariant(u"RozpisObj"_s, true), u"RozpisObj_C1"_s);
        QCOMPARE(NamedTextVariant(u"RozpisObj"_s, false), u"RozpisObj"_s);
        QCOMPARE(ReadNamedText(u"SQLCommand"_s, NamedTextVariant(u"RozpisObj"_s, true)),
                 u"select kusuc1 from tobjednavky\r\n"_s);
    }

    void setIniRoutines()
    {
        // The file is removed first, so the reads below hit a missing Set.ini. They give empty
        // text, 0 when no default is passed, or the passed 22.5, and none of them creates the
        // file.
        QFile::remove(SetIniFileName());
        QCOMPARE(SetIniFileName(), m_dir.filePath(u"Set.ini"_s));
        QCOMPARE(ReadSetIniString(u"Con"_s, u"ConnString"_s), QString());
        QCOMPARE(ReadSetIniInteger(u"System"_s, u"KlavCtecka"_s), 0);
        QCOMPARE(ReadSetIniFloat(u"Tarmo"_s, u"Dot"_s, 22.5), 22.5);
        QVERIFY(!QFileInfo::exists(SetIniFileName()));

        // Writes create the file, and reads then ignore the case of section and key. A key absent
        // from an existing section still gives its default: Pos gives 1.
        QVERIFY(WriteSetIniString(u"Con"_s, u"ConnString"_s, u"Data Source=velimo"_s));
        QVERIFY(WriteSetIniInteger(u"Tarmo"_s, u"Neg"_s, 2));
        QCOMPARE(ReadSetIniString(u"CON"_s, u"connstring"_s), u"Data Source=velimo"_s);
        QCOMPARE(ReadSetIniInteger(u"tarmo"_s, u"NEG"_s, 1), 2);
        QCOMPARE(ReadSetIniInteger(u"Tarmo"_s, u"Pos"_s, 1), 1);
    }

    void registryRoutineCreatesTheKey()
    {
        // The key is not there yet, so the read returns empty text; the read-only open after it
        // shows the read left the key created.
        QCOMPARE(
            ReadRegistryString(TRegistryRoot::CurrentUser, TorvikRegistryKey(), u"ConnString"_s),
            QString());
        RegistryStore registry;
        QVERIFY(registry.OpenKeyReadOnly(u"Software\\TorvikSQL"_s));
        RegistryStore writer;
        // Because the key now exists, OpenKey without create succeeds.
        QVERIFY(writer.OpenKey(TorvikRegistryKey(), false));
        QVERIFY(writer.WriteString(u"ConnString"_s, u"Data Source=stary"_s));
        // The routine also matches the key path and value name in other case.
        QCOMPARE(ReadRegistryString(TRegistryRoot::CurrentUser, u"software\\torviksql"_s,
                                    u"connstring"_s),
                 u"Data Source=stary"_s);
    }

    void numberWithPrefixFillAndSuffix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        // The counter is padded on the left with the fill character to length digits and placed
        // between prefix and suffix: 7, fill 0, length 5 gives 00007, so F00007/24.
        QTest::newRow("filled") << u"F"_s << 7 << u"0"_s << 5 << u"/24"_s << u"F00007/24"_s;
        // A counter longer than length is never cut: 123456 keeps all six digits.
        QTest::newRow("longer than the length")
            << u"F"_s << 123456 << u"0"_s << 5 << u"/24"_s << u"F123456/24"_s;
        QTest::newRow("as long as the length")
            << u""_s << 12345 << u"0"_s << 5 << u""_s << u"12345"_s;
        // Only the first fill character repeats: 42 padded to length 4 gives **42 after VS.
        QTest::newRow("two-character fill uses the first")
            << u"VS"_s << 42 << u"*#"_s << 4 << u""_s << u"VS**42"_s;
        // An empty fill pads with 0: 3 to length 3 gives 003.
        QTest::newRow("empty fill fills with 0") << u""_s << 3 << u""_s << 3 << u""_s << u"003"_s;
        // CR and LF are removed from prefix and suffix, leaving F, 01 and /24.
        QTest::newRow("line breaks of prefix and suffix dropped")
            << u"F\r\n"_s << 1 << u"0"_s << 2 << u"\r\n/24"_s << u"F01/24"_s;
        // Length 0 leaves the counter as its plain digits, here 0.
        QTest::newRow("length 0") << u"A"_s << 0 << u"0"_s << 0 << u"B"_s << u"A0B"_s;
    }

    void numberWithPrefixFillAndSuffix()
    {
        QFETCH(QString, prefix);
        QFETCH(int, counter);
        QFETCH(QString, fill);
        QFETCH(int, length);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        // The fields are set directly, so Number builds its text from them alone.
        TNumberPattern pattern;
        pattern.prefix = prefix;
        pattern.counter = counter;
        pattern.fill = fill;
        pattern.length = length;
        pattern.suffix = suffix;
        QCOMPARE(pattern.Number(), expected);
    }

private:
    // Holds the program and registry folders for the whole test object and is removed with it.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstSeatSettings)
#include "tst_seatsettings.moc"
