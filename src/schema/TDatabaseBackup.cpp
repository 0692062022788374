/*
 * Writes, checks and restores gzip-compressed database dumps by running mariadb-dump, gzip and the
 * mariadb client off the interface thread. Write dumps the connection's database into scratch
 * files and counts each table's rows from the dump itself. It then puts a header member in front,
 * re-checks the whole file, renames it into place and prunes older backups. Restore checks a
 * backup and either loads it into a new database or, through Replace, stages it in a temporary
 * database and swaps tables in with one RENAME TABLE. BeforeStep and Before wrap Write as a guard
 * before a destructive step. All of this reports progress through m_progress and works on
 * m_connection, or the thread's own connection when m_connection is null.
 */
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
    // Every character outside ASCII letters, digits and underscore becomes "_", so "my-db.x" turns
    // into "my_db_x".
    QString part = database;
    part.replace(QRegularExpression(u"[^A-Za-z0-9_]"_s), u"_"_s);
    return part;
}

// A message as the end of a sentence, so that another one can follow it.
QString Sentence(const QString &text)
{
    // "nelze" becomes "nelze." while "hotovo!" stays as it is; surrounding whitespace is dropped
    // either way.
    const QString trimmed = text.trimmed();
    if (trimmed.endsWith(u'.') || trimmed.endsWith(u'!') || trimmed.endsWith(u'?'))
        return trimmed;
    return trimmed + u'.';
}

QString Megabytes(qint64 bytes)
{
    // Binary megabytes with one decimal in the current locale: 5,242,880 bytes shows as "5.0 MB"
    // or "5,0 MB".
    return QLocale().toString(double(bytes) / (1024 * 1024), 'f', 1) + u" MB"_s;
}

// Removes the scratch files of a backup whatever way it ends.
struct TScratchFiles
{
    // Listed paths are removed on destruction. A path already renamed away, such as the finished
    // backup, is simply no longer there to remove.
    QStringList files;
    ~TScratchFiles()
    {
        for (const QString &file : std::as_const(files))
            QFile::remove(file);
    }
};

// The target is truncated and set owner-only before anything is copied. The parts are appended in
// order in 1 MiB blocks, and the first read, write or flush error stops the copy and fills *error,
// which must not be null.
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
            // An empty block together with a device error is a read failure; an empty block with
            // no error just ends at atEnd.
            if (block.isEmpty() && in.error() != QFile::NoError) {
                *error = u"Soubor %1 nelze číst: %2"_s.arg(part, in.errorString());
                return false;
            }
            // A short write counts as a failure, so a full disk cannot leave a silently truncated
            // file.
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
    // The result is captured by reference and handed back once TBackgroundWork::Run returns.
    TBackgroundWork::Run([&] { run = ExternalProgram::Run(steps, input, output, chunk, tick); });
    return run;
}

// How long the swap of a replaced database's tables waits for other seats' open transactions
// on them before it gives up and leaves everything as it was.
constexpr int kSwapWaitSeconds = 60;

// A database or table name quoted for a statement, whatever it holds.
TSqlFragment Identifier(const QString &name)
{
    // Backticks inside the name are doubled before it is wrapped: a`b becomes `a``b`.
    return {u'`' + QString(name).replace(u'`', u"``"_s) + u'`'};
}

// 1 when the server has the database, 0 when not, -1 when it cannot tell.
int DatabaseExists(TADOQueryX &query, const QString &database)
{
    if (!query.OpenFormat(u"SELECT COUNT(*) AS n FROM information_schema.SCHEMATA "
                          "WHERE SCHEMA_NAME = '%0:s'"_s,
                          {database}))
        return -1;
    // Any count above zero is taken as present.
    return query.AsInteger(u"n"_s) > 0 ? 1 : 0;
}

// A new database with the character set and collation of the header (the program's own when
// the header names none the server would take).
bool CreateLike(TADOQueryX &query, const QString &database, const TDumpReader::THeader &header)
{
    // A charset or collation that does not match kPlainName falls back to the defaults, so header
    // text is never spliced into the statement unchecked.
    const QString charset
        = kPlainName.match(header.charset).hasMatch() ? header.charset : u"utf8mb4"_s;
    const QString collation
        = kPlainName.match(header.collation).hasMatch() ? header.collation : u"utf8mb4_czech_ci"_s;
    return query.ExecFormat(u"CREATE DATABASE %0:s CHARACTER SET %1:s COLLATE %2:s"_s,
                            {Identifier(database), TSqlFragment{charset}, TSqlFragment{collation}})
           >= 0;
}

// "<database>_<word>_<yyyyMMdd_HHmmss>", shortened in front to the server's 64 characters and
// numbered when taken; empty when the server cannot be asked.
QString FreeName(TADOQueryX &query, const QString &database, const QString &word,
                 const QDateTime &when)
{
    const QString stamp = when.toString(u"yyyyMMdd_HHmmss"_s);
    // Tries numbers 1 to 99, adding "_2" onward only after the plain name is taken, and gives
    // empty if all are taken.
    for (int n = 1; n < 100; ++n) {
        const QString suffix
            = u'_' + word + u'_' + stamp + (n > 1 ? u'_' + QString::number(n) : QString());
        // The suffix is kept whole and the database name cut to fit 64. With "_stara_" plus the
        // 15-character stamp the suffix is 21 characters, so at most 43 of the name remain.
        const QString name = database.left(64 - suffix.size()) + suffix;
        const int exists = DatabaseExists(query, name);
        if (exists < 0)
            return {};
        if (exists == 0)
            return name;
    }
    return {};
}

// The base tables of the database.
bool Tables(TADOQueryX &query, const QString &database, QStringList *tables)
{
    tables->clear();
    if (!query.OpenFormat(u"SELECT TABLE_NAME AS t FROM information_schema.TABLES WHERE "
                          "TABLE_SCHEMA = '%0:s' AND TABLE_TYPE = 'BASE TABLE' ORDER BY 1"_s,
                          {database}))
        return false;
    // Names are ordered by the query, so both lists in Replace come out alphabetical.
    for (query.First(); !query.Eof(); query.Next())
        tables->append(query.AsString(u"t"_s));
    return true;
}

// What the database holds besides base tables: views, triggers, routines and events stay in
// their database when RENAME TABLE moves tables to another one (a table with triggers refuses
// to move at all), so a swap of tables would leave them behind or fail.
bool OtherObjects(TADOQueryX &query, const QString &database, QStringList *objects)
{
    objects->clear();
    // Each entry is a Czech kind word and the object's name. The list is only checked for
    // emptiness and shown to the operator.
    if (!query.OpenFormat(
            u"SELECT CONCAT(CASE TABLE_TYPE WHEN 'VIEW' THEN 'pohled' WHEN 'SEQUENCE' THEN "
            "'sekvence' ELSE LOWER(TABLE_TYPE) END, ' ', TABLE_NAME) AS o FROM "
            "information_schema.TABLES WHERE TABLE_SCHEMA = "
            "'%0:s' AND TABLE_TYPE <> 'BASE TABLE' "
            "UNION ALL SELECT CONCAT('spoušť ', TRIGGER_NAME) FROM information_schema.TRIGGERS "
            "WHERE TRIGGER_SCHEMA = '%0:s' "
            "UNION ALL SELECT CONCAT(CASE WHEN ROUTINE_TYPE = 'FUNCTION' THEN 'funkce' ELSE "
            "'procedura' END, ' ', ROUTINE_NAME) FROM information_schema.ROUTINES "
            "WHERE ROUTINE_SCHEMA = '%0:s' "
            "UNION ALL SELECT CONCAT('událost ', EVENT_NAME) FROM information_schema.EVENTS "
            "WHERE EVENT_SCHEMA = '%0:s' ORDER BY 1"_s,
            {database}))
        return false;
    for (query.First(); !query.Eof(); query.Next())
        objects->append(query.AsString(u"o"_s));
    return true;
}

} // namespace

TDatabaseBackup::TDatabaseBackup(TDbConnection *connection)
    : m_connection(connection)
{
}

TDbConnection *TDatabaseBackup::Connection() const
{
    // A null connection given at construction means each call uses whatever connection the calling
    // thread has at that moment.
    return m_connection ? m_connection : TDbConnection::ForCurrentThread();
}

void TDatabaseBackup::Tell(const QString &text) const
{
    if (m_progress)
        m_progress(text);
}

QString TDatabaseBackup::DefaultFolder()
{
    // The default folder sits inside the program folder.
    return TProgram::Folder() + u"Zalohy/"_s;
}

TDatabaseBackup::TSettings TDatabaseBackup::SeatSettings(
    const std::function<void(const QString &)> &log)
{
    TSettings settings;
    // An empty setting means the default folder; a relative one is appended to the program folder,
    // and an absolute one is used as it is.
    const QString folder = ReadSetIniString(u"Zalohy"_s, u"Slozka"_s).trimmed();
    if (folder.isEmpty())
        settings.folder = DefaultFolder();
    else
        settings.folder = QDir::isAbsolutePath(folder) ? folder : TProgram::Folder() + folder;
    settings.keep = ReadSetIniInteger(u"Zalohy"_s, u"Pocet"_s, DefaultKeep);
    // A negative count falls back to DefaultKeep, while 0 passes through; Write treats 0 as keep
    // every backup.
    if (settings.keep < 0)
        settings.keep = DefaultKeep;
    settings.skip = ReadSetIniInteger(u"Zalohy"_s, u"Vynechat"_s, 0) != 0;
    if (settings.skip)
        settings.skipReason = u"vypnuto v nastavení místa (Set.ini [Zalohy] Vynechat=1)"_s;
    // The log is wrapped so each line is delivered on the interface thread, even when BeforeStep
    // runs elsewhere.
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
    // The optional "-N" group matches the numbered names Write gives when a stamp is already
    // taken.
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
        // Oldest first. Within one stamp the unnumbered file (0) sorts before "-2" and "-3",
        // matching the order Write created them.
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
    // Name, charset and collation come in one query. The charset and collation go into the header
    // so a restore can recreate the database like this one.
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
    // The login targets the database actually selected on the connection, not one named in the
    // data source.
    login.database = header.database;

    // Owner-only permissions are set only on a folder created here; an existing folder keeps its
    // permissions.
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
    // A taken name gets "-2", "-3" and so on before ".sql.gz", which Backups still recognises and
    // sorts after the plain name.
    for (int n = 2; QFile::exists(target); ++n)
        target = dir.filePath(FileName(header.database, now).replace(u".sql.gz"_s,
                                                                     u"-%1.sql.gz"_s.arg(n)));
    const QString data = target + u".data.part"_s;
    const QString head = target + u".head.part"_s;
    const QString headPacked = target + u".head.gz.part"_s;
    const QString whole = target + u".part"_s;
    // All four scratch names hang off the final target, and every return path below removes them.
    TScratchFiles scratch{{data, head, headPacked, whole}};

    QString error;
    const auto options = login.WriteOptionFile(&error);
    if (!options) {
        result.message = error;
        return result;
    }
    const QString name = QFileInfo(target).fileName();
    Tell(u"Záloha databáze %1…"_s.arg(header.database));
    // --single-transaction gives one consistent snapshot without table locks, and the tick reports
    // the compressed size written so far.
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
    // The fresh dump is decompressed and read back through TDumpReader, so the row counts and
    // digest describe exactly the bytes that were dumped.
    run = RunOffInterface({{kGzip, {u"-dc"_s, u"--"_s, data}}}, {}, {},
                          [&reader](const QByteArray &chunk) {
                              reader.Feed(chunk);
                              return true;
                          });
    reader.Finish();
    // Either a gzip failure or a dump the reader did not see finish fails the backup; the gzip
    // error is added only when there is one.
    if (!run.ok || !reader.Completed()) {
        result.message = u"Výpis databáze není celý%1."_s.arg(run.ok ? QString()
                                                                      : u": "_s + run.error);
        return result;
    }
    header.rows = reader.Rows();
    header.digest = reader.Digest();
    {
        // The header is written plain to its own scratch file; packing it as its own gzip member
        // follows.
        QFile file(head);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(TDumpReader::HeaderText(header)) < 0 || !file.flush()) {
            result.message = u"Soubor %1 nelze zapsat: %2"_s.arg(head, file.errorString());
            return result;
        }
    }
    // Two gzip members in one file read back as one text: the header, then the dump.
    run = RunOffInterface({{kGzip, {u"-c"_s}}}, head, headPacked);
    // The packed header goes first so a reader meets it before the dump text. A packing error
    // reports run.error and a copy error reports error.
    if (!run.ok || !Concatenate({headPacked, data}, whole, &error)) {
        result.message = run.ok ? error : run.error;
        return result;
    }
    Tell(u"Kontrola zálohy %1…"_s.arg(name));
    // The assembled file is checked exactly as a restore would check it, before it gets its final
    // name.
    const TCheck check = Check(whole, m_progress);
    if (!check.ok) {
        result.message = u"Zapsaná záloha neprošla kontrolou: %1."_s.arg(check.problem);
        return result;
    }
    // The .part name is only renamed once checked, so the final name never points at an unchecked
    // file.
    if (!QFile::rename(whole, target)) {
        result.message = u"Zálohu %1 nelze uložit."_s.arg(target);
        return result;
    }
    const QStringList backups = Backups(folder, header.database);
    // With keep 3 and five backups listed, indexes 0 and 1 are removed. keep 0 removes nothing,
    // and the new target is never removed even if it sorts among the oldest.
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
    // The header is taken even from a failed read, so a caller can still see what was recognised.
    check.header = reader.Header();
    // A gzip failure takes precedence over whatever the reader found; otherwise the reader's
    // problem, empty when fine, decides.
    if (!run.ok)
        check.problem = u"soubor není celý nebo je poškozený (%1)"_s.arg(run.error);
    else
        check.problem = reader.Problem();
    check.ok = check.problem.isEmpty();
    return check;
}

TDatabaseBackup::TResult TDatabaseBackup::Restore(const QString &file, const QString &database,
                                                  bool replace, const QString &confirmation,
                                                  const TSettings &beforeReplace, bool dropOld)
{
    TResult result;
    // The name is validated before any work, since it is later used in file names, statements and
    // the client's arguments.
    if (!kPlainName.match(database).hasMatch()) {
        result.message = u"Název databáze „%1“ smí obsahovat jen písmena bez diakritiky, číslice "
                         "a podtržítko (nejvýše 64 znaků)."_s.arg(database);
        return result;
    }
    Tell(u"Kontrola zálohy %1…"_s.arg(QFileInfo(file).fileName()));
    // The backup is checked before the connection is even looked at, so a damaged file changes
    // nothing on the server.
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
    const int exists = DatabaseExists(query, database);
    if (exists < 0) {
        result.message = u"Server nelze se dotázat: %1"_s.arg(query.LastError().trimmed());
        return result;
    }
    // A missing database is created here. If loading or verifying fails it is dropped again, so a
    // half-loaded database never stays behind.
    if (exists == 0) {
        // A database of its own: made here, so removed again when the backup does not load whole.
        if (!CreateLike(query, database, check.header)) {
            result.message
                = u"Databázi %1 nelze vytvořit: %2"_s.arg(database, query.LastError().trimmed());
            return result;
        }
        const QString problem = LoadAndVerify(file, database, check.header);
        if (!problem.isEmpty()) {
            query.ExecFormat(u"DROP DATABASE %0:s"_s, {Identifier(database)});
            result.message = problem + u" Databáze byla odstraněna."_s;
            return result;
        }
        result.ok = true;
        result.file = file;
        result.rows = check.header.rows;
        return result;
    }
    // An existing database is replaced only with both the replace flag and a confirmation equal to
    // its exact name.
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
    return Replace(file, database, check.header, beforeReplace, dropOld);
}

TDatabaseBackup::TResult TDatabaseBackup::Replace(const QString &file, const QString &database,
                                                  const TDumpReader::THeader &header,
                                                  const TSettings &beforeReplace, bool dropOld)
{
    // The canteen keeps working on its database until the backup stands loaded and checked
    // beside it; then one RENAME TABLE, which the server applies whole or not at all, moves
    // its tables aside and the restored ones in. Until that statement nothing of it changes.
    TResult result;
    TDbConnection *connection = Connection();
    TADOQueryX query(nullptr, u"Obnova"_s);
    query.SetConnection(connection);
    query.SetShowErrors(false);
    const QString unchanged = u"Databáze %1 zůstala beze změny."_s.arg(database);
    QStringList others;
    // Views, triggers, routines and events cannot be moved by RENAME TABLE, so their presence
    // stops the replace before anything is touched.
    if (!OtherObjects(query, database, &others)) {
        result.message = u"Server nelze se dotázat: %1"_s.arg(query.LastError().trimmed());
        return result;
    }
    if (!others.isEmpty()) {
        result.message = u"Databázi %1 nelze nahradit na místě: obsahuje %2, které se mezi "
                         "databázemi přesunout nedají. Obnovte zálohu do nové databáze (bez "
                         "--replace) a místa přepněte na ni ve zdroji dat ODBC. %3"_s.arg(
                             database, others.join(u", "_s), unchanged);
        return result;
    }
    if (!query.OpenFormat(u"SELECT DEFAULT_CHARACTER_SET_NAME AS cs, DEFAULT_COLLATION_NAME AS co "
                          "FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%0:s'"_s,
                          {database})
        || !query.HasRecords()) {
        result.message = u"Server nelze se dotázat: %1"_s.arg(query.LastError().trimmed());
        return result;
    }
    // The current charset and collation are kept for the database that will hold the original
    // tables.
    TDumpReader::THeader current;
    current.charset = query.AsString(u"cs"_s);
    current.collation = query.AsString(u"co"_s);

    {
        TDbConnection old;
        // A separate connection to the database itself, because Write backs up whatever DATABASE()
        // is on its connection, and the caller's connection may be on another one.
        if (!old.Open(TServerLogin::SourceWithDatabase(connection->Source(), database))) {
            result.message = u"K databázi %1 se nelze připojit: %2"_s.arg(database,
                                                                         old.LastError());
            return result;
        }
        TDatabaseBackup oldBackup(&old);
        oldBackup.SetProgress(m_progress);
        // A failed or refused backup stops the replace; a skip configured in the settings counts
        // as success. The inner connection closes when this block ends.
        const TResult saved
            = oldBackup.BeforeStep(u"nahrazení databáze %1 zálohou"_s.arg(database), beforeReplace);
        if (!saved.ok) {
            result.message = saved.message;
            return result;
        }
    }

    const QDateTime now = TCanteenClock::Now();
    // Named "<database>_docasna_<stamp>" so it sits beside the original and cannot collide with an
    // existing database.
    const QString staging = FreeName(query, database, u"docasna"_s, now);
    if (staging.isEmpty() || !CreateLike(query, staging, header)) {
        result.message = u"Dočasnou databázi pro obnovu nelze vytvořit: %1 %2"_s.arg(
            Sentence(query.LastError()), unchanged);
        return result;
    }
    // Whatever goes wrong from here on, the temporary database goes with it.
    auto failed = [&](const QString &problem) {
        result.message = Sentence(problem) + u' ' + unchanged;
        if (query.ExecFormat(u"DROP DATABASE IF EXISTS %0:s"_s, {Identifier(staging)}) < 0)
            result.message
                += u" Dočasnou databázi %1 nelze odstranit (%2): odstraňte ji ručně."_s.arg(
                    staging, query.LastError().trimmed());
        else
            result.message += u" Dočasná databáze %1 byla odstraněna."_s.arg(staging);
        return result;
    };
    const QString problem = LoadAndVerify(file, staging, header);
    if (!problem.isEmpty())
        return failed(problem);
    // The dump includes routines and triggers, so the loaded copy can hold objects the table swap
    // would leave behind; such a backup is refused.
    if (!OtherObjects(query, staging, &others))
        return failed(u"Server nelze se dotázat: %1"_s.arg(query.LastError().trimmed()));
    if (!others.isEmpty())
        return failed(u"Záloha obsahuje %1; nahrazení na místě přesouvá jen tabulky. Obnovte ji "
                      "do nové databáze (bez --replace) a místa přepněte na ni ve zdroji dat "
                      "ODBC"_s.arg(others.join(u", "_s)));

    // Created with the current database's charset and collation, so the original tables keep
    // defaults like their own.
    const QString kept = FreeName(query, database, u"stara"_s, now);
    if (kept.isEmpty() || !CreateLike(query, kept, current))
        return failed(
            u"Databázi pro původní tabulky nelze vytvořit: %1"_s.arg(query.LastError().trimmed()));
    Tell(u"Výměna tabulek databáze %1…"_s.arg(database));
    QString swapError;
    {
        // A connection of its own, so that its wait for other seats' locks is bounded without
        // touching the caller's session.
        TDbConnection swap;
        TADOQueryX rename(nullptr, u"ObnovaVymena"_s);
        rename.SetShowErrors(false);
        QStringList present;
        QStringList restored;
        // Opened on the plain source, without switching to a database; every table below is fully
        // qualified.
        if (!swap.Open(connection->Source())) {
            swapError = swap.LastError();
        } else {
            rename.SetConnection(&swap);
            QStringList moves;
            // Bounds how long RENAME TABLE waits for other seats' locks; the setting applies to
            // this session only.
            if (rename.ExecFormat(u"SET SESSION lock_wait_timeout = %0:d"_s, {kSwapWaitSeconds}) < 0
                || !Tables(rename, database, &present) || !Tables(rename, staging, &restored)) {
                swapError = rename.LastError();
            } else {
                // All current tables move out and all restored tables move in within one
                // statement. Tables a and b present with c restored give "`db`.`a` TO `kept`.`a`,
                // `db`.`b` TO `kept`.`b`, `stg`.`c` TO `db`.`c`".
                for (const QString &table : std::as_const(present))
                    moves.append(Identifier(database).text + u'.' + Identifier(table).text
                                 + u" TO "_s + Identifier(kept).text + u'.'
                                 + Identifier(table).text);
                for (const QString &table : std::as_const(restored))
                    moves.append(Identifier(staging).text + u'.' + Identifier(table).text
                                 + u" TO "_s + Identifier(database).text + u'.'
                                 + Identifier(table).text);
                // With no tables on either side nothing is renamed, and the swap counts as done.
                if (!moves.isEmpty()
                    && rename.ExecFormat(u"RENAME TABLE %0:s"_s,
                                         {TSqlFragment{moves.join(u", "_s)}})
                           < 0)
                    swapError = rename.LastError();
            }
        }
        // Because the rename applies whole or not at all, kept is still empty after a failure and
        // is dropped; failed then drops staging too.
        if (!swapError.isEmpty()) {
            query.ExecFormat(u"DROP DATABASE IF EXISTS %0:s"_s, {Identifier(kept)});
            return failed(u"Tabulky databáze %1 nelze vyměnit (pracuje-li s nimi jiné místo, "
                          "zkuste to znovu, až skončí): %2"_s.arg(database, swapError.trimmed()));
        }
    }

    QStringList notes;
    // Staging is empty after the swap. Failing to drop it is only a note, because the replace
    // itself succeeded.
    if (query.ExecFormat(u"DROP DATABASE %0:s"_s, {Identifier(staging)}) < 0)
        notes.append(u"Prázdnou dočasnou databázi %1 nelze odstranit: %2"_s.arg(
            staging, query.LastError().trimmed()));
    // New tables of the database take the backup's character set, as in a database of its own.
    if (kPlainName.match(header.charset).hasMatch() && kPlainName.match(header.collation).hasMatch()
        && query.ExecFormat(
               u"ALTER DATABASE %0:s CHARACTER SET %1:s COLLATE %2:s"_s,
               {Identifier(database), TSqlFragment{header.charset}, TSqlFragment{header.collation}})
               < 0)
        notes.append(u"Výchozí znakovou sadu databáze %1 nelze nastavit: %2"_s.arg(
            database, query.LastError().trimmed()));
    // Without dropOld, kept stays and is reported in result.kept; a failed drop also reports it,
    // with a note.
    if (!dropOld) {
        result.kept = kept;
    } else if (query.ExecFormat(u"DROP DATABASE %0:s"_s, {Identifier(kept)}) < 0) {
        result.kept = kept;
        notes.append(u"Původní tabulky v databázi %1 nelze odstranit: %2"_s.arg(
            kept, query.LastError().trimmed()));
    }
    // Success carries the backup's row counts, and any notes joined as the message.
    result.ok = true;
    result.file = file;
    result.rows = header.rows;
    result.message = notes.join(u' ');
    return result;
}

QString TDatabaseBackup::LoadAndVerify(const QString &file, const QString &database,
                                       const TDumpReader::THeader &header)
{
    TDbConnection *connection = Connection();
    QString error;
    TServerLogin login = TServerLogin::OfSource(connection->Source());
    login.database = database;
    // Credentials reach the client through an option file named on its command line.
    const auto options = login.WriteOptionFile(&error);
    if (!options)
        return Sentence(error);
    Tell(u"Obnova databáze %1…"_s.arg(database));
    // gzip -dc feeds the mariadb client in batch mode, with --database selecting the target; the
    // whole file, header member included, goes through this pipe.
    const ExternalProgram::TRun run = RunOffInterface(
        {{kGzip, {u"-dc"_s, u"--"_s, file}},
         {kClient,
          {TServerLogin::OptionFileArgument(options->fileName()), u"--batch"_s, kPacket,
           u"--database="_s + database}}},
        {}, {});
    if (!run.ok)
        return u"Obnova do databáze %1 se nezdařila: %2"_s.arg(database, Sentence(run.error));

    Tell(u"Kontrola obnovené databáze %1…"_s.arg(database));
    TADOQueryX count(nullptr, u"ObnovaPocty"_s);
    count.SetConnection(connection);
    count.SetShowErrors(false);
    QStringList differences;
    // Only tables named in the header are counted. Each is counted on the caller's connection
    // through fully qualified names, and a failed count is listed as a difference.
    for (auto it = header.rows.cbegin(); it != header.rows.cend(); ++it) {
        if (!count.OpenFormat(u"SELECT COUNT(*) AS n FROM %0:s.%1:s"_s,
                              {Identifier(database), Identifier(it.key())})) {
            differences.append(u"%1: %2"_s.arg(it.key(), count.LastError().trimmed()));
            continue;
        }
        const qint64 rows = count.AsInt64(u"n"_s);
        // Example: a header of 120 rows against 118 loaded reads "t má 118 řádků místo 120".
        if (rows != it.value())
            differences.append(
                u"%1 má %2 řádků místo %3"_s.arg(it.key()).arg(rows).arg(it.value()));
    }
    if (!differences.isEmpty())
        return u"Obnovená databáze %1 neodpovídá záloze (%2)."_s.arg(database,
                                                                     differences.join(u", "_s));
    return {};
}

TDatabaseBackup::TResult TDatabaseBackup::BeforeStep(const QString &step,
                                                     const TSettings &settings)
{
    TResult result;
    // A configured skip counts as success and is marked skipped, so callers still proceed with
    // their step.
    if (settings.skip) {
        result.ok = true;
        result.skipped = true;
        result.message = u"Záloha databáze před krokem „%1“ vynechána: %2."_s.arg(
            step, settings.skipReason);
    } else {
        // An empty folder in the settings means the default folder; keep is handed to Write for
        // pruning.
        result = Write(settings.folder.isEmpty() ? DefaultFolder() : settings.folder,
                       settings.keep);
        if (result.ok)
            result.message = u"Záloha databáze před krokem „%1“: %2"_s.arg(step, result.file);
        else
            result.message = u"Zálohu databáze před krokem „%1“ nelze vytvořit: %2 Krok nebyl "
                             "proveden."_s.arg(step, Sentence(result.message));
    }
    // Each outcome, skipped, written or failed, is logged once with its message.
    if (settings.log)
        settings.log(result.message);
    return result;
}

TDatabaseBackup::TProgress TDatabaseBackup::StatusProgress(TGlobalStatus *status)
{
    // No status gives no progress callback at all.
    if (!status)
        return {};
    // Each text is posted to the interface thread, since progress arrives from the background
    // runs.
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
    // The status line is cleared after the backup whatever its result.
    if (status)
        TBackgroundWork::OnUserInterfaceThread([status] { status->ClearStatus(); });
    // Empty means the step may go ahead; otherwise the text explains why it must not.
    return result.ok ? QString() : result.message;
}
