/*
 * Implements the counts command: it reads two dates and an optional --replace flag, checks them,
 * connects, and only then asks TMealCountExport whether counts for the range already exist before
 * exporting them. All usage errors return before any connection is made. A range that already has
 * counts is refused unless --replace was given. Status text is shown only around the export
 * itself.
 */
#include "CountsCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "reports/TMealCountExport.h"

using namespace Qt::StringLiterals;

QString CountsCommand::Summary() const
{
    return u"export počtů jídel do skladu (tabulka pocty_jidel)"_s;
}

QString CountsCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] counts OD DO [--replace]\n"
           "\n"
           "Zapíše počty objednaných a vydaných jídel dnů od OD do DO po dnech, chodech,\n"
           "výdejnách a kategoriích do tabulky pocty_jidel, najednou v jedné transakci.\n"
           "Jsou-li počty některého dne už vytvořeny, skončí chybou; s --replace je nahradí.\n"_s;
}

int CountsCommand::Run(TToolContext &context, QStringList arguments)
{
    // The flag is taken out first so that only the two dates remain in the list; --replace may
    // therefore stand before, between or after them.
    const bool replace = TakeFlag(arguments, u"--replace"_s);
    if (arguments.size() < 2)
        return BadUsage(u"chybí datum od a do"_s);
    if (arguments.size() > 2)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(2)));
    std::optional<QDate> dates[2];
    for (int i = 0; i < 2; ++i) {
        // Each date is parsed in turn, and the first one that fails is the only one reported.
        dates[i] = ParseTypedDate(arguments.at(i));
        if (!dates[i])
            return BadUsage(u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(arguments.at(i)));
    }
    // Equal dates are allowed, so a single day is exported by giving it twice, e.g. 1.3.2026
    // 1.3.2026.
    if (*dates[0] > *dates[1])
        return BadUsage(u"Datum od je pozdější než datum do."_s);
    if (!context.Connect())
        return ToolFailure;
    // An empty path means the main settings file could not be prepared; the export needs it, so
    // the command stops here.
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    // Three outcomes: no value ends the command with ToolFailure and no message of its own, true
    // means some day in the range already has counts, false means none.
    const std::optional<bool> existing = TMealCountExport::HasCounts(*dates[0], *dates[1]);
    if (!existing)
        return ToolFailure;
    if (*existing && !replace) {
        TToolContext::PrintError(u"Počty v tomto období byly již vytvořeny; nahradíte je volbou --replace."_s);
        return ToolFailure;
    }
    context.Status().SetStatus(u"Export počtů do skladu..."_s);
    const QString error = TMealCountExport::Export(mainSet, *dates[0], *dates[1]);
    // The status is cleared before the result is checked, so it is gone on failure as well as on
    // success.
    context.Status().ClearStatus();
    if (!error.isEmpty()) {
        TToolContext::PrintError(error);
        return ToolFailure;
    }
    TToolContext::PrintLine(TMealCountExport::DoneText(*dates[0], *dates[1]));
    return ToolSuccess;
}
