#include "CashCommand.h"

#include "base/TCanteenClock.h"
#include "TToolContext.h"
#include "ToolArguments.h"
#include "payments/TPokladna.h"

using namespace Qt::StringLiterals;

QString CashCommand::Summary() const
{
    return u"stav pokladen za den"_s;
}

QString CashCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] cash [DATUM] [--desk ID]\n"
           "\n"
           "Vypíše pro každou pokladnu (nebo jen pro pokladnu ID) stav na začátku dne DATUM\n"
           "(bez data dnes), příjem a výdej toho dne a stav na jeho konci, a nakonec hotovost\n"
           "celkem, jak ji ukazuje platební deník na konci toho dne. Platby míst bez nastavené\n"
           "pokladny patří pokladně s nejnižším číslem. Nic nezapisuje.\n"_s;
}

int CashCommand::Run(TToolContext &context, QStringList arguments)
{
    bool missing = false;
    const std::optional<QString> deskText = TakeOption(arguments, u"--desk"_s, missing);
    if (missing)
        return BadUsage(u"volbě --desk chybí číslo pokladny"_s);
    int desk = 0;
    if (deskText) {
        bool ok = false;
        desk = deskText->toInt(&ok);
        if (!ok || desk <= 0)
            return BadUsage(u"chybné číslo pokladny %1"_s.arg(*deskText));
    }
    if (arguments.size() > 1)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(1)));
    QDate day = TCanteenClock::Today();
    if (!arguments.isEmpty()) {
        const std::optional<QDate> parsed = ParseTypedDate(arguments.at(0));
        if (!parsed)
            return BadUsage(
                u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(arguments.at(0)));
        day = *parsed;
    }

    if (!context.Connect())
        return ToolFailure;
    const auto days = TPokladna::Day(day, desk);
    const auto total = TPokladna::CashTotal(day);
    if (!days || !total || context.ErrorCount() > 0) {
        TToolContext::PrintError(u"Stav pokladen se nepodařilo přečíst."_s);
        return ToolFailure;
    }
    if (desk > 0 && days->isEmpty()) {
        TToolContext::PrintError(u"Pokladna %1 neexistuje."_s.arg(desk));
        return ToolBadUsage;
    }
    TToolContext::PrintLine(u"Stav pokladen dne %1"_s.arg(day.toString(u"d.M.yyyy"_s)));
    for (const TPokladna::TDay &d : *days)
        TToolContext::PrintLine(u"%1 (%2) : začátek %3, příjem %4, výdej %5, konec %6"_s.arg(
            d.name, QString::number(d.id), TPokladna::AmountText(d.start),
            TPokladna::AmountText(d.income), TPokladna::AmountText(d.outflow),
            TPokladna::AmountText(d.end())));
    TToolContext::PrintLine(u"Hotovost celkem : %1"_s.arg(TPokladna::AmountText(*total)));
    return ToolSuccess;
}
