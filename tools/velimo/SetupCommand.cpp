#include "SetupCommand.h"

#include "schema/TShippedMainSet.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TDataFile.h"
#include "base/TVersionInfo.h"
#include "schema/TVersionSteps.h"
#include "web/TWebApp.h"

QString SetupCommand::Summary() const
{
    return QStringLiteral("struktura databáze, verze a výchozí řádky tabulek");
}

QString SetupCommand::Help() const
{
    return QStringLiteral(
        "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] setup [--structure] [--no-backup]\n"
        "\n"
        "Vytvoří chybějící tabulky a upraví strukturu starší databáze podle definic programu,\n"
        "zapíše verzi programu a doplní výchozí řádky do prázdných tabulek, jako první\n"
        "spuštění programu. --structure porovná strukturu i tehdy, když verze souhlasí.\n"
        "Mění-li úprava existující tabulky, nejprve databázi zazálohuje do složky záloh místa\n"
        "(jako velimo backup); nezdaří-li se záloha, struktura zůstane, jak byla, a příkaz\n"
        "skončí kódem 1. --no-backup zálohu vynechá a zapíše to do protokolu.\n");
}

int SetupCommand::Run(TToolContext &context, QStringList arguments)
{
    const bool structure = TakeFlag(arguments, QStringLiteral("--structure"));
    const bool noBackup = TakeFlag(arguments, QStringLiteral("--no-backup"));
    if (!arguments.isEmpty())
        return BadUsage(QStringLiteral("nečekaný argument %1").arg(arguments.first()));
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(QStringLiteral("Soubor MainSet.dat nelze připravit."));
        return ToolFailure;
    }

    // A damaged or cut MainSet.dat would leave tables out without a word, or end in the middle.
    const QString problem = TVersionSteps::MainSetProblem(mainSet);
    if (!problem.isEmpty()) {
        TToolContext::PrintError(problem);
        return ToolFailure;
    }
    // Every stored statement the program reads must be there, or its first use fails.
    const QStringList missing = TShippedMainSet::MissingStatements(mainSet);
    if (!missing.isEmpty()) {
        TToolContext::PrintError(
            QStringLiteral("V souboru %1 chybí uložené příkazy programu: %2. Smažte jej, "
                           "program při příštím spuštění zapíše dodanou kopii.")
                .arg(mainSet, missing.join(QStringLiteral(", "))));
        return ToolFailure;
    }

    TGlobalStatus &status = context.Status();
    TVersionSteps steps(mainSet, TVersionInfo::OfProgram().Text());
    steps.SetBackup(context.BackupSettings(noBackup));
    TVersionSteps::TSwitches switches;
    switches.dostr = structure;
    steps.SetSwitches(switches);
    steps.SetStatus({[&status](const QString &text) { status.SetStatus(text); },
                     [&status](int position, int count) { status.SetProgressOf(position, count); },
                     [&status] {
                         status.SetProgress(-1);
                         status.ClearStatus();
                     },
                     [](const QString &note) { TToolContext::PrintLine(note); }});
    try {
        steps.RunStructureSteps();
        if (steps.StructureFailed()) {
            status.SetProgress(-1);
            TToolContext::PrintError(
                QStringLiteral("Struktura databáze nebyla upravena (%1 %2); verze programu nebyla "
                               "zapsána, příští spuštění úpravu zkusí znovu.")
                    .arg(steps.Failures().size())
                    .arg(steps.Failures().size() == 1 ? QStringLiteral("chyba")
                                                      : QStringLiteral("chyby")));
            return ToolFailure;
        }
        steps.RunDefaultSteps();
    } catch (const TDataFileError &error) {
        status.SetProgress(-1);
        TToolContext::PrintError(
            QStringLiteral("Soubor %1 nelze číst: %2").arg(mainSet, error.Message()));
        return ToolFailure;
    }
    status.SetProgress(-1);
    // The order source of the web pages (velimo web).
    if (TWebApp::EnsureSource() <= 0)
        TToolContext::PrintError(QStringLiteral("Zdroj objednávek \"Internet\" nelze přidat."));

    if (context.ErrorCount() > 0) {
        TToolContext::PrintError(QStringLiteral("Příprava databáze skončila s chybami (%1).")
                                     .arg(context.ErrorCount()));
        return ToolFailure;
    }
    TToolContext::PrintLine(QStringLiteral("Databáze je připravena (verze %1).")
                                .arg(TVersionInfo::OfProgram().Text()));
    return ToolSuccess;
}
