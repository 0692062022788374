/*
 * Drives the datafile command-line tool as a child process and checks its exit code, standard
 * output, error text and the exact bytes it leaves on disk. Each test starts from an emptied
 * temporary folder holding the path MainSet.dat. Run feeds stdin bytes to the tool and gathers the
 * results into a TRun, and expected file contents are built with Entry and Int32Le. Failure cases
 * also check that existing files keep their bytes and that no extra file appears, so a refused
 * command must leave no partial output behind. One test writes a file through TDataFile directly
 * and checks that unpack followed by pack gives back the same bytes.
 */
#include "base/TDataFile.h"

#include "SettingsFileBytes.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using namespace SettingsFileBytes;

// A file that cannot be opened yields a marker text, so a comparison fails with a visible value
// instead of matching an empty expectation.
QByteArray Contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Parent folders are created first and earlier content is truncated. A failing QVERIFY or QCOMPARE
// only returns from this helper, but the test is already marked as failed.
void Store(const QString &fileName, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(fileName).path()));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Exit stays -1 when the tool did not start, timed out or crashed, so every comparison with 0, 1
// or 2 fails.
struct TRun
{
    int Exit = -1;
    // Kept as raw bytes because get prints entry data that can contain zero bytes.
    QByteArray Out;
    // Decoded as UTF-8 so tests can search it for message fragments.
    QString Err;
};

// Source files of a folder: relative path and contents.
using TSources = QList<QPair<QString, QByteArray>>;

} // namespace

class TstDataFileTool : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so files left by an earlier row cannot
    // satisfy or disturb the next one.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
        m_file = m_dir.filePath(u"MainSet.dat"_s);
    }

    // put takes the entry's value from stdin and appends new entries in call order. Section and
    // key lookup ignores case: OPTIONS/název replaces Options/Název, and the entry keeps the new
    // spelling.
    void putGetListDelete()
    {
        QCOMPARE(Run({u"put"_s, m_file, u"Options"_s, u"Název"_s}, "C:\\Strava\0"_ba).Exit, 0);
        QCOMPARE(Run({u"put"_s, m_file, u"Options"_s, u"Pocet"_s}, Int32Le(3)).Exit, 0);
        QCOMPARE(Run({u"put"_s, m_file, u"SQLCommand"_s, u"Cenik"_s}, "select 1\0"_ba).Exit, 0);
        // A key given on the command line as UTF-8 is stored in the file's single-byte encoding,
        // which is why the expected key uses an escaped byte.
        QCOMPARE(Contents(m_file), Entry("Options", "N\xE1zev", "C:\\Strava\0"_ba)
                                       + Entry("Options", "Pocet", Int32Le(3))
                                       + Entry("SQLCommand", "Cenik", "select 1\0"_ba));

        // Replacing moves the entry to the end.
        QCOMPARE(Run({u"put"_s, m_file, u"OPTIONS"_s, u"název"_s}, "D:\0"_ba).Exit, 0);
        // list prints section, key and data length separated by tabs. Pocet has 4 bytes, Cenik has
        // 9 including its zero, and the replaced entry is now last with 3 bytes for "D:" plus its
        // zero.
        TRun list = Run({u"list"_s, m_file});
        QCOMPARE(list.Exit, 0);
        QCOMPARE(QString::fromUtf8(list.Out),
                 u"Options\tPocet\t4\nSQLCommand\tCenik\t9\nOPTIONS\tnázev\t3\n"_s);

        // get writes the stored bytes unchanged to standard output, including the terminating
        // zero.
        TRun get = Run({u"get"_s, m_file, u"sqlcommand"_s, u"CENIK"_s});
        QCOMPARE(get.Exit, 0);
        QCOMPARE(get.Out, "select 1\0"_ba);

        QCOMPARE(Run({u"delete"_s, m_file, u"Options"_s, u"Pocet"_s}).Exit, 0);
        // A missing entry gives exit code 1 with no output and no message, unlike the failures in
        // failuresAndUsage, which all write to standard error.
        TRun missing = Run({u"get"_s, m_file, u"Options"_s, u"Pocet"_s});
        QCOMPARE(missing.Exit, 1);
        QVERIFY(missing.Out.isEmpty());
        QVERIFY(missing.Err.isEmpty());
        // Deleting an entry that is already gone also exits with 1.
        QCOMPARE(Run({u"delete"_s, m_file, u"Options"_s, u"Pocet"_s}).Exit, 1);
        QCOMPARE(Contents(m_file), Entry("SQLCommand", "Cenik", "select 1\0"_ba)
                                       + Entry("OPTIONS", "n\xE1zev", "D:\0"_ba));
    }

    // Each row gives the arguments, the expected exit code and a fragment of the error text. Exit
    // code 2 marks usage errors and 1 marks runtime failures.
    void failuresAndUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        // @ stands for the test's folder.
        QTest::newRow("no command") << QStringList{} << 2 << u"Usage: datafile"_s;
        QTest::newRow("unknown command")
            << QStringList{u"show"_s, u"@/good.dat"_s} << 2 << u"Usage:"_s;
        QTest::newRow("missing key")
            << QStringList{u"get"_s, u"@/good.dat"_s, u"Options"_s} << 2 << u"Usage:"_s;
        QTest::newRow("missing file")
            << QStringList{u"list"_s, u"@/none.dat"_s} << 1 << u"Cannot open file"_s;
        QTest::newRow("wrong format list")
            << QStringList{u"list"_s, u"@/bad.dat"_s} << 1 << u"Invalid file format."_s;
        QTest::newRow("wrong format get") << QStringList{u"get"_s, u"@/bad.dat"_s, u"A"_s, u"B"_s}
                                          << 1 << u"Invalid file format."_s;
        QTest::newRow("wrong format put") << QStringList{u"put"_s, u"@/bad.dat"_s, u"A"_s, u"B"_s}
                                          << 1 << u"Invalid file format."_s;
        // 36 characters is one more than the 35-byte limit named in the message.
        QTest::newRow("long key") << QStringList{u"put"_s, u"@/good.dat"_s, u"Options"_s,
                                                 u"k"_s.repeated(36)}
                                  << 1 << u"longer than 35 bytes"_s;
        QTest::newRow("key outside CP1250")
            << QStringList{u"put"_s, u"@/good.dat"_s, u"Options"_s, u"日本"_s} << 1 << u"CP1250"_s;
        QTest::newRow("wildcard key")
            << QStringList{u"put"_s, u"@/good.dat"_s, u"Options"_s, u"$test"_s} << 1
            << u"reserved"_s;
        QTest::newRow("pack of no folder")
            << QStringList{u"pack"_s, u"@/nowhere"_s, u"@/good.dat"_s} << 1 << u"does not exist"_s;
        // A lone "@" is the test folder itself, which already holds good.dat and bad.dat and so is
        // not empty.
        QTest::newRow("unpack into a used folder")
            << QStringList{u"unpack"_s, u"@/good.dat"_s, u"@"_s} << 1 << u"is not empty"_s;
        QTest::newRow("unpack of a wrong format")
            << QStringList{u"unpack"_s, u"@/bad.dat"_s, u"@/out"_s} << 1
            << u"Invalid file format."_s;
    }

    // Every row runs against the same two files. good.dat holds one valid entry, and bad.dat is
    // the same entry built with an extra argument of 273, which the tool reports as an invalid
    // format.
    void failuresAndUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QString, message);
        const QByteArray good = Entry("Options", "Pocet", Int32Le(1));
        Store(m_dir.filePath(u"good.dat"_s), good);
        Store(m_dir.filePath(u"bad.dat"_s), Entry("Options", "Pocet", Int32Le(1), 273));
        // Replaces "@" with the temporary folder's path, so the rows do not depend on where that
        // folder lies.
        for (QString &arg : args)
            arg.replace(u'@', m_dir.path());

        // Every row sends "data" on stdin, so a put that went ahead by mistake would have a value
        // to write and would change good.dat.
        const TRun run = Run(args, "data");
        QCOMPARE(run.Exit, exit);
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
        QVERIFY(run.Out.isEmpty());
        // Whatever failed, good.dat must keep its bytes, and a failed list must not create
        // none.dat.
        QCOMPARE(Contents(m_dir.filePath(u"good.dat"_s)), good);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"none.dat"_s)));
    }

    // A file cut short after its first entry: the tool says so and changes nothing.
    void damagedFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<bool>("warned");
        // list prints the entries that come before the damage, yet still exits with 1 and warns.
        QTest::newRow("list") << QStringList{u"list"_s} << 1 << "Options\tPocet\t4\n"_ba << true;
        QTest::newRow("get before the damage")
            << QStringList{u"get"_s, u"Options"_s, u"Pocet"_s} << 0 << Int32Le(1) << false;
        QTest::newRow("get of a missing entry")
            << QStringList{u"get"_s, u"Options"_s, u"Jine"_s} << 1 << QByteArray() << true;
        QTest::newRow("put") << QStringList{u"put"_s, u"Options"_s, u"Jine"_s} << 1 << QByteArray()
                             << true;
        QTest::newRow("delete") << QStringList{u"delete"_s, u"Options"_s, u"Pocet"_s} << 1
                                << QByteArray() << true;
    }

    void damagedFile()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QByteArray, out);
        QFETCH(bool, warned);
        // left(50) applies only to the second entry, before the concatenation, so the first entry
        // stays whole and only the second is cut.
        const QByteArray damaged
            = Entry("Options", "Pocet", Int32Le(1)) + Entry("Options", "Dalsi", "abc"_ba).left(50);
        Store(m_file, damaged);
        // The file path goes right after the command name, so the data rows need not know it.
        args.insert(1, m_file);
        const TRun run = Run(args, "data");
        QCOMPARE(run.Exit, exit);
        QCOMPARE(run.Out, out);
        // The get that finds its entry before the damage succeeds without a warning. Every other
        // row warns, writes are refused, and the last checks show that the file keeps its bytes
        // and that no other file appears beside it.
        QCOMPARE(run.Err.contains(u"is damaged"_s), warned);
        QCOMPARE(Contents(m_file), damaged);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QFileInfo(m_file).fileName()});
    }

    // --help is not an error: usage goes to standard output with exit code 0, while usage errors
    // go to standard error with exit code 2.
    void helpGoesToStandardOutput()
    {
        const TRun run = Run({u"--help"_s});
        QCOMPARE(run.Exit, 0);
        QVERIFY(run.Out.startsWith("Usage: datafile"));
        QVERIFY(run.Out.contains("unpack FILE DIR"));
    }

    // pack makes one entry from each SECTION/KEY file, and README.md at the top level is not an
    // entry. Text files are converted to the file encoding with CRLF line ends and a trailing
    // zero, so the empty tchody.txt becomes a single zero byte. The .bin file is copied as it is.
    // Without order.txt, entries come in byte order of section and then key.
    void packWritesTheExactLayout()
    {
        const QString sources = m_dir.filePath(u"mainset"_s);
        Write(sources, {{u"README.md"_s, "Not an entry."},
                        {u"SQLCommand/Výběr.sql"_s, "SELECT *\nFROM tcenik\n"},
                        {u"Default/tcenik.txt"_s, "Cena:ftInteger\r\n\xC4\x8C\xC3\xADslo"},
                        {u"Options/Pocet.bin"_s, Int32Le(-7)},
                        {u"Default/tchody.txt"_s, ""}});
        const QByteArray tcenik = Entry("Default", "tcenik", "Cena:ftInteger\r\n\xC8\xEDslo\0"_ba);
        const QByteArray tchody = Entry("Default", "tchody", "\0"_ba);
        const QByteArray pocet = Entry("Options", "Pocet", Int32Le(-7));
        const QByteArray vyber = Entry("SQLCommand",
                                       "V\xFD"
                                       "b\xEC"
                                       "r",
                                       "SELECT *\r\nFROM tcenik\r\n\0"_ba);
        // An older file there is replaced, never added to.
        Store(m_file, Entry("Options", "Stary", "x"));
        // Packing twice gives the same bytes, so neither the old Stary entry nor the first pass
        // leaves anything behind.
        for (int pass = 0; pass < 2; ++pass) {
            const TRun run = Run({u"pack"_s, sources, m_file});
            QVERIFY2(run.Exit == 0, qPrintable(run.Err));
            QCOMPARE(Contents(m_file), tcenik + tchody + pocet + vyber);
        }

        // order.txt puts the named entries first; the others keep byte order.
        Write(sources, {{u"order.txt"_s, "SQLCommand/Výběr\nOptions/Pocet\n"}});
        // The two entries named in order.txt come first, and tcenik and tchody follow in byte
        // order.
        QCOMPARE(Run({u"pack"_s, sources, m_file}).Exit, 0);
        QCOMPARE(Contents(m_file), vyber + pocet + tcenik + tchody);
    }

    void packRefuses_data()
    {
        QTest::addColumn<TSources>("files");
        QTest::addColumn<QString>("message");
        QTest::newRow("long key") << TSources{{u"Options/%1.txt"_s.arg(u"k"_s.repeated(36)), "x"}}
                                  << u"does not fit in 35 bytes"_s;
        QTest::newRow("long section") << TSources{{u"%1/Pocet.bin"_s.arg(u"s"_s.repeated(36)), "x"}}
                                      << u"does not fit in 35 bytes"_s;
        QTest::newRow("text outside CP1250")
            << TSources{{u"Default/tcenik.txt"_s, "\xE6\x97\xA5\xE6\x9C\xAC"}} << u"CP1250"_s;
        // A .sql source must be UTF-8, and other bytes are refused.
        QTest::newRow("not UTF-8")
            << TSources{{u"Default/tcenik.sql"_s, "\xC8\xEDslo"}} << u"not UTF-8"_s;
        // A zero byte inside a text source is refused, and the message points to .bin instead.
        QTest::newRow("zero in a text")
            << TSources{{u"Default/tcenik.sql"_s, "a\0b"_ba}} << u".bin"_s;
        QTest::newRow("unknown suffix")
            << TSources{{u"Default/tcenik.sq"_s, "x"}} << u"not a .sql"_s;
        // The two names differ only in case and suffix, so they map to the same entry.
        QTest::newRow("same entry twice")
            << TSources{{u"Options/Pocet.txt"_s, "1"}, {u"OPTIONS/pocet.bin"_s, "2"}}
            << u"name the same entry"_s;
        // An order.txt that names an entry with no source file is refused.
        QTest::newRow("stale order") << TSources{{u"Options/Pocet.bin"_s, "1"},
                                                 {u"order.txt"_s, "Options/Pocet\nOptions/Stary\n"}}
                                     << u"Options/Stary"_s;
    }

    // The sources sit in a subfolder, so after any refusal the folder's only file must be the
    // unchanged MainSet.dat.
    void packRefuses()
    {
        QFETCH(TSources, files);
        QFETCH(QString, message);
        const QString sources = m_dir.filePath(u"mainset"_s);
        Write(sources, files);
        const QByteArray old = Entry("Options", "Stary", "x");
        Store(m_file, old);
        const TRun run = Run({u"pack"_s, sources, m_file});
        QCOMPARE(run.Exit, 1);
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
        QCOMPARE(Contents(m_file), old);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{u"MainSet.dat"_s});
    }

    // Includes entries that cannot pass through text unchanged: empty data, a bare LF, two zeros
    // and data with no closing zero. Text entries unpack to UTF-8 with LF line ends and no
    // trailing zero, and pack must rebuild the original bytes exactly.
    void unpackThenPackGivesTheSameBytes()
    {
        {
            // The inner scope ends the TDataFile's lifetime before Contents reads the file.
            TDataFile file(m_file);
            file.WriteString(u"Reinkarnace"_s, u"tcenik"_s,
                             u"#tcenik\r\nCREATE TABLE `%0:s` (\r\n  `Cena` int\r\n)/*\t*/"_s);
            file.WriteInteger(u"Options"_s, u"Pocet"_s, 12);
            file.WriteString(u"Default"_s, u"tchody"_s, u"Název:ftString:40\r\nOběd\r\n"_s);
            file.WriteString(u"Options"_s, u"Cesta"_s, u"C:\\Strava"_s);
            file.WriteData(u"Options"_s, u"Prazdny"_s, QByteArray());
            file.WriteData(u"Options"_s, u"BareLF"_s, "a\nb\0"_ba);
            file.WriteData(u"Options"_s, u"TwoZeros"_s, "a\0b\0"_ba);
            file.WriteData(u"Options"_s, u"Unterminated"_s, "abc"_ba);
        }
        const QByteArray original = Contents(m_file);
        const QString sources = m_dir.filePath(u"unpacked"_s);
        const TRun unpack = Run({u"unpack"_s, m_file, sources});
        QVERIFY2(unpack.Exit == 0, qPrintable(unpack.Err));

        QDir dir(sources);
        QCOMPARE(Contents(dir.filePath(u"Reinkarnace/tcenik.sql"_s)),
                 "#tcenik\nCREATE TABLE `%0:s` (\n  `Cena` int\n)/*\t*/"_ba);
        QCOMPARE(Contents(dir.filePath(u"Default/tchody.txt"_s)),
                 u"Název:ftString:40\nOběd\n"_s.toUtf8());
        QCOMPARE(Contents(dir.filePath(u"Options/Cesta.txt"_s)), "C:\\Strava"_ba);
        // The integer written by WriteInteger unpacks to a .bin file holding the same bytes that
        // Int32Le(12) gives.
        QCOMPARE(Contents(dir.filePath(u"Options/Pocet.bin"_s)), Int32Le(12));
        // Each of these values would change if stored as text, so each must land in a .bin file.
        for (const QString &raw : {u"Prazdny"_s, u"BareLF"_s, u"TwoZeros"_s, u"Unterminated"_s})
            QVERIFY2(QFileInfo::exists(dir.filePath(u"Options/%1.bin"_s.arg(raw))),
                     qPrintable(raw));
        // order.txt lists every entry in file order. This lets pack rebuild an order that is not
        // byte order.
        QCOMPARE(
            Contents(dir.filePath(u"order.txt"_s)),
            "Reinkarnace/tcenik\nOptions/Pocet\nDefault/tchody\nOptions/Cesta\nOptions/Prazdny\n"
            "Options/BareLF\nOptions/TwoZeros\nOptions/Unterminated\n"_ba);

        const QString repacked = m_dir.filePath(u"Repacked.dat"_s);
        const TRun pack = Run({u"pack"_s, sources, repacked});
        QVERIFY2(pack.Exit == 0, qPrintable(pack.Err));
        QCOMPARE(Contents(repacked), original);
    }

    void unpackRefusesEntriesThatCannotBeFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("slash in a key")
            << Entry("Options", "a/b", "1") << u"cannot be a source file name"_s;
        QTest::newRow("hidden section")
            << Entry(".Options", "a", "1") << u"cannot be a source file name"_s;
        QTest::newRow("entry twice")
            << Entry("Options", "a", "1") + Entry("options", "A", "2") << u"twice"_s;
        QTest::newRow("damaged tail")
            << Entry("Options", "a", "1") + QByteArray(10, 'x') << u"damaged"_s;
    }

    // Slashes, a leading dot, the same entry twice in different case, and a damaged tail are all
    // refused, and nothing may be created in the target folder.
    void unpackRefusesEntriesThatCannotBeFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        Store(m_file, file);
        const TRun run = Run({u"unpack"_s, m_file, m_dir.filePath(u"out"_s)});
        QCOMPARE(run.Exit, 1);
        QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
        QVERIFY(QDir(m_dir.filePath(u"out"_s)).isEmpty());
    }

private:
    // Closing stdin after writing lets a tool that reads to the end of its input finish. A tool
    // that hangs for more than 60 seconds is killed. A start failure or timeout returns a default
    // TRun with Exit -1.
    TRun Run(const QStringList &args, const QByteArray &input = {})
    {
        QProcess process;
        process.start(TestPath(DATAFILE_EXE), args);
        if (!process.waitForStarted())
            return {};
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        TRun run;
        // A crash counts as -1 rather than whatever exit code the process reports.
        run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Out = process.readAllStandardOutput();
        run.Err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Creates the subfolders that each relative name needs. Existing files that are not listed
    // stay in place.
    static void Write(const QString &folder, const TSources &files)
    {
        for (const auto &[name, bytes] : files)
            Store(QDir(folder).filePath(name), bytes);
    }

    // Created once per test object. init empties and recreates it instead of making a new folder.
    QTemporaryDir m_dir;
    QString m_file;
};

QTEST_GUILESS_MAIN(TstDataFileTool)
#include "tst_datafiletool.moc"
