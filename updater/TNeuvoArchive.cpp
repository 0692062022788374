/*
 * Verifies and unpacks a signed update archive. Verify makes one pass over the zip entries to
 * check names, kinds, duplicates and size of entry count, and it reads the manifest and signature.
 * It checks the signature against the trusted keys before it believes the manifest. Then it checks
 * the module, that the version is newer, that the entries match the listed files both ways, and
 * the program's head bytes. ExtractTo runs Verify again, then reopens the archive and writes every
 * file flat into an emptied staging folder. While writing, it enforces byte limits and compares
 * each file's size and SHA-256 with the manifest. Fail records the message in m_error, and the
 * public results live in members that Verify resets.
 */
#include "TNeuvoArchive.h"

#include "TUpdateTrust.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QVersionNumber>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>

using namespace Qt::StringLiterals;

namespace {

struct TManifest
{
    QString version;
    QString module;
};

// "version" on the first line, "modul CODE" on the second, then "sha256 size name" per file.
template <typename TListed>
bool ReadManifest(const QByteArray &text, TManifest &manifest, QHash<QString, TListed> &files,
                  QString &error)
{
    const QList<QByteArray> lines = text.split('\n');
    // The version is the whole trimmed first line. It is compared as a version number only later,
    // in Verify.
    manifest.version = QString::fromUtf8(lines.value(0).trimmed());
    if (manifest.version.isEmpty()) {
        error = u"manifest neuvádí verzi"_s;
        return false;
    }
    // The second line must be exactly two space-separated words, the first equal to ModuleKey. For
    // example, "modul X Y" is refused.
    const QList<QByteArray> module = lines.value(1).trimmed().split(' ');
    if (module.size() != 2 || module.at(0) != TUpdateTrust::ModuleKey) {
        error = u"manifest neuvádí modul"_s;
        return false;
    }
    manifest.module = QString::fromUtf8(module.at(1));
    // Blank lines from the third line on are skipped. A name containing a space gives more than
    // three parts and is refused.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split(' ');
        bool sizeOk = false;
        const qint64 size = parts.value(1).toLongLong(&sizeOk);
        // The hash must be exactly 64 characters and the size a non-negative integer. The line
        // number in the error is counted from 1.
        if (parts.size() != 3 || parts.at(0).size() != 64 || !sizeOk || size < 0) {
            error = u"chybný řádek %1 manifestu"_s.arg(i + 1);
            return false;
        }
        // The hash is lower-cased so it compares equal to the lower-case toHex result in
        // ExtractTo. A name listed twice keeps its last line.
        files.insert(QString::fromUtf8(parts.at(2)), {parts.at(0).toLower(), size});
    }
    return true;
}

bool EmptyFolder(const QString &folder)
{
    // Any old content is removed and the folder is created again. Either step failing gives false.
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively())
        return false;
    return QDir().mkpath(folder);
}

} // namespace

// This delegates to the full constructor with default-constructed limits.
TNeuvoArchive::TNeuvoArchive(QString archivePath, TTrust trust)
    : TNeuvoArchive(std::move(archivePath), std::move(trust), TLimits())
{}

TNeuvoArchive::TNeuvoArchive(QString archivePath, TTrust trust, TLimits limits)
    : m_archive(std::move(archivePath))
    , m_trust(std::move(trust))
    , m_limits(limits)
{}

bool TNeuvoArchive::Fail(const QString &error)
{
    m_error = error;
    return false;
}

// The name is cut after the last slash of either kind. For example, "a/b\\c.so" gives "c.so". A
// name with no separator has cut -1, so the whole name is kept, and a name ending in a separator
// gives an empty string.
QString TNeuvoArchive::FlatName(const QString &entryName)
{
    const qsizetype cut = qMax(entryName.lastIndexOf(u'/'), entryName.lastIndexOf(u'\\'));
    return entryName.mid(cut + 1);
}

// An empty result means the name is acceptable. Extraction is flat, so after the path checks only
// the flat name decides which local file would be overwritten.
QString TNeuvoArchive::NameProblem(const QString &entryName)
{
    if (entryName.startsWith(u'/') || entryName.startsWith(u'\\'))
        return u"absolutní cesta"_s;
    if (entryName.size() >= 2 && entryName.at(1) == u':' && entryName.at(0).isLetter())
        return u"cesta s diskem"_s;
    const QStringList parts = QString(entryName).replace(u'\\', u'/').split(u'/');
    if (parts.contains(u".."_s))
        return u"cesta s „..“"_s;
    const QString flat = FlatName(entryName);
    if (flat.compare(u"LocalSet.dat"_s, Qt::CaseInsensitive) == 0
        || flat.compare(u"Set.ini"_s, Qt::CaseInsensitive) == 0)
        return u"soubor místa"_s;
    // ".." is already refused as a path part, so this catches the single dot.
    if (flat == u"."_s)
        return u"chybné jméno"_s;
    // The updater's bookkeeping (the installed version among it) is written by the updater only.
    if (flat.startsWith(u".neuvo"_s, Qt::CaseInsensitive)
        || flat.compare(u"Neuvo.result"_s, Qt::CaseInsensitive) == 0)
        return u"soubor aktualizace"_s;
    return {};
}

bool TNeuvoArchive::Verify()
{
    // Everything is cleared first, so a failed Verify leaves no version, signer or file list from
    // an earlier run.
    m_files.clear();
    m_version.clear();
    m_error.clear();
    m_signedBy.clear();
    m_listed.clear();

    QuaZip zip(m_archive);
    if (!zip.open(QuaZip::mdUnzip))
        return Fail(u"Archiv %1 nelze otevřít."_s.arg(m_archive));
    // The entry count comes from the central directory, so the archive is refused before any entry
    // is looked at.
    if (zip.getEntriesCount() > m_limits.entries)
        return Fail(u"Archiv má víc než %1 položek."_s.arg(m_limits.entries));

    // Names, kinds, the manifest and its signature, before a byte is written.
    QSet<QString> seen;
    QByteArray manifestText;
    QByteArray signature;
    QString programEntry;
    bool manifestFound = false;
    bool signatureFound = false;
    // At most 1 MiB of the entry is read, and anything longer is cut off.
    const auto readSmall = [&zip](QByteArray &out) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        out = file.read(1024 * 1024);
        file.close();
        return true;
    };
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return Fail(u"Archiv %1 je poškozen."_s.arg(m_archive));
        // Directory entries carry no content and are skipped.
        if (info.name.endsWith(u'/') || info.name.endsWith(u'\\'))
            continue;
        const QString problem = NameProblem(info.name);
        if (!problem.isEmpty())
            return Fail(u"Položka „%1“: %2."_s.arg(info.name, problem));
        // Bit 0 of the zip general-purpose flags marks an encrypted entry.
        if (info.flags & 1)
            return Fail(u"Položka „%1“ je zašifrovaná."_s.arg(info.name));
        // The high 16 bits of the external attributes hold the Unix mode. Masked to the file type,
        // 0 means no Unix type was recorded and 0100000 is a regular file; directories, devices
        // and other types are refused.
        const quint32 unixType = (info.externalAttr >> 16) & 0170000;
        if (info.isSymbolicLink() || (unixType != 0 && unixType != 0100000))
            return Fail(u"Položka „%1“ není obyčejný soubor."_s.arg(info.name));
        const QString flat = FlatName(info.name);
        // Duplicates are judged by flat name, because "a/x" and "b/x" would be written to the same
        // staging file.
        if (seen.contains(flat))
            return Fail(u"Položka „%1“ je v archivu dvakrát."_s.arg(flat));
        seen.insert(flat);
        // The full entry name is kept so that setCurrentFile can find the program again below.
        if (flat == u"Obrisk"_s)
            programEntry = info.name;
        if (flat == QLatin1String(ManifestName)) {
            manifestFound = true;
            if (!readSmall(manifestText))
                return Fail(u"Manifest nelze přečíst."_s);
        } else if (flat == QLatin1String(TUpdateTrust::SignatureName)) {
            signatureFound = true;
            if (!readSmall(signature))
                return Fail(u"Podpis archivu nelze přečíst."_s);
        }
    }
    if (!manifestFound)
        return Fail(u"Archiv nemá manifest %1."_s.arg(QLatin1String(ManifestName)));

    // Where it comes from, before anything it says is believed.
    if (!signatureFound)
        return Fail(u"Archiv není podepsán, aktualizace odmítnuta."_s);
    // Each trusted key is tried in turn, and the first one that verifies the manifest gives the
    // fingerprint. An empty m_signedBy afterwards means that no key matched.
    const QByteArray raw = QByteArray::fromBase64(signature.trimmed());
    for (const QByteArray &key : std::as_const(m_trust.keys)) {
        if (TUpdateTrust::Verify(manifestText, raw, key)) {
            m_signedBy = TUpdateTrust::Fingerprint(key);
            break;
        }
    }
    if (m_signedBy.isEmpty())
        return Fail(m_trust.keys.isEmpty()
                        ? u"Program nezná žádný klíč pro ověření aktualizací, aktualizace odmítnuta."_s
                        : u"Podpis archivu neodpovídá žádnému důvěryhodnému klíči, aktualizace "
                          "odmítnuta."_s);
    TManifest manifest;
    QString error;
    // The manifest is parsed only now that its signature has held.
    if (!ReadManifest(manifestText, manifest, m_listed, error))
        return Fail(u"Manifest: %1."_s.arg(error));
    // m_version is set even if a later check refuses the archive.
    m_version = manifest.version;
    if (manifest.module != m_trust.module)
        return Fail(u"Archiv je pro modul %1, ne %2."_s.arg(manifest.module, m_trust.module));
    if (m_trust.installedVersion.isEmpty())
        return Fail(
            u"Verzi nainstalovaného programu nelze zjistit (%1), aktualizace odmítnuta."_s.arg(
                m_trust.installedUnknown));
    const QVersionNumber offered = QVersionNumber::fromString(manifest.version);
    const QVersionNumber installed = QVersionNumber::fromString(m_trust.installedVersion);
    // The offered version must be strictly newer. For example, 2.3.1 against an installed 2.3.1
    // compares 0 and is refused, while 2.4 against 2.3.9 is accepted. An unparsable version gives
    // a null number and is also refused.
    if (offered.isNull() || QVersionNumber::compare(offered, installed) <= 0)
        return Fail(u"Archiv má verzi %1, nainstalována je %2: starší ani stejnou verzi nelze "
                    "nainstalovat."_s.arg(manifest.version, m_trust.installedVersion));
    // Every entry except the manifest and the signature must be listed in the manifest.
    for (const QString &flat : std::as_const(seen)) {
        if (flat != QLatin1String(ManifestName)
            && flat != QLatin1String(TUpdateTrust::SignatureName) && !m_listed.contains(flat))
            return Fail(u"Položka „%1“ chybí v manifestu."_s.arg(flat));
    }
    // Taking a file out of a genuine archive must not give a program of two versions.
    QStringList listed = m_listed.keys();
    // QHash order varies, so the names are sorted to make the reported missing file the same on
    // every run.
    listed.sort();
    for (const QString &name : std::as_const(listed)) {
        if (!seen.contains(name))
            return Fail(u"V archivu chybí soubor „%1“, který uvádí podepsaný manifest, aktualizace "
                        "odmítnuta."_s.arg(name));
    }
    // setCurrentFile moves the zip onto the program entry so that its first bytes can be read.
    if (!m_listed.contains(u"Obrisk"_s) || programEntry.isEmpty()
        || !zip.setCurrentFile(programEntry))
        return Fail(u"Archiv neobsahuje program Obrisk."_s);
    QByteArray head;
    {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return Fail(u"Položku „Obrisk“ nelze číst."_s);
        // IsOwnProgram judges the first 64 bytes.
        head = file.read(64);
        file.close();
    }
    if (!TUpdateTrust::IsOwnProgram(head))
        return Fail(u"Obrisk v archivu není program pro tento počítač."_s);
    // Each required program file must be listed, and the check above already made each listed file
    // present.
    for (const QString &name : TUpdateTrust::ProgramFiles) {
        if (!m_listed.contains(name))
            return Fail(
                u"Archiv neobsahuje soubor „%1“ programu, aktualizace odmítnuta."_s.arg(name));
    }
    zip.close();
    return true;
}

bool TNeuvoArchive::ExtractTo(const QString &staging)
{
    // Verify runs again here, so extraction never relies on an earlier result. It also refills
    // m_listed and clears m_files.
    if (!Verify())
        return false;
    if (!EmptyFolder(staging))
        return Fail(u"Složku %1 nelze připravit."_s.arg(staging));
    QuaZip zip(m_archive);
    if (!zip.open(QuaZip::mdUnzip))
        return Fail(u"Archiv %1 nelze otevřít."_s.arg(m_archive));
    // The sizes claimed in the manifest only drive the progress figure. expected is at least 1 so
    // the division never divides by zero; for example, 50 MB written out of 200 MB claimed reports
    // 25.
    qint64 claimed = 0;
    for (const TListed &file : std::as_const(m_listed))
        claimed += file.size;

    // Second pass: written and checked as it is read, counting the bytes really written.
    qint64 total = 0;
    const qint64 expected = qMax<qint64>(claimed, 1);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        const QString flat = FlatName(info.name);
        // An empty flat name is a directory entry. The manifest and the signature are not
        // installed.
        if (flat.isEmpty() || flat == QLatin1String(ManifestName)
            || flat == QLatin1String(TUpdateTrust::SignatureName))
            continue;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return Fail(u"Položku „%1“ nelze číst."_s.arg(flat));
        // Flat names were checked unique by Verify, so no entry overwrites another in staging.
        QFile out(QDir(staging).filePath(flat));
        if (!out.open(QIODevice::WriteOnly))
            return Fail(u"Soubor %1 nelze zapsat: %2"_s.arg(out.fileName(), out.errorString()));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 written = 0;
        QByteArray head;
        for (;;) {
            const qint64 n = entry.read(buffer.data(), buffer.size());
            if (n < 0)
                return Fail(u"Položka „%1“ je poškozena."_s.arg(flat));
            if (n == 0)
                break;
            written += n;
            total += n;
            // The limits count bytes actually decompressed, not the sizes the zip headers claim.
            // An oversized entry is therefore stopped at the first 64 KiB chunk past the limit.
            if (written > m_limits.entryBytes)
                return Fail(
                    u"Položka „%1“ je větší než %2 bajtů."_s.arg(flat).arg(m_limits.entryBytes));
            if (total > m_limits.totalBytes)
                return Fail(
                    u"Archiv je po rozbalení větší než %1 bajtů."_s.arg(m_limits.totalBytes));
            // The head is filled across chunks. For example, if the first read returns 10 bytes,
            // the next read adds up to 54 more.
            if (head.size() < 64)
                head += QByteArray(buffer.constData(), int(qMin<qint64>(n, 64 - head.size())));
            hash.addData(QByteArrayView(buffer.constData(), n));
            if (out.write(buffer.constData(), n) != n)
                return Fail(u"Soubor %1 nelze zapsat: %2"_s.arg(out.fileName(), out.errorString()));
            if (m_progress)
                m_progress(int(qMin<qint64>(100, total * 100 / expected)));
        }
        entry.close();
        // The CRC is checked only when the entry is closed, after all its bytes have been read.
        if (entry.getZipError() == UNZ_CRCERROR)
            return Fail(u"Položka „%1“ má chybný kontrolní součet CRC."_s.arg(flat));
        if (!out.flush())
            return Fail(u"Soubor %1 nelze zapsat: %2"_s.arg(out.fileName(), out.errorString()));
        out.close();
        // Verify already tied every entry to a listing, so each entry has a size and a lower-case
        // hex SHA-256 to match.
        const TListed want = m_listed.value(flat);
        if (written != want.size || hash.result().toHex() != want.sha256)
            return Fail(u"Položka „%1“ nesouhlasí s manifestem."_s.arg(flat));
        // The program's head is checked again on the bytes actually written, because this is a
        // second read of the archive.
        if (flat == u"Obrisk"_s && !TUpdateTrust::IsOwnProgram(head))
            return Fail(u"Obrisk v archivu není program pro tento počítač."_s);
        m_files << flat;
    }
    zip.close();
    // The progress figure ends at exactly 100, even when the claimed and written totals differ.
    if (m_progress)
        m_progress(100);
    return true;
}
