/*
 * Runs the ordering web server until a stop signal arrives. Run reads and checks every option
 * before it connects. It then makes sure the session tables exist and resolves the order source.
 * Next it hooks the terminal layer to a TOrderEvents that the web context shares. Finally it
 * builds a TWebServer, listens, and spins the Qt event loop. The stop-signal handler drains the
 * requests still in work, then quits the loop, so Run returns only after that drain.
 */
#include "WebCommand.h"

#include "TToolContext.h"
#include "ToolArguments.h"
#include "app/TNastaveni.h"
#include "app/TTerminalSetup.h"
#include "data/TADOQueryX.h"
#include "data/TLogger.h"
#include "orders/TOrderEvents.h"
#include "platform/StopSignal.h"
#include "terminals/TAktualizaceStrav.h"
#include "web/TWebServer.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// How long a stop waits for the requests in work (a save with its split takes a second or two).
constexpr int kDrainMs = 20 * 1000;

} // namespace

QString WebCommand::Summary() const
{
    return u"objednávky přes internet pro strávníky a rodiče"_s;
}

QString WebCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] web [--bind ADRESA] [--port N]\n"
           "        [--source ID] [--workers N] [--cert SOUBOR --key SOUBOR] [--insecure-public]\n"
           "        [--trusted-proxy ADRESA]... [--max-connections N] [--idle-timeout S]\n"
           "        [--read-dsn ZDROJ]\n"
           "\n"
           "Spustí stránky objednávek pro strávníky a rodiče (přihlášení jménem a heslem z\n"
           "\"Internetové objednávky\" strávníka, objednávky měsíce, konto a platby) a běží,\n"
           "dokud ho neukončí signál (SIGTERM, Ctrl+C): pak nové požadavky nepřijímá, ty\n"
           "rozpracované dokončí (nejvýše 20 s) a skončí. Výchozí adresa je 127.0.0.1:8080.\n"
           "Objednávky zapisuje se zdrojem --source, jinak se zdrojem \"Internet\" (přidá ho,\n"
           "chybí-li). Uzávěrku změn určuje volba \"Uzávěrka objednávek přes internet\"\n"
           "v nastavení programu (výchozí do 14:00 den před jídlem); změna platí hned.\n"
           "Požadavky vyřizuje --workers vláken (výchozí 4), každé s vlastním připojením;\n"
           "přihlášení a změny hesla (výpočet hesla) čekají na jedno vlákno vlastní, aby\n"
           "nezdržela objednávky.\n"
           "Otevřených spojení je nejvýše --max-connections (výchozí 256), další čekají;\n"
           "spojení bez požadavku se zavře po --idle-timeout sekundách (výchozí 30).\n"
           "\n"
           "S --cert a --key (PEM) slouží přes HTTPS (TLS 1.2 a novější): soubor certifikátu\n"
           "celý řetězec (fullchain.pem), klíč RSA nebo ECDSA. Bez nich poslouchá jen na\n"
           "místní adrese, není-li dáno --insecure-public; do internetu patří HTTPS nebo\n"
           "reverzní proxy s TLS před ním (README). Za proxy udává --trusted-proxy její\n"
           "adresu: adresu klienta pak bere z hlavičky X-Forwarded-For, kterou proxy doplní.\n"
           "Nezdařená přihlášení zapisuje do protokolu programu (jméno, adresa, čas).\n"
           "\n"
           "Přihlášení i počty nezdařených pokusů jsou v databázi, takže jednu jídelnu může\n"
           "obsluhovat více procesů (i na více počítačích) za vyvažovačem zátěže, např. HAProxy;\n"
           "GET /zdravi odpoví 200, odpovídá-li databáze, jinak 503. S --read-dsn čtou stránky,\n"
           "které jen čtou (měsíc objednávek, platba), z dalšího zdroje dat (jiný uzel\n"
           "clusteru); vše, co zapisuje, jde vždy do hlavního. Nedostupný zdroj pro čtení\n"
           "nahradí hlavní.\n"_s;
}

int WebCommand::Run(TToolContext &context, QStringList arguments)
{
    // Any option whose value is missing, not only the last one asked for.
    bool lacking = false;
    // Each option goes through take, which ORs every option's missing flag into lacking. Because
    // of this, a value-less option anywhere is caught by the single check after parsing.
    const auto take = [&arguments, &lacking](const QString &name) {
        bool missing = false;
        std::optional<QString> value = TakeOption(arguments, name, missing);
        lacking = lacking || missing;
        return value;
    };
    const std::optional<QString> bind = take(u"--bind"_s);
    const std::optional<QString> portText = take(u"--port"_s);
    const std::optional<QString> sourceText = take(u"--source"_s);
    const std::optional<QString> workersText = take(u"--workers"_s);
    const std::optional<QString> cert = take(u"--cert"_s);
    const std::optional<QString> key = take(u"--key"_s);
    const bool insecurePublic = TakeFlag(arguments, u"--insecure-public"_s);
    const std::optional<QString> connectionsText = take(u"--max-connections"_s);
    const std::optional<QString> idleText = take(u"--idle-timeout"_s);
    const std::optional<QString> readSource = take(u"--read-dsn"_s);
    QList<QHostAddress> proxies;
    // --trusted-proxy may be repeated, so it is taken until none is left. Every value must parse
    // as a host address, or the whole command is refused.
    while (const std::optional<QString> proxy = take(u"--trusted-proxy"_s)) {
        const QHostAddress proxyAddress(*proxy);
        if (proxyAddress.isNull())
            return BadUsage(u"chybná adresa proxy %1"_s.arg(*proxy));
        proxies.append(proxyAddress);
    }
    // If --read-dsn is given with only blanks, it is treated as a missing value. Otherwise it
    // would stand for an empty data source.
    if (lacking || (readSource && readSource->trimmed().isEmpty()))
        return BadUsage(u"volbě chybí hodnota"_s);
    // Every known option has been removed by this point, so anything left over is unexpected.
    if (!arguments.isEmpty())
        return BadUsage(u"nečekaný argument %1"_s.arg(arguments.first()));
    const QHostAddress address(bind.value_or(u"127.0.0.1"_s));
    if (address.isNull())
        return BadUsage(u"chybná adresa %1"_s.arg(*bind));
    bool ok = true;
    // ok starts true, so an absent --port passes the check. Port 0 is accepted. The printed
    // address uses the port that Listen returns, not the one asked for.
    const int port = portText ? portText->toInt(&ok) : 8080;
    if (!ok || port < 0 || port > 65535)
        return BadUsage(u"chybný port %1"_s.arg(*portText));
    // ok is still true from the port check, so an absent --workers also passes and the server's
    // default is used.
    const int workers = workersText ? workersText->toInt(&ok) : TWebServer::DefaultWorkers;
    if (!ok || workers < 1 || workers > 64)
        return BadUsage(u"chybný počet vláken %1 (1 až 64)"_s.arg(*workersText));
    TWebServer::TLimits limits;
    if (connectionsText) {
        limits.connections = connectionsText->toInt(&ok);
        if (!ok || limits.connections < 1 || limits.connections > 100000)
            return BadUsage(u"chybný počet spojení %1"_s.arg(*connectionsText));
    }
    if (idleText) {
        const double seconds = idleText->toDouble(&ok);
        if (!ok || seconds <= 0 || seconds > 3600)
            return BadUsage(u"chybná doba nečinnosti %1 (do 3600 s)"_s.arg(*idleText));
        // Seconds become milliseconds, with at least 1. For example, 2.5 gives 2500 ms, and 0.0004
        // gives int(0.4) = 0, which is raised to 1.
        limits.idleMs = qMax(1, int(seconds * 1000));
    }
    // TLS needs both files, so giving only one of them is a usage error.
    if (cert.has_value() != key.has_value())
        return BadUsage(u"--cert a --key se zadávají spolu"_s);
    const bool tls = cert.has_value();
    if (!tls && !address.isLoopback() && !insecurePublic)
        return BadUsage(u"bez TLS poslouchá jen na místní adrese (jinak --insecure-public)"_s);

    if (!context.Connect())
        return ToolFailure;
    {
        // A database not brought up to this version has no room for the sessions: every log-in
        // would fail, so say it once here.
        TADOQueryX tables(nullptr, u"WebTabulky"_s);
        tables.SetShowErrors(false);
        // LIMIT 0 returns no rows, so the query only tests that both tables exist. Errors are
        // hidden so that the message below is the only one printed.
        if (!tables.OpenText(u"SELECT 1 FROM websezeni, webomezeni LIMIT 0"_s)) {
            TToolContext::PrintError(u"Databáze nemá tabulky přihlášení webu (websezeni, "
                                     "webomezeni): spusťte velimo setup."_s);
            return ToolFailure;
        }
    }
    int source = 0;
    if (sourceText) {
        source = sourceText->toInt(&ok);
        if (!ok || source <= 0)
            return BadUsage(u"chybný zdroj %1"_s.arg(*sourceText));
    } else if ((source = TWebApp::EnsureSource()) <= 0) {
        TToolContext::PrintError(u"Zdroj objednávek \"Internet\" nelze přidat."_s);
        return ToolFailure;
    }

    // The terminal layer follows the web's orders as it follows the desk's.
    TOrderEvents orderEvents;
    TAktualizaceStrav terminals;
    TTerminalSetup drivers;
    // A failure here is printed but does not stop the server. Orders are still taken; they just do
    // not reach the terminals.
    try {
        TTerminalSetup::TSettings settings
            = TTerminalSetup::FromSeat(TNastaveni(), context.MainSetFile());
        // The two empty callbacks drop the setup's messages and progress.
        drivers.Apply(
            settings, terminals, [](const QString &) {}, [](const QString &, int) {});
        terminals.FollowOrders(orderEvents);
    } catch (...) {
        TToolContext::PrintError(u"Nastavení terminálů místa nelze přečíst, objednávky se do "
                                 "terminálů nepřenesou."_s);
    }

    // The logger, orderEvents and terminals are declared before server, so they are destroyed
    // after it. The pointer and the captured reference in web stay valid for as long as the server
    // lives.
    TLogger logger;
    TWebApp::TContext web;
    web.orderEvents = &orderEvents;
    web.mainSetFile = context.MainSetFile();
    web.source = source;
    web.secure = tls;
    web.log = [&logger](const QString &line) { logger.Log(line); };
    // An empty string stands for no separate read source.
    web.readSource = readSource.value_or(QString());
    TWebServer server(web, workers);
    server.SetLimits(limits);
    for (const QHostAddress &proxy : std::as_const(proxies))
        server.TrustProxy(proxy);
    if (tls) {
        QString error;
        // The certificate and key are loaded before Listen, so a bad file ends the command without
        // opening a port.
        if (!server.UseTlsFiles(*cert, *key, &error)) {
            TToolContext::PrintError(error);
            return ToolFailure;
        }
    }
    // Listen returns the port it actually bound, or 0 when it failed.
    const quint16 listening = server.Listen(address, quint16(port));
    if (listening == 0) {
        TToolContext::PrintError(
            u"Na adrese %1:%2 nelze poslouchat."_s.arg(address.toString()).arg(port));
        return ToolFailure;
    }
    TToolContext::PrintLine(u"Objednávky přes internet: %1://%2:%3/"_s
                                .arg(tls ? u"https"_s : u"http"_s, address.toString())
                                .arg(listening));
    bool stopping = false;
    bool cut = false;
    // The handler drains first and then quits the event loop. cut records that the drain ran out
    // of time with requests still open. The captures point at locals of Run, which is still inside
    // exec when the handler runs.
    if (!StopSignal::Watch([&server, &stopping, &cut](int) {
            // A second signal while the requests finish does not start another wait.
            if (std::exchange(stopping, true))
                return;
            TToolContext::PrintLine(u"Ukončuje se: nové požadavky se nepřijímají."_s);
            cut = !server.Drain(kDrainMs);
            QCoreApplication::quit();
        })) {
        TToolContext::PrintError(u"Signály ukončení nelze zachytit."_s);
        return ToolFailure;
    }
    // This blocks until the signal handler calls quit.
    QCoreApplication::exec();
    // An unfinished drain is reported, but the command still ends with ToolSuccess.
    if (cut)
        TToolContext::PrintError(
            u"Některé požadavky nebyly do %1 s dokončeny."_s.arg(kDrainMs / 1000));
    TToolContext::PrintLine(u"Ukončeno."_s);
    return ToolSuccess;
}
