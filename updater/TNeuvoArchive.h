#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// An update archive checked whole and unpacked into a staging folder, or refused with nothing
// written there but what the staging folder held. Entries land flat (the base name after "/" or
// "\\"), folders are skipped. Refused: a ".." part, an absolute or drive name, a link or other
// non-regular entry, an encrypted one, a name twice, a seat file (LocalSet.dat, Set.ini), a name
// the manifest does not list, a CRC or SHA-256 or size other than the manifest's, an entry past
// the entry limit or all past the total limit (bytes actually written), too many entries, an
// Obrisk that is not a program for this computer, and a name of the updater's own files
// (.neuvo…, Neuvo.result).
//
// Before anything is written the archive must prove where it comes from: its manifest (the
// version, the module code, then the SHA-256, size and name of every file) is signed by one of
// the trusted Ed25519 keys (entry manifest.sig), names this program's module, offers a version
// newer than the installed one, and the archive holds exactly the files it lists, among them
// every file of a program folder (an Obrisk for this computer, MainSet.dat, Neuvo): a signed
// archive with a file taken out is refused, not installed as a program of two versions.
class TNeuvoArchive
{
public:
    struct TTrust
    {
        QList<QByteArray> keys;   // public keys (PEM)
        QString module;           // "str-linux"
        QString installedVersion; // only a newer version is taken; empty: nothing is
        QString installedUnknown; // why the installed version is not known
    };

    struct TLimits
    {
        qint64 entryBytes = qint64(256) * 1024 * 1024;
        qint64 totalBytes = qint64(512) * 1024 * 1024;
        int entries = 100;
    };

    static constexpr const char *ManifestName = "manifest.sha256"; // as TUpdateTrust's

    // Percent of the bytes written so far.
    using TProgress = std::function<void(int percent)>;

    TNeuvoArchive(QString archivePath, TTrust trust);
    TNeuvoArchive(QString archivePath, TTrust trust, TLimits limits);
    void SetOnProgress(TProgress progress) { m_progress = std::move(progress); }

    // Reads and checks the archive without writing anything; false with Error() when refused.
    bool Verify();
    // Verifies, then unpacks into `staging` (made empty first); false with Error() when anything
    // is refused (nothing is written when the archive does not verify).
    bool ExtractTo(const QString &staging);
    QString Error() const { return m_error; }
    // The flat names unpacked, manifest excluded.
    QStringList Files() const { return m_files; }
    // The version the manifest names.
    QString Version() const { return m_version; }
    // Which trusted key signed it (its fingerprint), once verified.
    QString SignedBy() const { return m_signedBy; }


    // The flat name of an entry: its base name after the last "/" or "\\".
    static QString FlatName(const QString &entryName);
    // Why an entry name is refused, or empty.
    static QString NameProblem(const QString &entryName);

private:
    struct TListed
    {
        QByteArray sha256; // hex, lower case
        qint64 size = 0;
    };

    bool Fail(const QString &error);

    QString m_archive;
    TTrust m_trust;
    TLimits m_limits;
    QHash<QString, TListed> m_listed;
    QString m_signedBy;
    TProgress m_progress;
    QString m_error;
    QStringList m_files;
    QString m_version;
};
