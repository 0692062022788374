#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Signed program updates: the Ed25519 key pair of whoever publishes, the signature over an
// archive's manifest, the public keys a seat trusts, and where a program must never update
// itself. Shared by the program, velimo and Neuvo; it needs nothing of them.
namespace TUpdateTrust {

// The archive's list of its files, and the entry beside it: the signature in Base64 on one line.
inline constexpr const char *ManifestName = "manifest.sha256";
inline constexpr const char *SignatureName = "manifest.sig";
// The manifest's second line starts with it: "modul str-linux".
inline constexpr const char *ModuleKey = "modul";
// The files every program folder holds and every archive carries, so that no update leaves a
// program of two versions behind.
inline const QStringList ProgramFiles
    = {QStringLiteral("Obrisk"), QStringLiteral("MainSet.dat"), QStringLiteral("Neuvo")};

struct TManifestFile
{
    QString name;
    QByteArray sha256; // hex
    qint64 size = 0;
};
// The manifest as publishing writes and signs it: the version, "modul CODE", then per file its
// SHA-256, size and name.
QByteArray MakeManifest(const QString &version, const QString &module,
                        const QList<TManifestFile> &files);
// A canteen's own publishing keys, one public key (PEM) per *.pem file.
inline const QString SystemKeyFolder = QStringLiteral("/etc/velimo/update-keys");
inline const QString PackagedMessage
    = QStringLiteral("Program je nainstalován balíčkem; aktualizujte jej správcem balíčků.");

struct TKeyPair
{
    QByteArray privatePem;
    QByteArray publicPem;
};
std::optional<TKeyPair> GenerateKeyPair();
// The signature of `message`; empty with *error when the private key cannot be used.
QByteArray Sign(const QByteArray &message, const QByteArray &privatePem, QString *error = nullptr);
// True when `signature` is the signature of `message` by the key.
bool Verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicPem);
// The public key of a private one (PEM); empty when it is not an Ed25519 key.
QByteArray PublicKeyOf(const QByteArray &privatePem);
// A short name of a public key for messages: 16 hexadecimal digits of its SHA-256.
QString Fingerprint(const QByteArray &publicPem);

// The keys built into this program (packaging/update-keys/ at build time).
QList<QByteArray> BuiltInKeys();
// The built-in keys and those of the folders' *.pem files.
QList<QByteArray> TrustedKeys(const QStringList &folders = {SystemKeyFolder});

// True when the folder belongs to the system's package manager (/usr outside /usr/local, or
// listed by dpkg): such a program is updated by the package manager only.
bool PackagedFolder(const QString &folder);

// The machine code a program for this computer carries in its ELF header; 0 when unknown.
int OwnElfMachine();
// True when `head` (at least the first 20 bytes of a file) starts an ELF program for this computer.
bool IsOwnProgram(const QByteArray &head);

// The version the program answers to "--version" ("Obrisk 1.2.3.4"), or empty when it does not
// answer so within a few seconds; *error says why.
QString AskProgramVersion(const QString &program, QString *error = nullptr);
// The version of an answer to "--version": four numbers after the program's name, else empty.
QString VersionOfAnswer(const QByteArray &answer);

} // namespace TUpdateTrust

// The updater's lock in the program folder: an advisory flock() on an open file, held until it
// is released or the process ends, however long the installation takes.
class TUpdaterLock
{
public:
    explicit TUpdaterLock(QString path);
    ~TUpdaterLock();
    TUpdaterLock(const TUpdaterLock &) = delete;
    TUpdaterLock &operator=(const TUpdaterLock &) = delete;

    // False when another holder has it (or the file cannot be opened).
    bool TryLock();
    void Unlock();
    // True while a live process holds the lock of that file.
    static bool HeldElsewhere(const QString &path);

private:
    QString m_path;
    int m_fd = -1;
};
