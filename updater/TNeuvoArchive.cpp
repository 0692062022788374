#include "TNeuvoArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>

using namespace Qt::StringLiterals;

namespace {

struct TListed
{
    QByteArray sha256; // hex, lower case
    qint64 size = 0;
};

// "version" on the first line, then "sha256 size name" per file.
bool ReadManifest(const QByteArray &text, QString &version, QHash<QString, TListed> &files,
                  QString &error)
{
    const QList<QByteArray> lines = text.split('\n');
    version = QString::fromUtf8(lines.value(0).trimmed());
    if (version.isEmpty()) {
        error = u"manifest neuvádí verzi"_s;
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split(' ');
        bool sizeOk = false;
        const qint64 size = parts.value(1).toLongLong(&sizeOk);
        if (parts.size() != 3 || parts.at(0).size() != 64 || !sizeOk || size < 0) {
            error = u"chybný řádek %1 manifestu"_s.arg(i + 1);
            return false;
        }
        files.insert(QString::fromUtf8(parts.at(2)), {parts.at(0).toLower(), size});
    }
    return true;
}

bool EmptyFolder(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively())
        return false;
    return QDir().mkpath(folder);
}

} // namespace

TNeuvoArchive::TNeuvoArchive(QString archivePath)
    : TNeuvoArchive(std::move(archivePath), TLimits())
{}

TNeuvoArchive::TNeuvoArchive(QString archivePath, TLimits limits)
    : m_archive(std::move(archivePath))
    , m_limits(limits)
{}

bool TNeuvoArchive::Fail(const QString &error)
{
    m_error = error;
    return false;
}

QString TNeuvoArchive::FlatName(const QString &entryName)
{
    const qsizetype cut = qMax(entryName.lastIndexOf(u'/'), entryName.lastIndexOf(u'\\'));
    return entryName.mid(cut + 1);
}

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
    if (flat == u"."_s)
        return u"chybné jméno"_s;
    return {};
}

bool TNeuvoArchive::ExtractTo(const QString &staging)
{
    m_files.clear();
    m_version.clear();
    m_error.clear();
    if (!EmptyFolder(staging))
        return Fail(u"Složku %1 nelze připravit."_s.arg(staging));

    QuaZip zip(m_archive);
    if (!zip.open(QuaZip::mdUnzip))
        return Fail(u"Archiv %1 nelze otevřít."_s.arg(m_archive));
    if (zip.getEntriesCount() > m_limits.entries)
        return Fail(u"Archiv má víc než %1 položek."_s.arg(m_limits.entries));

    // First pass: names, kinds and the manifest, before a byte is written.
    QHash<QString, TListed> listed;
    QSet<QString> seen;
    qint64 claimed = 0;
    bool manifestFound = false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return Fail(u"Archiv %1 je poškozen."_s.arg(m_archive));
        if (info.name.endsWith(u'/') || info.name.endsWith(u'\\'))
            continue;
        const QString problem = NameProblem(info.name);
        if (!problem.isEmpty())
            return Fail(u"Položka „%1“: %2."_s.arg(info.name, problem));
        if (info.flags & 1)
            return Fail(u"Položka „%1“ je zašifrovaná."_s.arg(info.name));
        const quint32 unixType = (info.externalAttr >> 16) & 0170000;
        if (info.isSymbolicLink() || (unixType != 0 && unixType != 0100000))
            return Fail(u"Položka „%1“ není obyčejný soubor."_s.arg(info.name));
        const QString flat = FlatName(info.name);
        if (seen.contains(flat))
            return Fail(u"Položka „%1“ je v archivu dvakrát."_s.arg(flat));
        seen.insert(flat);
        claimed += qint64(info.uncompressedSize);
        if (flat == QLatin1String(ManifestName)) {
            manifestFound = true;
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::ReadOnly))
                return Fail(u"Manifest nelze přečíst."_s);
            const QByteArray text = file.read(1024 * 1024);
            file.close();
            QString error;
            if (!ReadManifest(text, m_version, listed, error))
                return Fail(u"Manifest: %1."_s.arg(error));
        }
    }
    if (!manifestFound)
        return Fail(u"Archiv nemá manifest %1."_s.arg(QLatin1String(ManifestName)));
    for (const QString &flat : std::as_const(seen)) {
        if (flat != QLatin1String(ManifestName) && !listed.contains(flat))
            return Fail(u"Položka „%1“ chybí v manifestu."_s.arg(flat));
    }

    // Second pass: written and checked as it is read, counting the bytes really written.
    qint64 total = 0;
    const qint64 expected = qMax<qint64>(claimed, 1);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        const QString flat = FlatName(info.name);
        if (flat.isEmpty() || flat == QLatin1String(ManifestName))
            continue;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return Fail(u"Položku „%1“ nelze číst."_s.arg(flat));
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
            if (written > m_limits.entryBytes)
                return Fail(
                    u"Položka „%1“ je větší než %2 bajtů."_s.arg(flat).arg(m_limits.entryBytes));
            if (total > m_limits.totalBytes)
                return Fail(
                    u"Archiv je po rozbalení větší než %1 bajtů."_s.arg(m_limits.totalBytes));
            if (head.size() < 4)
                head += QByteArray(buffer.constData(), int(qMin<qint64>(n, 4 - head.size())));
            hash.addData(QByteArrayView(buffer.constData(), n));
            if (out.write(buffer.constData(), n) != n)
                return Fail(u"Soubor %1 nelze zapsat: %2"_s.arg(out.fileName(), out.errorString()));
            if (m_progress)
                m_progress(int(qMin<qint64>(100, total * 100 / expected)));
        }
        entry.close();
        if (entry.getZipError() == UNZ_CRCERROR)
            return Fail(u"Položka „%1“ má chybný kontrolní součet CRC."_s.arg(flat));
        if (!out.flush())
            return Fail(u"Soubor %1 nelze zapsat: %2"_s.arg(out.fileName(), out.errorString()));
        out.close();
        const TListed want = listed.value(flat);
        if (written != want.size || hash.result().toHex() != want.sha256)
            return Fail(u"Položka „%1“ nesouhlasí s manifestem."_s.arg(flat));
        if (flat == u"Obrisk"_s
            && head
                   != QByteArray("\x7f"
                                 "ELF",
                                 4))
            return Fail(u"Obrisk v archivu není program pro Linux."_s);
        m_files << flat;
    }
    zip.close();
    if (m_progress)
        m_progress(100);
    return true;
}
