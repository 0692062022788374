#include "TNeuvoInstall.h"
#include "TUpdateTrust.h"
#include "TestPaths.h"
#include "TfMain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

using namespace Qt::StringLiterals;

namespace {

// One archive entry for WriteZip; its defaults give a plain, unencrypted regular file with a
// correct CRC.
struct TEntry
{
    // The path inside the archive, possibly under a sub-folder; TNeuvoArchive::FlatName gives the
    // name that the manifest and the installed folder use.
    QString name;
    QByteArray data;
    quint32 unixMode = 0100644; // the entry's type and rights as a Linux zip stores them
    // When set, WriteZip encrypts the entry with this password.
    const char *password = nullptr;
    // When set, WriteZip stores the bytes raw under a fixed CRC that does not match them.
    bool wrongCrc = false;
};

QByteArray Sha256(const QByteArray &data)
{
    // Hex text, as the manifest lines carry it.
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// "version", "modul CODE", then "sha256 size name" of every entry's flat name; `skip` left out,
// `corrupt` listed with another hash.
QByteArray Manifest(const QList<TEntry> &entries, const QString &skip = {},
                    const QString &corrupt = {}, const QByteArray &version = "1.2.3.4",
                    const QByteArray &module = "str-linux")
{
    QByteArray text = version + "\nmodul " + module + '\n';
    for (const TEntry &entry : entries) {
        const QString flat = TNeuvoArchive::FlatName(entry.name);
        // Entries whose flat name is empty get no line. `skip` drops one file, so the archive then
        // holds something the manifest does not list.
        if (flat.isEmpty() || flat == skip)
            continue;
        // Only the hash is falsified for `corrupt`; the size stays the real one.
        const QByteArray hash = flat == corrupt ? Sha256("něco jiného") : Sha256(entry.data);
        text += hash + ' ' + QByteArray::number(entry.data.size()) + ' ' + flat.toUtf8() + '\n';
    }
    return text;
}

bool WriteZip(const QString &path, const QList<TEntry> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const TEntry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        // A zip keeps the Unix type and rights in the upper 16 bits of the external attributes,
        // which is how the link and device rows make entries that are not regular files.
        info.externalAttr = entry.unixMode << 16;
        QuaZipFile file(&zip);
        bool opened = false;
        if (entry.wrongCrc) {
            // Stored raw with a CRC that does not fit the bytes.
            const quint32 crc = 0x12345678;
            info.uncompressedSize = quint64(entry.data.size());
            // In raw mode QuaZip writes the given CRC and the uncompressed size from `info`
            // instead of computing them, here with method 0 (stored) and level 0; the CRC row
            // depends on this.
            opened = file.open(QIODevice::WriteOnly, info, nullptr, crc, 0, 0, true);
        } else {
            // A non-null password makes QuaZip encrypt the entry.
            opened = file.open(QIODevice::WriteOnly, info, entry.password, 0,
                               entry.password ? Z_DEFLATED : Z_DEFLATED);
        }
        // Any short write or zip error returns false, and Archive then hands back an empty path,
        // which the refused and trimmed slots check.
        if (!opened || file.write(entry.data) != entry.data.size())
            return false;
        file.close();
        if (file.getZipError() != 0)
            return false;
    }
    zip.close();
    return zip.getZipError() == 0;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // An unreadable file reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Truncates an existing file; returns true only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Every entry of the folder with its bytes' hash and rights, the updater's result line aside.
QStringList Snapshot(const QString &folder)
{
    QStringList lines;
    // Hidden is needed so that dot-named entries, such as the previous-version folder
    // failedSwapRestores filters, are listed; sub-folders are walked too.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The result and lock files are left out because the updater writes them even when it
        // refuses, and the comparison concerns the program's own files.
        if (info.fileName() == QLatin1String(TNeuvoInstall::ResultFile)
            || info.fileName() == QLatin1String(TNeuvoInstall::LockFile))
            continue;
        // Each line holds the path relative to the folder (starting with '/'), the SHA-256 of the
        // bytes (of nothing for a folder) and the permission flags in hex, so a change of content
        // or of rights both show.
        lines << info.filePath().mid(folder.size()) + u' '
                     + QString::fromLatin1(Sha256(info.isFile() ? ReadFile(info.filePath()) : QByteArray()))
                     + u' ' + QString::number(int(info.permissions()), 16);
    }
    // Sorted, so the iterator's order plays no part in the comparison.
    lines.sort();
    return lines;
}

} // namespace

// The updater on archives built here: what it refuses leaves the program folder as it was, a good
// archive replaces the program and starts it, a failed swap and a rollback restore every file, and
// it waits for (and ends) only the program of its own folder.
class TstNeuvo : public QObject
{
    Q_OBJECT

private:
    QByteArray m_program; // the stand-in program: a Linux executable
    QByteArray m_publisherKey; // the private key the trusted archives are signed with
    // The public half of the publisher's pair, the only key that Options hands to the updater.
    QByteArray m_publisherPublic;
    QByteArray m_strangerKey; // a key nobody trusts

    // A program folder as an update finds it: the old program (reporting `version`, none when
    // empty), MainSet.dat, the updater, the seat's files.
    void MakeFolder(const QString &folder, const QByteArray &version = "1.2.3.3")
    {
        QVERIFY(WriteFile(folder + u"/Obrisk"_s, m_program));
        QFile::setPermissions(folder + u"/Obrisk"_s, QFile::permissions(folder + u"/Obrisk"_s)
                                                         | QFile::ExeOwner);
        if (!version.isEmpty())
            QVERIFY(WriteFile(folder + u"/version"_s, version + '\n'));
        // Old contents that differ from the archive's let a restore be told apart from an install.
        QVERIFY(WriteFile(folder + u"/MainSet.dat"_s, "stará nastavení"));
        QVERIFY(WriteFile(folder + u"/Neuvo"_s, "starý Neuvo"));
        // LocalSet.dat and Set.ini are the seat's files, which an install keeps; GoodEntries does
        // not carry them.
        QVERIFY(WriteFile(folder + u"/LocalSet.dat"_s, "místo"));
        QVERIFY(WriteFile(folder + u"/Set.ini"_s, "[Program]\n"));
    }

    QList<TEntry> GoodEntries() const
    {
        return {{u"velimo/"_s, {}, 040755},
                {u"velimo/Obrisk"_s, m_program, 0100755},
                {u"velimo/MainSet.dat"_s, "nová nastavení"},
                {u"velimo/Neuvo"_s, m_program, 0100755},
                {u"velimo/Novy.txt"_s, "přidaný soubor"}};
    }

    // How an archive is signed.
    enum TSigning { Trusted, Unsigned, UnknownKey, OtherManifest };

    // `takenOut`: entries removed from the archive after it was signed.
    QString Archive(const QTemporaryDir &dir, QList<TEntry> entries, bool withManifest = true,
                    const QString &skip = {}, const QString &corrupt = {},
                    TSigning signing = Trusted, const QByteArray &version = "1.2.3.4",
                    const QByteArray &module = "str-linux", const QStringList &takenOut = {})
    {
        // Without a manifest no signature is added either.
        if (withManifest) {
            const QByteArray manifest = Manifest(entries, skip, corrupt, version, module);
            // The manifest goes in as an entry of its own and does not list itself, since Manifest
            // ran before this append.
            entries.append({QString::fromLatin1(TNeuvoArchive::ManifestName), manifest});
            const QByteArray signedText
                = signing == OtherManifest ? manifest + "0000 1 navic\n" : manifest;
            const QByteArray key = signing == UnknownKey ? m_strangerKey : m_publisherKey;
            // Unsigned leaves out the signature entry; UnknownKey signs with a key absent from the
            // keys in Options.
            if (signing != Unsigned)
                entries.append({QString::fromLatin1(TUpdateTrust::SignatureName),
                                TUpdateTrust::Sign(signedText, key).toBase64() + '\n'});
        }
        // Entries removed after signing stay listed in the signed manifest, which is what the
        // trimmed slot needs.
        entries.removeIf([&takenOut](const TEntry &entry) {
            return takenOut.contains(TNeuvoArchive::FlatName(entry.name));
        });
        // Each call uses the same file name in the given folder, so a second Archive call in one
        // slot overwrites the first.
        const QString path = dir.filePath(u"str-linux.zip"_s);
        return WriteZip(path, entries) ? path : QString();
    }

    TNeuvoInstall::TOptions Options(const QString &folder, const QString &archive) const
    {
        TNeuvoInstall::TOptions options;
        options.folder = folder;
        options.archive = archive;
        options.passMs = 20;
        // The program is started only in slots that set this back to true.
        options.startProgram = false;
        // Only the publisher's public key is trusted, so the stranger's signatures fail.
        options.keys = {m_publisherPublic};
        return options;
    }

private slots:
    void initTestCase()
    {
        m_program = ReadFile(TestPath(FAKE_PROGRAM));
        QVERIFY(TUpdateTrust::IsOwnProgram(m_program));
        const auto publisher = TUpdateTrust::GenerateKeyPair();
        const auto stranger = TUpdateTrust::GenerateKeyPair();
        // Both pairs must exist before any row builds an archive.
        QVERIFY(publisher && stranger);
        m_publisherKey = publisher->privatePem;
        m_publisherPublic = publisher->publicPem;
        m_strangerKey = stranger->privatePem;
    }

    void refused_data()
    {
        QTest::addColumn<QList<TEntry>>("entries");
        QTest::addColumn<int>("manifest"); // 0 none, 1 right, 2 a file left out, 3 a wrong hash
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("signing");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("module");
        const QList<TEntry> good = GoodEntries();
        // Each row names only a fragment of the expected error; refused checks that Error contains
        // it.
        QTest::newRow("parent folder") << (good + QList<TEntry>{{u"velimo/../x.txt"_s, "x"}}) << 1 << u"„..“"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        QTest::newRow("absolute") << (good + QList<TEntry>{{u"/etc/x.txt"_s, "x"}}) << 1 << u"absolutní"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        QTest::newRow("drive") << (good + QList<TEntry>{{u"C:\\x.txt"_s, "x"}}) << 1 << u"diskem"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        QTest::newRow("link") << (good + QList<TEntry>{{u"odkaz"_s, "/etc/passwd", 0120777}}) << 1
                              << u"není obyčejný soubor"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        // The mode's type bits mark a device rather than a regular file.
        QTest::newRow("device") << (good + QList<TEntry>{{u"zarizeni"_s, "", 0020644}}) << 1
                                << u"není obyčejný soubor"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        QTest::newRow("encrypted") << (good + QList<TEntry>{{u"tajne.txt"_s, "x", 0100644, "heslo"}}) << 1
                                   << u"zašifrovaná"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        // jinde/MainSet.dat flattens to the same name as velimo/MainSet.dat, so that name occurs
        // twice.
        QTest::newRow("twice") << (good + QList<TEntry>{{u"jinde/MainSet.dat"_s, "x"}}) << 1
                               << u"dvakrát"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        // Seat files are refused even when listed and signed; the next row shows that the match
        // ignores case.
        QTest::newRow("seat file") << (good + QList<TEntry>{{u"velimo/LocalSet.dat"_s, "x"}}) << 1
                                   << u"soubor místa"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        QTest::newRow("seat ini") << (good + QList<TEntry>{{u"set.INI"_s, "x"}}) << 1 << u"soubor místa"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        // Manifest code 2 leaves Novy.txt unlisted.
        QTest::newRow("not listed") << good << 2 << u"chybí v manifestu"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        QTest::newRow("no manifest") << good << 0 << u"nemá manifest"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        // Manifest code 3 lists MainSet.dat under a hash of other bytes.
        QTest::newRow("wrong hash") << good << 3 << u"nesouhlasí s manifestem"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        QTest::newRow("wrong crc") << (good + QList<TEntry>{{u"crc.txt"_s, "obsah", 0100644, nullptr, true}})
                                   << 1 << u"CRC"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        // Only two flat entries, the first starting with the MZ marker of a Windows executable.
        QTest::newRow("not a Linux program")
            << QList<TEntry>{{u"Obrisk"_s, "MZ\x90\x00 windows"}, {u"MainSet.dat"_s, "x"}} << 1
            << u"není program pro tento počítač"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        // Larger than the entry limit that refused sets: the program's size plus 5000 against plus
        // 4096, so the program itself still fits.
        QTest::newRow("too large")
            << (good + QList<TEntry>{{u"velky.bin"_s, QByteArray(m_program.size() + 5000, 'a')}}) << 1
            << u"„velky.bin“ je větší než"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        // Five good entries plus these eight files, then the manifest and signature, make 15
        // entries, beyond the limit of 10 that the "too many" row meets.
        QList<TEntry> many = good;
        for (int i = 0; i < 8; ++i)
            many.append({u"soubor%1.txt"_s.arg(i), "x"});
        QTest::newRow("unsigned") << good << 1 << u"není podepsán"_s << int(Unsigned)
                                  << QByteArray("1.2.3.4") << QByteArray("str-linux");
        QTest::newRow("unknown key") << good << 1 << u"žádnému důvěryhodnému klíči"_s
                                     << int(UnknownKey) << QByteArray("1.2.3.4")
                                     << QByteArray("str-linux");
        QTest::newRow("signature over another manifest")
            << good << 1 << u"žádnému důvěryhodnému klíči"_s << int(OtherManifest)
            << QByteArray("1.2.3.4") << QByteArray("str-linux");
        QTest::newRow("same version") << good << 1 << u"starší ani stejnou verzi"_s << int(Trusted)
                                      << QByteArray("1.2.3.3") << QByteArray("str-linux");
        QTest::newRow("older version") << good << 1 << u"starší ani stejnou verzi"_s
                                       << int(Trusted) << QByteArray("1.2.2.9")
                                       << QByteArray("str-linux");
        QTest::newRow("other module") << good << 1 << u"pro modul str, ne str-linux"_s
                                      << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str");
        // The Neuvo entry is present, so only the missing Obrisk entry can cause the refusal.
        QTest::newRow("no Obrisk")
            << QList<TEntry>{{u"MainSet.dat"_s, "x"}, {u"Neuvo"_s, m_program}} << 1
            << u"neobsahuje program Obrisk"_s << int(Trusted) << QByteArray("1.2.3.4")
            << QByteArray("str-linux");
        // Removes a file before the manifest is made, so the signed manifest itself lacks it,
        // unlike in the trimmed slot.
        const auto without = [&good](const QString &flat) {
            QList<TEntry> entries = good;
            entries.removeIf([&flat](const TEntry &entry) {
                return TNeuvoArchive::FlatName(entry.name) == flat;
            });
            return entries;
        };
        QTest::newRow("signed without Neuvo")
            << without(u"Neuvo"_s) << 1 << u"neobsahuje soubor „Neuvo“ programu"_s << int(Trusted)
            << QByteArray("1.2.3.4") << QByteArray("str-linux");
        QTest::newRow("signed without MainSet.dat")
            << without(u"MainSet.dat"_s) << 1 << u"neobsahuje soubor „MainSet.dat“ programu"_s
            << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
        // An entry under this name is refused as a file of the update itself.
        QTest::newRow("installed version record")
            << (good + QList<TEntry>{{u".neuvo-version"_s, "9.9.9.9\n"}}) << 1
            << u"soubor aktualizace"_s << int(Trusted) << QByteArray("1.2.3.4")
            << QByteArray("str-linux");
        QTest::newRow("too many") << many << 1 << u"víc než 10 položek"_s << int(Trusted) << QByteArray("1.2.3.4") << QByteArray("str-linux");
    }
    void refused()
    {
        QFETCH(QList<TEntry>, entries);
        QFETCH(int, manifest);
        QFETCH(QString, reason);
        QFETCH(int, signing);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, module);
        QTemporaryDir folder, download;
        MakeFolder(folder.path());
        const QStringList before = Snapshot(folder.path());
        // The manifest column picks the arguments: 2 skips Novy.txt, 3 corrupts MainSet.dat and 0
        // builds no manifest at all.
        const QString archive = Archive(download, entries, manifest != 0,
                                        manifest == 2 ? u"Novy.txt"_s : QString(),
                                        manifest == 3 ? u"MainSet.dat"_s : QString(),
                                        TSigning(signing), version, module);
        QVERIFY(!archive.isEmpty());
        TNeuvoInstall::TOptions options = Options(folder.path(), archive);
        // Limits tight enough for the size and count rows, while the good entries stay within
        // them.
        options.limits.entryBytes = m_program.size() + 4096;
        options.limits.entries = 10;
        TNeuvoInstall install(options);
        QVERIFY(!install.Run());
        QVERIFY2(install.Error().contains(reason), qPrintable(install.Error()));
        // Nothing in the folder changed, whichever check refused.
        QCOMPARE(Snapshot(folder.path()), before);
        // The archive is removed even on a refusal.
        QVERIFY(!QFileInfo::exists(archive));
        // The result file beside the program carries the same error text.
        QVERIFY(QString::fromUtf8(ReadFile(folder.filePath(QLatin1String(TNeuvoInstall::ResultFile))))
                    .contains(install.Error()));
    }

    // A genuine archive with a file taken out after signing installs nothing: the folder stays
    // byte for byte as it was, and the missing file is named.
    void trimmed_data()
    {
        QTest::addColumn<QString>("takenOut");
        QTest::newRow("MainSet.dat") << u"MainSet.dat"_s;
        QTest::newRow("Neuvo") << u"Neuvo"_s;
        QTest::newRow("an added file") << u"Novy.txt"_s;
    }
    void trimmed()
    {
        QFETCH(QString, takenOut);
        QTemporaryDir folder, download;
        MakeFolder(folder.path());
        const QStringList before = Snapshot(folder.path());
        // takenOut is the last argument, so the manifest still lists the file.
        const QString archive = Archive(download, GoodEntries(), true, {}, {}, Trusted, "1.2.3.4",
                                        "str-linux", {takenOut});
        QVERIFY(!archive.isEmpty());
        TNeuvoInstall install(Options(folder.path(), archive));
        QVERIFY(!install.Run());
        // The exact message names the missing file.
        QCOMPARE(install.Error(), u"V archivu chybí soubor „%1“, který uvádí podepsaný manifest, "
                                  "aktualizace odmítnuta."_s.arg(takenOut));
        QCOMPARE(Snapshot(folder.path()), before);
    }

    // Only a version newer than the installed program's goes in: the installed one is the higher
    // of the version the last install recorded and the one the folder's Obrisk reports. A
    // refusal names both versions and leaves the folder as it was; an install records its
    // version, and a rollback takes the previous record back.
    void versionFloor_data()
    {
        QTest::addColumn<QByteArray>("recorded"); // empty: no record
        QTest::addColumn<QByteArray>("reported"); // by the folder's Obrisk; empty: no answer
        QTest::addColumn<QByteArray>("offered");
        QTest::addColumn<QString>("refusal"); // empty: installs
        // The first placeholder takes the offered version, the second the installed one.
        const QString floor = u"Archiv má verzi %1, nainstalována je %2: starší ani stejnou verzi "
                              "nelze nainstalovat."_s;
        QTest::newRow("older than the record")
            << QByteArray("1.0.0.5") << QByteArray() << QByteArray("1.0.0.3")
            << floor.arg(u"1.0.0.3"_s, u"1.0.0.5"_s);
        QTest::newRow("equal to the record")
            << QByteArray("1.0.0.5") << QByteArray("1.0.0.5") << QByteArray("1.0.0.5")
            << floor.arg(u"1.0.0.5"_s, u"1.0.0.5"_s);
        QTest::newRow("older than the program, no record")
            << QByteArray() << QByteArray("1.0.0.5") << QByteArray("1.0.0.3")
            << floor.arg(u"1.0.0.3"_s, u"1.0.0.5"_s);
        QTest::newRow("record older than the program")
            << QByteArray("1.0.0.2") << QByteArray("1.0.0.5") << QByteArray("1.0.0.4")
            << floor.arg(u"1.0.0.4"_s, u"1.0.0.5"_s);
        QTest::newRow("program older than the record")
            << QByteArray("1.0.0.5") << QByteArray("1.0.0.2") << QByteArray("1.0.0.4")
            << floor.arg(u"1.0.0.4"_s, u"1.0.0.5"_s);
        // With neither a record nor an answer from the program, nothing is installed.
        QTest::newRow("nothing known") << QByteArray() << QByteArray() << QByteArray("1.0.0.4")
                                       << u"Verzi nainstalovaného programu nelze zjistit"_s;
        QTest::newRow("newer than both")
            << QByteArray("1.0.0.5") << QByteArray("1.0.0.4") << QByteArray("1.0.0.6") << QString();
        QTest::newRow("newer, no record yet")
            << QByteArray() << QByteArray("1.0.0.5") << QByteArray("1.0.1.0") << QString();
    }
    void versionFloor()
    {
        QFETCH(QByteArray, recorded);
        QFETCH(QByteArray, reported);
        QFETCH(QByteArray, offered);
        QFETCH(QString, refusal);
        QTemporaryDir folder, download;
        MakeFolder(folder.path(), reported);
        const QString record = folder.filePath(QLatin1String(TNeuvoInstall::VersionFile));
        // The record is written before the snapshot, so the rollback is checked against it too.
        if (!recorded.isEmpty())
            QVERIFY(WriteFile(record, recorded + '\n'));
        const QStringList before = Snapshot(folder.path());
        // The new program reports the version it comes with.
        const QString archive
            = Archive(download, GoodEntries() + QList<TEntry>{{u"version"_s, offered + '\n'}}, true,
                      {}, {}, Trusted, offered);
        TNeuvoInstall install(Options(folder.path(), archive));
        const bool installed = install.Run();
        if (!refusal.isEmpty()) {
            QVERIFY(!installed);
            // Only the start of the message is fixed.
            QVERIFY2(install.Error().startsWith(refusal), qPrintable(install.Error()));
            QCOMPARE(Snapshot(folder.path()), before);
            return;
        }
        QVERIFY2(installed, qPrintable(install.Error()));
        // An install writes the offered version as the record, with a trailing newline.
        QCOMPARE(ReadFile(record), offered + '\n');
        QCOMPARE(TNeuvoInstall::InstalledVersion(folder.path()), QString::fromLatin1(offered));
        // A rollback needs no archive.
        TNeuvoInstall rollback(Options(folder.path(), {}));
        QVERIFY2(rollback.Rollback(), qPrintable(rollback.Error()));
        // The rollback restores the previous record, or its absence, along with every file.
        QCOMPARE(Snapshot(folder.path()), before);
    }

    // The files of a sub-folder land flat; MainSet.dat replaced, the seat's files kept, the program
    // executable and started (with the seat it was given), the archive gone; then a rollback puts
    // the old folder back, the added file removed.
    void installsAndRollsBack()
    {
        QTemporaryDir folder, download;
        MakeFolder(folder.path());
        const QStringList before = Snapshot(folder.path());
        const QString archive = Archive(download, GoodEntries());
        TNeuvoInstall::TOptions options = Options(folder.path(), archive);
        options.startProgram = true;
        options.programArguments = {u"--seat"_s, u"/tmp/misto"_s};
        TNeuvoInstall install(options);
        QVERIFY2(install.Run(), qPrintable(install.Error()));
        QCOMPARE(ReadFile(folder.filePath(u"MainSet.dat"_s)), QByteArray("nová nastavení"));
        QCOMPARE(ReadFile(folder.filePath(u"Novy.txt"_s)), QByteArray("přidaný soubor"));
        QCOMPARE(ReadFile(folder.filePath(u"LocalSet.dat"_s)), QByteArray("místo"));
        QCOMPARE(ReadFile(folder.filePath(u"Neuvo"_s)), m_program);
        QCOMPARE(ReadFile(folder.filePath(QLatin1String(TNeuvoInstall::VersionFile))),
                 QByteArray("1.2.3.4\n"));
        QVERIFY(QFileInfo(folder.filePath(u"Obrisk"_s)).isExecutable());
        // The velimo/ sub-folder is not recreated: the files land flat.
        QVERIFY(!QFileInfo::exists(folder.filePath(u"velimo"_s)));
        // The staging folder is gone after a success.
        QVERIFY(!QFileInfo::exists(folder.filePath(QLatin1String(TNeuvoInstall::NewFolder))));
        QVERIFY(!QFileInfo::exists(archive));
        // The trimmed result file ends in " OK".
        QVERIFY(ReadFile(folder.filePath(QLatin1String(TNeuvoInstall::ResultFile))).trimmed().endsWith(" OK"));
        // The started program writes its note on its own schedule, so the test waits for it with a
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder.filePath(u"started.txt"_s)), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder.filePath(u"started.txt"_s)),
                                  QByteArray("started --seat /tmp/misto\n"), 5000);
        // started.txt was not in the folder before the install; removing it lets the snapshot
        // after the rollback match the one before.
        QFile::remove(folder.filePath(u"started.txt"_s));

        TNeuvoInstall rollback(Options(folder.path(), {}));
        QVERIFY2(rollback.Rollback(), qPrintable(rollback.Error()));
        // Novy.txt is gone, MainSet.dat and Neuvo are back, and the version record is absent
        // again.
        QCOMPARE(Snapshot(folder.path()), before);
    }

    // The lock of a running installation holds however old its file is: a second updater and
    // a starting program keep out, and once it is released both may go.
    void lockHeldLong()
    {
        QTemporaryDir folder, download;
        MakeFolder(folder.path());
        const QString lockPath = folder.filePath(QLatin1String(TNeuvoInstall::LockFile));
        // This lock stands in for a running installation, held within the test's own process.
        TUpdaterLock held(lockPath);
        QVERIFY(held.TryLock());
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The file is aged an hour to show that age alone does not free the lock.
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
        file.close();
        // HeldElsewhere reports the lock while this object holds it.
        QVERIFY(TUpdaterLock::HeldElsewhere(lockPath));
        const QStringList before = Snapshot(folder.path());
        TNeuvoInstall second(Options(folder.path(), Archive(download, GoodEntries())));
        QVERIFY(!second.Run());
        QCOMPARE(second.Error(), u"Aktualizaci už instaluje jiný běh programu Neuvo."_s);
        // The refused run leaves the folder as it was.
        QCOMPARE(Snapshot(folder.path()), before);
        held.Unlock();
        QVERIFY(!TUpdaterLock::HeldElsewhere(lockPath));
        // A fresh archive is written, since the refused run may have removed the first.
        TNeuvoInstall after(Options(folder.path(), Archive(download, GoodEntries())));
        QVERIFY2(after.Run(), qPrintable(after.Error()));
    }

    // A folder of the package manager is never written.
    void packagedFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("packaged");
        QTest::newRow("/usr/bin") << u"/usr/bin"_s << true;
        QTest::newRow("/usr/lib") << u"/usr/lib"_s << true;
        QTest::newRow("/usr/local/bin") << u"/usr/local/bin"_s << false;
        QTest::newRow("temporary") << QDir::tempPath() << false;
    }
    void packagedFolders()
    {
        QFETCH(QString, folder);
        QFETCH(bool, packaged);
        // Rows for folders this machine lacks are skipped.
        if (!QFileInfo::exists(folder))
            QSKIP("folder missing on this machine");
        QCOMPARE(TUpdateTrust::PackagedFolder(folder), packaged);
        if (!packaged)
            return;
        // Refused before the lock or anything else is touched.
        TNeuvoInstall install(Options(folder, u"/nonexistent/str-linux.zip"_s));
        QVERIFY(!install.Run());
        QCOMPARE(install.Error(), TUpdateTrust::PackagedMessage);
        // No lock file appears in the packaged folder.
        QVERIFY(!QFileInfo::exists(folder + u'/' + QLatin1String(TNeuvoInstall::LockFile)));
    }

    // A swap failing midway puts back every file it had replaced.
    void failedSwapRestores()
    {
        QTemporaryDir folder, download;
        MakeFolder(folder.path());
        const QStringList before = Snapshot(folder.path());
        TNeuvoInstall::TOptions options = Options(folder.path(), Archive(download, GoodEntries()));
        // The hook returns false for Novy.txt, so the swap fails at that file, after any files
        // already replaced.
        options.beforeSwap = [](const QString &name) { return name != u"Novy.txt"_s; };
        TNeuvoInstall install(options);
        QVERIFY(!install.Run());
        // The error names the file where the swap stopped.
        QVERIFY2(install.Error().contains(u"Novy.txt"_s), qPrintable(install.Error()));
        QStringList after = Snapshot(folder.path());
        // The emptied folder of the previous version may remain; nothing else differs.
        after.removeIf([](const QString &line) { return line.startsWith(u"/.neuvo-previous"_s); });
        QCOMPARE(after, before);
    }

    // The program of its own folder is ended from the sixth pass on; a program of the same name
    // elsewhere runs on.
    void waitsForItsOwnProgram()
    {
        QTemporaryDir folder, elsewhere, download;
        MakeFolder(folder.path());
        QVERIFY(WriteFile(folder.filePath(u"linger"_s), {}));
        // The same executable under the same name in another folder, which must be left alone.
        QVERIFY(QFile::copy(folder.filePath(u"Obrisk"_s), elsewhere.filePath(u"Obrisk"_s)));
        QVERIFY(WriteFile(elsewhere.filePath(u"linger"_s), {}));
        QProcess ours, other;
        ours.start(folder.filePath(u"Obrisk"_s), {});
        other.start(elsewhere.filePath(u"Obrisk"_s), {});
        QVERIFY(ours.waitForStarted() && other.waitForStarted());
        // Waits until ours has written its note, so it is running when the install begins.
        QTRY_VERIFY(QFileInfo::exists(folder.filePath(u"started.txt"_s)));

        TNeuvoInstall install(Options(folder.path(), Archive(download, GoodEntries())));
        int passes = 0;
        // Counts the Waiting stages the install reports.
        install.SetOnStage([&](TNeuvoInstall::TStage stage) {
            if (stage == TNeuvoInstall::TStage::Waiting)
                ++passes;
        });
        QVERIFY2(install.Run(), qPrintable(install.Error()));
        QVERIFY(ours.waitForFinished(5000));
        QCOMPARE(ours.exitStatus(), QProcess::CrashExit); // ended by the signal
        // Ended from the sixth pass on, with fewer than eleven passes before it is gone.
        QVERIFY2(passes >= 6 && passes < 11, qPrintable(QString::number(passes)));
        // The program elsewhere still runs; it is killed here, because its linger file would keep
        // it up for up to a minute.
        QCOMPARE(other.state(), QProcess::Running);
        other.kill();
        other.waitForFinished();
    }

    // The window: the status texts, the progress and the closing; without an argument only the
    // information box.
    void window()
    {
        QTemporaryDir folder, download;
        MakeFolder(folder.path());
        TfMain window(Options(folder.path(), Archive(download, GoodEntries())));
        QSignalSpy finished(&window, &TfMain::Finished);
        window.show();
        // The window has a fixed size.
        QCOMPARE(window.size(), QSize(425, 91));
        // The status text before any stage has run.
        QCOMPARE(window.StatusText(), u"..."_s);
        QVERIFY(window.grab().save(QCoreApplication::applicationDirPath() + u"/tst_neuvo_window.png"_s));
        // Finished is awaited for up to 15 s; the spy's wait spins the event loop in which the
        // install runs.
        QVERIFY(finished.wait(15000));
        QVERIFY(window.Installed());
        // The last status text can follow Finished, hence QTRY.
        QTRY_COMPARE(window.StatusText(), u"Spuštění programu ..."_s);
        QVERIFY(window.grab().save(QCoreApplication::applicationDirPath() + u"/tst_neuvo_done.png"_s));
    }

    void emptyParameter()
    {
        QProcess neuvo;
        // The built updater, run with no arguments in its own process.
        neuvo.start(TestPath(NEUVO), {});
        QVERIFY(neuvo.waitForStarted());
        // The box waits for the operator: it is still open after a while, and nothing else ran.
        QVERIFY(!neuvo.waitForFinished(1500));
        neuvo.kill();
        neuvo.waitForFinished();
        QString text;
        // The timer reads and closes the next modal box in this process, because
        // ShowEmptyParameterBox does not return while the box is open.
        QTimer::singleShot(100, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->windowTitle() + u'|' + box->text() + u'|' + box->buttons().value(0)->text();
            box->grab().save(QCoreApplication::applicationDirPath() + u"/tst_neuvo_empty.png"_s);
            box->buttons().value(0)->click();
        });
        ShowEmptyParameterBox();
        // Title, text and first button's text, joined with '|'.
        QCOMPARE(text, u"Informace|Prázdný parametr !!!|Ok"_s);
    }
};

// A QApplication is needed for the window and the message boxes.
QTEST_MAIN(TstNeuvo)
#include "tst_neuvo.moc"
