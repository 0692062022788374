#include "ChipsCommand.h"

#include "TToolContext.h"
#include "app/TChipSeries.h"
#include "data/TFormat.h"

using namespace Qt::StringLiterals;

QString ChipsCommand::Summary() const
{
    return u"řada nových čipů (generate)"_s;
}

QString ChipsCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] chips generate [PŘEDPONA] ČÍSLO POČET\n"
           "\n"
           "Vytvoří POČET čipů od čísla ČÍSLO: kód má 8 znaků, předponu a číslo doplněné\n"
           "zleva nulami, pořadové číslo jsou poslední 4 znaky kódu; nové čipy jsou volné.\n"
           "Kódy, které už existují, vynechá. Celá řada se zapíše v jedné transakci.\n"_s;
}

namespace {

int Number(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : -1;
}

} // namespace

int ChipsCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty() || arguments.first() != u"generate")
        return BadUsage(u"chybí podpříkaz generate"_s);
    arguments.removeFirst();
    if (arguments.size() < 2 || arguments.size() > 3)
        return BadUsage(u"zadejte [PŘEDPONA] ČÍSLO POČET"_s);
    const QString prefix = arguments.size() == 3 ? arguments.takeFirst() : QString();
    const int from = Number(arguments.at(0));
    const int count = Number(arguments.at(1));
    const QString refusal = TChipSeries::Check(prefix, from, count);
    if (!refusal.isEmpty())
        return BadUsage(refusal);
    if (!context.Connect())
        return ToolFailure;
    context.Status().SetStatus(u"Vytváření řady karet..."_s);
    const TChipSeries::TResult result = TChipSeries::Generate(prefix, from, count, context.Connection());
    context.Status().ClearStatus();
    if (!result.ok) {
        TToolContext::PrintError(result.error);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Řada karet byla vytvořena."_s);
    TToolContext::PrintLine(FormatText(u"Vytvořeno čipů: %0:d, již existovalo: %1:d"_s,
                                       {result.created, result.skipped}));
    return ToolSuccess;
}
