#include "SetupCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TDataFile.h"
#include "base/TVersionInfo.h"
#include "schema/TShippedMainSet.h"
#include "schema/TVersionSteps.h"
#include "web/TWebAccount.h"
#include "web/TWebApp.h"

QString SetupCommand::Summary() const
{
    return QStringLiteral("struktura databáze, verze a výchozí řádky tabulek");
}

QString SetupCommand::Help() const
{
    return QStringLiteral(
        "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] setup [--structure]\n"
        "        [--web-user JMÉNO [--web-host POČÍTAČ]]\n"
        "\n"
        "Vytvoří chybějící tabulky a upraví strukturu starší databáze podle definic programu,\n"
        "zapíše verzi programu a doplní výchozí řádky do prázdných tabulek, jako první\n"
        "spuštění programu. --structure porovná strukturu i tehdy, když verze souhlasí.\n"
        "Hesla internetových objednávek uložená starším programem jako text uloží jako otisky.\n"
        "\n"
        "--web-user založí účet databáze pro velimo web jen s oprávněními, která stránky\n"
        "potřebují (čtení strávníků, číselníků, cen a plateb, zápis objednávek a hesla\n"
        "strávníka); nový účet dostane náhodné heslo, které se vypíše jen jednou. Účet,\n"
        "který už existuje, heslo ponechá a oprávnění nastaví znovu. --web-host je počítač,\n"
        "odkud se účet připojuje (výchozí localhost). Připojení, pod kterým setup běží,\n"
        "musí smět účty zakládat.\n");
}

int SetupCommand::Run(TToolContext &context, QStringList arguments)
{
    const bool structure = TakeFlag(arguments, QStringLiteral("--structure"));
    bool userMissing = false, hostMissing = false;
    const std::optional<QString> webUser
        = TakeOption(arguments, QStringLiteral("--web-user"), userMissing);
    const std::optional<QString> webHost
        = TakeOption(arguments, QStringLiteral("--web-host"), hostMissing);
    if (userMissing || hostMissing)
        return BadUsage(QStringLiteral("volbě chybí hodnota"));
    if (webHost && !webUser)
        return BadUsage(QStringLiteral("--web-host se zadává s --web-user"));
    if (webUser) {
        const QString refusal
            = TWebAccount::NameRefusal(*webUser, webHost.value_or(QStringLiteral("localhost")));
        if (!refusal.isEmpty())
            return BadUsage(refusal);
    }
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
    if (webUser) {
        const QString host = webHost.value_or(QStringLiteral("localhost"));
        const TWebAccount::TResult account = TWebAccount::Set(*webUser, host);
        if (!account.ok) {
            TToolContext::PrintError(QStringLiteral("Účet %1@%2 pro velimo web nelze nastavit: %3")
                                         .arg(*webUser, host, account.error));
            return ToolFailure;
        }
        if (account.created)
            TToolContext::PrintLine(
                QStringLiteral("Účet databáze pro velimo web: %1@%2, heslo: %3 (uložte je do "
                               "připojení stránek, znovu se nevypíše).")
                    .arg(*webUser, host, account.password));
        else
            TToolContext::PrintLine(QStringLiteral("Účet databáze %1@%2 už existuje, heslo "
                                                   "zůstává; oprávnění pro velimo web nastavena "
                                                   "znovu.")
                                        .arg(*webUser, host));
    }
    return ToolSuccess;
}
