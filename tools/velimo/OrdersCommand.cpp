#include "OrdersCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TGlobalStatus.h"
#include "orders/TObdobi.h"
#include "orders/TSablony.h"

using namespace Qt::StringLiterals;

QString OrdersCommand::Summary() const
{
    return u"rozpis objednávek podle šablon"_s;
}

QString OrdersCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] orders from-templates OD DO\n"
           "            [--boarder ID | --category ID] [--overwrite]\n"
           "\n"
           "Rozepíše šablony objednávek (provozovna, kategorie, skupina, třída, strávník) na\n"
           "objednávky dnů od OD do DO, jen ve dnech platnosti strávníků. Bez --overwrite\n"
           "(\"Aktualizace\") ponechá stávající objednávky, s ním (\"Nové\") jim nastaví počet\n"
           "kusů ze šablony (nikdy méně, než bylo vydáno). Vše v jedné transakci, nebo nic;\n"
           "potom rozpočítá dotované ceny. Běží-li rozpis jinde, skončí kódem 1.\n"
           "\n"
           "        velimo [--seat SLOŽKA | --dsn ZDROJ] orders period OD DO [--delete]\n"
           "\n"
           "Rozepíše týdenní šablony strávníků (dny 1 až 14) na objednávky dnů od OD do DO a\n"
           "zapíše období. S --delete nejdříve smaže nevydané objednávky strávníků se šablonou.\n"_s;
}

int OrdersCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí from-templates nebo period"_s);
    const QString action = arguments.takeFirst();
    if (action == u"from-templates"_s)
        return FromTemplates(context, arguments);
    if (action == u"period"_s)
        return Period(context, arguments);
    return BadUsage(u"neznámá akce %1"_s.arg(action));
}

int OrdersCommand::FromTemplates(TToolContext &context, QStringList arguments) const
{
    TSablony::TRequest request;
    request.overwrite = TakeFlag(arguments, u"--overwrite"_s);
    for (const auto &[option, scope] :
         {std::pair{u"--boarder"_s, TSablony::TScope::Boarder},
          std::pair{u"--category"_s, TSablony::TScope::Category}}) {
        bool missing = false;
        const std::optional<QString> text = TakeOption(arguments, option, missing);
        if (missing)
            return BadUsage(u"volbě %1 chybí ID"_s.arg(option));
        if (!text)
            continue;
        if (request.scope != TSablony::TScope::All)
            return BadUsage(u"zadejte jen --boarder, nebo jen --category"_s);
        bool ok = false;
        request.id = text->toInt(&ok);
        if (!ok || request.id <= 0)
            return BadUsage(u"chybné ID %1"_s.arg(*text));
        request.scope = scope;
    }
    if (arguments.size() < 2)
        return BadUsage(u"chybí datum od a do"_s);
    if (arguments.size() > 2)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(2)));
    std::optional<QDate> dates[2];
    for (int i = 0; i < 2; ++i) {
        dates[i] = ParseToolDate(arguments.at(i));
        if (!dates[i])
            return BadUsage(
                u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(arguments.at(i)));
    }
    if (*dates[0] > *dates[1])
        return BadUsage(u"Datum od nesmí být po datu do."_s);
    request.first = *dates[0];
    request.last = *dates[1];
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    TGlobalStatus &status = context.Status();
    TSablony sablony(mainSet);
    sablony.SetProgress([&status](const QString &text, int percent) {
        if (text.isEmpty()) {
            status.ClearStatus();
            return;
        }
        status.SetStatus(text);
        status.SetProgress(percent);
    });
    const TSablony::TResult result = sablony.Run(request);
    status.ClearStatus();
    if (!result.ok) {
        TToolContext::PrintError(result.message);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Rozpis objednávek hotov: období strávníků %1, vloženo %2, změněno %3."_s
                                .arg(result.periods)
                                .arg(result.inserted)
                                .arg(result.changed));
    if (!result.splitOk) {
        TToolContext::PrintError(u"Rozpis dotovaných cen se nezdařil; spusťte velimo prices."_s);
        return ToolFailure;
    }
    return ToolSuccess;
}

int OrdersCommand::Period(TToolContext &context, QStringList arguments) const
{
    const bool deleteFirst = TakeFlag(arguments, u"--delete"_s);
    if (arguments.size() < 2)
        return BadUsage(u"chybí datum od a do"_s);
    if (arguments.size() > 2)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(2)));
    std::optional<QDate> dates[2];
    for (int i = 0; i < 2; ++i) {
        dates[i] = ParseToolDate(arguments.at(i));
        if (!dates[i])
            return BadUsage(
                u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(arguments.at(i)));
    }
    if (*dates[0] > *dates[1])
        return BadUsage(u"Datum od nesmí být po datu do."_s);
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    context.Status().SetStatus(u"Rozpis..."_s);
    const TObdobi::TResult result = TObdobi(mainSet).WriteOut(deleteFirst, *dates[0], *dates[1]);
    context.Status().ClearStatus();
    if (!result.ok) {
        TToolContext::PrintError(result.message);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Rozpis období hotov: smazáno %1, vloženo %2."_s.arg(result.deleted)
                                .arg(result.inserted));
    if (!result.splitOk) {
        TToolContext::PrintError(u"Rozpis dotovaných cen se nezdařil; spusťte velimo prices."_s);
        return ToolFailure;
    }
    return ToolSuccess;
}
