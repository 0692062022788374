/*
 * Implements velimo balance: it checks the optional --from/--to period and the single boarder ID,
 * connects, reads the seat's BezDotace switch and asks TKonto for the account balance and, when a
 * period is given, the four figures of the account panel. An error counted by the context during
 * either computation makes the command fail even when a value came back.
 */
#include "BalanceCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "app/TNastaveni.h"
#include "base/TDataFile.h"
#include "prices/TKonto.h"

namespace {

// Rounds to hellers first, then prints exactly two decimals with a decimal comma; for example,
// 1234.5 prints as 1234,50.
QString Amount(double value)
{
    return QString::number(TKonto::RoundHellers(value), 'f', 2)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString BalanceCommand::Summary() const
{
    return QStringLiteral("stav konta strávníka");
}

QString BalanceCommand::Help() const
{
    return QStringLiteral(
        "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] balance ID [--from OD --to DO]\n"
        "\n"
        "Vypíše zůstatek konta strávníka s tímto ID, jak jej počítá program (poslední uzávěrka,\n"
        "platby druhů, které pohybují kontem, a objednaná jídla). S obdobím OD až DO vypíše také\n"
        "čtyři údaje panelu konta: převod do prvního dne, objednáno, zaplaceno a zůstatek.\n"
        "Při práci bez dotací (volba BezDotace místa) počítá všechny kusy za cenu 1.\n");
}

int BalanceCommand::Run(TToolContext &context, QStringList arguments)
{
    bool missing = false;
    std::optional<QDate> period[2];
    const QString names[2] = {QStringLiteral("--from"), QStringLiteral("--to")};
    // Both options are taken out of the list before the ID is looked for, so they may stand before
    // or after it.
    for (int i = 0; i < 2; ++i) {
        const std::optional<QString> text = TakeOption(arguments, names[i], missing);
        if (missing)
            return BadUsage(QStringLiteral("volbě %1 chybí datum").arg(names[i]));
        if (text) {
            period[i] = ParseTypedDate(*text);
            if (!period[i])
                return BadUsage(QStringLiteral("chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)")
                                    .arg(*text));
        }
    }
    // Giving only one of the two dates is refused.
    if (period[0].has_value() != period[1].has_value())
        return BadUsage(QStringLiteral("období potřebuje --from i --to"));
    // Equal start and end dates are allowed; only an end before the start is refused.
    if (period[0] && *period[1] < *period[0])
        return BadUsage(QStringLiteral("konec období je před jeho začátkem"));
    if (arguments.isEmpty())
        return BadUsage(QStringLiteral("chybí ID strávníka"));
    if (arguments.size() > 1)
        return BadUsage(QStringLiteral("nečekaný argument %1").arg(arguments.at(1)));
    bool ok = false;
    const int boarder = arguments.at(0).toInt(&ok);
    // toInt fails on anything that is not a number, and zero or negative IDs are refused as well.
    if (!ok || boarder <= 0)
        return BadUsage(QStringLiteral("chybné ID strávníka %1").arg(arguments.at(0)));

    if (!context.Connect())
        return ToolFailure;
    // An empty name means the seat's MainSet.dat could not be made ready.
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(QStringLiteral("Soubor MainSet.dat nelze připravit."));
        return ToolFailure;
    }
    bool bezDotace = false;
    // Reading LocalSet.dat throws on a damaged file; that becomes a message and status 1 instead
    // of ending the tool.
    try {
        bezDotace = TNastaveni().BezDotace();
    } catch (const TDataFileFormatError &) {
        TToolContext::PrintError(
            QStringLiteral("LocalSet.dat místa je poškozen, volbu BezDotace nelze přečíst."));
        return ToolFailure;
    }
    // The lambda returns the value read once above, so TKonto sees the same setting for every
    // computation of this run.
    const TKonto konto(mainSet, [bezDotace] { return bezDotace; });
    const std::optional<double> balance = konto.AccountBalance(boarder);
    // The context's error count is checked too, so an error reported there fails the command even
    // when a balance was returned.
    if (!balance || context.ErrorCount() > 0) {
        TToolContext::PrintError(QStringLiteral("Stav konta se nepodařilo spočítat."));
        return ToolFailure;
    }
    TToolContext::PrintLine(
        QStringLiteral("Zůstatek konta strávníka %1: %2").arg(boarder).arg(Amount(*balance)));
    if (period[0]) {
        // Asked only after the overall balance succeeded; the period is printed with d.M.yyyy
        // dates.
        const auto stav = konto.Account(boarder, *period[0], *period[1]);
        if (!stav || context.ErrorCount() > 0) {
            TToolContext::PrintError(QStringLiteral("Konto za období se nepodařilo spočítat."));
            return ToolFailure;
        }
        TToolContext::PrintLine(QStringLiteral("Období %1 - %2")
                                    .arg(period[0]->toString(QStringLiteral("d.M.yyyy")),
                                         period[1]->toString(QStringLiteral("d.M.yyyy"))));
        TToolContext::PrintLine(QStringLiteral("Převod : %1").arg(Amount(stav->prevod)));
        TToolContext::PrintLine(QStringLiteral("Objednáno : %1").arg(Amount(stav->objednano)));
        TToolContext::PrintLine(QStringLiteral("Zaplaceno : %1").arg(Amount(stav->zaplaceno)));
        TToolContext::PrintLine(QStringLiteral("Zůstatek : %1").arg(Amount(stav->zustatek)));
    }
    return ToolSuccess;
}
