#include "RestoreCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "schema/TDatabaseBackup.h"

using namespace Qt::StringLiterals;

QString RestoreCommand::Summary() const
{
    return u"obnova zálohy do vlastní databáze, ověřená počty řádků"_s;
}

QString RestoreCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] restore SOUBOR --to-database NÁZEV\n"
           "            [--replace --confirm NÁZEV [--drop-old]] [--no-backup]\n"
           "\n"
           "Obnoví zálohu pořízenou příkazem velimo backup do databáze NÁZEV na serveru\n"
           "připojení místa a ověří ji: počet řádků každé tabulky musí souhlasit s hlavičkou\n"
           "zálohy, jinak obnovenou databázi zase odstraní. Soubor nejprve přečte celý;\n"
           "poškozený, zkrácený, změněný nebo cizí soubor odmítne dřív, než cokoli vytvoří.\n"
           "NÁZEV smí obsahovat jen písmena bez diakritiky, číslice a podtržítko.\n"
           "Místa pak na obnovenou databázi přepnete ve zdroji dat ODBC.\n"
           "\n"
           "Existující databázi nikdy nepřepíše bez --replace spolu s jejím názvem v\n"
           "--confirm (velimo se neptá, potvrzení se píše do příkazu). Nahrazovanou databázi\n"
           "napřed zazálohuje do složky záloh místa jako před každým ničivým krokem;\n"
           "--no-backup tuto zálohu vynechá a zapíše to do protokolu. Zálohu pak obnoví\n"
           "vedle ní do dočasné databáze NÁZEV_docasna_DATUM_ČAS a ověří; teprve potom\n"
           "jedním příkazem RENAME TABLE, který server provede celý, nebo vůbec, přesune\n"
           "tabulky databáze NÁZEV do databáze NÁZEV_stara_DATUM_ČAS a obnovené tabulky na\n"
           "jejich místo. Selže-li cokoli před výměnou (poškozený příkaz ve výpisu, ztracené\n"
           "spojení, plný disk, řádek nad max_allowed_packet, tabulky zamčené jiným místem\n"
           "déle než minutu), zůstane databáze NÁZEV beze změny a dočasná databáze se\n"
           "odstraní. Původní tabulky zůstanou v databázi NÁZEV_stara_…, dokud ji\n"
           "neodstraníte; --drop-old je odstraní hned po výměně.\n"
           "Takto se nahrazují jen databáze ze samých tabulek: obsahuje-li databáze nebo\n"
           "záloha pohledy, spouště, procedury, funkce nebo události, obnova je před výměnou\n"
           "odmítne (databáze zůstane beze změny); zálohu pak obnovte do nové databáze bez\n"
           "--replace a místa přepněte na ni ve zdroji dat ODBC.\n"
           "Účet připojení musí smět databáze vytvářet a rušit. Končí kódem 0 po ověřené\n"
           "obnově, 1 při chybě (nic nezůstane napůl), 2 při chybném použití.\n"_s;
}

int RestoreCommand::Run(TToolContext &context, QStringList arguments)
{
    bool missing = false;
    const std::optional<QString> database = TakeOption(arguments, u"--to-database"_s, missing);
    const std::optional<QString> confirmation
        = missing ? std::nullopt : TakeOption(arguments, u"--confirm"_s, missing);
    const bool replace = TakeFlag(arguments, u"--replace"_s);
    const bool noBackup = TakeFlag(arguments, u"--no-backup"_s);
    const bool dropOld = TakeFlag(arguments, u"--drop-old"_s);
    if (missing)
        return BadUsage(u"volbě chybí hodnota"_s);
    if (arguments.isEmpty())
        return BadUsage(u"chybí SOUBOR se zálohou"_s);
    if (arguments.size() > 1)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(1)));
    if (!database || database->isEmpty())
        return BadUsage(u"chybí --to-database NÁZEV"_s);
    if (confirmation && !replace)
        return BadUsage(u"--confirm patří k --replace"_s);
    if (dropOld && !replace)
        return BadUsage(u"--drop-old patří k --replace"_s);
    if (replace && !confirmation)
        return BadUsage(u"--replace potvrďte názvem databáze: --replace --confirm %1"_s.arg(
            *database));
    if (!context.Connect())
        return ToolFailure;

    TDatabaseBackup restore(context.Connection());
    restore.SetProgress(context.BackupProgress());
    const TDatabaseBackup::TResult result
        = restore.Restore(arguments.first(), *database, replace, confirmation.value_or(QString()),
                          context.BackupSettings(noBackup), dropOld);
    context.Status().ClearStatus();
    if (!result.ok) {
        context.Log(u"Obnova zálohy %1 do databáze %2 se nezdařila: %3"_s.arg(
            arguments.first(), *database, result.message));
        return ToolFailure;
    }
    qint64 rows = 0;
    for (const qint64 count : result.rows)
        rows += count;
    context.Log(u"Záloha %1 obnovena do databáze %2 a ověřena (tabulek %3, řádků %4)%5"_s
                    .arg(arguments.first(), *database)
                    .arg(result.rows.size())
                    .arg(rows)
                    .arg(result.kept.isEmpty()
                             ? QString()
                             : u"; původní tabulky jsou v databázi "_s + result.kept));
    TToolContext::PrintLine(u"Obnoveno do databáze %1: tabulek %2, řádků %3, počty souhlasí."_s
                                .arg(*database)
                                .arg(result.rows.size())
                                .arg(rows));
    if (!result.kept.isEmpty())
        TToolContext::PrintLine(
            u"Původní tabulky databáze %1 jsou uschovány v databázi %2; "
            "odstraňte ji, až je nebudete potřebovat."_s.arg(*database, result.kept));
    // What went wrong after the swap does not undo it, but the operator should know.
    if (!result.message.isEmpty())
        context.Log(result.message);
    return ToolSuccess;
}
