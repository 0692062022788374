/*
 * Implements the exchange command, which drives TBurza with four actions: offer, withdraw, take
 * and list. Run first checks the action name and the argument count, then parses the numbers and
 * the date, and only after every check passes does it connect and build a TBurza on the main
 * settings file with the command's operator. TBurza's log lines are forwarded to the context. list
 * prints one tab-separated line per offer of a day. The other three actions call the matching
 * TBurza method and print either its message on failure or a confirmation with the offer id.
 */
#include "ExchangeCommand.h"

#include "TToolContext.h"
#include "base/DateTimeFormat.h"
#include "orders/TBurza.h"

using namespace Qt::StringLiterals;

QString ExchangeCommand::Summary() const
{
    return u"burza obědů: nabídnout, stáhnout, převzít, vypsat"_s;
}

QString ExchangeCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] exchange offer STRAVNIK_ID DEN CHOD_ID\n"
           "        velimo exchange withdraw NABIDKA\n"
           "        velimo exchange take NABIDKA STRAVNIK_ID\n"
           "        velimo exchange list [DEN]\n"
           "\n"
           "Strávník, který po uzávěrce objednávek nemůže přijít, nabídne svůj objednaný a\n"
           "nevydaný oběd na burzu (offer); dokud si ho nikdo nevezme, zůstává jeho a platí\n"
           "ho on, a může nabídku stáhnout (withdraw). Jiný strávník s platným obdobím, bez\n"
           "vlastního oběda v téže volbě a s dostatečným kontem si oběd vezme (take): oběd\n"
           "přejde na něj a jeho výdejnu, platí ho on podle své kategorie a prvnímu se\n"
           "odečte. Nabídka končí koncem výdeje své výdejny v ten den. list vypíše nabídky\n"
           "dne (bez DEN dnešní). DEN je 2026-03-01 nebo 1.3.2026.\n"_s;
}

namespace {

// Accepts only values above zero, so "0", "-3" and "abc" all fail; value is overwritten even when
// the text is rejected.
bool PositiveNumber(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value > 0;
}

} // namespace

int ExchangeCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí akce"_s);
    const QString action = arguments.takeFirst();
    // The number of arguments each action needs after its name; -2 marks list, which takes zero or
    // one, and -1 marks an unknown action.
    const int wanted = action == u"offer"_s      ? 3
                       : action == u"withdraw"_s ? 1
                       : action == u"take"_s     ? 2
                       : action == u"list"_s     ? -2
                                                 : -1;
    if (wanted == -1)
        return BadUsage(u"neznámá akce %1"_s.arg(action));
    // For list only more than one argument is wrong, and the others must match exactly. E.g. take
    // with one argument reports a missing argument, and take with three reports the third as
    // unexpected.
    if (wanted == -2 ? arguments.size() > 1 : arguments.size() != wanted)
        return BadUsage(arguments.size() < wanted
                            ? u"chybí argument"_s
                            : u"nečekaný argument %1"_s.arg(arguments.last()));
    int first = 0;
    int second = 0;
    std::optional<QDate> day;
    // offer takes the boarder id, the day and the course id in that order. The date is parsed
    // first, but a bad boarder number is reported before a bad date.
    if (action == u"offer"_s) {
        day = ParseTypedDate(arguments.at(1));
        if (!PositiveNumber(arguments.at(0), first))
            return BadUsage(u"chybné číslo strávníka %1"_s.arg(arguments.at(0)));
        if (!day)
            return BadUsage(
                u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(arguments.at(1)));
        if (!PositiveNumber(arguments.at(2), second))
            return BadUsage(u"chybné číslo chodu %1"_s.arg(arguments.at(2)));
    } else if (action == u"withdraw"_s || action == u"take"_s) {
        // withdraw and take both start with the offer id; take adds the boarder who takes the
        // lunch.
        if (!PositiveNumber(arguments.at(0), first))
            return BadUsage(u"chybné číslo nabídky %1"_s.arg(arguments.at(0)));
        if (action == u"take"_s && !PositiveNumber(arguments.at(1), second))
            return BadUsage(u"chybné číslo strávníka %1"_s.arg(arguments.at(1)));
    } else if (!arguments.isEmpty()) {
        // Only list reaches this branch, and its single argument is an optional day.
        day = ParseTypedDate(arguments.at(0));
        if (!day)
            return BadUsage(
                u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(arguments.at(0)));
    }
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    TBurza burza(mainSet, context.Operator());
    // The lambda holds context by reference; that is enough because burza lives only within this
    // call.
    burza.SetLog([&context](const QString &line) { context.Log(line); });

    if (action == u"list"_s) {
        // Without a day, list shows the date that TBurza::Now gives.
        const QDate shown = day.value_or(burza.Now().date());
        const auto offers = burza.List(shown);
        if (!offers) {
            TToolContext::PrintError(u"Nabídky burzy se nepodařilo přečíst."_s);
            return ToolFailure;
        }
        // One moment is used for every line, so all offer states are judged against the same time.
        const QDateTime now = burza.Now();
        for (const TBurza::TOffer &offer : *offers) {
            // Columns: offer id, day, course name or its id when the name is empty, serving point
            // name or its number, boarder id with the giver's name, and the state text.
            QString line = u"%1\t%2\t%3\t%4\t%5 %6\t%7"_s.arg(offer.id)
                               .arg(offer.day.toString(u"d.M.yyyy"_s),
                                    offer.courseName.isEmpty() ? QString::number(offer.courseId)
                                                               : offer.courseName,
                                    offer.pointName.isEmpty() ? QString::number(offer.servingPoint)
                                                              : offer.pointName)
                               .arg(offer.boarderId)
                               .arg(offer.giverName, TBurza::StateText(offer, now));
            // A taken offer also gets the taker's id and name appended as a further column.
            if (offer.state == TBurza::Prevzato)
                line += u"\t%1 %2"_s.arg(offer.takerId).arg(offer.takerName);
            TToolContext::PrintLine(line);
        }
        // An empty list still succeeds, printing a line that the day has no offers.
        if (offers->isEmpty())
            TToolContext::PrintLine(
                u"Dne %1 není na burze žádná nabídka."_s.arg(shown.toString(u"d.M.yyyy"_s)));
        return ToolSuccess;
    }
    // day is dereferenced only for offer, where it was checked above; withdraw passes only the
    // offer id, and take passes the offer id and the boarder id.
    const TBurza::TResult result = action == u"offer"_s      ? burza.Offer(first, *day, second)
                                   : action == u"withdraw"_s ? burza.Withdraw(first)
                                                             : burza.Take(first, second);
    if (!result.ok) {
        TToolContext::PrintError(result.message);
        return ToolFailure;
    }
    TToolContext::PrintLine(
        action == u"offer"_s      ? u"Oběd nabídnut na burze, nabídka %1."_s.arg(result.offerId)
        : action == u"withdraw"_s ? u"Nabídka %1 stažena."_s.arg(result.offerId)
                                  : u"Oběd z nabídky %1 převzat."_s.arg(result.offerId));
    return ToolSuccess;
}
