#include "CalendarCommand.h"

#include "base/TCanteenClock.h"
#include "TToolContext.h"
#include "ToolArguments.h"
#include "orders/TCanteenCalendar.h"
#include "orders/TDayClosing.h"

#include <QList>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

QString CalendarCommand::Summary() const
{
    return u"provozní kalendář: svátky a dny, kdy je jídelna zavřena"_s;
}

QString CalendarCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] calendar add --from DATUM [--to DATUM]\n"
           "            --reason TEXT [--cancel-orders | --keep-orders]\n"
           "        velimo calendar remove --from DATUM [--to DATUM]\n"
           "        velimo calendar list [--year ROK]\n"
           "\n"
           "add uzavře jídelnu ve dnech od --from do --to (bez --to jen v den --from) s důvodem\n"
           "--reason, najednou v jedné transakci; den uzavřený už dříve dostane nový důvod.\n"
           "Jsou-li v těch dnech nevydané objednávky, je třeba zvolit --cancel-orders (zruší\n"
           "se v téže transakci a ceny se znovu rozepíší) nebo --keep-orders (zůstanou);\n"
           "bez volby příkaz objednávky vypíše a skončí kódem 1. Vydané objednávky zůstávají.\n"
           "remove dny zase otevře. list vypíše státní svátky a uzavření roku (bez --year\n"
           "letošního) po dnech: datum, druh, název nebo důvod a kdo uzavření zapsal.\n"
           "Soboty a neděle se nevypisují: nevydává-li se o víkendech (nastavení programu\n"
           "\"Výdej o sobotách a nedělích\"), jsou zavřené vždy. Rozpis objednávek podle šablon\n"
           "dny bez výdeje vynechá. Chybné datum, rok nebo důvod skončí kódem 1.\n"_s;
}

int CalendarCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí add, remove nebo list"_s);
    const QString action = arguments.takeFirst();
    if (action == u"add"_s || action == u"remove"_s)
        return Change(context, arguments, action == u"add"_s);
    if (action == u"list"_s)
        return List(context, arguments);
    return BadUsage(u"neznámá akce %1"_s.arg(action));
}

int CalendarCommand::Change(TToolContext &context, QStringList arguments, bool add) const
{
    bool missing = false;
    const std::optional<QString> fromText = TakeOption(arguments, u"--from"_s, missing);
    if (missing || !fromText)
        return BadUsage(u"chybí --from DATUM"_s);
    const std::optional<QString> toText = TakeOption(arguments, u"--to"_s, missing);
    if (missing)
        return BadUsage(u"volbě --to chybí datum"_s);
    std::optional<QString> reason;
    bool cancelOrders = false;
    bool keepOrders = false;
    if (add) {
        reason = TakeOption(arguments, u"--reason"_s, missing);
        if (missing || !reason)
            return BadUsage(u"chybí --reason TEXT"_s);
        cancelOrders = TakeFlag(arguments, u"--cancel-orders"_s);
        keepOrders = TakeFlag(arguments, u"--keep-orders"_s);
        if (cancelOrders && keepOrders)
            return BadUsage(u"--cancel-orders a --keep-orders se vylučují"_s);
    }
    if (!arguments.isEmpty())
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));

    // The values are checked before connecting: a wrong one never reaches the database.
    const std::optional<QDate> from = ParseTypedDate(*fromText);
    const std::optional<QDate> to = toText ? ParseTypedDate(*toText) : from;
    for (const auto &[date, text] :
         {std::pair{from, *fromText}, std::pair{to, toText.value_or(QString())}}) {
        if (!date) {
            TToolContext::PrintError(
                u"Chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)."_s.arg(text));
            return ToolFailure;
        }
    }
    if (!context.Connect())
        return ToolFailure;
    if (add) {
        // Orders standing on the days are never cancelled or kept without being asked for.
        const TDayClosing::TOrders standing = TDayClosing::OrdersOn(*from, *to);
        if (!standing.ok)
            return ToolFailure;
        if (standing.orders > 0 && !cancelOrders && !keepOrders) {
            TToolContext::PrintError(
                u"V uzavíraných dnech jsou nevydané objednávky: %1 (jídel: %2, strávníků: %3). "
                "Zadejte --cancel-orders (zrušit) nebo --keep-orders (ponechat); nic nebylo "
                "změněno."_s.arg(standing.orders)
                    .arg(standing.pieces)
                    .arg(standing.boarders));
            return ToolFailure;
        }
        const TDayClosing::TResult closed = TDayClosing(context.MainSetFile())
                                                .Close(*from, *to, *reason, context.Operator(),
                                                       cancelOrders && standing.orders > 0);
        if (!closed.ok) {
            TToolContext::PrintError(closed.message);
            return ToolFailure;
        }
        TToolContext::PrintLine(closed.message);
        QString line = u"Provozní kalendář: uzavřeno %1 - %2 (%3)"_s.arg(
            from->toString(u"d.M.yyyy"_s), to->toString(u"d.M.yyyy"_s), reason->simplified());
        if (closed.cancelled > 0)
            line += u", zrušeno objednávek: %1"_s.arg(closed.cancelled);
        else if (standing.orders > 0)
            line += u", objednávky ponechány: %1"_s.arg(standing.orders);
        context.Log(line);
        return closed.splitOk ? ToolSuccess : ToolFailure;
    }
    const TCanteenCalendar::TChange change = TCanteenCalendar::RemoveClosure(*from, *to);
    if (!change.ok) {
        TToolContext::PrintError(change.message);
        return ToolFailure;
    }
    TToolContext::PrintLine(change.message);
    if (change.removed > 0)
        context.Log(u"Provozní kalendář: otevřeno %1 - %2"_s.arg(from->toString(u"d.M.yyyy"_s),
                                                                 to->toString(u"d.M.yyyy"_s)));
    return ToolSuccess;
}

int CalendarCommand::List(TToolContext &context, QStringList arguments) const
{
    bool missing = false;
    const std::optional<QString> yearText = TakeOption(arguments, u"--year"_s, missing);
    if (missing)
        return BadUsage(u"volbě --year chybí rok"_s);
    if (!arguments.isEmpty())
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));
    int year = TCanteenClock::Today().year();
    if (yearText) {
        bool ok = false;
        year = yearText->trimmed().toInt(&ok);
        if (!ok || year < 1900 || year > 9999) {
            TToolContext::PrintError(u"Chybný rok %1 (zadejte například 2026)."_s.arg(*yearText));
            return ToolFailure;
        }
    }
    if (!context.Connect())
        return ToolFailure;
    TCanteenCalendar calendar;
    if (!calendar.Load(QDate(year, 1, 1), QDate(year, 12, 31)))
        return ToolFailure;
    // One line per holiday and per closure, by date; a closed holiday has both.
    QList<std::pair<QDate, QString>> lines;
    for (const TCanteenCalendar::THoliday &holiday : TCanteenCalendar::PublicHolidays(year))
        lines.append({holiday.day, u"svátek\t"_s + holiday.name});
    for (const TCanteenCalendar::TClosure &closure : calendar.Closures())
        lines.append({closure.day, u"uzavřeno\t%1\t%2"_s.arg(closure.reason, closure.enteredBy)});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[day, text] : lines)
        TToolContext::PrintLine(day.toString(u"d.M.yyyy"_s) + u'\t' + text);
    return ToolSuccess;
}
