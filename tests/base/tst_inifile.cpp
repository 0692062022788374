/*
 * Tests an INI reader and writer against files laid out as a seat leaves them. Lookups ignore
 * case, trim blanks and take the first match. Writes keep comments, order and blank lines, change
 * only the lines they target, and refuse entries that would not read back. The file's own encoding
 * decides how it is read and written: CP1250 without a mark, or UTF-8 or UTF-16 with one. Two
 * objects on one file see each other's writes, and init removes the shared file before each test
 * function.
 */
#include "base/TIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened yields a marker unlike any file content, so a comparison also tells
// a missing file from an empty one.
QByteArray Contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes the bytes exactly as given, replacing any earlier content, so a test controls encoding
// and line ends.
void Store(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A Set.ini as a seat leaves it: comments, blank lines, odd spacing and a CP1250 letter.
const QByteArray SeatFile = "; written by hand\r\n"
                            "orphan=before any section\r\n"
                            "[Con]\r\n"
                            "ConnString = Provider=MSDASQL.1;Data Source=velimo \r\n"
                            "\r\n"
                            "[System]\r\n"
                            "; reader type\r\n"
                            "KlavCtecka=1\r\n"
                            "idt=\"  quoted  \"\r\n"
                            "Jmeno=\x8Elu\x9Dou\xE8k\xFD\r\n"
                            "KlavCtecka=2\r\n"
                            "\r\n"
                            "[con]\r\n"
                            "ConnString=second section of the same name\r\n";

} // namespace

class TstIniFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function: all tests share one folder, so removing the file gives each
    // one a fresh start.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(u"Set.ini"_s);
        QFile::remove(m_file);
    }

    void readsBySeatRules_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed, '=' inside the value")
            << u"Con"_s << u"ConnString"_s << u"Provider=MSDASQL.1;Data Source=velimo"_s;
        QTest::newRow("section and key in other case")
            << u"CON"_s << u"connstring"_s << u"Provider=MSDASQL.1;Data Source=velimo"_s;
        // KlavCtecka appears twice in System, and the first one wins.
        QTest::newRow("first of two equal keys") << u"System"_s << u"klavctecka"_s << u"1"_s;
        // Only one enclosing pair is removed, and the blanks inside it survive the trimming.
        QTest::newRow("one pair of quotes dropped") << u"System"_s << u"idt"_s << u"  quoted  "_s;
        QTest::newRow("CP1250 text") << u"System"_s << u"Jmeno"_s << u"Žluťoučký"_s;
        // Lines before the first header belong to no section, not even the empty name.
        QTest::newRow("line before any section") << u""_s << u"orphan"_s << u"<default>"_s;
        // A line starting with ';' is a comment even when it is looked up by its full text.
        QTest::newRow("comment is no key") << u"System"_s << u"; reader type"_s << u"<default>"_s;
        QTest::newRow("missing key") << u"System"_s << u"Nic"_s << u"<default>"_s;
        QTest::newRow("missing section") << u"Admin"_s << u"idt"_s << u"<default>"_s;
    }

    void readsBySeatRules()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Store(m_file, SeatFile);
        QCOMPARE(TIniFile(m_file).ReadString(section, key, u"<default>"_s), expected);
    }

    // Every reader falls back to its default, and reading must not create the file.
    void missingFileGivesDefaultsAndStaysMissing()
    {
        const TIniFile ini(m_file);
        QCOMPARE(ini.ReadString(u"Con"_s, u"ConnString"_s, u"d"_s), u"d"_s);
        QCOMPARE(ini.ReadInteger(u"System"_s, u"KlavCtecka"_s, 7), 7);
        QCOMPARE(ini.ReadBool(u"System"_s, u"x"_s, true), true);
        QCOMPARE(ini.ReadFloat(u"Tarmo"_s, u"Dot"_s, 22.5), 22.5);
        QVERIFY(ini.ReadSections().isEmpty());
        QVERIFY(!QFileInfo::exists(m_file));
    }

    void numbersRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<double>("decimal");
        // Defaults: integer -1, boolean true, decimal 50.
        QTest::newRow("decimal") << QByteArray(" 42 ") << 42 << true << 42.0;
        QTest::newRow("negative") << QByteArray("-3") << -3 << true << -3.0;
        QTest::newRow("zero") << QByteArray("0") << 0 << false << 0.0;
        // ReadInteger takes 0x and $ as hexadecimal, while ReadFloat refuses both and gives its
        // default.
        QTest::newRow("hex 0x") << QByteArray("0x1F") << 31 << true << 50.0;
        QTest::newRow("hex $") << QByteArray("$10") << 16 << true << 50.0;
        // ReadFloat accepts both comma and point, while ReadInteger refuses any fraction.
        QTest::newRow("decimal comma") << QByteArray("22,5") << -1 << true << 22.5;
        QTest::newRow("decimal point") << QByteArray("22.5") << -1 << true << 22.5;
        // Among these rows ReadBool gives false only for zero; for text and empty it matches the
        // default true.
        QTest::newRow("text") << QByteArray("abc") << -1 << true << 50.0;
        QTest::newRow("empty") << QByteArray("") << -1 << true << 50.0;
    }

    void numbersRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        QFETCH(double, decimal);
        Store(m_file, "[Tarmo]\r\nCastka=" + text + "\r\n");
        const TIniFile ini(m_file);
        QCOMPARE(ini.ReadInteger(u"Tarmo"_s, u"Castka"_s, -1), integer);
        QCOMPARE(ini.ReadBool(u"Tarmo"_s, u"Castka"_s, true), boolean);
        QCOMPARE(ini.ReadFloat(u"Tarmo"_s, u"Castka"_s, 50), decimal);
    }

    void writesCp1250AndCreatesTheFile()
    {
        TIniFile ini(m_file);
        QVERIFY(ini.WriteString(u"Admin"_s, u"SablImpSpoj"_s, u"Žluťoučký kůň"_s));
        QVERIFY(ini.WriteInteger(u"System"_s, u"KlavCtecka"_s, 1));
        QVERIFY(ini.WriteBool(u"System"_s, u"Zapnuto"_s, true));
        QVERIFY(ini.WriteFloat(u"Tarmo"_s, u"Dot"_s, 22.5));
        // A new file gets its sections in write order with no blank lines between them, booleans
        // as 1, a decimal comma and the value in CP1250 single bytes.
        QCOMPARE(Contents(m_file), QByteArray("[Admin]\r\n"
                                              "SablImpSpoj=\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2\r\n"
                                              "[System]\r\n"
                                              "KlavCtecka=1\r\n"
                                              "Zapnuto=1\r\n"
                                              "[Tarmo]\r\n"
                                              "Dot=22,5\r\n"));
        QCOMPARE(ini.ReadString(u"admin"_s, u"sablimpspoj"_s), u"Žluťoučký kůň"_s);
        QCOMPARE(ini.ReadFloat(u"Tarmo"_s, u"Dot"_s), 22.5);
    }

    void rewriteKeepsCommentsOrderAndLayout()
    {
        Store(m_file, SeatFile);
        TIniFile ini(m_file);
        // An existing key in other case: replaced in place under its stored spelling.
        QVERIFY(ini.WriteString(u"CON"_s, u"connstring"_s, u"velimo"_s));
        // A new key: after the section's last line, before the blank line.
        QVERIFY(ini.WriteString(u"system"_s, u"idt"_s, u"X1"_s));
        QVERIFY(ini.WriteString(u"System"_s, u"Nova"_s, u"n"_s));
        // DeleteKey matches case-insensitively and removes the whole Jmeno line.
        QVERIFY(ini.DeleteKey(u"SYSTEM"_s, u"jmeno"_s));
        // Only the first Con section is touched. The replaced line loses its original spacing, the
        // later same-named section keeps its ConnString, and the comments and the orphan line stay
        // where they were.
        QCOMPARE(Contents(m_file), QByteArray("; written by hand\r\n"
                                              "orphan=before any section\r\n"
                                              "[Con]\r\n"
                                              "ConnString=velimo\r\n"
                                              "\r\n"
                                              "[System]\r\n"
                                              "; reader type\r\n"
                                              "KlavCtecka=1\r\n"
                                              "idt=X1\r\n"
                                              "KlavCtecka=2\r\n"
                                              "Nova=n\r\n"
                                              "\r\n"
                                              "[con]\r\n"
                                              "ConnString=second section of the same name\r\n"));
    }

    void sectionsAndKeysListedOnceInFileOrder()
    {
        Store(m_file, SeatFile);
        TIniFile ini(m_file);
        // The later [con] header repeats Con in another case, so it is not listed again, and the
        // orphan line adds no section.
        QCOMPARE(ini.ReadSections(), (QStringList{u"Con"_s, u"System"_s}));
        // Keys are listed once each, in file order and under their stored spelling, so the second
        // KlavCtecka adds nothing.
        QCOMPARE(ini.ReadSection(u"system"_s),
                 (QStringList{u"KlavCtecka"_s, u"idt"_s, u"Jmeno"_s}));
        // Values come back as read: the first KlavCtecka, and idt without its quotes.
        QCOMPARE(ini.ReadSectionValues(u"System"_s),
                 (QStringList{u"KlavCtecka=1"_s, u"idt=  quoted  "_s, u"Jmeno=Žluťoučký"_s}));
        QVERIFY(ini.SectionExists(u"SYSTEM"_s));
        QVERIFY(ini.ValueExists(u"system"_s, u"IDT"_s));
        QVERIFY(!ini.ValueExists(u"Con"_s, u"idt"_s));

        QVERIFY(ini.EraseSection(u"system"_s));
        QCOMPARE(ini.ReadSections(), (QStringList{u"Con"_s}));
        // After the erase, Con's value must still read back unchanged.
        QCOMPARE(ini.ReadString(u"Con"_s, u"ConnString"_s),
                 u"Provider=MSDASQL.1;Data Source=velimo"_s);
        // A second erase finds no section and reports failure.
        QVERIFY(!ini.EraseSection(u"system"_s));
    }

    void entriesThatWouldBreakTheFileAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // A line break would let the value add a key line of its own.
        QTest::newRow("line break in value") << u"Con"_s << u"ConnString"_s << u"a\r\nb=c"_s;
        QTest::newRow("'=' in key") << u"Con"_s << u"a=b"_s << u"x"_s;
        // A key of blanks trims to nothing.
        QTest::newRow("empty key") << u"Con"_s << u" "_s << u"x"_s;
        QTest::newRow("comment key") << u"Con"_s << u";x"_s << u"x"_s;
        // A ']' would end the header early.
        QTest::newRow("']' in section") << u"Co]n"_s << u"x"_s << u"x"_s;
        // Written as "?" they would read back changed, or address another entry.
        QTest::newRow("section outside CP1250") << u"日本"_s << u"x"_s << u"x"_s;
        QTest::newRow("key outside CP1250") << u"Con"_s << u"☺"_s << u"x"_s;
        QTest::newRow("value outside CP1250") << u"Con"_s << u"ConnString"_s << u"DSN=日本"_s;
    }

    // A write that reports success reads back the same, and writing again changes nothing.
    void writesReadBack_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Blanks around section and key are dropped, so the write and both readings, raw and
        // trimmed, address one entry.
        QTest::newRow("blanks around the section") << u" Con "_s << u"ConnString"_s << u"x"_s;
        QTest::newRow("blanks around the key") << u"Con"_s << u"  Druhy "_s << u"x"_s;
        // Reading trims unquoted values, so these blanks come back only if the stored form
        // protects them.
        QTest::newRow("blanks around the value") << u"Con"_s << u"ConnString"_s << u"  a b "_s;
        // Reading drops one enclosing pair, so a value that already has one must still read back
        // whole.
        QTest::newRow("enclosing quotes") << u"Con"_s << u"ConnString"_s << u"\"DSN=a\""_s;
        QTest::newRow("enclosing apostrophes") << u"Con"_s << u"ConnString"_s << u"'a'"_s;
        // A lone quote is no enclosing pair and must come back as it is.
        QTest::newRow("one quote") << u"Con"_s << u"ConnString"_s << u"\""_s;
        QTest::newRow("empty") << u"Con"_s << u"ConnString"_s << QString();
        // A section name starting with '[' must not be confused with the header of Con.
        QTest::newRow("section like a header") << u"[Con"_s << u"x"_s << u"y"_s;
        QTest::newRow("Czech letters") << u"Čeština"_s << u"Řádek"_s << u"Žluťoučký kůň"_s;
    }

    void writesReadBack()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        Store(m_file, SeatFile);
        TIniFile ini(m_file);
        QVERIFY(ini.WriteString(section, key, value));
        QCOMPARE(ini.ReadString(section, key, u"<default>"_s), value);
        QCOMPARE(ini.ReadString(section.trimmed(), key.trimmed(), u"<default>"_s), value);
        const QByteArray once = Contents(m_file);
        QVERIFY(ini.WriteString(section, key, value));
        QCOMPARE(Contents(m_file), once);
    }

    void entriesThatWouldBreakTheFileAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        Store(m_file, SeatFile);
        TIniFile ini(m_file);
        // A refused write must leave every byte of the file untouched.
        QVERIFY(!ini.WriteString(section, key, value));
        QCOMPARE(Contents(m_file), SeatFile);
    }

    // A UTF-8 file with a mark stays UTF-8 with its mark, and in it characters outside CP1250 are
    // written instead of refused.
    void unicodeFileKeepsItsForm()
    {
        Store(m_file, "\xEF\xBB\xBF[Con]\r\nConnString=Řeř\xE2\x98\xBA\r\n");
        TIniFile ini(m_file);
        QCOMPARE(ini.ReadString(u"Con"_s, u"ConnString"_s), u"Řeř☺"_s);
        QVERIFY(ini.WriteString(u"Con"_s, u"Druhy"_s, u"☺"_s));
        QCOMPARE(Contents(m_file),
                 QByteArray(
                     "\xEF\xBB\xBF[Con]\r\nConnString=Řeř\xE2\x98\xBA\r\nDruhy=\xE2\x98\xBA\r\n"));
    }

    // Only the file's own mark is dropped on reading; a second one is text and stays.
    void secondMarkStaysThroughRewrites()
    {
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        const QByteArray bytes = "\xFF\xFE"_ba + QByteArray(utf16.encode(u"\uFEFFx=1\r\n"_s));
        Store(m_file, bytes);
        TIniFile ini(m_file);
        // The file has no Con section yet, so the write adds one after the existing line.
        QVERIFY(ini.WriteString(u"Con"_s, u"A"_s, u"1"_s));
        const QByteArray once = Contents(m_file);
        QVERIFY(once.startsWith(bytes));
        QVERIFY(ini.WriteString(u"Con"_s, u"A"_s, u"1"_s));
        QCOMPARE(Contents(m_file), once);
    }

    // Each object must see the other's writes, so neither may answer from content it read earlier.
    void twoObjectsSeeEachOthersWrites()
    {
        TIniFile first(m_file);
        TIniFile second(m_file);
        QVERIFY(first.WriteString(u"Con"_s, u"ConnString"_s, u"a"_s));
        QCOMPARE(second.ReadString(u"Con"_s, u"ConnString"_s), u"a"_s);
        QVERIFY(second.WriteString(u"Con"_s, u"ConnString"_s, u"b"_s));
        QCOMPARE(first.ReadString(u"Con"_s, u"ConnString"_s), u"b"_s);
    }

    // With the folder missing, the write must report failure.
    void unwritableFolderFails()
    {
        TIniFile ini(m_dir.filePath(u"missing-folder/Set.ini"_s));
        QVERIFY(!ini.WriteString(u"Con"_s, u"ConnString"_s, u"x"_s));
    }

private:
    // One folder serves the whole test object and is removed with it; init points m_file into it
    // again before each test.
    QTemporaryDir m_dir;
    QString m_file;
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
