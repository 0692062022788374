#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The archive store in the shared database (table newver): whoever holds the publishing key
// stores a signed archive of a newer program there (velimo update publish), every seat finds the
// newer version, checks the signature and offers it. Linux
// archives are kept under their own module code (the code + "-linux"): a Windows seat, reading
// "str", never sees one, and a Linux seat never reads "str". On the calling thread's program
// connection.
class TDBUpdate
{
public:
    static constexpr int Module = 3;

    // The family's code of a module number ("str" for 3); empty for an unknown one.
    static QString ModuleCode(int module);
    // What this program stores and reads under: "str-linux".
    static QString StoreCode(int module);
    // "str-linux.zip".
    static QString ArchiveName(int module);
    // The files a seat publishes from the program folder: every file of a program folder
    // (Obrisk, MainSet.dat, Neuvo) and TorvikSQL where the folder has it.
    static QStringList PublishedFiles();

    // The newest stored version; empty when none is stored (or the read failed).
    QString StoredVersion(int module);
    // When the newest archive was stored; invalid when none is.
    QDateTime StoredTime(int module);
    // Writes the newest stored archive as ArchiveName into the folder; its path, or empty.
    QString FetchArchive(const QString &folder, int module);

    qint64 MaxPacket();
    // Raises the server's limit for the connections to come (the current one's is read-only).
    bool SetMaxPacket(qint64 value);

    // The server's limit for an archive of `size` bytes when the current `limit` is too small:
    // the size rounded to the nearest million (a half to the even one) + 3,000,000, and the
    // warning for the operator; nothing when the archive fits.
    struct TPacketRaise
    {
        qint64 value = 0;
        QString warning;
    };
    static std::optional<TPacketRaise> PacketRule(qint64 size, qint64 limit);

    // A program folder as it is published: the version its Obrisk reports to --version, or why
    // it cannot be published (a file of a program folder missing, Obrisk or Neuvo not a program
    // for this computer, no version answered).
    struct TProgramFolder
    {
        QString version;
        QString problem;
    };
    static TProgramFolder InspectFolder(const QString &folder);

    // The signed archive of the folder's program: its files, the manifest "manifest.sha256" (the
    // version its Obrisk reports, the store code, then per file its SHA-256, size and name) and
    // its Ed25519 signature by the private key (PEM) in "manifest.sig". Empty with *error when the
    // folder cannot be published or the key cannot sign; *version the version signed.
    static QByteArray MakeArchive(const QString &folder, const QByteArray &privateKey,
                                  QString *version = nullptr, QString *error = nullptr);

    enum class TStored { Stored, TooLarge, Failed };
    // Packs and signs the folder's program (MakeArchive) and stores it as the module's newest row
    // (the row inserted first when there is none), version, time and archive in one statement,
    // in one transaction. An archive over the server's packet limit raises the limit for the next
    // start and stores nothing; *message tells the operator why, *version is the version signed.
    TStored StoreArchive(int module, const QString &folder, const QByteArray &privateKey,
                         QString *message = nullptr, QString *version = nullptr);

    // Test seam: where the packet limit is read from (the shared test server's global value is
    // not lowered while other tests run).
    void SetPacketLimitSource(std::function<qint64()> source) { m_packetLimit = std::move(source); }
    void SetPacketRaise(std::function<bool(qint64)> raise) { m_packetRaise = std::move(raise); }

private:
    std::function<qint64()> m_packetLimit;
    std::function<bool(qint64)> m_packetRaise;
};
