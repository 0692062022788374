#include "BankCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "app/TNastaveni.h"
#include "banking/TImportPlatby.h"
#include "base/TDataFile.h"

using namespace Qt::StringLiterals;

namespace {

QString FormatName(int bankaId)
{
    return bankaId == kBankaKbBest ? u"KB BEST"_s : u"ČSOB ABO"_s;
}

QString Amount(qint64 hellers)
{
    const qint64 magnitude = hellers < 0 ? -hellers : hellers;
    return (hellers < 0 ? u"-"_s : QString()) + QString::number(magnitude / 100) + u'.'
           + QString::number(magnitude % 100).rightJustified(2, u'0');
}

void PrintFailure(const QString &message, const QString &detail)
{
    TToolContext::PrintError(message);
    if (!detail.isEmpty())
        TToolContext::PrintError(detail);
}

} // namespace

QString BankCommand::Summary() const
{
    return u"import bankovního výpisu a spárování plateb"_s;
}

QString BankCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] bank import SOUBOR [--check]\n"
           "        velimo [--seat SLOŽKA | --dsn ZDROJ] bank pair DATUM [--retry]\n"
           "\n"
           "import: přečte výpis ve formátu KB BEST nebo ČSOB ABO a zapíše všechny jeho řádky\n"
           "najednou v jedné transakci, nebo nic. Vypíše datum a formát každého výpisu, počet\n"
           "položek a jejich součet. Výpis s datem, které už bylo importováno, odmítne.\n"
           "S --check soubor jen přečte a vypíše položky, nic nezapíše.\n"
           "\n"
           "pair: spáruje platby výpisu s datem DATUM se strávníky podle variabilního symbolu\n"
           "a zapíše je na pokladnu místa s obsluhou 0. S --retry nejdříve vrátí nespárované\n"
           "platby výpisu ke spárování.\n"_s;
}

int BankCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí import nebo pair"_s);
    const QString action = arguments.takeFirst();
    if (action == u"import"_s)
        return Import(context, arguments);
    if (action == u"pair"_s)
        return Pair(context, arguments);
    return BadUsage(u"neznámá akce %1"_s.arg(action));
}

int BankCommand::Import(TToolContext &context, QStringList arguments) const
{
    const bool check = TakeFlag(arguments, u"--check"_s);
    if (arguments.isEmpty())
        return BadUsage(u"chybí soubor výpisu"_s);
    if (arguments.size() > 1)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(1)));
    const QString fileName = arguments.first();

    TImportPlatby::TImportResult result =
        TImportPlatby::ReadStatement(fileName, QDate::currentDate());
    if (result.ok && !check) {
        if (!context.Connect())
            return ToolFailure;
        const QString mainSet = context.MainSetFile();
        if (mainSet.isEmpty()) {
            TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
            return ToolFailure;
        }
        result = TImportPlatby(mainSet).ImportParsed(std::move(result.statement));
    }
    if (!result.ok) {
        PrintFailure(result.message, result.detail);
        return ToolFailure;
    }
    const TParsedStatement &parsed = result.statement;
    for (const QDate &date : parsed.StatementDates())
        TToolContext::PrintLine(
            u"Výpis %1, formát %2"_s.arg(date.toString(u"yyyy-MM-dd"_s), FormatName(parsed.bankaId)));
    if (check) {
        for (const TStatementLine &line : parsed.lines) {
            if (!line.item)
                continue;
            TToolContext::PrintLine(u"%1  %2  %3  %4  %5/%6  %7"_s.arg(
                QString::number(line.lineNumber), line.datum.toString(u"yyyy-MM-dd"_s),
                Amount(line.hellers).rightJustified(12, u' '), line.variabilniSymbol,
                line.ucet.trimmed(), line.kodBanky, line.text.trimmed()));
        }
    }
    TToolContext::PrintLine(u"Položek: %1, celkem %2%3"_s.arg(
        QString::number(parsed.ItemCount()), Amount(parsed.ItemHellers()),
        check ? u" (jen kontrola, nic nezapsáno)"_s : QString()));
    return ToolSuccess;
}

int BankCommand::Pair(TToolContext &context, QStringList arguments) const
{
    const bool retry = TakeFlag(arguments, u"--retry"_s);
    if (arguments.isEmpty())
        return BadUsage(u"chybí datum výpisu"_s);
    if (arguments.size() > 1)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(1)));
    const std::optional<QDate> date = ParseToolDate(arguments.first());
    if (!date)
        return BadUsage(
            u"chybné datum %1 (zadejte 2026-03-01 nebo 1.3.2026)"_s.arg(arguments.first()));
    if (!context.Connect())
        return ToolFailure;
    const QString mainSet = context.MainSetFile();
    if (mainSet.isEmpty()) {
        TToolContext::PrintError(u"Soubor MainSet.dat nelze připravit."_s);
        return ToolFailure;
    }
    int pokladnaId = 0;
    try {
        pokladnaId = TNastaveni().PokladnaID();
    } catch (const TDataFileFormatError &) {
        TToolContext::PrintError(u"LocalSet.dat místa je poškozen, pokladnu nelze přečíst."_s);
        return ToolFailure;
    }
    const TImportPlatby::TPairResult result =
        TImportPlatby(mainSet).PairStatement(*date, retry, pokladnaId, 0);
    if (!result.ok) {
        PrintFailure(result.message, result.detail);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Platby spárovány.(%1)"_s.arg(result.count));
    TToolContext::PrintLine(u"Celkem %1"_s.arg(Amount(result.hellers)));
    return ToolSuccess;
}
