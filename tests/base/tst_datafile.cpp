/*
 * Tests TDataFile and the single-call routines in DataFileRoutines against a settings file in a
 * temporary directory, comparing the bytes on disk with layouts built by SettingsFileBytes. Each
 * test starts with LocalSet.dat missing, and most tests then open it through TDataFile, which
 * creates it empty. The file is a chain of entries, each an 80-byte header (tag, 36-byte section,
 * 36-byte key, 32-bit length) followed by its data. Lookups compare names without regard to case
 * and stop at a bad tag by throwing, or quietly at a length that runs past the file. Writes
 * append, moving an existing entry to the end, and go to a new file that replaces the old one.
 */
#include "base/DataFileRoutines.h"
#include "base/TDataFile.h"

#include "SettingsFileBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using namespace SettingsFileBytes;

// A header with any length, followed by the given data.
QByteArray EntryWithLength(const QByteArray &section, const QByteArray &key, qint32 length,
                           const QByteArray &data)
{
    // The header is 4 + 36 + 36 + 4 = 80 bytes, and the tag 274 is 0x112, the tag a good entry
    // carries. The length is written exactly as given, so rows can pass one that is negative or
    // runs past the data that follows.
    const QByteArray header = Int32Le(274) + section.leftJustified(36, '\0')
                              + key.leftJustified(36, '\0') + Int32Le(length);
    // Header and data are passed through Xored separately, so each starts its own block, matching
    // the first byte that writesTheExactLayout finds plain in each.
    return Xored(header) + Xored(data);
}

QByteArray Contents(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be read gives a marker instead of empty bytes, so it never matches an
    // expected empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void Store(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList Keys(TDataFile &file)
{
    QStringList keys;
    // Entries are listed in file order as "Section/Key", with each name in the letter case it was
    // last written with.
    for (const TDataFile::THeader &entry : file.Entries())
        keys.append(entry.Section + u'/' + entry.Key);
    return keys;
}

// The message of the settings-file error the call throws; empty when it throws none.
QString ErrorOf(const std::function<void()> &call)
{
    try {
        // Only TDataFileError is caught, so any other exception still fails the test.
        call();
    } catch (const TDataFileError &e) {
        return e.Message();
    }
    return {};
}

using TNames = QList<QPair<QString, QString>>;

} // namespace

// m_dir lives as long as the test object, so every test shares one directory; init removes only
// LocalSet.dat from it.
class TstDataFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Removing the file leaves each test with a missing file, so opening it goes through the
        // create path.
        m_path = m_dir.filePath(u"LocalSet.dat"_s);
        QFile::remove(m_path);
    }

    void newFileIsCreatedEmptyAndGivesDefaults()
    {
        // Opening a missing file read-write creates it with zero bytes, and every typed read then
        // falls back to its default.
        TDataFile file(m_path);
        QVERIFY(QFileInfo::exists(m_path));
        QCOMPARE(QFileInfo(m_path).size(), 0);
        QCOMPARE(file.ReadString(u"Options"_s, u"Cesta"_s, u"C:/Strava"_s), u"C:/Strava"_s);
        QCOMPARE(file.ReadInteger(u"Options"_s, u"Pocet"_s, 7), 7);
        QCOMPARE(file.ReadBool(u"Options"_s, u"Zapnuto"_s, true), true);
        QVERIFY(file.ReadSection(u"Options"_s).isEmpty());
        QVERIFY(file.ReadStrings(u"Options"_s, u"Text"_s).isEmpty());
        QCOMPARE(file.ReadText(u"Options"_s, u"Text"_s), QString());
        QVERIFY(!file.ValueExists(u"Options"_s, TDataFile::AnyKey));
        QByteArray data = "left over";
        // A missing entry gives -1 and also clears the buffer that was passed in.
        QCOMPARE(file.ReadData(u"Options"_s, u"Cesta"_s, data), -1);
        QVERIFY(data.isEmpty());
    }

    void writesTheExactLayout()
    {
        {
            TDataFile file(m_path);
            // The returned count includes the terminating zero: "Příliš" is 6 bytes in CP1250,
            // plus 1 gives 7. An integer always takes 4 bytes and a bool 1.
            QCOMPARE(file.WriteString(u"Options"_s, u"Název"_s, u"Příliš"_s), 7);
            QCOMPARE(file.WriteInteger(u"Options"_s, u"Pocet"_s, -2), 4);
            QCOMPARE(file.WriteBool(u"Terminal"_s, u"Zapnuto"_s, true), 1);
            QCOMPARE(file.Entries().first().Position, 0);
        }
        const QByteArray bytes = Contents(m_path);
        // Offsets follow from the sizes: 80 + 7 = 87 for the second header and 87 + 80 + 4 = 171
        // for the third.
        QCOMPARE(bytes, Entry("Options", "N\xE1zev", "P\xF8\xEDli\x9A\0"_ba)
                            + Entry("Options", "Pocet", "\xFE\xFF\xFF\xFF"_ba)
                            + Entry("Terminal", "Zapnuto", "\x01"_ba));
        // The first byte of every block stays plain: the tag's low byte and each value's first.
        for (const qsizetype header : {0, 87, 171}) {
            // 0x12 is the low byte of the 0x112 tag. The next byte, 0x01, appears combined with
            // 'Q' by XOR.
            QCOMPARE(bytes.at(header), '\x12');
            QCOMPARE(bytes.at(header + 1), char(0x01 ^ 'Q'));
        }
        // Each value starts right after its header: 0 + 80, 87 + 80 and 171 + 80. 0xFE is the low
        // byte of -2 in little-endian order.
        QCOMPARE(bytes.at(80), 'P');
        QCOMPARE(bytes.at(167), '\xFE');
        QCOMPARE(bytes.at(251), '\x01');
    }

    void rewritingMovesTheEntryToTheEnd_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("same size") << QByteArray("\x05\x00\x00\x00", 4);
        QTest::newRow("longer") << QByteArray("a longer value");
        QTest::newRow("empty") << QByteArray();
    }

    void rewritingMovesTheEntryToTheEnd()
    {
        QFETCH(QByteArray, value);
        TDataFile file(m_path);
        file.WriteInteger(u"Options"_s, u"A"_s, 1);
        file.WriteInteger(u"Options"_s, u"B"_s, 2);
        file.WriteInteger(u"Terminal"_s, u"C"_s, 3);
        // The names differ from "Options"/"A" only in case, so the old entry is dropped and the
        // new one is appended under the new spelling. The call returns the data size, which is 0
        // for the empty row.
        QCOMPARE(file.WriteData(u"options"_s, u"a"_s, value), value.size());
        // Even a value of the same size is not rewritten in place: A disappears from the front,
        // and the untouched entries close up in order.
        QCOMPARE(Contents(m_path), Entry("Options", "B", Int32Le(2))
                                       + Entry("Terminal", "C", Int32Le(3))
                                       + Entry("options", "a", value));
        QByteArray read;
        QCOMPARE(file.ReadData(u"Options"_s, u"A"_s, read), value.size());
        QCOMPARE(read, value);
    }

    void anyKeyFindsTheFirstEntryOfItsSection_data()
    {
        QTest::addColumn<TNames>("entries");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exists");
        // The rows pass "$test" as the wildcard key. It matches any entry whose section equals
        // Options without regard to case, but "$TEST" is taken as an ordinary key and finds
        // nothing.
        QTest::newRow("empty file") << TNames{} << u"$test"_s << false;
        QTest::newRow("other section only")
            << TNames{{u"Terminal"_s, u"Port"_s}} << u"$test"_s << false;
        QTest::newRow("one entry")
            << TNames{{u"Terminal"_s, u"Port"_s}, {u"OPTIONS"_s, u"Pocet"_s}} << u"$test"_s << true;
        QTest::newRow("letter case matters")
            << TNames{{u"Options"_s, u"Pocet"_s}} << u"$TEST"_s << false;
    }

    void anyKeyFindsTheFirstEntryOfItsSection()
    {
        QFETCH(TNames, entries);
        QFETCH(QString, key);
        QFETCH(bool, exists);
        TDataFile file(m_path);
        for (const auto &[section, name] : entries)
            file.WriteInteger(section, name, 1);
        QCOMPARE(file.ValueExists(u"Options"_s, key), exists);
    }

    void eraseSectionKeepsTheOthersInOrder()
    {
        TDataFile file(m_path);
        file.WriteInteger(u"Options"_s, u"a"_s, 1);
        file.WriteInteger(u"Terminal"_s, u"x"_s, 2);
        file.WriteInteger(u"OPTIONS"_s, u"b"_s, 3);
        file.WriteString(u"Faktury"_s, u"y"_s, u"text"_s);
        file.WriteBool(u"options"_s, u"c"_s, true);
        file.WriteInteger(u"Terminal"_s, u"z"_s, 4);
        // All three spellings of Options are removed, and the count of removed entries is
        // returned. Terminal and Faktury keep their relative order.
        QCOMPARE(file.EraseSection(u"Options"_s), 3);
        QCOMPARE(Contents(m_path), Entry("Terminal", "x", Int32Le(2))
                                       + Entry("Faktury", "y", "text\0"_ba)
                                       + Entry("Terminal", "z", Int32Le(4)));
        // Erasing a section that is no longer there removes nothing and returns 0.
        QCOMPARE(file.EraseSection(u"Options"_s), 0);
    }

    void namesCompareIgnoringCase_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("otherSection");
        QTest::addColumn<QString>("otherKey");
        QTest::newRow("plain") << u"Options"_s << u"Pocet"_s << u"OPTIONS"_s << u"pOCET"_s;
        QTest::newRow("accented") << u"Čísla"_s << u"Žluť"_s << u"čÍSLA"_s << u"žLUŤ"_s;
    }

    void namesCompareIgnoringCase()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, otherSection);
        QFETCH(QString, otherKey);
        TDataFile file(m_path);
        file.WriteInteger(section, key, 41);
        // Case folding covers CP1250 letters too, such as Č/č and Ž/ž, not only ASCII.
        QCOMPARE(file.ReadInteger(otherSection, otherKey), 41);
        QCOMPARE(file.ReadSection(otherSection), QStringList{key});
        file.WriteInteger(otherSection, otherKey, 42);
        // Writing under the other spelling replaces the single entry, whose names now take the new
        // case, instead of adding a second one.
        QCOMPARE(Keys(file), QStringList{otherSection + u'/' + otherKey});
        QCOMPARE(file.ReadInteger(section, key), 42);
    }

    void nameLimits_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("accepted");
        // A name field is 36 bytes, so 35 bytes is the longest name accepted, presumably leaving
        // room for a terminating zero.
        const QString longest = u"K"_s.repeated(34) + u'z';
        QTest::newRow("35-byte key") << u"Options"_s << longest << true;
        // Each accented letter here takes one byte in CP1250, so 35 of them still fit.
        QTest::newRow("35 accented letters") << u"ř"_s.repeated(35) << u"Ž"_s.repeated(35) << true;
        QTest::newRow("36-byte key") << u"Options"_s << longest + u'x' << false;
        QTest::newRow("36-byte section") << u"S"_s.repeated(36) << u"Pocet"_s << false;
        // Characters that CP1250 cannot encode make the name invalid rather than being replaced.
        QTest::newRow("not in CP1250") << u"Options"_s << u"日本"_s << false;
        // The wildcard may only be used in lookups, never stored as a key.
        QTest::newRow("the wildcard key") << u"Options"_s << u"$test"_s << false;
    }

    void nameLimits()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, accepted);
        TDataFile file(m_path);
        file.WriteInteger(u"Options"_s, u"Zustane"_s, 9);
        const QByteArray before = Contents(m_path);
        // An accepted write returns 8, the 7 bytes of "hodnota" plus its zero. A rejected one
        // returns -1 and must leave the earlier entry byte for byte as it was.
        QCOMPARE(file.WriteString(section, key, u"hodnota"_s), accepted ? 8 : -1);
        if (accepted) {
            QCOMPARE(file.ReadSection(section).last(), key);
            QCOMPARE(file.ReadString(section, key), u"hodnota"_s);
        } else {
            QCOMPARE(Contents(m_path), before);
        }
    }

    void textsAndLines_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("string");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF inside")
            << "SELECT *\r\nFROM tcenik\0"_ba << u"SELECT *\r\nFROM tcenik"_s
            << QStringList{u"SELECT *"_s, u"FROM tcenik"_s};
        QTest::newRow("final CR LF")
            << "a\r\nb\r\n\0"_ba << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("LF and CR alone")
            << "a\nb\rc\0"_ba << u"a\nb\rc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        // "\n\r" counts as two line ends (LF, then CR alone), so it leaves an empty line between b
        // and c. A final CR LF adds no empty last line.
        QTest::newRow("empty lines") << "a\r\n\r\nb\n\rc\0"_ba << u"a\r\n\r\nb\n\rc"_s
                                     << QStringList{u"a"_s, u""_s, u"b"_s, u""_s, u"c"_s};
        // Strings and lines end at the first zero byte, so the "c\r\n" after it is never read.
        QTest::newRow("stops at zero")
            << "a\r\nb\0c\r\n"_ba << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("no terminator") << "plain"_ba << u"plain"_s << QStringList{u"plain"_s};
        QTest::newRow("accented") << "\x9Alu\x9D\r\n\xE8\xED\0"_ba << u"šluť\r\nčí"_s
                                  << QStringList{u"šluť"_s, u"čí"_s};
        // A stored value that is only a zero byte reads as an empty string, not as the default,
        // because the entry exists.
        QTest::newRow("empty string") << "\0"_ba << QString() << QStringList();
    }

    void textsAndLines()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, string);
        QFETCH(QStringList, lines);
        TDataFile file(m_path);
        file.WriteData(u"SQLCommand"_s, u"Cenik"_s, data);
        QCOMPARE(file.ReadString(u"SQLCommand"_s, u"Cenik"_s, u"default"_s), string);
        QCOMPARE(file.ReadStrings(u"SQLCommand"_s, u"Cenik"_s), lines);
        const QString text = file.ReadText(u"SQLCommand"_s, u"Cenik"_s);
        // ReadText puts CR LF after every line, including the last, so "a\nb\rc" comes back as
        // "a\r\nb\r\nc\r\n". No lines gives an empty string.
        QCOMPARE(text, lines.isEmpty() ? QString() : lines.join(u"\r\n"_s) + u"\r\n"_s);
    }

    void wrongTagIsInvalidFileFormat()
    {
        // The last argument sets the second entry's tag to 275 instead of 274.
        Store(m_path,
              Entry("Options", "Pocet", Int32Le(5)) + Entry("Options", "Dalsi", Int32Le(6), 275));
        TDataFile file(m_path);
        // Found before the bad header is reached.
        QCOMPARE(file.ReadInteger(u"Options"_s, u"Pocet"_s), 5);
        const QString invalid = u"Invalid file format."_s;
        // Every lookup that has to pass the bad header fails with this message, and so does a
        // write, which needs to search for an existing entry before appending.
        QCOMPARE(ErrorOf([&] { file.ReadInteger(u"Options"_s, u"Dalsi"_s); }), invalid);
        QCOMPARE(ErrorOf([&] { file.ReadSection(u"Terminal"_s); }), invalid);
        QCOMPARE(ErrorOf([&] { file.WriteInteger(u"Options"_s, u"Nova"_s, 1); }), invalid);
        QCOMPARE(ErrorOf([&] { ReadDataFileText(m_path, u"Default"_s, u"tcenik"_s); }), invalid);
        // ValueExists throws the specific format error type, so callers can catch it apart from
        // other settings-file errors.
        QVERIFY_THROWS_EXCEPTION(TDataFileFormatError, file.ValueExists(u"Faktury"_s, u"x"_s));

        // 0x10112 has the right low 16 bits, so this rejection shows the whole 32-bit tag is
        // compared, even for the first entry.
        Store(m_path, Entry("Options", "Pocet", Int32Le(5), 0x112 + 0x10000));
        TDataFile first(m_path);
        QCOMPARE(ErrorOf([&] { first.ValueExists(u"Options"_s, u"Pocet"_s); }), invalid);
    }

    void corruptLengthEndsTheLookup_data()
    {
        QTest::addColumn<qint32>("length");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("negative") << -1 << "12345678"_ba;
        QTest::newRow("most negative") << std::numeric_limits<qint32>::min() << "12345678"_ba;
        QTest::newRow("one past the end") << 9 << "12345678"_ba;
        QTest::newRow("largest") << std::numeric_limits<qint32>::max() << "12345678"_ba;
        QTest::newRow("file cut short") << 8 << "12345"_ba;
    }

    void corruptLengthEndsTheLookup()
    {
        QFETCH(qint32, length);
        QFETCH(QByteArray, data);
        // Entry A is whole. B's length is negative, or runs past the 8 data bytes that follow it,
        // or past the 5 bytes left when the file is cut short.
        Store(m_path,
              Entry("Options", "A", Int32Le(1)) + EntryWithLength("Options", "B", length, data));
        TDataFile file(m_path);
        // A corrupt length ends the search without an error, so only entries before it are found
        // and reads fall back to their defaults.
        QVERIFY(file.ValueExists(u"Options"_s, u"A"_s));
        QVERIFY(!file.ValueExists(u"Options"_s, u"B"_s));
        QCOMPARE(file.ReadSection(u"Options"_s), QStringList{u"A"_s});
        QCOMPARE(file.ReadInteger(u"Options"_s, u"B"_s, 77), 77);
    }

    // A crash in the middle of an older writer's append, or a cut copy, leaves bytes after the
    // last whole entry. A value put after them would be out of every lookup's reach.
    void damagedTail_data()
    {
        QTest::addColumn<QByteArray>("tail");
        // Cases: 30 of 80 header bytes; data missing 4 bytes; a length far past the file; a
        // negative length; a single byte too short to be a header.
        QTest::newRow("half a header") << Entry("Options", "B", Int32Le(2)).left(30);
        QTest::newRow("cut in the data") << Entry("Options", "B", "123456789"_ba).chopped(4);
        QTest::newRow("length near 2 GiB")
            << EntryWithLength("Options", "B", std::numeric_limits<qint32>::max() - 40, "x"_ba);
        QTest::newRow("negative length") << EntryWithLength("Options", "B", -80, "12345678"_ba);
        QTest::newRow("one stray byte") << "\x01"_ba;
    }

    void damagedTail()
    {
        QFETCH(QByteArray, tail);
        const QByteArray whole = Entry("Options", "A", Int32Le(1));
        const QByteArray damaged = whole + tail;
        Store(m_path, damaged);

        // In Refuse mode a damaged file is read as it is but never changed.
        TDataFile refusing(m_path, TDataFile::TAccess::ReadWrite, TDataFile::TDamagedTail::Refuse);
        // DamagedTail gives the offset where the whole entries end: one 80-byte header plus 4
        // bytes of data, 84.
        QCOMPARE(refusing.DamagedTail(), std::optional<qint64>(whole.size()));
        QCOMPARE(refusing.ReadInteger(u"Options"_s, u"A"_s), 1);
        // Any change is refused with -1. The reason goes to LastError instead of being thrown.
        QCOMPARE(refusing.WriteInteger(u"Options"_s, u"C"_s, 7), -1);
        QVERIFY2(refusing.LastError().contains(u"damaged"_s), qPrintable(refusing.LastError()));
        QVERIFY(!refusing.DeleteEntry(u"Options"_s, u"A"_s));
        QCOMPARE(refusing.EraseSection(u"Options"_s), 0);
        // The refused write, delete and erase leave every byte on disk, the tail included.
        QCOMPARE(Contents(m_path), damaged);

        QStringList notices;
        // The repair notice hook is static, so the lambda applies to every TDataFile until it is
        // cleared. It is cleared on the next line but two because the lambda refers to this test's
        // local list.
        TDataFile::SetRepairNotice([&](const QString &notice) { notices.append(notice); });
        // The default mode repairs the file on the first write. It keeps a copy of the damaged
        // file beside it, cuts off the tail, appends the new entry and reports the copy once
        // through the hook.
        TDataFile seat(m_path);
        QCOMPARE(seat.WriteInteger(u"Options"_s, u"C"_s, 7), 4);
        TDataFile::SetRepairNotice({});
        QCOMPARE(seat.ReadInteger(u"Options"_s, u"C"_s), 7);
        QCOMPARE(seat.DamagedTail(), std::nullopt);
        // After repair, C follows A directly, so lookups reach it instead of stopping at the tail.
        QCOMPARE(Contents(m_path), whole + Entry("Options", "C", Int32Le(7)));
        const QStringList copies
            = QDir(m_dir.path()).entryList({u"LocalSet.dat.damaged-*"_s}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(Contents(m_dir.filePath(copies.first())), damaged);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(copies.first()), qPrintable(notices.first()));

        // Whole again: later writes neither copy nor tell.
        QCOMPARE(seat.WriteInteger(u"Options"_s, u"C"_s, 8), 4);
        QCOMPARE(QDir(m_dir.path()).entryList({u"LocalSet.dat.damaged-*"_s}, QDir::Files), copies);
        QCOMPARE(notices.size(), 1);
        // The copies are removed so that changesReplaceTheWholeFile, which expects LocalSet.dat to
        // be the only file in the shared directory, still passes.
        for (const QString &copy : copies)
            QFile::remove(m_dir.filePath(copy));
    }

    // Changes go to a new file that replaces the old one when complete: nothing is left beside
    // it, and an object that holds the file open sees the new content.
    void changesReplaceTheWholeFile()
    {
        TDataFile holder(m_path);
        holder.WriteString(u"Options"_s, u"A"_s, u"první"_s);
        TDataFile other(m_path);
        // Two objects on one path: other sees the entry holder wrote, so the erase removes both A
        // and B and returns 2.
        QCOMPARE(other.WriteString(u"Options"_s, u"B"_s, u"druhý"_s), 6);
        QCOMPARE(other.EraseSection(u"Options"_s), 2);
        // holder reads the file as it now is, not what was there when it was opened.
        QCOMPARE(holder.ReadSection(u"Options"_s), QStringList());
        // Hidden files are listed too, so a leftover temporary file from the replacement would
        // make this comparison fail.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"LocalSet.dat"_s});
        QCOMPARE(QFileInfo(m_path).size(), 0);
    }

    void typedReadsOfOtherLengths_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint32>("integer");
        QTest::addColumn<bool>("boolean");
        // Integers need at least 4 bytes and read only the first 4, little-endian: 00 01 00 80
        // gives 0x80000100. Bools need at least 1 byte and test only the first, so 02 gives true
        // and 00 gives false. Shorter data gives the default.
        QTest::newRow("empty") << QByteArray() << 99 << true;
        QTest::newRow("one zero byte") << "\0"_ba << 99 << false;
        QTest::newRow("three bytes") << "\x02\x01\x01"_ba << 99 << true;
        QTest::newRow("exact") << "\x01\x02\x00\x00"_ba << 0x201 << true;
        QTest::newRow("longer") << "\x00\x01\x00\x80\xff\xff\xff\xff"_ba << qint32(0x80000100)
                                << false;
    }

    void typedReadsOfOtherLengths()
    {
        QFETCH(QByteArray, data);
        QFETCH(qint32, integer);
        QFETCH(bool, boolean);
        TDataFile file(m_path);
        file.WriteData(u"Options"_s, u"Hodnota"_s, data);
        QCOMPARE(file.ReadInteger(u"Options"_s, u"Hodnota"_s, 99), integer);
        QCOMPARE(file.ReadBool(u"Options"_s, u"Hodnota"_s, true), boolean);
    }

    void readStreamReplacesTheStreamContents()
    {
        TDataFile file(m_path);
        file.WriteData(u"Default"_s, u"tcenik"_s, "raw\0bytes"_ba);
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        stream.write("older and longer contents");
        // The stream is truncated to the value, not overwritten from its current position, and
        // left at position 0. The 9 bytes include the embedded zero.
        QCOMPARE(file.ReadStream(u"DEFAULT"_s, u"TCENIK"_s, stream), 9);
        QCOMPARE(stream.pos(), 0);
        QCOMPARE(stream.readAll(), "raw\0bytes"_ba);
        // A missing entry returns -1 and still empties the stream.
        QCOMPARE(file.ReadStream(u"Default"_s, u"tchody"_s, stream), -1);
        QCOMPARE(stream.size(), 0);
    }

    void openFailuresAndReadOnlyFiles()
    {
        const QString nowhere = m_dir.filePath(u"missing/LocalSet.dat"_s);
        // The constructor throws when it cannot create the file, here because the directory
        // "missing" does not exist.
        QVERIFY(ErrorOf([&] {
                    TDataFile file(nowhere);
                }).startsWith(u"Cannot create file \"%1\"."_s.arg(nowhere)));
        // Read-only access never creates a file, so a missing one is an error, and nothing is left
        // on disk afterwards.
        QVERIFY(ErrorOf([&] {
                    TDataFile file(m_path, TDataFile::TAccess::ReadOnly);
                }).startsWith(u"Cannot open file"_s));
        QVERIFY(!QFileInfo::exists(m_path));

        TDataFile(m_path).WriteInteger(u"Options"_s, u"Pocet"_s, 3);
        const QByteArray before = Contents(m_path);
        TDataFile file(m_path, TDataFile::TAccess::ReadOnly);
        QCOMPARE(file.ReadInteger(u"Options"_s, u"Pocet"_s), 3);
        // A read-only object rejects every change the same way Refuse mode does: -1, false and 0,
        // with the bytes unchanged.
        QCOMPARE(file.WriteInteger(u"Options"_s, u"Pocet"_s, 4), -1);
        QVERIFY(!file.DeleteEntry(u"Options"_s, u"Pocet"_s));
        QCOMPARE(file.EraseSection(u"Options"_s), 0);
        QCOMPARE(Contents(m_path), before);
    }

    void everyLookupSeesTheFileAsItIsNow()
    {
        TDataFile reader(m_path);
        reader.WriteInteger(u"Options"_s, u"Pocet"_s, 1);
        QCOMPARE(reader.ReadInteger(u"Options"_s, u"Pocet"_s), 1);
        // The change made by the single-call routine shows through the open reader at its next
        // lookup.
        WriteDataFileInteger(m_path, u"Options"_s, u"Pocet"_s, 2);
        QCOMPARE(reader.ReadInteger(u"Options"_s, u"Pocet"_s), 2);
        TDataFile(m_path).DeleteEntry(u"Options"_s, u"Pocet"_s);
        QVERIFY(!reader.ValueExists(u"Options"_s, u"Pocet"_s));
    }

    void singleCallRoutines()
    {
        // The read routines return their defaults for a missing file and, as the check after them
        // shows, do not create it.
        QCOMPARE(ReadDataFileInteger(m_path, u"Options"_s, u"Pocet"_s, 12), 12);
        QCOMPARE(ReadDataFileBool(m_path, u"Options"_s, u"Zapnuto"_s, true), true);
        QVERIFY(ReadDataFileSection(m_path, u"Options"_s).isEmpty());
        QCOMPARE(ReadDataFileText(m_path, u"SQLCommand"_s, u"Cenik"_s), QString());
        QVERIFY(!QFileInfo::exists(m_path));

        QCOMPARE(WriteDataFileInteger(m_path, u"Options"_s, u"Pocet"_s, -5), 4);
        QCOMPARE(WriteDataFileBool(m_path, u"Options"_s, u"Zapnuto"_s, false), 1);
        // "Select Čas\r\nFROM x" is 18 characters, one CP1250 byte each, plus the terminating
        // zero, which gives 19.
        QCOMPARE(
            WriteDataFileString(m_path, u"SQLCommand"_s, u"Cenik"_s, u"Select Čas\r\nFROM x"_s),
            19);
        QCOMPARE(ReadDataFileInteger(m_path, u"options"_s, u"pocet"_s, 12), -5);
        QCOMPARE(ReadDataFileBool(m_path, u"Options"_s, u"Zapnuto"_s, true), false);
        QCOMPARE(ReadDataFileSection(m_path, u"Options"_s),
                 (QStringList{u"Pocet"_s, u"Zapnuto"_s}));
        QCOMPARE(ReadDataFileText(m_path, u"SQLCommand"_s, u"Cenik"_s),
                 u"Select Čas\r\nFROM x\r\n"_s);
        // TTextCase changes the case of the whole text, accented letters included.
        QCOMPARE(ReadDataFileText(m_path, u"SQLCommand"_s, u"Cenik"_s, TTextCase::Lower),
                 u"select čas\r\nfrom x\r\n"_s);
        QCOMPARE(ReadDataFileText(m_path, u"SQLCommand"_s, u"Cenik"_s, TTextCase::Upper),
                 u"SELECT ČAS\r\nFROM X\r\n"_s);
    }

private:
    QTemporaryDir m_dir;
    // Set again by init for each test, always to LocalSet.dat inside m_dir.
    QString m_path;
};

QTEST_GUILESS_MAIN(TstDataFile)
#include "tst_datafile.moc"
