/*
 * Brings the database to the program's structure, or creates a database server account for a role.
 * If --user or any of its companion options is given, Run only validates them and hands off to
 * CreateAccount, which never touches the structure. Otherwise it checks MainSet.dat and runs the
 * TVersionSteps structure steps. Only if those succeed does it run the default-row steps,
 * reporting progress through the context's TGlobalStatus. The web order source is added next, and
 * the web account is set only after the database is reported ready, so a failed preparation never
 * creates it.
 */
#include "SetupCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TDataFile.h"
#include "base/TVersionInfo.h"
#include "schema/TShippedMainSet.h"
#include "schema/TDatabaseAccounts.h"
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
        "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] setup [--structure] [--no-backup]\n"
        "        [--web-user JMÉNO [--web-host POČÍTAČ]]\n"
        "        velimo [--seat SLOŽKA | --dsn ZDROJ] setup --user JMÉNO --role desk|jobs\n"
        "            [--host HOSTITEL] [--password HESLO]\n"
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
        "musí smět účty zakládat.\n"
        "\n"
        "Mění-li úprava existující tabulky, nejprve databázi zazálohuje do složky záloh místa\n"
        "(jako velimo backup); nezdaří-li se záloha, struktura zůstane, jak byla, a příkaz\n"
        "skončí kódem 1. --no-backup zálohu vynechá a zapíše to do protokolu.\n"
        "\n"
        "--user vytvoří účet databázového serveru JMÉNO s právy role jen na databázi\n"
        "připojení, žádnými na server: desk pro program na místě (data, úprava struktury,\n"
        "dočasné tabulky, záloha před ničivým krokem), jobs pro noční úlohy velimo (data,\n"
        "dočasné tabulky, záloha; strukturu nemění). --host omezí, odkud se účet přihlásí\n"
        "(výchozí %). Heslo dá --password, jinak se vygeneruje a vypíše jednou na standardní\n"
        "výstup. Existující účet odmítne. Připojení musí smět zakládat účty a přidělovat\n"
        "práva (správce serveru). Účet stránek objednávek (role web) zde nevzniká: zakládá\n"
        "jej velimo setup --web-user.\n");
}

namespace {

// The database account of a role; the roles are TDatabaseAccounts'.
int CreateAccount(TToolContext &context, const QString &user, const QString &roleName,
                  const QString &host, std::optional<QString> password)
{
    // The ordering pages' account is made by "setup --web-user", which knows what the pages
    // need and keeps an existing account's password.
    if (roleName == QLatin1String("web")) {
        TToolContext::PrintError(QStringLiteral(
            "Role web se zde nezakládá: účet stránek objednávek vytvoří velimo setup "
            "--web-user. Nic nebylo změněno."));
        return ToolBadUsage;
    }
    // A role name RoleOf does not know, e.g. "admin", ends as bad usage before any connection is
    // made.
    const std::optional<TDatabaseAccounts::TRole> role = TDatabaseAccounts::RoleOf(roleName);
    if (!role) {
        TToolContext::PrintError(QStringLiteral("Neznámá role %1 (desk, jobs).").arg(roleName));
        return ToolBadUsage;
    }
    if (!context.Connect())
        return ToolFailure;
    // A password given with --password is used as is and is never printed; only a generated one is
    // shown.
    const bool generated = !password.has_value();
    if (generated)
        password = TDatabaseAccounts::GeneratePassword();
    const TDatabaseAccounts::TResult result
        = TDatabaseAccounts::Create(user, host, *password, *role);
    // On failure the message goes to the error output and nothing is logged; on success the same
    // message goes to the log.
    if (!result.ok) {
        TToolContext::PrintError(result.message);
        return ToolFailure;
    }
    context.Log(result.message);
    // Said once, here, and stored nowhere: it goes into the seat's data source at once.
    if (generated)
        TToolContext::PrintLine(QStringLiteral("Heslo účtu %1: %2").arg(user, *password));
    return ToolSuccess;
}

} // namespace

int SetupCommand::Run(TToolContext &context, QStringList arguments)
{
    // One noValue flag serves all four TakeOption calls. Once a call reports a missing value, the
    // later calls are skipped, so the flag stays set until it is checked.
    bool noValue = false;
    const std::optional<QString> user = TakeOption(arguments, QStringLiteral("--user"), noValue);
    const std::optional<QString> role
        = noValue ? std::nullopt : TakeOption(arguments, QStringLiteral("--role"), noValue);
    const std::optional<QString> host
        = noValue ? std::nullopt : TakeOption(arguments, QStringLiteral("--host"), noValue);
    const std::optional<QString> password
        = noValue ? std::nullopt : TakeOption(arguments, QStringLiteral("--password"), noValue);
    if (noValue)
        return BadUsage(QStringLiteral("volbě chybí hodnota"));
    // Any account option switches setup into account mode. Structure options such as --structure
    // then stay in arguments and are refused as unexpected.
    if (user || role || host || password) {
        if (!arguments.isEmpty())
            return BadUsage(QStringLiteral("nečekaný argument %1").arg(arguments.first()));
        // A name made only of spaces counts as missing. A role alone, without --user, is refused
        // as well.
        if (!user || !role || user->trimmed().isEmpty())
            return BadUsage(QStringLiteral("účet potřebuje --user JMÉNO a --role desk|jobs"));
        if (password && password->isEmpty())
            return BadUsage(QStringLiteral("--password nesmí být prázdné"));
        // Without --host the account gets the "%" host, as the help states.
        return CreateAccount(context, *user, *role, host.value_or(QStringLiteral("%")), password);
    }
    const bool structure = TakeFlag(arguments, QStringLiteral("--structure"));
    bool userMissing = false, hostMissing = false;
    const std::optional<QString> webUser
        = TakeOption(arguments, QStringLiteral("--web-user"), userMissing);
    const std::optional<QString> webHost
        = TakeOption(arguments, QStringLiteral("--web-host"), hostMissing);
    if (userMissing || hostMissing)
        return BadUsage(QStringLiteral("volbě chybí hodnota"));
    // --web-host alone would have nothing to apply to, so it is refused rather than ignored.
    if (webHost && !webUser)
        return BadUsage(QStringLiteral("--web-host se zadává s --web-user"));
    // The web account name is checked before connecting, so a refused name ends as bad usage with
    // the database untouched.
    if (webUser) {
        const QString refusal
            = TWebAccount::NameRefusal(*webUser, webHost.value_or(QStringLiteral("localhost")));
        if (!refusal.isEmpty())
            return BadUsage(refusal);
    }
    const bool noBackup = TakeFlag(arguments, QStringLiteral("--no-backup"));
    // Anything left after all known options and flags are removed is an unexpected word.
    if (!arguments.isEmpty())
        return BadUsage(QStringLiteral("nečekaný argument %1").arg(arguments.first()));
    if (!context.Connect())
        return ToolFailure;
    // An empty path means the file could not be prepared in the seat folder.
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
    // The program's version text is passed here because the steps record it in the database when
    // the structure is brought up to date.
    TVersionSteps steps(mainSet, TVersionInfo::OfProgram().Text());
    // The backup settings include --no-backup, so the steps themselves decide when to back up
    // before altering an existing table.
    steps.SetBackup(context.BackupSettings(noBackup));
    TVersionSteps::TSwitches switches;
    // With --structure the structure is compared even when the stored version matches the
    // program's.
    switches.dostr = structure;
    steps.SetSwitches(switches);
    // The callbacks route the steps' output to the context's status: text, position of count, an
    // end that hides progress and clears the text, and notes printed as lines.
    steps.SetStatus({[&status](const QString &text) { status.SetStatus(text); },
                     [&status](int position, int count) { status.SetProgressOf(position, count); },
                     [&status] {
                         status.SetProgress(-1);
                         status.ClearStatus();
                     },
                     [](const QString &note) { TToolContext::PrintLine(note); }});
    try {
        steps.RunStructureSteps();
        // After a structure failure the default rows are not filled. The count picks the Czech
        // word form: 1 gives "(1 chyba)", 3 gives "(3 chyby)".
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
    // Progress is set to -1 on every path that leaves the steps, success included.
    status.SetProgress(-1);
    // The order source of the web pages (velimo web).
    if (TWebApp::EnsureSource() <= 0)
        TToolContext::PrintError(QStringLiteral("Zdroj objednávek \"Internet\" nelze přidat."));

    // Any error the context counted during the run makes the whole setup fail, even though every
    // step finished.
    if (context.ErrorCount() > 0) {
        TToolContext::PrintError(QStringLiteral("Příprava databáze skončila s chybami (%1).")
                                     .arg(context.ErrorCount()));
        return ToolFailure;
    }
    TToolContext::PrintLine(QStringLiteral("Databáze je připravena (verze %1).")
                                .arg(TVersionInfo::OfProgram().Text()));
    if (webUser) {
        const QString webFrom = webHost.value_or(QStringLiteral("localhost"));
        // An existing account keeps its password and only gets its grants again. Only a newly
        // created account's password is printed, and only once.
        const TWebAccount::TResult account = TWebAccount::Set(*webUser, webFrom);
        if (!account.ok) {
            TToolContext::PrintError(QStringLiteral("Účet %1@%2 pro velimo web nelze nastavit: %3")
                                         .arg(*webUser, webFrom, account.error));
            return ToolFailure;
        }
        if (account.created)
            TToolContext::PrintLine(
                QStringLiteral("Účet databáze pro velimo web: %1@%2, heslo: %3 (uložte je do "
                               "připojení stránek, znovu se nevypíše).")
                    .arg(*webUser, webFrom, account.password));
        else
            TToolContext::PrintLine(QStringLiteral("Účet databáze %1@%2 už existuje, heslo "
                                                   "zůstává; oprávnění pro velimo web nastavena "
                                                   "znovu.")
                                        .arg(*webUser, webFrom));
    }
    return ToolSuccess;
}
