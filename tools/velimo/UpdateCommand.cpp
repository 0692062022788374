#include "UpdateCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TProgram.h"
#include "schema/TDBUpdate.h"
#include "schema/TNetVersion.h"
#include "schema/TUpdateChecks.h"
#include "schema/TUsageReport.h"

using namespace Qt::StringLiterals;

QString UpdateCommand::Summary() const
{
    return u"verze programu v úložišti a na internetu, uložení aktualizace"_s;
}

QString UpdateCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] update status\n"
           "        velimo [--seat SLOŽKA | --dsn ZDROJ] update publish [--force]\n"
           "        velimo [--seat SLOŽKA | --dsn ZDROJ] update check\n"
           "\n"
           "status: vypíše verzi tohoto programu, verzi pro Linux uloženou v databázi s datem\n"
           "uložení a zda je novější.\n"
           "\n"
           "publish: uloží soubory Obrisk, MainSet.dat, Neuvo a TorvikSQL ze složky místa do\n"
           "databáze jako \"Aktualizovat úložiště\" v programu, jen je-li tato verze novější než\n"
           "uložená (s --force vždy). Ostatní pracoviště pro Linux si ji při spuštění nabídnou.\n"
           "Je-li archiv větší, než server dovolí, zvýší limit pro příští připojení, vypíše\n"
           "zprávu a skončí kódem 1.\n"
           "\n"
           "check: zeptá se služby verzí a vypíše její odpověď po polích.\n"_s;
}

int UpdateCommand::Run(TToolContext &context, QStringList arguments)
{
    const QString action = arguments.isEmpty() ? QString() : arguments.takeFirst();
    const bool force = TakeFlag(arguments, u"--force"_s);
    if (action.isEmpty())
        return BadUsage(u"chybí status, publish nebo check"_s);
    if (action != u"status"_s && action != u"publish"_s && action != u"check"_s)
        return BadUsage(u"neznámá akce %1"_s.arg(action));
    if (force && action != u"publish"_s)
        return BadUsage(u"--force patří k publish"_s);
    if (!arguments.isEmpty())
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));

    const QString program = NetVersion::ProgramVersion();
    if (action == u"check"_s) {
        TUpdateChecks::TContext update;
        update.programVersion = program;
        update.identifier = TUsageReport::EnsureIdentifier();
        const NetVersion::TNetVer net = TUpdateChecks(update).CheckNetVersion();
        TToolContext::PrintLine(u"Verze programu:   %1"_s.arg(program));
        TToolContext::PrintLine(u"Nejnovější verze: %1"_s.arg(net.version));
        TToolContext::PrintLine(u"Soubor:           %1"_s.arg(net.fileName));
        TToolContext::PrintLine(u"Adresa:           %1"_s.arg(net.address));
        TToolContext::PrintLine(
            u"Velikost:         %1"_s.arg(net.size >= 0 ? QString::number(net.size) : QString()));
        TToolContext::PrintLine(u"Novější:          %1"_s.arg(
            NetVersion::Newer(net.version, program) ? u"ano"_s : u"ne"_s));
        return ToolSuccess;
    }

    if (!context.Connect())
        return ToolFailure;
    TDBUpdate store;
    const QString stored = store.StoredVersion(TDBUpdate::Module);
    if (context.ErrorCount() > 0) {
        TToolContext::PrintError(u"Úložiště aktualizací se nepodařilo přečíst."_s);
        return ToolFailure;
    }
    if (action == u"status"_s) {
        const QDateTime time = store.StoredTime(TDBUpdate::Module);
        TToolContext::PrintLine(u"Verze programu:  %1"_s.arg(program));
        TToolContext::PrintLine(u"Uložená verze:   %1"_s.arg(
            stored.isEmpty() ? u"žádná"_s
                             : stored + u" ("_s + time.toString(u"d.M.yyyy H:mm:ss"_s) + u')'));
        TToolContext::PrintLine(u"Uložená je novější: %1"_s.arg(
            NetVersion::Newer(stored, program) ? u"ano"_s : u"ne"_s));
        return ToolSuccess;
    }
    if (!force && !NetVersion::Newer(program, stored)) {
        TToolContext::PrintError(
            u"Uložená verze %1 není starší než tato (%2), nic se neukládá (jinak --force)."_s.arg(
                stored, program));
        return ToolFailure;
    }
    QString message;
    const TDBUpdate::TStored result = store.StoreArchive(
        TDBUpdate::PublishedFiles(), TDBUpdate::Module, program, TProgram::Folder(), &message);
    if (result != TDBUpdate::TStored::Stored) {
        TToolContext::PrintError(message.trimmed());
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Verze %1 je uložena v úložišti aktualizací."_s.arg(program));
    return ToolSuccess;
}
