#include "TVersionSteps.h"

#include "ProgramTables.h"
#include "TDefaultContents.h"
#include "base/TDataFile.h"
#include "base/TDialogs.h"
#include "base/TProgram.h"
#include "base/TVersionInfo.h"
#include "base/TWebCredentials.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TBackgroundWork.h"
#include "data/TDbConnection.h"

#include <QFile>
#include <QMutex>
#include <QtConcurrent/QtConcurrentMap>

namespace {

QMutex g_afterStructureMutex;
TVersionSteps::TAfterStructure g_afterStructure;

} // namespace

void TVersionSteps::SetAfterStructure(TAfterStructure step)
{
    const QMutexLocker lock(&g_afterStructureMutex);
    g_afterStructure = std::move(step);
}

TVersionSteps::TVersionSteps(const QString &mainSetFile, const QString &programVersion)
    : m_mainSetFile(mainSetFile)
    , m_programVersion(programVersion)
{
}

QString TVersionSteps::DatabaseVersion()
{
    TADOQueryX query(nullptr, QStringLiteral("Defaults_in"));
    if (!query.OpenText(QStringLiteral("show tables like 'verze'")) || !query.HasRecords())
        return {};
    if (!query.OpenText(QStringLiteral("SELECT * FROM verze LIMIT 1")) || !query.HasRecords()
        || !query.FieldExists(QStringLiteral("stravne")))
        return {};
    return query.AsString(QStringLiteral("stravne"));
}

bool TVersionSteps::StructureDue(const QString &databaseVersion) const
{
    // Number by number, so a build number of two digits cannot outrank the next release.
    return databaseVersion.trimmed().isEmpty()
        || TVersionInfo::Compare(m_programVersion, databaseVersion) > 0;
}

bool TVersionSteps::RunStructureSteps()
{
    const bool due = StructureDue(DatabaseVersion());
    if (due && m_splashLine)
        m_splashLine(QStringLiteral("UPDATE"));
    if (!(due || m_switches.dostr) || m_switches.nostr)
        return false;
    if (TProgram::ServiceMode() && !ConfirmYesNo(QStringLiteral("Struktury ?")))
        return false;
    m_failures.clear();
    RenameOldEmailColumn();
    TStrukturaDB structure(m_mainSetFile);
    structure.SetStatus(m_status);
    structure.SetBeforeChanges([this] {
        const TDatabaseBackup::TSettings settings = m_backup ? *m_backup
                                                             : TDatabaseBackup::SeatSettings();
        TDatabaseBackup backup;
        if (const auto text = m_status.text)
            backup.SetProgress([text](const QString &line) {
                TBackgroundWork::OnUserInterfaceThread([text, line] { text(line); });
            });
        const TDatabaseBackup::TResult result
            = backup.BeforeStep(QStringLiteral("aktualizace struktury databáze"), settings);
        return result.ok ? QString() : result.message;
    });
    if (!structure.Upgrade()) {
        // Stamped, the database would pass for up to date and the failed change (a unique key
        // the order statements rely on, say) would never be tried again.
        m_failures = structure.Failures();
        return false;
    }
    HashPlainWebPasswords();
    // The data steps of the layers above, before the stamp: failed, they run again next time.
    TAfterStructure after;
    {
        const QMutexLocker lock(&g_afterStructureMutex);
        after = g_afterStructure;
    }
    if (after && !after(m_mainSetFile)) {
        m_failures << QStringLiteral("Doplnění dat po aktualizaci struktury se nezdařilo.");
        return false;
    }
    StampVersion();
    return true;
}

int TVersionSteps::HashPlainWebPasswords()
{
    TADOQueryX query(nullptr, QStringLiteral("Defaults_in"));
    if (!query.OpenText(QStringLiteral("show tables like 'tstravnicistat'")) || !query.HasRecords())
        return 0;
    if (!query.OpenText(QStringLiteral("SELECT Stravnik_Id, StravnikPassword FROM tstravnicistat "
                                       "WHERE StravnikPassword <> ''")))
        return -1;
    struct TPlain
    {
        int boarderId;
        QString password;
    };
    QList<TPlain> plain;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString stored = query.AsString(QStringLiteral("StravnikPassword"));
        // Any encoded Argon2 value is left as it is, also one this program would not verify: a
        // hash must never be hashed again.
        if (!stored.startsWith(QLatin1String("$argon2")))
            plain.append({int(query.AsInteger(QStringLiteral("Stravnik_Id"))), stored});
    }
    query.Close();
    if (plain.isEmpty())
        return 0;
    // A hash takes about 50 ms, so the passwords are hashed on every core, a batch at a time
    // between the progress steps. Each row is replaced only while it still holds the text read:
    // a password another seat or the web has set meanwhile stays, and a run cut short leaves rows
    // that the next one finds plain again.
    constexpr qsizetype Batch = 32;
    int hashed = 0;
    for (qsizetype from = 0; from < plain.size(); from += Batch) {
        if (m_status.text)
            m_status.text(QStringLiteral("Hesla internetových objednávek %1 / %2")
                              .arg(from + 1)
                              .arg(plain.size()));
        if (m_status.progress)
            m_status.progress(int(from), int(plain.size()));
        const QList<TPlain> batch = plain.mid(from, Batch);
        const QList<QString> hashes = QtConcurrent::blockingMapped(
            batch, [](const TPlain &row) { return TWebCredentials::Hash(row.password); });
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (hashes.at(i).isEmpty())
                continue;
            if (ExecSQLFmt(QStringLiteral("UPDATE tstravnicistat SET StravnikPassword = '%0:s' "
                                          "WHERE Stravnik_Id = %1:d AND BINARY StravnikPassword "
                                          "= '%2:s'"),
                           {hashes.at(i), batch.at(i).boarderId, batch.at(i).password})
                == 1)
                ++hashed;
        }
    }
    if (m_status.clear)
        m_status.clear();
    if (m_status.log)
        m_status.log(
            QStringLiteral("Hesla internetových objednávek uložena jako otisky (%1).").arg(hashed));
    return hashed;
}

QString TVersionSteps::MainSetProblem(const QString &mainSetFile)
{
    const QString damaged = QStringLiteral("Soubor %1 je poškozený: %2 Smažte jej, program při "
                                           "příštím spuštění zapíše dodanou kopii.");
    // A copy from another version may lack a table too; without its definition the table would
    // silently not be created, so it is refused the same way.
    const QString incomplete = QStringLiteral("Soubor %1 je poškozený nebo z jiné verze programu: "
                                              "%2 Smažte jej, program při příštím spuštění "
                                              "zapíše dodanou kopii.");
    try {
        TDataFile file(mainSetFile, TDataFile::TAccess::ReadOnly);
        if (const std::optional<qint64> tail = file.DamagedTail())
            return damaged.arg(mainSetFile,
                               QStringLiteral("od bajtu %1 netvoří celé položky.").arg(*tail));
        const QStringList defined = file.ReadSection(QStringLiteral("Reinkarnace"));
        QStringList missing;
        for (const QString &table : ProgramTables()) {
            if (!defined.contains(table) && !missing.contains(table))
                missing.append(table);
        }
        if (!missing.isEmpty())
            return incomplete.arg(mainSetFile, QStringLiteral("chybí v něm definice tabulek %1.")
                                                .arg(missing.join(QStringLiteral(", "))));
    } catch (const TDataFileFormatError &) {
        return damaged.arg(mainSetFile, QStringLiteral("nemá formát souboru nastavení."));
    } catch (const TDataFileError &error) {
        return QStringLiteral("Soubor %1 nelze číst: %2").arg(mainSetFile, error.Message());
    }
    return {};
}

void TVersionSteps::RenameOldEmailColumn()
{
    TADOQueryX query(nullptr, QStringLiteral("Defaults_in"));
    if (!query.OpenText(QStringLiteral("show tables like 'tstravnici'")) || !query.HasRecords())
        return;
    if (!query.OpenText(QStringLiteral("SHOW COLUMNS FROM tstravnici")))
        return;
    QString oldType;
    bool hasNew = false;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString field = query.AsString(QStringLiteral("Field"));
        if (field.compare(QLatin1String("StravnikE-Mail"), Qt::CaseInsensitive) == 0)
            oldType = query.AsString(QStringLiteral("Type"));
        if (field.compare(QLatin1String("StravnikEMail"), Qt::CaseInsensitive) == 0)
            hasNew = true;
    }
    if (oldType.isEmpty() || hasNew)
        return;
    ExecSQLFmt(QStringLiteral("alter table `%0:s` change column `%1:s` `%2:s` %3:s"),
               {QStringLiteral("tstravnici"), QStringLiteral("StravnikE-Mail"),
                QStringLiteral("StravnikEMail"), TSqlFragment{oldType}});
}

void TVersionSteps::StampVersion()
{
    TADOQueryX query(nullptr, QStringLiteral("Defaults_in"));
    int id = 1;
    if (query.OpenText(QStringLiteral("SELECT id, stravne FROM verze ORDER BY id"))
        && query.HasRecords())
        id = query.AsInteger(QStringLiteral("id"));
    ExecSQLFmt(QStringLiteral("DELETE FROM verze WHERE id > %0:d"), {id});
    ExecSQLFmt(QStringLiteral("INSERT INTO verze(id, stravne) VALUES (%0:d, '%1:s') "
                              "ON DUPLICATE KEY UPDATE stravne = '%1:s'"),
               {id, m_programVersion});
}

void TVersionSteps::RunDefaultSteps()
{
    // The installer copy of an earlier update is not needed once the program runs again.
    QFile::remove(TProgram::Folder() + QStringLiteral("Neuvo"));

    const bool defaults = !m_switches.nodef || m_switches.dodef;
    if (defaults) {
        QStringList tables;
        {
            TDataFile file(m_mainSetFile, TDataFile::TAccess::ReadOnly);
            tables = file.ReadSection(QStringLiteral("Default"));
        }
        const int n = int(tables.size());
        for (int i = 1; i <= n; ++i) {
            const QString &table = tables.at(i - 1);
            if (m_status.text)
                m_status.text(QStringLiteral("Defaults %1 %2 / %3").arg(table).arg(i).arg(n));
            if (m_status.progress)
                m_status.progress(i - 1, n - 1);
            QString text;
            {
                TDataFile file(m_mainSetFile, TDataFile::TAccess::ReadOnly);
                text = file.ReadText(QStringLiteral("Default"), table);
            }
            TDefaultContents contents;
            if (!contents.Parse(text))
                continue;
            contents.CopyIntoEmptyTable(table);
            // Seats that connected as latin1 to a UTF-8 database wrote the defaults garbled.
            const TDbConnection *connection = TDbConnection::ForCurrentThread();
            if (connection && connection->TextEncoding() == TTextEncoding::Utf) {
                const int mended = contents.RepairMisdecodedTexts(table);
                if (mended > 0 && m_status.log)
                    m_status.log(QStringLiteral("Opraveno %1 výchozích textů tabulky %2 zapsaných "
                                                "v chybném kódování.").arg(mended).arg(table));
            }
        }
        ExecSQL(QStringLiteral("UPDATE tstravnici SET platnostdo = NULL WHERE platnostdo = '00-00-00'"));
    }
    // Operators without any rights text get every right.
    ExecSQLFmt(QStringLiteral("UPDATE users SET stravne = '%0:s' WHERE stravne = ''"),
               {QString(45, u'1')});
    if (m_status.clear)
        m_status.clear();
}
