#include "SetupCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TVersionInfo.h"
#include "schema/TVersionSteps.h"

QString SetupCommand::Summary() const
{
    return QStringLiteral("struktura databáze, verze a výchozí řádky tabulek");
}

QString SetupCommand::Help() const
{
    return QStringLiteral(
        "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] setup [--structure]\n"
        "\n"
        "Vytvoří chybějící tabulky a upraví strukturu starší databáze podle definic programu,\n"
        "zapíše verzi programu a doplní výchozí řádky do prázdných tabulek, jako první\n"
        "spuštění programu. --structure porovná strukturu i tehdy, když verze souhlasí.\n");
}

int SetupCommand::Run(TToolContext &context, QStringList arguments)
{
    const bool structure = TakeFlag(arguments, QStringLiteral("--structure"));
    if (!arguments.isEmpty())
        return BadUsage(QStringLiteral("nečekaný argument %1").arg(arguments.first()));
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(QStringLiteral("Soubor MainSet.dat nelze připravit."));
        return ToolFailure;
    }

    TGlobalStatus &status = context.Status();
    TVersionSteps steps(mainSet, TVersionInfo::OfProgram().Text());
    TVersionSteps::TSwitches switches;
    switches.dostr = structure;
    steps.SetSwitches(switches);
    steps.SetStatus({[&status](const QString &text) { status.SetStatus(text); },
                     [&status](int position, int count) { status.SetProgressOf(position, count); },
                     [&status] {
                         status.SetProgress(-1);
                         status.ClearStatus();
                     }});
    steps.RunStructureSteps();
    steps.RunDefaultSteps();
    status.SetProgress(-1);

    if (context.ErrorCount() > 0) {
        TToolContext::PrintError(QStringLiteral("Příprava databáze skončila s chybami (%1).")
                                     .arg(context.ErrorCount()));
        return ToolFailure;
    }
    TToolContext::PrintLine(QStringLiteral("Databáze je připravena (verze %1).")
                                .arg(TVersionInfo::OfProgram().Text()));
    return ToolSuccess;
}
