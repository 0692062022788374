/*
 * Implements velimo backup: it takes --to and --keep from the arguments, falls back to the seat's
 * backup settings for both, connects, and lets TDatabaseBackup write and check the dump. Every
 * argument is checked before Connect, so bad usage never touches the database. The path of the
 * written file goes to standard output, and a summary with the table and row counts goes to the
 * log.
 */
#include "BackupCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "schema/TDatabaseBackup.h"

using namespace Qt::StringLiterals;

QString BackupCommand::Summary() const
{
    return u"záloha databáze do složky záloh, zkontrolovaná; starší nad počet smaže"_s;
}

QString BackupCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] backup [--to SLOŽKA] [--keep N]\n"
           "\n"
           "Zapíše konzistentní výpis databáze místa (mariadb-dump v jedné transakci, s procedurami\n"
           "a spouštěmi), zkomprimovaný jako velimo-DATABÁZE-DATUM-ČAS.sql.gz, do složky --to\n"
           "(výchozí Set.ini [Zalohy] Slozka, jinak Zalohy/ ve složce místa; chybějící vytvoří\n"
           "jen pro vlastníka). Hlavička zálohy zaznamená počet řádků každé tabulky, podle něj\n"
           "velimo restore obnovu ověří. Zapsaný soubor přečte celý a zkontroluje (celistvost,\n"
           "závěrečný řádek výpisu, počty řádků); pak smaže nejstarší zálohy téže databáze v té\n"
           "složce nad --keep (výchozí Set.ini [Zalohy] Pocet, jinak 30; 0 nic nemaže).\n"
           "Server, účet a databázi vezme z připojení místa (zdroj dat ODBC, Set.ini); heslo\n"
           "předá programu mariadb-dump v dočasném souboru čitelném jen pro vlastníka, nikdy na\n"
           "příkazovém řádku. Účtu stačí role jobs (velimo setup --user JMÉNO --role jobs).\n"
           "Cestu k záloze vypíše na standardní výstup; končí kódem 0, nebo 1, když se záloha\n"
           "nezdařila (nezdařený soubor nezůstane).\n"_s;
}

int BackupCommand::Run(TToolContext &context, QStringList arguments)
{
    bool missing = false;
    const std::optional<QString> folder = TakeOption(arguments, u"--to"_s, missing);
    const std::optional<QString> keepText
        = missing ? std::nullopt : TakeOption(arguments, u"--keep"_s, missing);
    if (missing)
        return BadUsage(u"volbě chybí hodnota"_s);
    if (!arguments.isEmpty())
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));
    const TDatabaseBackup::TSettings seat = TDatabaseBackup::SeatSettings();
    // seat.keep is the default when --keep is absent; a given value must be a whole number of 0 or
    // more.
    int keep = seat.keep;
    if (keepText) {
        bool ok = false;
        keep = keepText->toInt(&ok);
        if (!ok || keep < 0)
            return BadUsage(u"--keep je počet záloh (0 a víc)"_s);
    }
    // A --to of only spaces is refused instead of being taken as a folder name.
    if (folder && folder->trimmed().isEmpty())
        return BadUsage(u"--to je složka"_s);
    if (!context.Connect())
        return ToolFailure;

    TDatabaseBackup backup(context.Connection());
    backup.SetProgress(context.BackupProgress());
    // Without --to the seat's backup folder is used.
    const TDatabaseBackup::TResult result = backup.Write(folder.value_or(seat.folder), keep);
    // Clears the status line that the progress display left, whether or not the backup succeeded.
    context.Status().ClearStatus();
    if (!result.ok) {
        context.Log(u"Záloha databáze se nezdařila: "_s + result.message);
        return ToolFailure;
    }
    qint64 rows = 0;
    // The total is summed over the per-table counts; for example, tables of 10 and 5 rows log
    // "tabulek 2, řádků 15".
    for (const qint64 count : result.rows)
        rows += count;
    context.Log(u"Záloha databáze: %1 (tabulek %2, řádků %3)"_s.arg(result.file)
                    .arg(result.rows.size())
                    .arg(rows));
    TToolContext::PrintLine(result.file);
    return ToolSuccess;
}
