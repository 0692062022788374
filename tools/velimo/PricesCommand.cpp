#include "PricesCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "prices/TDotCeny.h"

QString PricesCommand::Summary() const
{
    return QStringLiteral("rozpis objednávek na dotované a plné ceny");
}

QString PricesCommand::Help() const
{
    return QStringLiteral(
        "Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] prices OD DO [--boarder ID]\n"
        "\n"
        "Rozepíše objednávky se dnem od OD do DO na kusy za dotovanou cenu (KusuC1) a za plnou\n"
        "cenu (KusuC2) podle dotací kategorií a ceníku, jako \"Přepočítat\" v číselnících.\n"
        "Bez --boarder pro všechny strávníky, s ním jen pro strávníka s tímto ID.\n"
        "Zapisuje jen objednávky, jejichž rozpis se změnil, najednou v jedné transakci.\n");
}

int PricesCommand::Run(TToolContext &context, QStringList arguments)
{
    bool missing = false;
    const std::optional<QString> boarderText =
        TakeOption(arguments, QStringLiteral("--boarder"), missing);
    if (missing)
        return BadUsage(QStringLiteral("volbě --boarder chybí ID strávníka"));
    int boarder = 0;
    if (boarderText) {
        bool ok = false;
        boarder = boarderText->toInt(&ok);
        if (!ok || boarder <= 0)
            return BadUsage(QStringLiteral("chybné ID strávníka %1").arg(*boarderText));
    }
    if (arguments.size() < 2)
        return BadUsage(QStringLiteral("chybí datum od a do"));
    if (arguments.size() > 2)
        return BadUsage(QStringLiteral("nečekaný argument %1").arg(arguments.at(2)));
    std::optional<QDate> dates[2];
    for (int i = 0; i < 2; ++i) {
        dates[i] = ParseTypedDate(arguments.at(i));
        if (!dates[i])
            return BadUsage(QStringLiteral("chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)")
                                .arg(arguments.at(i)));
    }
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(QStringLiteral("Soubor MainSet.dat nelze připravit."));
        return ToolFailure;
    }

    const auto [first, last] = TDotCeny::WidenedRange(*dates[0], *dates[1]);
    if (first != *dates[0] || last != *dates[1])
        TToolContext::PrintError(
            QStringLiteral("Období rozšířeno na celé měsíce %1 až %2: kategorie s měsíčním limitem "
                           "dotace se počítá od prvního dne měsíce.")
                .arg(first.toString(u"d.M.yyyy"), last.toString(u"d.M.yyyy")));
    TGlobalStatus &status = context.Status();
    TDotCeny prices(mainSet);
    prices.SetOnProgress([&status](const QString &text) { status.SetStatus(text); });
    bool ok = false;
    {
        const TDotCeny::TProgressOn progress;
        ok = prices.Prepare(boarder, *dates[0], *dates[1]);
    }
    status.ClearStatus();
    if (!ok || context.ErrorCount() > 0) {
        TToolContext::PrintError(QStringLiteral(
            "Rozpis dotovaných cen se nezdařil; zapsány zůstaly jen měsíce hotové před chybou."));
        return ToolFailure;
    }
    const TDotCeny::TStats stats = prices.LastStats();
    TToolContext::PrintLine(
        QStringLiteral("Rozpis dotovaných cen hotov: %1 objednávek, změněno %2, zapsáno %3.")
            .arg(stats.read)
            .arg(stats.changed)
            .arg(stats.written));
    if (stats.written < stats.changed)
        TToolContext::PrintLine(QStringLiteral(
            "%1 objednávek mezitím změnilo jiné místo; jejich rozpis provede jeho uložení.")
                                    .arg(stats.changed - stats.written));
    return ToolSuccess;
}
