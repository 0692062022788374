/*
 * Lists the velimo tool's commands and dispatches a command line to one of them. RunTool reads the
 * global options, finds the command by name, then sets up the seat folder, the log echo and a
 * TToolContext before running it. Any std::exception the command throws becomes exit status 1.
 * BadUsage is shared by the commands: it prints the reason and the command's usage line, and
 * returns status 2.
 */
#include "TToolCommand.h"

#include "base/TCanteenClock.h"
#include "BackupCommand.h"
#include "BalanceCommand.h"
#include "CalendarCommand.h"
#include "ConfigCommand.h"
#include "ExchangeCommand.h"
#include "CashCommand.h"
#include "UpdateCommand.h"
#include "WebCommand.h"
#include "WebAccountCommand.h"
#include "NotifyCommand.h"
#include "ChipsCommand.h"
#include "CountsCommand.h"
#include "ImportCommand.h"
#include "InvoiceCommand.h"
#include "JournalCommand.h"
#include "LedgerCommand.h"
#include "OrdersCommand.h"
#include "BankCommand.h"
#include "PayrollCommand.h"
#include "ReportCommand.h"
#include "TerminalCommand.h"
#include "PricesCommand.h"
#include "RestoreCommand.h"
#include "ServiceCommand.h"
#include "SetupCommand.h"
#include "SqlCommand.h"
#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/SeatFolder.h"
#include "base/TProgram.h"
#include "data/TLogger.h"

#include <QCoreApplication>

#include <QTextStream>

#include <exception>

namespace {

// The general help pads each command name to 10 characters so the summaries line up.
QString ToolHelp(const std::vector<std::unique_ptr<TToolCommand>> &commands)
{
    QString text = QStringLiteral(
        "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] [--operator JMÉNO] PŘÍKAZ [ARGUMENTY]\n"
        "\n"
        "Dávkové práce stravovacího systému bez oken, pro techniky a noční úlohy.\n"
        "Připojí se jako program: připojovacím řetězcem ze Set.ini a volbami LocalSet.dat\n"
        "místa, nebo přímo zdrojem dat ODBC (--dsn). Složka místa je --seat, jinak\n"
        "složka programu, smí-li do ní uživatel zapisovat a nejde-li o instalovaný program,\n"
        "jinak $XDG_DATA_HOME/velimo (obvykle ~/.local/share/velimo).\n"
        "Data se zadávají jako 2026-03-01 nebo 1.3.2026.\n"
        "Operace s penězi zapisuje do protokolu se jménem obsluhy: --operator, jinak\n"
        "přihlašovací jméno uživatele systému.\n"
        "\n"
        "Příkazy:\n");
    for (const auto &command : commands)
        text += QStringLiteral("  %1  %2\n").arg(command->Name().leftJustified(10), command->Summary());
    text += QStringLiteral(
        "\n"
        "velimo PŘÍKAZ --help vypíše nápovědu příkazu.\n"
        "Návratový kód: 0 úspěch, 1 chyba, 2 chybné použití.\n");
    return text;
}

} // namespace

int TToolCommand::BadUsage(const QString &reason) const
{
    QTextStream err(stderr);
    err << "velimo " << Name() << ": " << reason << Qt::endl;
    // The first line of Help is the usage line, so a wrong call shows the command's syntax.
    err << Help().section(QLatin1Char('\n'), 0, 0) << Qt::endl;
    return ToolBadUsage;
}

// The order here is the order of the general help's command list.
std::vector<std::unique_ptr<TToolCommand>> ToolCommands()
{
    std::vector<std::unique_ptr<TToolCommand>> commands;
    commands.push_back(std::make_unique<SetupCommand>());
    commands.push_back(std::make_unique<PricesCommand>());
    commands.push_back(std::make_unique<BalanceCommand>());
    commands.push_back(std::make_unique<TerminalCommand>());
    commands.push_back(std::make_unique<BankCommand>());
    commands.push_back(std::make_unique<PayrollCommand>());
    commands.push_back(std::make_unique<CashCommand>());
    commands.push_back(std::make_unique<JournalCommand>());
    commands.push_back(std::make_unique<LedgerCommand>());
    commands.push_back(std::make_unique<OrdersCommand>());
    commands.push_back(std::make_unique<ExchangeCommand>());
    commands.push_back(std::make_unique<ReportCommand>());
    commands.push_back(std::make_unique<CountsCommand>());
    commands.push_back(std::make_unique<InvoiceCommand>());
    commands.push_back(std::make_unique<ImportCommand>());
    commands.push_back(std::make_unique<UpdateCommand>());
    commands.push_back(std::make_unique<WebCommand>());
    commands.push_back(std::make_unique<WebAccountCommand>());
    commands.push_back(std::make_unique<NotifyCommand>());
    commands.push_back(std::make_unique<SqlCommand>());
    commands.push_back(std::make_unique<ChipsCommand>());
    commands.push_back(std::make_unique<ServiceCommand>());
    commands.push_back(std::make_unique<BackupCommand>());
    commands.push_back(std::make_unique<RestoreCommand>());
    commands.push_back(std::make_unique<ConfigCommand>());
    commands.push_back(std::make_unique<CalendarCommand>());
    return commands;
}

int RunTool(const QStringList &commandLine, bool terminal)
{
    QStringList arguments = commandLine.mid(1);
    const auto commands = ToolCommands();
    QTextStream err(stderr);

    // With no arguments, help goes to the error output and counts as bad usage. --help prints it
    // to standard output and succeeds.
    if (arguments.isEmpty()) {
        err << ToolHelp(commands);
        return ToolBadUsage;
    }
    if (arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
        QTextStream(stdout) << ToolHelp(commands);
        return ToolSuccess;
    }

    // The global options come before the command.
    QString seat;
    QString dataSource;
    QString operatorName;
    // Global options are read only until the first word not starting with "--". Each takes a value
    // either after "=" or as the next word. So "--dsn=Kuchyne" and "--dsn Kuchyne" match, while
    // "--dsn=" is refused. A repeated option keeps its last value.
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        const QString key = equals > 0 ? option.left(equals) : option;
        if (key != QLatin1String("--seat") && key != QLatin1String("--dsn")
            && key != QLatin1String("--operator")) {
            err << "velimo: neznámá volba " << option << Qt::endl;
            return ToolBadUsage;
        }
        QString value = equals > 0 ? option.mid(equals + 1) : QString();
        if (equals < 0 && !arguments.isEmpty())
            value = arguments.takeFirst();
        if (value.isEmpty()) {
            err << "velimo: volbě " << key << " chybí hodnota" << Qt::endl;
            return ToolBadUsage;
        }
        (key == QLatin1String("--seat")  ? seat
         : key == QLatin1String("--dsn") ? dataSource
                                         : operatorName) = value;
    }
    // --seat and --dsn name two different ways to connect, so both together are refused.
    if (!seat.isEmpty() && !dataSource.isEmpty()) {
        err << "velimo: --seat a --dsn nelze zadat zároveň" << Qt::endl;
        return ToolBadUsage;
    }
    if (arguments.isEmpty()) {
        err << "velimo: chybí příkaz" << Qt::endl;
        return ToolBadUsage;
    }

    const QString name = arguments.takeFirst();
    for (const auto &command : commands) {
        if (command->Name() != name)
            continue;
        // --help anywhere after the command name wins, before any folder choice or connection.
        if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
            QTextStream(stdout) << command->Help();
            return ToolSuccess;
        }
        // The seat folder is chosen only after a command is found, so help and unknown commands
        // never depend on the folder.
        const TSeatFolderChoice folder
            = ChooseSeatFolder(seat, QCoreApplication::applicationDirPath());
        if (!folder.error.isEmpty()) {
            err << "velimo: " << folder.error << Qt::endl;
            return ToolBadUsage;
        }
        TProgram::SetFolder(folder.folder);
        // Every log line also goes to the error output: under systemd the journal keeps it.
        TLogger::SetEcho([](const QString &line) { TToolContext::PrintError(line); });
        // The seat's log files of days long gone; a nightly job keeps the folder trimmed.
        TLogger::RemoveOldFiles(TLogger::KeptDays(), TCanteenClock::Today());
        // The context gets the raw --seat and --dsn values. The operator is set separately, so an
        // empty one is passed on as well.
        TToolContext context(seat, dataSource, terminal);
        context.SetOperator(operatorName);
        // A damaged settings file or any other failure ends the command with its message, never
        // with an abort: a nightly job must see exit status 1 and the reason.
        try {
            return command->Run(context, arguments);
        } catch (const std::exception &error) {
            TToolContext::PrintError(QStringLiteral("%1 selhal: %2")
                                         .arg(name, QString::fromUtf8(error.what())));
            return ToolFailure;
        }
    }
    // Reached only when no command's name matches.
    err << "velimo: neznámý příkaz " << name << " (velimo --help vypíše příkazy)" << Qt::endl;
    return ToolBadUsage;
}
