#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// An update archive checked whole and unpacked into a staging folder, or refused with nothing
// written there but what the staging folder held. Entries land flat (the base name after "/" or
// "\\"), folders are skipped. Refused: a ".." part, an absolute or drive name, a link or other
// non-regular entry, an encrypted one, a name twice, a seat file (LocalSet.dat, Set.ini), a name
// the manifest does not list, a CRC or SHA-256 or size other than the manifest's, an entry past
// the entry limit or all past the total limit (bytes actually written), too many entries, and
// an Obrisk that is not a Linux program.
class TNeuvoArchive
{
public:
    struct TLimits
    {
        qint64 entryBytes = qint64(256) * 1024 * 1024;
        qint64 totalBytes = qint64(512) * 1024 * 1024;
        int entries = 100;
    };

    static constexpr const char *ManifestName = "manifest.sha256";

    // Percent of the bytes written so far.
    using TProgress = std::function<void(int percent)>;

    explicit TNeuvoArchive(QString archivePath);
    TNeuvoArchive(QString archivePath, TLimits limits);
    void SetOnProgress(TProgress progress) { m_progress = std::move(progress); }

    // Unpacks into `staging` (made empty first); false with Error() when anything is refused.
    bool ExtractTo(const QString &staging);
    QString Error() const { return m_error; }
    // The flat names unpacked, manifest excluded.
    QStringList Files() const { return m_files; }
    // The version the manifest names.
    QString Version() const { return m_version; }

    // The flat name of an entry: its base name after the last "/" or "\\".
    static QString FlatName(const QString &entryName);
    // Why an entry name is refused, or empty.
    static QString NameProblem(const QString &entryName);

private:
    bool Fail(const QString &error);

    QString m_archive;
    TLimits m_limits;
    TProgress m_progress;
    QString m_error;
    QStringList m_files;
    QString m_version;
};
