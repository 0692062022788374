#include "OrdersCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TGlobalStatus.h"
#include "orders/TObdobi.h"
#include "orders/TSablony.h"
#include "orders/TZmenaObjednavek.h"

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
           "kusů ze šablony (nikdy méně, než bylo vydáno). Dny bez výdeje (svátky, uzavření,\n"
           "víkendy podle nastavení) vynechá. Vše v jedné transakci, nebo nic;\n"
           "potom rozpočítá dotované ceny. Běží-li rozpis jinde, skončí kódem 1.\n"
           "\n"
           "        velimo [--seat SLOŽKA | --dsn ZDROJ] orders period OD DO [--delete]\n"
           "\n"
           "Rozepíše týdenní šablony strávníků (dny 1 až 14) na objednávky dnů od OD do DO a\n"
           "zapíše období; dny bez výdeje vynechá. S --delete nejdříve smaže nevydané\n"
           "objednávky strávníků se šablonou.\n"
           "\n"
           "        velimo orders move OD DO --from-point ID --to-point ID [--all]\n"
           "            [--category IDS] [--group IDS] [--class IDS]\n"
           "        velimo orders cancel OD DO [--fixed] [--all] [--category IDS] [--group IDS]\n"
           "            [--class IDS] [--point IDS]\n"
           "\n"
           "move převede objednávky z jedné výdejny do druhé (kde už strávník ten chod má,\n"
           "přičte kusy); cancel je smaže, s --fixed jim ponechá jen vydané kusy. Bez --all\n"
           "jen nevydané objednávky. IDS jsou čísla oddělená čárkou; kategorie, skupina a třída\n"
           "podle platnosti strávníka v den objednávky.\n"_s;
}

int OrdersCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí from-templates, period, move nebo cancel"_s);
    const QString action = arguments.takeFirst();
    if (action == u"from-templates"_s)
        return FromTemplates(context, arguments);
    if (action == u"period"_s)
        return Period(context, arguments);
    if (action == u"move"_s || action == u"cancel"_s)
        return Change(context, arguments, action == u"move"_s);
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
    QString usage;
    const std::optional<std::pair<QDate, QDate>> range = DateRange(arguments, usage);
    if (!range)
        return BadUsage(usage);
    const auto [from, to] = *range;
    request.first = from;
    request.last = to;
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
    if (result.closedDays > 0)
        TToolContext::PrintLine(u"Vynechané dny bez výdeje: %1."_s.arg(result.closedDays));
    if (!result.splitOk) {
        TToolContext::PrintError(u"Rozpis dotovaných cen se nezdařil; spusťte velimo prices."_s);
        return ToolFailure;
    }
    return ToolSuccess;
}

int OrdersCommand::Period(TToolContext &context, QStringList arguments) const
{
    const bool deleteFirst = TakeFlag(arguments, u"--delete"_s);
    QString usage;
    const std::optional<std::pair<QDate, QDate>> range = DateRange(arguments, usage);
    if (!range)
        return BadUsage(usage);
    const auto [from, to] = *range;
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    context.Status().SetStatus(u"Rozpis..."_s);
    const TObdobi::TResult result = TObdobi(mainSet).WriteOut(deleteFirst, from, to);
    context.Status().ClearStatus();
    if (!result.ok) {
        TToolContext::PrintError(result.message);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Rozpis období hotov: smazáno %1, vloženo %2."_s.arg(result.deleted)
                                .arg(result.inserted));
    if (result.closedDays > 0)
        TToolContext::PrintLine(u"Vynechané dny bez výdeje: %1."_s.arg(result.closedDays));
    if (!result.splitOk) {
        TToolContext::PrintError(u"Rozpis dotovaných cen se nezdařil; spusťte velimo prices."_s);
        return ToolFailure;
    }
    return ToolSuccess;
}

int OrdersCommand::Change(TToolContext &context, QStringList arguments, bool move) const
{
    TZmenaObjednavek::TFilter filter;
    filter.undispensedOnly = !TakeFlag(arguments, u"--all"_s);
    const bool fixed = !move && TakeFlag(arguments, u"--fixed"_s);
    QString usage;
    auto ids = [&](const QString &option, QList<int> &into) {
        bool missing = false;
        const std::optional<QString> text = TakeOption(arguments, option, missing);
        if (missing && usage.isEmpty())
            usage = u"volbě %1 chybí čísla"_s.arg(option);
        if (!text)
            return;
        for (const QString &part : text->split(u',')) {
            bool ok = false;
            const int id = part.trimmed().toInt(&ok);
            if (!ok || id <= 0) {
                if (usage.isEmpty())
                    usage = u"chybné číslo %1 ve volbě %2"_s.arg(part, option);
                return;
            }
            into << id;
        }
    };
    ids(u"--category"_s, filter.categories);
    ids(u"--group"_s, filter.groups);
    ids(u"--class"_s, filter.classes);
    QList<int> fromPoint;
    QList<int> toPoint;
    if (move) {
        ids(u"--from-point"_s, fromPoint);
        ids(u"--to-point"_s, toPoint);
    } else {
        ids(u"--point"_s, filter.points);
    }
    if (!usage.isEmpty())
        return BadUsage(usage);
    const std::optional<std::pair<QDate, QDate>> range = DateRange(arguments, usage);
    if (!range)
        return BadUsage(usage);
    const auto [from, to] = *range;
    filter.from = from;
    filter.to = to;
    if (move && (fromPoint.size() != 1 || toPoint.size() != 1))
        return BadUsage(u"Vyberte výdejnu, ze které a do které se objednávky převádějí."_s);
    if (move && fromPoint.first() == toPoint.first())
        return BadUsage(u"Výdejna, ze které a do které se převádí, musí být různá."_s);
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    TZmenaObjednavek changes(mainSet);
    const TZmenaObjednavek::TResult result =
        move ? changes.Move(filter, fromPoint.first(), toPoint.first()) : changes.Cancel(filter, fixed);
    if (!result.ok) {
        TToolContext::PrintError(result.message);
        return ToolFailure;
    }
    if (move)
        TToolContext::PrintLine(u"Objednávky změněny: převedeno %1, sloučeno %2."_s.arg(result.moved)
                                    .arg(result.merged));
    else
        TToolContext::PrintLine(u"Objednávky změněny: smazáno %1, odhlášeno %2."_s.arg(result.deleted)
                                    .arg(result.changed));
    if (!result.splitOk) {
        TToolContext::PrintError(u"Rozpis dotovaných cen se nezdařil; spusťte velimo prices."_s);
        return ToolFailure;
    }
    return ToolSuccess;
}
