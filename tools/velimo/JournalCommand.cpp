#include "JournalCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TCanteenClock.h"
#include "data/TADOQueryX.h"
#include "payments/TPlatebniDenik.h"

using namespace Qt::StringLiterals;

QString JournalCommand::Summary() const
{
    return u"platební deník: výpis a mazání plateb"_s;
}

QString JournalCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] journal list [--from OD] [--to DO]\n"
           "        velimo [--seat SLOŽKA | --dsn ZDROJ] journal delete ID [--operator JMÉNO]\n"
           "\n"
           "list: vypíše platby deníku (číslo platby, datum, strávník, částka, způsob, druh,\n"
           "doklad, pokladna), výchozí od prvního dne minulého měsíce.\n"
           "delete: smaže platbu jako okno Platební deník. Platbu dokladu (výpisu z banky,\n"
           "faktury, srážek, dávky příkazů) odmítne a řekne, jak ji vrátit; platbu v hotovosti\n"
           "dne uzavřeného vytištěným předávacím dokladem také. Kódy: 0 smazáno, 1 odmítnuto\n"
           "nebo chyba, 2 chybné použití.\n"_s;
}

int JournalCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí list nebo delete"_s);
    const QString action = arguments.takeFirst();
    if (action == u"list"_s)
        return List(context, arguments);
    if (action == u"delete"_s)
        return Delete(context, arguments);
    return BadUsage(u"neznámá akce %1"_s.arg(action));
}

int JournalCommand::List(TToolContext &context, QStringList arguments) const
{
    QString usage;
    const std::optional<QDate> from = TakeDate(
        arguments, u"--from"_s, TPlatebniDenik::DefaultFrom(TCanteenClock::Today()), usage);
    const std::optional<QDate> to = TakeDate(arguments, u"--to"_s, QDate(), usage);
    if (!from || !to)
        return BadUsage(usage);
    if (!arguments.isEmpty())
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));
    if (!context.Connect())
        return ToolFailure;
    TADOQueryX query(nullptr, u"PlatebniDenik"_s);
    if (!query.OpenText(TPlatebniDenik::ListStatement(*from, *to)))
        return ToolFailure;
    for (query.First(); !query.Eof(); query.Next()) {
        TToolContext::PrintLine(u"%1\t%2\t%3 %4\t%5\t%6\t%7\t%8\t%9"_s.arg(
            QString::number(query.AsInt64(u"Platba_Id"_s)),
            query.AsDate(u"DatumPlatby"_s).toString(u"d.M.yyyy"_s),
            QString::number(query.AsInt64(u"Stravnik_Id"_s)), query.AsStringDef(u"Stravnik"_s),
            QString::number(query.AsFloatDef(u"Castka"_s), 'f', 2).replace(u'.', u','),
            query.AsStringDef(u"ZpusobPlatbyTxt"_s), query.AsStringDef(u"DruhPLatbyTxt"_s),
            query.AsStringDef(u"CisloDokladu"_s), query.AsStringDef(u"Pokladna"_s)));
    }
    return ToolSuccess;
}

int JournalCommand::Delete(TToolContext &context, QStringList arguments) const
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí číslo platby"_s);
    if (arguments.size() > 1)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(1)));
    bool ok = false;
    const qint64 paymentId = arguments.first().toLongLong(&ok);
    if (!ok || paymentId <= 0)
        return BadUsage(u"chybné číslo platby %1"_s.arg(arguments.first()));
    if (!context.Connect())
        return ToolFailure;
    const TPlatebniDenik::TDeleteResult result = TPlatebniDenik::DeletePayment(paymentId);
    switch (result.outcome) {
    case TPlatebniDenik::TDeletion::Deleted:
        TToolContext::PrintLine(u"Platba %1 smazána."_s.arg(paymentId));
        return ToolSuccess;
    case TPlatebniDenik::TDeletion::Gone:
        TToolContext::PrintError(u"Platba %1 neexistuje."_s.arg(paymentId));
        return ToolFailure;
    case TPlatebniDenik::TDeletion::Refused:
        TToolContext::PrintError(result.refusal);
        return ToolFailure;
    case TPlatebniDenik::TDeletion::Failed:
        break;
    }
    TToolContext::PrintError(u"Platbu %1 se nepodařilo smazat."_s.arg(paymentId));
    return ToolFailure;
}
