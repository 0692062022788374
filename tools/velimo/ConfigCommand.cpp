#include "ConfigCommand.h"

#include "TToolContext.h"
#include "app/TConfigReport.h"
#include "data/TDbConnection.h"
#include "platform/MailSender.h"
#include "web/TNoticeDelivery.h"

#include <QTextStream>

using namespace Qt::StringLiterals;

QString ConfigCommand::Summary() const
{
    return u"nastavení místa s jeho původem (show), kontrola, co program potřebuje (check)"_s;
}

QString ConfigCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] config show|check\n"
           "\n"
           "show   vypíše nastavení místa po řádcích ZDROJ, KLÍČ a HODNOTA oddělených tabulátorem:\n"
           "       Set.ini, hodnoty, které Set.ini nezadává (výchozí), LocalSet.dat, zdroj dat ODBC\n"
           "       z odbc.ini, atributy připojení a sdílený řádek nastavení (tnastaveni).\n"
           "       Hesla a jiná tajemství jsou zakryta.\n"
           "check  zkontroluje složku místa, MainSet.dat, LocalSet.dat, protokoly a složku záloh\n"
           "       s programy mariadb-dump, mariadb a gzip, zda složku záloh a Set.ini nečtou\n"
           "       jiní uživatelé, připojení, verzi serveru, verzi struktury a tabulky programu\n"
           "       (InnoDB), izolaci transakcí, režim SQL, max_allowed_packet, práva účtu\n"
           "       a poslední zálohu a zkusí poštovní server oznámení rodičům (STARTTLS,\n"
           "       přihlášení). Vypíše řádek na každou kontrolu (v pořádku, upozornění,\n"
           "       CHYBA) a skončí kódem 1, je-li některá CHYBA.\n"_s;
}

namespace {

// The canteen's mail server tried as `velimo notify send` uses it: connection, TLS, log-in.
TConfigReport::TFinding MailFinding()
{
    TConfigReport::TFinding finding;
    finding.subject = u"poštovní server"_s;
    QString problem;
    const std::optional<TNoticeDelivery::TSettings> settings
        = TNoticeDelivery::Read({}, {}, &problem);
    if (!settings) {
        finding.level = TConfigReport::TLevel::Warning;
        finding.text = problem + u" Oznámení rodičům se neodesílají."_s;
        return finding;
    }
    const MailSender::TResult tried = MailSender::Check(settings->server, settings->sender);
    finding.level = tried.sent ? TConfigReport::TLevel::Ok : TConfigReport::TLevel::Problem;
    finding.text = tried.sent ? u"%1:%2 přijímá přihlášení přes TLS"_s.arg(settings->server.host)
                                    .arg(settings->server.port)
                              : tried.error;
    return finding;
}

} // namespace

int ConfigCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.size() != 1 || (arguments.first() != u"show" && arguments.first() != u"check"))
        return BadUsage(arguments.isEmpty() ? u"chybí show nebo check"_s
                                            : u"nečekaný argument %1"_s.arg(arguments.last()));
    // A seat that cannot connect is still shown and checked: that is when it is looked at.
    const bool connected = context.Connect();
    TDbConnection *connection = connected ? context.Connection() : nullptr;
    QTextStream out(stdout);
    if (arguments.first() == u"show") {
        for (const TConfigReport::TEntry &entry : TConfigReport::Settings(connection))
            out << entry.source << '\t' << entry.key << '\t' << entry.value << '\n';
        return ToolSuccess;
    }
    TConfigReport::TCheckInput input;
    input.connection = connection;
    input.connectError = u"připojení k databázi se nezdařilo (důvod výše)"_s;
    input.mainSetFile = context.MainSetFile();
    int problems = 0;
    QList<TConfigReport::TFinding> findings = TConfigReport::Check(input);
    if (connection)
        findings.append(MailFinding());
    for (const TConfigReport::TFinding &finding : std::as_const(findings)) {
        out << TConfigReport::LevelText(finding.level) << '\t' << finding.subject << '\t'
            << finding.text << '\n';
        if (finding.level == TConfigReport::TLevel::Problem)
            ++problems;
    }
    out.flush();
    if (problems > 0) {
        TToolContext::PrintError(u"Kontrola nastavení našla chyby: %1."_s.arg(problems));
        return ToolFailure;
    }
    return ToolSuccess;
}
