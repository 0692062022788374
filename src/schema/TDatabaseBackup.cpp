#include "TDatabaseBackup.h"

#include "base/TCanteenClock.h"
#include "TServerLogin.h"
#include "base/SetIni.h"
#include "base/TGlobalStatus.h"
#include "base/TProgram.h"
#include "base/TVersionInfo.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "data/TDbConnection.h"
#include "data/TFormat.h"
#include "platform/ExternalProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kDump = u"mariadb-dump"_s;
const QString kClient = u"mariadb"_s;
const QString kGzip = u"gzip"_s;
// The programs' own buffer for one statement: a stored update archive is a row of tens of
// megabytes, above their default. The server's limit is its own (velimo config check).
const QString kPacket = u"--max-allowed-packet=1G"_s;

// Names the server accepts unquoted and no shell or file name can misread.
const QRegularExpression kPlainName(u"^[A-Za-z0-9_]{1,64}$"_s);

// The database's name as it appears in the file names.
QString FileNamePart(const QString &database)
{
    QString part = database;
    part.replace(QRegularExpression(u"[^A-Za-z0-9_]"_s), u"_"_s);
    return part;
}

// A message as the end of a sentence, so that another one can follow it.
QString Sentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.endsWith(u'.') || trimmed.endsWith(u'!') || trimmed.endsWith(u'?'))
        return trimmed;
    return trimmed + u'.';
}

QString Megabytes(qint64 bytes)
{
    return QLocale().toString(double(bytes) / (1024 * 1024), 'f', 1) + u" MB"_s;
}

// Removes the scratch files of a backup whatever way it ends.
struct TScratchFiles
{
    QStringList files;
    ~TScratchFiles()
    {
        for (const QString &file : std::as_const(files))
            QFile::remove(file);
    }
};

bool Concatenate(const QStringList &parts, const QString &target, QString *error)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        *error = u"Soubor %1 nelze zapsat: %2"_s.arg(target, out.errorString());
        return false;
    }
    for (const QString &part : parts) {
        QFile in(part);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = u"Soubor %1 nelze číst: %2"_s.arg(part, in.errorString());
            return false;
        }
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 20);
            if (block.isEmpty() && in.error() != QFile::NoError) {
                *error = u"Soubor %1 nelze číst: %2"_s.arg(part, in.errorString());
                return false;
            }
            if (out.write(block) != block.size()) {
                *error = u"Soubor %1 nelze zapsat: %2"_s.arg(target, out.errorString());
                return false;
            }
        }
    }
    if (!out.flush()) {
        *error = u"Soubor %1 nelze zapsat: %2"_s.arg(target, out.errorString());
        return false;
    }
    return true;
}

// Runs the programs where they keep no window waiting.
ExternalProgram::TRun RunOffInterface(const QList<ExternalProgram::TStep> &steps,
                                      const QString &input, const QString &output,
                                      const ExternalProgram::TChunk &chunk = {},
                                      const ExternalProgram::TTick &tick = {})
{
    ExternalProgram::TRun run;
    TBackgroundWork::Run([&] { run = ExternalProgram::Run(steps, input, output, chunk, tick); });
    return run;
}

} // namespace

TDatabaseBackup::TDatabaseBackup(TDbConnection *connection)
    : m_connection(connection)
{
}

TDbConnection *TDatabaseBackup::Connection() const
{
    return m_connection ? m_connection : TDbConnection::ForCurrentThread();
}

void TDatabaseBackup::Tell(const QString &text) const
{
    if (m_progress)
        m_progress(text);
}

QString TDatabaseBackup::DefaultFolder()
{
    return TProgram::Folder() + u"Zalohy/"_s;
}

TDatabaseBackup::TSettings TDatabaseBackup::SeatSettings(
    const std::function<void(const QString &)> &log)
{
    TSettings settings;
    const QString folder = ReadSetIniString(u"Zalohy"_s, u"Slozka"_s).trimmed();
    if (folder.isEmpty())
        settings.folder = DefaultFolder();
    else
        settings.folder = QDir::isAbsolutePath(folder) ? folder : TProgram::Folder() + folder;
    settings.keep = ReadSetIniInteger(u"Zalohy"_s, u"Pocet"_s, DefaultKeep);
    if (settings.keep < 0)
        settings.keep = DefaultKeep;
    settings.skip = ReadSetIniInteger(u"Zalohy"_s, u"Vynechat"_s, 0) != 0;
    if (settings.skip)
        settings.skipReason = u"vypnuto v nastavení místa (Set.ini [Zalohy] Vynechat=1)"_s;
    if (log)
        settings.log = [log](const QString &line) {
            TBackgroundWork::OnUserInterfaceThread([log, line] { log(line); });
        };
    return settings;
}

QString TDatabaseBackup::FileName(const QString &database, const QDateTime &when)
{
    return u"velimo-%1-%2.sql.gz"_s.arg(FileNamePart(database),
                                       when.toString(u"yyyyMMdd-HHmmss"_s));
}

QStringList TDatabaseBackup::Backups(const QString &folder, const QString &database)
{
    const QString prefix = u"velimo-"_s + FileNamePart(database) + u'-';
    static const QRegularExpression stamp(u"^(\\d{8}-\\d{6})(?:-(\\d+))?\\.sql\\.gz$"_s);
    struct TEntry
    {
        QString stamp;
        int number;
        QString path;
    };
    QList<TEntry> entries;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({prefix + u'*'}, QDir::Files)) {
        const auto match = stamp.match(name.mid(prefix.size()));
        if (match.hasMatch())
            entries.append({match.captured(1), match.captured(2).toInt(), dir.filePath(name)});
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry &a, const TEntry &b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    QStringList files;
    for (const TEntry &entry : std::as_const(entries))
        files.append(entry.path);
    return files;
}

TDatabaseBackup::TResult TDatabaseBackup::Write(const QString &folder, int keep)
{
    TResult result;
    TDbConnection *connection = Connection();
    if (!connection || !connection->IsOpen()) {
        result.message = u"Není připojení k databázi."_s;
        return result;
    }
    TADOQueryX query(nullptr, u"Zaloha"_s);
    query.SetConnection(connection);
    query.SetShowErrors(false);
    if (!query.OpenText(u"SELECT DATABASE() AS db, s.DEFAULT_CHARACTER_SET_NAME AS cs, "
                        "s.DEFAULT_COLLATION_NAME AS co FROM information_schema.SCHEMATA s "
                        "WHERE s.SCHEMA_NAME = DATABASE()"_s)) {
        result.message = u"Databázi nelze přečíst: %1"_s.arg(query.LastError().trimmed());
        return result;
    }
    if (!query.HasRecords() || query.AsString(u"db"_s).isEmpty()) {
        result.message = u"Připojení nemá zvolenou databázi."_s;
        return result;
    }
    TDumpReader::THeader header;
    header.present = true;
    header.database = query.AsString(u"db"_s);
    header.charset = query.AsString(u"cs"_s);
    header.collation = query.AsString(u"co"_s);
    TServerLogin login = TServerLogin::OfSource(connection->Source());
    login.database = header.database;

    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder)) {
            result.message = u"Složku záloh %1 nelze vytvořit."_s.arg(folder);
            return result;
        }
        // The backups hold every boarder's data: the folder is the owner's alone.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QDateTime now = TCanteenClock::Now();
    header.created = now.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    header.program = TVersionInfo::OfProgram().Text();
    const QDir dir(folder);
    QString target = dir.filePath(FileName(header.database, now));
    for (int n = 2; QFile::exists(target); ++n)
        target = dir.filePath(FileName(header.database, now).replace(u".sql.gz"_s,
                                                                     u"-%1.sql.gz"_s.arg(n)));
    const QString data = target + u".data.part"_s;
    const QString head = target + u".head.part"_s;
    const QString headPacked = target + u".head.gz.part"_s;
    const QString whole = target + u".part"_s;
    TScratchFiles scratch{{data, head, headPacked, whole}};

    QString error;
    const auto options = login.WriteOptionFile(&error);
    if (!options) {
        result.message = error;
        return result;
    }
    const QString name = QFileInfo(target).fileName();
    Tell(u"Záloha databáze %1…"_s.arg(header.database));
    ExternalProgram::TRun run = RunOffInterface(
        {{kDump,
          {TServerLogin::OptionFileArgument(options->fileName()), u"--single-transaction"_s,
           u"--routines"_s, u"--triggers"_s, kPacket, header.database}},
         {kGzip, {u"-c"_s}}},
        {}, data, {}, [this, &data, &header] {
            Tell(u"Záloha databáze %1… %2"_s.arg(header.database,
                                                 Megabytes(QFileInfo(data).size())));
        });
    if (!run.ok) {
        result.message = u"Výpis databáze se nezdařil: %1"_s.arg(run.error);
        return result;
    }

    // The rows of each table, counted in the dump itself: the same moment as its data.
    TDumpReader reader;
    run = RunOffInterface({{kGzip, {u"-dc"_s, u"--"_s, data}}}, {}, {},
                          [&reader](const QByteArray &chunk) {
                              reader.Feed(chunk);
                              return true;
                          });
    reader.Finish();
    if (!run.ok || !reader.Completed()) {
        result.message = u"Výpis databáze není celý%1."_s.arg(run.ok ? QString()
                                                                      : u": "_s + run.error);
        return result;
    }
    header.rows = reader.Rows();
    {
        QFile file(head);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(TDumpReader::HeaderText(header)) < 0 || !file.flush()) {
            result.message = u"Soubor %1 nelze zapsat: %2"_s.arg(head, file.errorString());
            return result;
        }
    }
    // Two gzip members in one file read back as one text: the header, then the dump.
    run = RunOffInterface({{kGzip, {u"-c"_s}}}, head, headPacked);
    if (!run.ok || !Concatenate({headPacked, data}, whole, &error)) {
        result.message = run.ok ? error : run.error;
        return result;
    }
    Tell(u"Kontrola zálohy %1…"_s.arg(name));
    const TCheck check = Check(whole, m_progress);
    if (!check.ok) {
        result.message = u"Zapsaná záloha neprošla kontrolou: %1."_s.arg(check.problem);
        return result;
    }
    if (!QFile::rename(whole, target)) {
        result.message = u"Zálohu %1 nelze uložit."_s.arg(target);
        return result;
    }
    const QStringList backups = Backups(folder, header.database);
    for (qsizetype i = 0; keep > 0 && i + keep < backups.size(); ++i) {
        if (backups.at(i) != target)
            QFile::remove(backups.at(i));
    }
    result.ok = true;
    result.file = target;
    result.rows = header.rows;
    return result;
}

TDatabaseBackup::TCheck TDatabaseBackup::Check(const QString &file, const TProgress &progress)
{
    TCheck check;
    if (!QFileInfo(file).isFile()) {
        check.problem = u"soubor %1 neexistuje"_s.arg(file);
        return check;
    }
    TDumpReader reader;
    qint64 read = 0;
    const ExternalProgram::TRun run = RunOffInterface(
        {{kGzip, {u"-dc"_s, u"--"_s, file}}}, {}, {},
        [&reader, &read](const QByteArray &chunk) {
            reader.Feed(chunk);
            read += chunk.size();
            return true;
        },
        [&progress, &read] {
            if (progress)
                progress(u"Kontrola zálohy… %1"_s.arg(Megabytes(read)));
        });
    reader.Finish();
    check.header = reader.Header();
    if (!run.ok)
        check.problem = u"soubor není celý nebo je poškozený (%1)"_s.arg(run.error);
    else
        check.problem = reader.Problem();
    check.ok = check.problem.isEmpty();
    return check;
}

TDatabaseBackup::TResult TDatabaseBackup::Restore(const QString &file, const QString &database,
                                                  bool replace, const QString &confirmation,
                                                  const TSettings &beforeReplace)
{
    TResult result;
    if (!kPlainName.match(database).hasMatch()) {
        result.message = u"Název databáze „%1“ smí obsahovat jen písmena bez diakritiky, číslice "
                         "a podtržítko (nejvýše 64 znaků)."_s.arg(database);
        return result;
    }
    Tell(u"Kontrola zálohy %1…"_s.arg(QFileInfo(file).fileName()));
    const TCheck check = Check(file, m_progress);
    if (!check.ok) {
        result.message = u"Zálohu %1 nelze obnovit: %2. Nic nebylo vytvořeno."_s.arg(file,
                                                                                   check.problem);
        return result;
    }
    TDbConnection *connection = Connection();
    if (!connection || !connection->IsOpen()) {
        result.message = u"Není připojení k databázi."_s;
        return result;
    }
    TADOQueryX query(nullptr, u"Obnova"_s);
    query.SetConnection(connection);
    query.SetShowErrors(false);
    if (!query.OpenFormat(u"SELECT COUNT(*) AS n FROM information_schema.SCHEMATA "
                          "WHERE SCHEMA_NAME = '%0:s'"_s,
                          {database})) {
        result.message = u"Server nelze se dotázat: %1"_s.arg(query.LastError().trimmed());
        return result;
    }
    const bool exists = query.AsInteger(u"n"_s) > 0;
    const TSqlFragment name{u'`' + database + u'`'};
    if (exists) {
        if (!replace) {
            result.message = u"Databáze %1 už existuje. Obnova by ji celou nahradila: to lze jen "
                             "s --replace --confirm %1. Nic nebylo změněno."_s.arg(database);
            return result;
        }
        if (confirmation != database) {
            result.message = u"Nahrazení databáze %1 potvrďte jejím názvem: --replace --confirm "
                             "%1. Nic nebylo změněno."_s.arg(database);
            return result;
        }
        TDbConnection old;
        if (!old.Open(TServerLogin::SourceWithDatabase(connection->Source(), database))) {
            result.message = u"K databázi %1 se nelze připojit: %2"_s.arg(database,
                                                                         old.LastError());
            return result;
        }
        TDatabaseBackup oldBackup(&old);
        oldBackup.SetProgress(m_progress);
        const TResult saved = oldBackup.BeforeStep(u"nahrazení databáze %1 zálohou"_s.arg(database),
                                                   beforeReplace);
        old.Close();
        if (!saved.ok) {
            result.message = saved.message;
            return result;
        }
        if (query.ExecFormat(u"DROP DATABASE %0:s"_s, {name}) < 0) {
            result.message = u"Databázi %1 nelze odstranit: %2"_s.arg(database,
                                                                     query.LastError().trimmed());
            return result;
        }
    }
    const QString charset = kPlainName.match(check.header.charset).hasMatch()
                                ? check.header.charset : u"utf8mb4"_s;
    const QString collation = kPlainName.match(check.header.collation).hasMatch()
                                  ? check.header.collation : u"utf8mb4_czech_ci"_s;
    if (query.ExecFormat(u"CREATE DATABASE %0:s CHARACTER SET %1:s COLLATE %2:s"_s,
                         {name, TSqlFragment{charset}, TSqlFragment{collation}})
        < 0) {
        result.message = u"Databázi %1 nelze vytvořit: %2"_s.arg(database,
                                                                query.LastError().trimmed());
        return result;
    }
    auto dropAgain = [&query, &name] { query.ExecFormat(u"DROP DATABASE %0:s"_s, {name}); };

    QString error;
    TServerLogin login = TServerLogin::OfSource(connection->Source());
    login.database = database;
    const auto options = login.WriteOptionFile(&error);
    if (!options) {
        dropAgain();
        result.message = error;
        return result;
    }
    Tell(u"Obnova databáze %1…"_s.arg(database));
    const ExternalProgram::TRun run = RunOffInterface(
        {{kGzip, {u"-dc"_s, u"--"_s, file}},
         {kClient,
          {TServerLogin::OptionFileArgument(options->fileName()), u"--batch"_s, kPacket,
           u"--database="_s + database}}},
        {}, {});
    if (!run.ok) {
        dropAgain();
        result.message = u"Obnova do databáze %1 se nezdařila: %2. Databáze byla odstraněna."_s
                             .arg(database, run.error);
        return result;
    }

    Tell(u"Kontrola obnovené databáze %1…"_s.arg(database));
    QStringList differences;
    {
        TDbConnection restored;
        if (!restored.Open(TServerLogin::SourceWithDatabase(connection->Source(), database))) {
            differences.append(restored.LastError());
        } else {
            TADOQueryX count(nullptr, u"ObnovaPocty"_s);
            count.SetConnection(&restored);
            count.SetShowErrors(false);
            for (auto it = check.header.rows.cbegin(); it != check.header.rows.cend(); ++it) {
                const TSqlFragment table{u'`' + QString(it.key()).replace(u'`', u"``"_s) + u'`'};
                if (!count.OpenFormat(u"SELECT COUNT(*) AS n FROM %0:s"_s, {table})) {
                    differences.append(u"%1: %2"_s.arg(it.key(), count.LastError().trimmed()));
                    continue;
                }
                const qint64 rows = count.AsInt64(u"n"_s);
                if (rows != it.value())
                    differences.append(u"%1 má %2 řádků místo %3"_s.arg(it.key())
                                           .arg(rows)
                                           .arg(it.value()));
            }
        }
    }
    if (!differences.isEmpty()) {
        dropAgain();
        result.message = u"Obnovená databáze %1 neodpovídá záloze (%2). Databáze byla "
                         "odstraněna."_s.arg(database, differences.join(u", "_s));
        return result;
    }
    result.ok = true;
    result.file = file;
    result.rows = check.header.rows;
    return result;
}

TDatabaseBackup::TResult TDatabaseBackup::BeforeStep(const QString &step,
                                                     const TSettings &settings)
{
    TResult result;
    if (settings.skip) {
        result.ok = true;
        result.skipped = true;
        result.message = u"Záloha databáze před krokem „%1“ vynechána: %2."_s.arg(
            step, settings.skipReason);
    } else {
        result = Write(settings.folder.isEmpty() ? DefaultFolder() : settings.folder,
                       settings.keep);
        if (result.ok)
            result.message = u"Záloha databáze před krokem „%1“: %2"_s.arg(step, result.file);
        else
            result.message = u"Zálohu databáze před krokem „%1“ nelze vytvořit: %2 Krok nebyl "
                             "proveden."_s.arg(step, Sentence(result.message));
    }
    if (settings.log)
        settings.log(result.message);
    return result;
}

TDatabaseBackup::TProgress TDatabaseBackup::StatusProgress(TGlobalStatus *status)
{
    if (!status)
        return {};
    return [status](const QString &text) {
        TBackgroundWork::OnUserInterfaceThread([status, text] { status->SetStatus(text); });
    };
}

QString TDatabaseBackup::Before(const QString &step, const TSettings &settings,
                                TGlobalStatus *status, TDbConnection *connection)
{
    TDatabaseBackup backup(connection);
    backup.SetProgress(StatusProgress(status));
    const TResult result = backup.BeforeStep(step, settings);
    if (status)
        TBackgroundWork::OnUserInterfaceThread([status] { status->ClearStatus(); });
    return result.ok ? QString() : result.message;
}
