/*
 * Keeps signed Linux program archives in the shared table newver and reads them back. Every read
 * and the store pick the module's newest row under its StoreCode, ordered by DT with the higher
 * NewVer_id breaking a tie. Publishing goes InspectFolder, then MakeArchive (pack, hash, sign),
 * then StoreArchive. StoreArchive checks the archive against the server's max_allowed_packet, read
 * from the server or from the injected m_packetLimit and m_packetRaise. It then writes version,
 * time and blob into that row under a named lock and one transaction.
 */
#include "TDBUpdate.h"

#include "TUpdateTrust.h"

#include "base/FileRoutines.h"
#include "base/TZipWriter.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TNamedLock.h"
#include "data/TTransaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

QString TDBUpdate::ModuleCode(int module)
{
    // Indexed by module number. QStringList::value returns an empty string for any index outside
    // 0..5, and index 0 is empty as well, so StoreCode then gives just "-linux".
    static const QStringList codes = {QString(), u"skl"_s, u"buf"_s, u"str"_s, u"pav"_s, u"jid"_s};
    return codes.value(module);
}

QString TDBUpdate::StoreCode(int module)
{
    return ModuleCode(module) + u"-linux"_s;
}

QString TDBUpdate::ArchiveName(int module)
{
    return StoreCode(module) + u".zip"_s;
}

QStringList TDBUpdate::PublishedFiles()
{
    return {u"Obrisk"_s, u"MainSet.dat"_s, u"Neuvo"_s, u"TorvikSQL"_s};
}

QString TDBUpdate::StoredVersion(int module)
{
    TADOQueryX query(nullptr, u"NewVer"_s);
    // Same newest-row ordering as StoredTime, FetchArchive and StoreArchive, so all four agree on
    // which row is current.
    if (!query.OpenFormat(u"SELECT Verze FROM newver WHERE Zkr = '%0:s' ORDER BY DT DESC, "
                          "NewVer_id DESC LIMIT 1"_s,
                          {StoreCode(module)})
        || !query.HasRecords())
        return {};
    return query.AsString(u"Verze"_s);
}

QDateTime TDBUpdate::StoredTime(int module)
{
    TADOQueryX query(nullptr, u"NewVer"_s);
    if (!query.OpenFormat(u"SELECT DT FROM newver WHERE Zkr = '%0:s' ORDER BY DT DESC, "
                          "NewVer_id DESC LIMIT 1"_s,
                          {StoreCode(module)})
        || !query.HasRecords())
        return {};
    return query.Value(u"DT"_s).toDateTime();
}

QString TDBUpdate::FetchArchive(const QString &folder, int module)
{
    // The folder is created first; a failure to create it returns empty before the database is
    // queried.
    if (!QDir().mkpath(folder))
        return {};
    TADOQueryX query(nullptr, u"NewVer"_s);
    if (!query.OpenFormat(u"SELECT BLB FROM newver WHERE Zkr = '%0:s' ORDER BY DT DESC, "
                          "NewVer_id DESC LIMIT 1"_s,
                          {StoreCode(module)})
        || !query.HasRecords())
        return {};
    const QString path = QDir(folder).filePath(ArchiveName(module));
    const QVariant blob = query.Value(u"BLB"_s);
    // WriteFileWhole's result is taken as an error text: anything non-empty means the file was not
    // written, and no path is returned.
    if (!WriteFileWhole(path, blob.toByteArray()).isEmpty())
        return {};
    return path;
}

qint64 TDBUpdate::MaxPacket()
{
    // An injected source replaces the server query entirely.
    if (m_packetLimit)
        return m_packetLimit();
    TADOQueryX query(nullptr, u"NewVer"_s);
    if (!query.OpenText(u"SHOW VARIABLES LIKE 'max_allowed_packet'"_s) || !query.HasRecords())
        return 0;
    bool ok = false;
    const qint64 value = query.AsString(u"Value"_s).toLongLong(&ok);
    return ok ? value : 0;
}

bool TDBUpdate::SetMaxPacket(qint64 value)
{
    if (m_packetRaise)
        return m_packetRaise(value);
    // Formatted as a plain SQL statement; a negative result from ExecSQLFmt is taken as failure.
    return ExecSQLFmt(u"SET GLOBAL max_allowed_packet = %0:d"_s, {value}) >= 0;
}

std::optional<TDBUpdate::TPacketRaise> TDBUpdate::PacketRule(qint64 size, qint64 limit)
{
    // An archive exactly at the limit still fits; only larger ones get a raise.
    if (size <= limit)
        return std::nullopt;
    // Nearest million, a half million to the even one.
    const qint64 millions = size / 1000000;
    const qint64 rest = size % 1000000;
    qint64 rounded = millions;
    // A remainder of exactly 500,000 rounds up only from an odd million. 12,500,000 gives 12
    // million, 13,500,000 gives 14 million, and 12,500,001 gives 13 million.
    if (rest > 500000 || (rest == 500000 && millions % 2 == 1))
        ++rounded;
    // Three million of headroom on top of the rounded size. 12,500,000 bytes yields 15,000,000 and
    // 13,500,000 yields 17,000,000.
    const qint64 value = rounded * 1000000 + 3000000;
    const QString warning = u"Nelze uložit soubor do DB.(%1/%2)\r\nNastavte 'max_allowed_packet' "
                            "alespoň na hodnotu %3\r\n"_s.arg(value)
                                .arg(size)
                                .arg(size);
    return TPacketRaise{value, warning};
}

TDBUpdate::TProgramFolder TDBUpdate::InspectFolder(const QString &folder)
{
    const QDir dir(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    const auto refused = [](const QString &problem) { return TProgramFolder{{}, problem}; };
    const auto ownProgram = [&dir](const QString &name) {
        QFile program(dir.filePath(name));
        // Only the first 64 bytes are read and handed to IsOwnProgram; a file that cannot be
        // opened counts as not the program.
        return program.open(QIODevice::ReadOnly) && TUpdateTrust::IsOwnProgram(program.read(64));
    };
    // Checks run in a fixed order (Obrisk, every listed program file, Neuvo, version), and the
    // first failure is the only problem reported.
    if (!ownProgram(u"Obrisk"_s))
        return refused(
            u"Ve složce %1 není program Obrisk pro tento počítač, nic se neukládá."_s.arg(shown));
    // A seat installs what it gets whole: a folder short of a file would publish a program of
    // two versions.
    for (const QString &name : TUpdateTrust::ProgramFiles) {
        if (!QFileInfo(dir.filePath(name)).isFile())
            return refused(
                u"Ve složce %1 chybí soubor %2 programu, nic se neukládá."_s.arg(shown, name));
    }
    if (!ownProgram(u"Neuvo"_s))
        return refused(
            u"Ve složce %1 není program Neuvo pro tento počítač, nic se neukládá."_s.arg(shown));
    // The version signed is the one of the program published, not the publisher's own.
    QString silent;
    // The version comes from running this folder's Obrisk; silent receives the reason when no
    // version is answered.
    const QString version = TUpdateTrust::AskProgramVersion(dir.filePath(u"Obrisk"_s), &silent);
    if (version.isEmpty())
        return refused(u"Verzi programu ve složce %1 nelze zjistit (%2), nic se neukládá."_s.arg(
            shown, silent));
    return {version, {}};
}

QByteArray TDBUpdate::MakeArchive(const QString &folder, const QByteArray &privateKey,
                                  QString *version, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QByteArray();
    };
    // Nothing is read or packed until the folder passes InspectFolder; its problem text becomes
    // *error.
    const TProgramFolder program = InspectFolder(folder);
    if (!program.problem.isEmpty())
        return fail(program.problem);
    TZipWriter zip;
    QList<TUpdateTrust::TManifestFile> listed;
    for (const QString &name : PublishedFiles()) {
        QFile file(QDir(folder).filePath(name));
        // A missing file is skipped only when it is not one of TUpdateTrust::ProgramFiles. A
        // missing program file falls through to open() and fails the whole archive.
        if (!file.exists() && !TUpdateTrust::ProgramFiles.contains(name))
            continue;
        if (!file.open(QIODevice::ReadOnly))
            return fail(u"Soubor %1 nelze přečíst, nic se neukládá."_s.arg(
                QDir::toNativeSeparators(file.fileName())));
        const QByteArray data = file.readAll();
        // Entry mode follows the file's executable bit: 0755 when set, 0644 otherwise.
        const bool executable = QFileInfo(file).isExecutable();
        zip.Add(name, data, executable ? 0755 : 0644);
        // Each manifest entry carries the hex SHA-256 and byte size of exactly the bytes added to
        // the zip.
        listed.append({name, QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(),
                       data.size()});
    }
    const QByteArray manifest
        = TUpdateTrust::MakeManifest(program.version, StoreCode(Module), listed);
    // On a signing failure Sign fills *error itself, so the fail lambda is not used here.
    const QByteArray signature = TUpdateTrust::Sign(manifest, privateKey, error);
    if (signature.isEmpty())
        return {};
    // Manifest and signature are added after the files and are not themselves listed in the
    // manifest.
    zip.Add(QLatin1String(TUpdateTrust::ManifestName), manifest);
    zip.Add(QLatin1String(TUpdateTrust::SignatureName), signature.toBase64() + '\n');
    if (version)
        *version = program.version;
    return zip.Bytes();
}

TDBUpdate::TStored TDBUpdate::StoreArchive(int module, const QString &folder,
                                           const QByteArray &privateKey, QString *message,
                                           QString *signedVersion)
{
    const auto say = [message](const QString &text) {
        if (message)
            *message = text;
    };
    QString version;
    QString makeError;
    // Packs and signs before any database work, so a folder that cannot be published never touches
    // the lock or the table.
    const QByteArray archive = MakeArchive(folder, privateKey, &version, &makeError);
    if (archive.isEmpty()) {
        // A generic text is used only when MakeArchive failed without giving a reason.
        say(makeError.isEmpty() ? u"Archiv programu nelze vytvořit."_s : makeError);
        return TStored::Failed;
    }
    if (signedVersion)
        *signedVersion = version;
    // When the archive is too large, the limit is raised and TooLarge returned even if
    // SetMaxPacket fails; its result is not checked.
    if (const std::optional<TPacketRaise> raise = PacketRule(archive.size(), MaxPacket())) {
        SetMaxPacket(raise->value);
        say(raise->warning);
        return TStored::TooLarge;
    }
    // The newest row locked while it is overwritten: two seats publishing at once write one
    // after the other, and a failed write leaves the old version with its old archive. (The
    // server counts only changed rows: an identical second store affects none, the row is
    // there all the same, held by the lock.) A row lock cannot hold back a seat while the store
    // is still empty, so the seats also take turns on a named lock: one first row, not two.
    const QString code = StoreCode(module);
    // Named after the store code, so publishers of different modules do not wait for each other.
    TNamedLock turn(u"velimo_newver_"_s + code, 30);
    if (!turn.Held()) {
        say(u"Archiv programu právě ukládá jiné pracoviště, zkuste to znovu."_s);
        return TStored::Failed;
    }
    TTransaction transaction;
    if (!transaction.Active()) {
        say(u"Archiv programu se nepodařilo uložit."_s);
        return TStored::Failed;
    }
    TADOQueryX query(nullptr, u"NewVer"_s);
    // FOR UPDATE holds the newest row until Commit, so a second publisher's SELECT waits here.
    if (!query.OpenFormat(u"SELECT NewVer_id FROM newver WHERE Zkr = '%0:s' ORDER BY DT DESC, "
                          "NewVer_id DESC LIMIT 1 FOR UPDATE"_s,
                          {code})) {
        say(u"Archiv programu se nepodařilo uložit."_s);
        return TStored::Failed;
    }
    // An empty store gets a fresh row first. The UPDATE below then fills version, time and blob
    // the same way for a new row and an existing one.
    qint64 id = query.HasRecords() ? query.AsInteger(u"NewVer_id"_s) : 0;
    if (id == 0)
        id = InsertGetIdFmt(u"INSERT INTO newver(Zkr, DT) VALUES('%0:s', NOW())"_s, {code});
    // The archive is bound as a parameter rather than formatted into the text. Any failure here
    // returns before Commit, so the transaction is not committed.
    if (id <= 0
        || query.ExecBound(FormatSql(u"UPDATE newver SET Verze = '%0:s', DT = NOW(), BLB = ? "
                                     "WHERE NewVer_id = %1:d"_s,
                                     {version, id}),
                           {archive})
               < 0
        || !transaction.Commit()) {
        say(u"Archiv programu se nepodařilo uložit."_s);
        return TStored::Failed;
    }
    return TStored::Stored;
}
