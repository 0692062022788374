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
    if (!WriteFileWhole(path, blob.toByteArray()).isEmpty())
        return {};
    return path;
}

qint64 TDBUpdate::MaxPacket()
{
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
    return ExecSQLFmt(u"SET GLOBAL max_allowed_packet = %0:d"_s, {value}) >= 0;
}

std::optional<TDBUpdate::TPacketRaise> TDBUpdate::PacketRule(qint64 size, qint64 limit)
{
    if (size <= limit)
        return std::nullopt;
    // Nearest million, a half million to the even one.
    const qint64 millions = size / 1000000;
    const qint64 rest = size % 1000000;
    qint64 rounded = millions;
    if (rest > 500000 || (rest == 500000 && millions % 2 == 1))
        ++rounded;
    const qint64 value = rounded * 1000000 + 3000000;
    const QString warning = u"Nelze uložit soubor do DB.(%1/%2)\r\nNastavte 'max_allowed_packet' "
                            "alespoň na hodnotu %3\r\n"_s.arg(value)
                                .arg(size)
                                .arg(size);
    return TPacketRaise{value, warning};
}

QByteArray TDBUpdate::MakeArchive(const QString &folder, const QStringList &files,
                                  const QString &version, const QByteArray &privateKey,
                                  QString *error)
{
    TZipWriter zip;
    QList<TUpdateTrust::TManifestFile> listed;
    for (const QString &name : files) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        const bool program = QFileInfo(file).isExecutable();
        zip.Add(name, data, program ? 0755 : 0644);
        listed.append({name, QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(),
                       data.size()});
    }
    const QByteArray manifest = TUpdateTrust::MakeManifest(version, StoreCode(Module), listed);
    const QByteArray signature = TUpdateTrust::Sign(manifest, privateKey, error);
    if (signature.isEmpty())
        return {};
    zip.Add(QLatin1String(TUpdateTrust::ManifestName), manifest);
    zip.Add(QLatin1String(TUpdateTrust::SignatureName), signature.toBase64() + '\n');
    return zip.Bytes();
}

QString TDBUpdate::PublishProblem(const QString &folder)
{
    QFile program(QDir(folder).filePath(u"Obrisk"_s));
    if (!program.open(QIODevice::ReadOnly) || !TUpdateTrust::IsOwnProgram(program.read(64)))
        return u"Ve složce %1 není program Obrisk pro tento počítač, nic se neukládá."_s.arg(
            QDir::toNativeSeparators(folder));
    return {};
}

TDBUpdate::TStored TDBUpdate::StoreArchive(const QStringList &files, int module,
                                           const QString &version, const QString &folder,
                                           const QByteArray &privateKey, QString *message)
{
    const auto say = [message](const QString &text) {
        if (message)
            *message = text;
    };
    if (const QString problem = PublishProblem(folder); !problem.isEmpty()) {
        say(problem);
        return TStored::Failed;
    }
    QString signError;
    const QByteArray archive = MakeArchive(folder, files, version, privateKey, &signError);
    if (archive.isEmpty()) {
        say(signError.isEmpty() ? u"Archiv programu nelze vytvořit."_s : signError);
        return TStored::Failed;
    }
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
    if (!query.OpenFormat(u"SELECT NewVer_id FROM newver WHERE Zkr = '%0:s' ORDER BY DT DESC, "
                          "NewVer_id DESC LIMIT 1 FOR UPDATE"_s,
                          {code})) {
        say(u"Archiv programu se nepodařilo uložit."_s);
        return TStored::Failed;
    }
    qint64 id = query.HasRecords() ? query.AsInteger(u"NewVer_id"_s) : 0;
    if (id == 0)
        id = InsertGetIdFmt(u"INSERT INTO newver(Zkr, DT) VALUES('%0:s', NOW())"_s, {code});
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
