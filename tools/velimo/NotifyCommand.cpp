#include "NotifyCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "base/TCanteenClock.h"
#include "web/TNoticeDelivery.h"

using namespace Qt::StringLiterals;

QString NotifyCommand::Summary() const
{
    return u"odeslání e-mailových oznámení rodičům"_s;
}

QString NotifyCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] notify send [--password-file SOUBOR]\n"
           "        [--ca-file SOUBOR]\n"
           "        velimo notify list\n"
           "\n"
           "Oznámení rodičům (přijatá platba, nízký zůstatek, zrušené objednávky, obnova hesla,\n"
           "ověření adresy) se zapisují do databáze spolu s událostí, která je způsobila. send je\n"
           "odešle přes poštovní server jídelny (nastavení tnastaveni: PostaServer, PostaPort,\n"
           "PostaUzivatel, PostaOdesilatel, WebAdresa; heslo v souboru s právy 600 z Set.ini\n"
           "[Posta] HesloSoubor nebo --password-file; vlastní certifikační autorita [Posta]\n"
           "CaSoubor nebo --ca-file), vždy přes STARTTLS. Adresu, kterou server odmítne, označí\n"
           "a znovu nezkouší; nedostupný server zkusí příště znovu (po 1 minutě, pak 2, 4 …\n"
           "nejvýše po hodině, tři dny). Běží-li jiné odesílání, skončí hned. list vypíše\n"
           "čekající a neodeslaná oznámení. Kódy: 0 úspěch, 1 chyba, 2 chybné použití.\n"_s;
}

int NotifyCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí akce"_s);
    const QString action = arguments.takeFirst();
    bool missing = false;
    const std::optional<QString> passwordFile
        = TakeOption(arguments, u"--password-file"_s, missing);
    const std::optional<QString> caFile = TakeOption(arguments, u"--ca-file"_s, missing);
    if (missing)
        return BadUsage(u"volbě chybí hodnota"_s);
    if (action != u"send"_s && action != u"list"_s)
        return BadUsage(u"neznámá akce %1"_s.arg(action));
    if (!arguments.isEmpty() || (action == u"list"_s && (passwordFile || caFile)))
        return BadUsage(u"nečekaný argument"_s);
    if (!context.Connect())
        return ToolFailure;
    if (action == u"list"_s) {
        const std::optional<QStringList> lines = TNoticeDelivery::List();
        if (!lines) {
            TToolContext::PrintError(u"Oznámení se nepodařilo přečíst."_s);
            return ToolFailure;
        }
        for (const QString &line : *lines)
            TToolContext::PrintLine(line);
        if (lines->isEmpty())
            TToolContext::PrintLine(u"Žádné oznámení nečeká."_s);
        return ToolSuccess;
    }
    QString problem;
    const std::optional<TNoticeDelivery::TSettings> settings = TNoticeDelivery::Read(
        passwordFile.value_or(QString()), caFile.value_or(QString()), &problem);
    if (!settings) {
        TToolContext::PrintError(problem);
        return ToolFailure;
    }
    const TNoticeDelivery::TRun run = TNoticeDelivery::Deliver(*settings, TCanteenClock::Now());
    if (run.busy) {
        TToolContext::PrintLine(run.error);
        return ToolSuccess;
    }
    if (!run.ok) {
        TToolContext::PrintError(run.error);
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Odesláno %1, odmítnuto %2, odloženo %3, prošlých %4."_s.arg(run.sent)
                                .arg(run.refused)
                                .arg(run.deferred)
                                .arg(run.expired));
    if (run.deferred > 0)
        TToolContext::PrintError(u"Server nyní nepřijímá, zbytek se odešle příště: %1"_s.arg(
            run.error));
    return ToolSuccess;
}
