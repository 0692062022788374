/*
 * Builds a seat's configuration report. Settings lists each stored setting with its source, masked
 * and cut to one line. Those sources are Set.ini, defaults of the backup and log keys that Set.ini
 * lacks, LocalSet.dat, the ODBC data source, the connection's extra attributes and the first
 * tnastaveni row. Check tests folders, files and external programs. When a connection is given, it
 * also tests the server version, schema version, tables, session variables, grants and the newest
 * backup. Each test appends an Ok, Warning or Problem finding in that order, and the sizing
 * helpers hold the thresholds Check applies.
 */
#include "TConfigReport.h"

#include "TConnectionSetup.h"
#include "base/SeatFiles.h"
#include "base/SeatFolder.h"
#include "base/SetIni.h"
#include "base/TDataFile.h"
#include "base/TIniFile.h"
#include "base/TProgram.h"
#include "base/TVersionInfo.h"
#include "data/TADOQueryX.h"
#include "data/TDbConnection.h"
#include "data/TLogger.h"
#include "platform/ExternalProgram.h"
#include "platform/OdbcInstaller.h"
#include "schema/ProgramTables.h"
#include "schema/TDatabaseBackup.h"
#include "schema/TVersionSteps.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The mask has a fixed length, so the report never shows how long a secret is.
const QString kMask = u"********"_s;
constexpr qint64 kMegabyte = 1024 * 1024;

// One line however the value is made: line breaks written as \n, a long value cut.
QString OneLine(const QString &value)
{
    QString text = value;
    // The pair \r\n is replaced first, so a Windows line break becomes one \n rather than two.
    text.replace(u"\r\n"_s, u"\\n"_s).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\n"_s);
    if (text.size() > 200)
        text = text.left(200) + u'…';
    return text;
}

// A LocalSet.dat entry as its typed readers would read it: a text ending in its zero byte, an
// integer of four bytes, a flag of one; anything else by its size.
QString DataFileValue(const QByteArray &data)
{
    const qsizetype zero = data.indexOf('\0');
    const QByteArray text = zero >= 0 ? data.left(zero) : data;
    const bool printable = std::all_of(text.cbegin(), text.cend(), [](char c) {
        // Bytes of 0x80 and above count as printable, so multi-byte UTF-8 letters pass.
        return uchar(c) >= 0x20 || c == '\t' || c == '\r' || c == '\n';
    });
    // A text needs its only zero byte at the end and printable bytes before it. "abc\0" is text,
    // while the integer 65, stored as bytes 41 00 00 00, has its zero at index 1 and falls through
    // to the four-byte case.
    if (zero == data.size() - 1 && printable)
        return TDataFile::DecodeText(text);
    if (data.size() == 4) {
        // The four bytes are read lowest first, so FF FF FF FF reads as -1.
        const qint32 value = qint32(quint32(uchar(data.at(0))) | quint32(uchar(data.at(1))) << 8
                                    | quint32(uchar(data.at(2))) << 16
                                    | quint32(uchar(data.at(3))) << 24);
        return QString::number(value);
    }
    if (data.size() == 1)
        return QString::number(uchar(data.at(0)));
    return u"(%1 bajtů)"_s.arg(data.size());
}

QString Megabytes(qint64 bytes)
{
    // The value is in whole megabytes with the locale's grouping, so 3145728 bytes prints as "3
    // MB".
    return QLocale().toString(double(bytes) / kMegabyte, 'f', 0) + u" MB"_s;
}

// The nearest folder that exists on the way to `folder`: whether a missing folder can be made.
QString ExistingAncestor(const QString &folder)
{
    QFileInfo info(QDir::cleanPath(folder));
    // The loop climbs until a folder exists or the root is reached, where the path equals its
    // parent. With /a existing and /a/b/c missing, it returns /a.
    while (!info.exists() && info.absoluteFilePath() != info.absolutePath())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}

// The data source the seat connects through, and the attributes the connection adds.
QString DataSourceName(TDbConnection *connection)
{
    if (connection)
        return connection->Source().section(u';', 0, 0).trimmed();
    return TConnectionSetup::DataSourceOf(ReadSetIniString(u"Con"_s, u"ConnString"_s));
}

QString ValueOf(TDbConnection *connection, const QString &statement)
{
    TADOQueryX query(nullptr, u"Konfigurace"_s);
    query.SetConnection(connection);
    query.SetShowErrors(false);
    // A failed query or an empty result gives an empty text, which callers turn into 0 with
    // toLongLong.
    if (!query.OpenText(statement) || !query.HasRecords())
        return {};
    return TADOQueryX::ValueText(query.Value(0));
}

} // namespace

bool TConfigReport::IsSecret(const QString &key)
{
    // This is a case-insensitive substring match, so "DbPassword" and "HESLO2" both count as
    // secret.
    static const QRegularExpression secret(u"heslo|passw|pwd|secret|token|tajn"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(key).hasMatch();
}

QString TConfigReport::Masked(const QString &key, const QString &value)
{
    if (IsSecret(key))
        return value.isEmpty() ? value : kMask;
    // A connection string carries its password as one of its attributes.
    static const QRegularExpression inside(
        u"((?:password|pwd|heslo)\\s*=\\s*)(\\{[^}]*\\}|[^;]*)"_s,
        QRegularExpression::CaseInsensitiveOption);
    QString text = value;
    // The key and "=" are kept through \1. "DSN=x;PWD=abc;UID=u" becomes
    // "DSN=x;PWD=********;UID=u", and a value in braces is masked whole.
    text.replace(inside, u"\\1"_s + kMask);
    return text;
}

QList<TConfigReport::TEntry> TConfigReport::Settings(TDbConnection *connection)
{
    QList<TEntry> entries;
    auto add = [&entries](const QString &source, const QString &key, const QString &value) {
        // Masking runs before cutting, so the password pattern sees the full value.
        entries.append({source, key, OneLine(Masked(key, value))});
    };

    const QString setIni = SetIniFileName();
    if (QFileInfo::exists(setIni)) {
        const TIniFile ini(setIni);
        for (const QString &section : ini.ReadSections()) {
            for (const QString &key : ini.ReadSection(section))
                add(u"Set.ini"_s, u"[%1] %2"_s.arg(section, key), ini.ReadString(section, key));
        }
    }
    // The settings of backups and logs that Set.ini does not name hold their defaults.
    const TDatabaseBackup::TSettings backup = TDatabaseBackup::SeatSettings();
    const QList<std::tuple<QString, QString, QString>> defaults{
        {u"Zalohy"_s, u"Slozka"_s, backup.folder},
        {u"Zalohy"_s, u"Pocet"_s, QString::number(TDatabaseBackup::DefaultKeep)},
        {u"Zalohy"_s, u"Vynechat"_s, u"0"_s},
        {u"Protokol"_s, u"Dny"_s, QString::number(TLogger::DefaultKeptDays)}};
    const TIniFile ini(setIni);
    for (const auto &[section, key, value] : defaults) {
        // A key appears either with its Set.ini value or, only when Set.ini lacks it, as výchozí
        // with its default.
        if (!ini.ValueExists(section, key))
            add(u"výchozí"_s, u"[%1] %2"_s.arg(section, key), value);
    }

    const QString localSet = LocalSetFileName();
    if (QFileInfo::exists(localSet)) {
        try {
            TDataFile file(localSet, TDataFile::TAccess::ReadOnly);
            for (const TDataFile::THeader &entry : file.Entries()) {
                QByteArray data;
                // An entry that cannot be read is left out, and the rest are still listed.
                if (file.ReadData(entry.Section, entry.Key, data) < 0)
                    continue;
                add(u"LocalSet.dat"_s, u"[%1] %2"_s.arg(entry.Section, entry.Key),
                    DataFileValue(data));
            }
        } catch (const TDataFileError &error) {
            // A file TDataFile cannot open gives one row instead of ending the report.
            add(u"LocalSet.dat"_s, u"(soubor)"_s, u"nelze číst: "_s + error.Message());
        }
    }

    const QString dataSource = DataSourceName(connection);
    if (!dataSource.isEmpty()) {
        const QString source = u"odbc.ini [%1]"_s.arg(dataSource);
        add(source, u"Driver"_s, OdbcInstaller::DataSources().value(dataSource));
        for (const QString &key : {u"SERVER"_s, u"PORT"_s, u"SOCKET"_s, u"DATABASE"_s, u"UID"_s,
                                   u"PWD"_s, u"CHARSET"_s, u"OPTION"_s, u"INITSTMT"_s}) {
            const QString value = OdbcInstaller::Setting(dataSource, key);
            if (!value.isEmpty())
                add(source, key, value);
        }
    }
    if (connection) {
        // Everything after the first ';' counts as the connection's added attributes.
        const QString attributes = connection->Source().section(u';', 1);
        if (!attributes.isEmpty())
            add(u"připojení"_s, u"atributy"_s, attributes);
        TADOQueryX query(nullptr, u"Konfigurace"_s);
        query.SetConnection(connection);
        query.SetShowErrors(false);
        // Only one row is read, and each of its columns becomes one entry.
        if (query.OpenText(u"SELECT * FROM tnastaveni LIMIT 1"_s) && query.HasRecords()) {
            for (int i = 0; i < query.FieldCount(); ++i)
                add(u"tnastaveni"_s, query.Field(i).name, TADOQueryX::ValueText(query.Value(i)));
        }
    }
    return entries;
}

// Problem breaks out of the switch, so it shares the fallback text with any value outside the
// enum.
QString TConfigReport::LevelText(TLevel level)
{
    switch (level) {
    case TLevel::Ok:
        return u"v pořádku"_s;
    case TLevel::Warning:
        return u"upozornění"_s;
    case TLevel::Problem:
        break;
    }
    return u"CHYBA"_s;
}

qint64 TConfigReport::NeededPacket(qint64 largestArchive)
{
    // An archive travels as one row, escaped on its way back from a backup; 16 MB serves the
    // batches of statements the program sends in one packet.
    return std::max<qint64>(16 * kMegabyte, largestArchive * 2 + kMegabyte);
}

qint64 TConfigReport::NeededBufferPool(qint64 ordersAndPayments)
{
    // The tables and their indexes with room to grow for a year, never below the server's
    // default.
    return std::max<qint64>(128 * kMegabyte, ordersAndPayments * 3 / 2);
}

bool TConfigReport::BufferPoolShort(qint64 pool, qint64 ordersAndPayments)
{
    // The warning comes only when the pool is below half the data. With 1000 MB of data, 400 MB
    // warns while 600 MB passes, although NeededBufferPool would advise 1500 MB.
    return pool * 2 < ordersAndPayments;
}

QList<TConfigReport::TFinding> TConfigReport::Check(const TCheckInput &input)
{
    QList<TFinding> findings;
    auto ok = [&findings](const QString &subject, const QString &text) {
        findings.append({TLevel::Ok, subject, text});
    };
    auto warn = [&findings](const QString &subject, const QString &text) {
        findings.append({TLevel::Warning, subject, text});
    };
    auto problem = [&findings](const QString &subject, const QString &text) {
        findings.append({TLevel::Problem, subject, text});
    };

    const QString seat = TProgram::Folder();
    if (FolderWritable(seat))
        ok(u"složka místa"_s, seat);
    else
        problem(u"složka místa"_s, u"do %1 nelze zapisovat"_s.arg(seat));

    // MainSetProblem returns an empty text when MainSet.dat is usable.
    if (const QString mainSet = TVersionSteps::MainSetProblem(input.mainSetFile); mainSet.isEmpty())
        ok(u"MainSet.dat"_s, input.mainSetFile);
    else
        problem(u"MainSet.dat"_s, mainSet);

    const QString localSet = LocalSetFileName();
    if (!QFileInfo::exists(localSet)) {
        // A missing LocalSet.dat is Ok because every item then takes its declared default.
        ok(u"LocalSet.dat"_s, u"není, platí výchozí hodnoty"_s);
    } else {
        try {
            TDataFile file(localSet, TDataFile::TAccess::ReadOnly);
            if (const auto tail = file.DamagedTail())
                problem(u"LocalSet.dat"_s, u"poškozený od bajtu %1"_s.arg(*tail));
            else
                ok(u"LocalSet.dat"_s, localSet);
        } catch (const TDataFileError &error) {
            problem(u"LocalSet.dat"_s, error.Message());
        }
    }

    const QString logFolder = TLogger::Folder();
    // A missing log folder passes when its nearest existing ancestor is writable, since the folder
    // can then be made.
    if (FolderWritable(ExistingAncestor(logFolder)) || FolderWritable(logFolder)) {
        const int days = TLogger::KeptDays();
        // A day count of zero or less means logs are never deleted, which gives a warning rather
        // than a problem.
        if (days > 0)
            ok(u"protokoly"_s, u"%1, soubory starší %2 dní se mažou"_s.arg(logFolder).arg(days));
        else
            warn(u"protokoly"_s, u"%1 se nikdy nemažou (Set.ini [Protokol] Dny=%2)"_s.arg(logFolder)
                                    .arg(days));
    } else {
        problem(u"protokoly"_s, u"do %1 nelze zapisovat"_s.arg(logFolder));
    }

    const TDatabaseBackup::TSettings backup = TDatabaseBackup::SeatSettings();
    QStringList missingPrograms;
    for (const QString &program : {u"mariadb-dump"_s, u"mariadb"_s, u"gzip"_s}) {
        if (ExternalProgram::Find(program).isEmpty())
            missingPrograms.append(program);
    }
    if (!missingPrograms.isEmpty())
        problem(u"zálohy"_s, u"chybí programy %1 (balíčky mariadb-client, gzip)"_s.arg(
                                 missingPrograms.join(u", "_s)));
    const QString ancestor = ExistingAncestor(backup.folder);
    if (!QFileInfo(ancestor).isDir() || !FolderWritable(ancestor))
        problem(u"složka záloh"_s, u"%1 nelze vytvořit ani do ní zapisovat"_s.arg(backup.folder));
    // The backups hold every boarder's data, Set.ini may hold the database password.
    for (const auto &[subject, path] : {std::pair{u"složka záloh"_s, backup.folder},
                                        std::pair{u"Set.ini"_s, SetIniFileName()}}) {
        const QFileInfo info(path);
        // Read access for group or others, or write access for others, on the backups or Set.ini
        // gives a warning.
        if (info.exists()
            && (info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)))
            warn(subject, u"%1 smí číst i jiní uživatelé počítače (chmod go-rwx %1)"_s.arg(path));
    }
    if (backup.skip)
        warn(u"zálohy"_s, u"zálohy před ničivými kroky jsou vypnuty (Set.ini [Zalohy] "
                          "Vynechat=1)"_s);

    TDbConnection *connection = input.connection;
    // Without a connection, the report ends here and every server check is skipped.
    if (!connection) {
        problem(u"připojení"_s, input.connectError.isEmpty() ? u"nelze se připojit"_s
                                                             : input.connectError);
        return findings;
    }
    const QString database = ValueOf(connection, u"SELECT DATABASE()"_s);
    ok(u"připojení"_s, u"databáze %1, účet %2"_s.arg(database,
                                                      ValueOf(connection, u"SELECT CURRENT_USER()"_s)));

    const QString version = ValueOf(connection, u"SELECT VERSION()"_s);
    {
        static const QRegularExpression number(u"^(\\d+)\\.(\\d+)"_s);
        const auto match = number.match(version);
        const int major = match.captured(1).toInt();
        const int minor = match.captured(2).toInt();
        const bool mariadb = version.contains(u"MariaDB"_s, Qt::CaseInsensitive);
        // "10.4.32-MariaDB" gives 10 and 4, which is not recent, while "8.0.36" passes as MySQL 8.
        // An empty version reads as 0 and fails.
        const bool recent = mariadb ? (major > 10 || (major == 10 && minor >= 5)) : major >= 8;
        if (recent)
            ok(u"server"_s, version);
        else
            problem(u"server"_s, u"%1: program potřebuje MariaDB 10.5 nebo novější, nebo MySQL 8"_s
                                     .arg(version));
    }

    const QString program = TVersionInfo::OfProgram().Text();
    const QString stamped = TVersionSteps::DatabaseVersion();
    if (stamped.isEmpty())
        problem(u"verze struktury"_s, u"databáze nemá verzi programu: tabulky připraví velimo setup"_s);
    else if (TVersionInfo::Compare(program, stamped) > 0)
        problem(u"verze struktury"_s, u"%1, starší než program %2: strukturu upraví velimo setup "
                                      "(nejprve zálohuje)"_s.arg(stamped, program));
    else if (TVersionInfo::Compare(program, stamped) < 0)
        warn(u"verze struktury"_s, u"%1, novější než program %2: program aktualizujte"_s.arg(
                                       stamped, program));
    else
        ok(u"verze struktury"_s, stamped);

    {
        TADOQueryX tables(nullptr, u"Konfigurace"_s);
        tables.SetConnection(connection);
        tables.SetShowErrors(false);
        QStringList present;
        QStringList otherEngine;
        if (tables.OpenText(u"SELECT TABLE_NAME AS t, ENGINE AS e FROM information_schema.TABLES "
                            "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'"_s)) {
            for (tables.First(); !tables.Eof(); tables.Next()) {
                const QString name = tables.AsString(u"t"_s);
                present.append(name);
                // Only the program's own tables are checked for their engine; other tables in the
                // schema are ignored.
                if (ProgramTables().contains(name)
                    && tables.AsString(u"e"_s).compare(u"InnoDB"_s, Qt::CaseInsensitive) != 0)
                    otherEngine.append(u"%1 (%2)"_s.arg(name, tables.AsString(u"e"_s)));
            }
        }
        QStringList missing;
        for (const QString &table : ProgramTables()) {
            // The contains test keeps a name that ProgramTables lists twice from being reported
            // twice.
            if (!present.contains(table) && !missing.contains(table))
                missing.append(table);
        }
        if (!missing.isEmpty())
            problem(u"tabulky"_s, u"chybí %1 (velimo setup je vytvoří)"_s.arg(missing.join(u", "_s)));
        if (!otherEngine.isEmpty())
            problem(u"úložiště tabulek"_s,
                    u"%1 nejsou InnoDB: bez transakcí by se dávka zapsala napůl (ALTER TABLE … "
                    "ENGINE=InnoDB)"_s.arg(otherEngine.join(u", "_s)));
        // If the table query itself failed, present stays empty, so every program table is
        // reported missing.
        if (missing.isEmpty() && otherEngine.isEmpty())
            ok(u"tabulky"_s, u"všechny tabulky programu, InnoDB"_s);
    }

    QString isolation = ValueOf(connection, u"SELECT @@SESSION.transaction_isolation"_s);
    if (isolation.isEmpty())
        isolation = ValueOf(connection, u"SELECT @@SESSION.tx_isolation"_s);
    // Only READ-UNCOMMITTED is rejected; any other level is reported as Ok.
    if (isolation.compare(u"READ-UNCOMMITTED"_s, Qt::CaseInsensitive) == 0)
        problem(u"izolace transakcí"_s,
                u"%1: program by četl nepotvrzená data jiných míst; potřebuje REPEATABLE-READ "
                "nebo READ-COMMITTED (transaction_isolation serveru nebo INITSTMT zdroje dat)"_s
                    .arg(isolation));
    else
        ok(u"izolace transakcí"_s, isolation);

    const QString mode = ValueOf(connection, u"SELECT @@SESSION.sql_mode"_s);
    const QStringList modes = mode.split(u',', Qt::SkipEmptyParts);
    // ANSI_QUOTES would make double quotes name identifiers, while the program's statements quote
    // texts with them. NO_BACKSLASH_ESCAPES changes how backslashes in texts are read.
    if (!modes.contains(u"STRICT_TRANS_TABLES"_s) || modes.contains(u"ANSI_QUOTES"_s)
        || modes.contains(u"NO_BACKSLASH_ESCAPES"_s))
        problem(u"režim SQL"_s, u"%1: program potřebuje STRICT_TRANS_TABLES bez ANSI_QUOTES a "
                                "NO_BACKSLASH_ESCAPES"_s.arg(mode));
    else
        ok(u"režim SQL"_s, mode);

    {
        const qint64 packet = ValueOf(connection, u"SELECT @@max_allowed_packet"_s).toLongLong();
        qint64 largest = 0;
        // The newver table is read only when it exists; otherwise the largest archive counts as 0.
        if (!ValueOf(connection, u"SHOW TABLES LIKE 'newver'"_s).isEmpty())
            largest = ValueOf(connection, u"SELECT COALESCE(MAX(LENGTH(BLB)), 0) FROM newver"_s)
                          .toLongLong();
        const qint64 needed = NeededPacket(largest);
        if (packet < needed)
            problem(u"max_allowed_packet"_s,
                    u"%1, program potřebuje alespoň %2 (uložená aktualizace %3 a její obnova ze "
                    "zálohy)"_s.arg(Megabytes(packet), Megabytes(needed), Megabytes(largest)));
        else
            ok(u"max_allowed_packet"_s, Megabytes(packet));
    }

    {
        // The orders and payments are read whole by the split, the balances and the closure: a
        // buffer pool far below them makes every such run read from disk.
        const qint64 pool
            = ValueOf(connection, u"SELECT @@innodb_buffer_pool_size"_s).toLongLong();
        const qint64 data
            = ValueOf(connection,
                      u"SELECT COALESCE(SUM(data_length + index_length), 0) FROM "
                      "information_schema.tables WHERE table_schema = DATABASE() AND "
                      "table_name IN ('tobjednavky', 'tplatby')"_s)
                  .toLongLong();
        if (BufferPoolShort(pool, data))
            warn(u"innodb_buffer_pool_size"_s,
                 u"%1, objednávky a platby zabírají %2: nastavte alespoň %3 (README, oddíl "
                 "Server)"_s.arg(Megabytes(pool), Megabytes(data), Megabytes(NeededBufferPool(data))));
        else
            ok(u"innodb_buffer_pool_size"_s,
               u"%1 (objednávky a platby %2)"_s.arg(Megabytes(pool), Megabytes(data)));
    }

    // This value is only reported, always as Ok.
    ok(u"lower_case_table_names"_s,
       ValueOf(connection, u"SELECT @@lower_case_table_names"_s)
           + u" (program píše názvy tabulek tak, jak jsou definovány)"_s);

    {
        TADOQueryX grants(nullptr, u"Konfigurace"_s);
        grants.SetConnection(connection);
        grants.SetShowErrors(false);
        QStringList global;
        if (grants.OpenText(u"SHOW GRANTS"_s)) {
            for (grants.First(); !grants.Eof(); grants.Next()) {
                const QString grant = TADOQueryX::ValueText(grants.Value(0));
                // A grant on *.* other than USAGE counts as server-wide. "GRANT SELECT, INSERT ON
                // *.* TO …" adds "SELECT, INSERT", once mid(6) strips "GRANT ".
                if (grant.contains(u" ON *.* "_s) && !grant.startsWith(u"GRANT USAGE "_s))
                    global.append(grant.section(u" ON "_s, 0, 0).mid(6));
            }
        }
        if (!global.isEmpty())
            warn(u"účet"_s, u"má práva na celý server (%1); místu stačí role desk, nočním úlohám "
                            "jobs (velimo setup --user JMÉNO --role desk|jobs)"_s.arg(
                                global.join(u"; "_s)));
        else
            ok(u"účet"_s, u"jen práva na databáze"_s);
    }

    const QStringList backups = TDatabaseBackup::Backups(backup.folder, database);
    if (backups.isEmpty()) {
        warn(u"poslední záloha"_s, u"ve složce %1 zatím není (velimo backup)"_s.arg(backup.folder));
    } else {
        // The last listed backup is taken as the newest.
        const QFileInfo newest(backups.last());
        QString text = u"%1, %2"_s.arg(newest.fileName(), Megabytes(newest.size()));
        const QStorageInfo storage(newest.absolutePath());
        // The check asks for room for two more backups of the newest backup's size, so a 500 MB
        // backup with 800 MB free gives a warning.
        if (storage.isValid() && storage.bytesAvailable() < newest.size() * 2)
            warn(u"poslední záloha"_s,
                 text + u"; na disku zbývá %1, na další zálohy nemusí stačit"_s.arg(
                            Megabytes(storage.bytesAvailable())));
        else
            ok(u"poslední záloha"_s, text);
    }
    return findings;
}
