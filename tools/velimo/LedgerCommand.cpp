#include "LedgerCommand.h"

#include "TToolContext.h"
#include "ledger/TLedgerCheck.h"

using namespace Qt::StringLiterals;

QString LedgerCommand::Summary() const
{
    return u"kontrola plateb a jejich dokladů"_s;
}

QString LedgerCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] ledger check\n"
           "\n"
           "Ověří platby celé databáze, jen čte: spárované položky výpisů mají platby v jejich\n"
           "částce, vyrovnané řádky dávek příkazů ukazují na existující platby, zápisy srážek\n"
           "souhlasí se svými platbami, zaúčtované faktury se svými řádky, vytištěné předávací\n"
           "doklady se stavem pokladny, který vytiskly, každé storno odpovídá jedné platbě\n"
           "téhož strávníka s opačnou částkou a každá platba má známý doklad. Každý nález vypíše\n"
           "česky s čísly. Kódy: 0 bez nálezů, 1 nálezy nebo chyba, 2 chybné použití.\n"_s;
}

int LedgerCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí check"_s);
    if (arguments.first() != u"check"_s)
        return BadUsage(u"neznámá akce %1"_s.arg(arguments.first()));
    if (arguments.size() > 1)
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.at(1)));
    if (!context.Connect())
        return ToolFailure;
    TLedgerCheck check;
    const std::optional<QStringList> findings = check.Run();
    if (!findings) {
        TToolContext::PrintError(u"Kontrolu plateb se nepodařilo provést: %1"_s.arg(check.Error()));
        return ToolFailure;
    }
    for (const QString &finding : *findings)
        TToolContext::PrintLine(finding);
    if (!findings->isEmpty()) {
        TToolContext::PrintError(u"Kontrola plateb: %1 nálezů."_s.arg(findings->size()));
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Platby souhlasí se svými doklady."_s);
    return ToolSuccess;
}
