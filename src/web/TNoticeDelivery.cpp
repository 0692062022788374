/*
 * Read gathers the mail settings once. Deliver then works through the waiting weboznameni rows in
 * rounds of kRound, ordered by id, sends each one through MailSender and writes the outcome back
 * into the row's state. List reports every row that is not yet sent. All times in the table are
 * milliseconds since the epoch and are compared with the single instant `now` taken for the whole
 * run.
 */
#include "TNoticeDelivery.h"

#include "banking/TBankOrders.h"
#include "base/SetIni.h"
#include "base/TCanteenClock.h"
#include "base/TMailMessage.h"
#include "data/TADOQueryX.h"
#include "data/TNamedLock.h"
#include "parents/TNoticeSpool.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// These values are stored in weboznameni.Stav. List maps them back to words and shows any value
// other than Waiting and Refused as expired.
enum TState : int { Waiting = 0, Sent = 1, Refused = 2, Expired = 3 };

// Rows read per round: a run sends what waits in rounds, so a long queue is never held in memory.
constexpr int kRound = 50;

// Runs one formatted statement with errors not shown and returns what ExecFormat gives; Deliver
// treats a negative result as failure.
int Exec(const QString &format, const TFmtArgs &args)
{
    TADOQueryX query(nullptr, u"Oznameni"_s);
    query.SetShowErrors(false);
    return query.ExecFormat(format, args);
}

// Holds one row of a round, in the column order of Deliver's SELECT. unsubscribeKey is empty when
// the parent row is missing, because of the IFNULL.
struct TNotice
{
    qint64 id = 0;
    int parentId = 0;
    int kind = 0;
    QString address;
    QString subject;
    QString body;
    int tries = 0;
    qint64 created = 0;
    QString unsubscribeKey;
};

// Wraps the notice text in a greeting and a signature with the canteen's name, then adds a footer.
// `unsubscribe` is written only when the footer carries a link; otherwise the caller's value is
// left as it was.
QString Body(const TNoticeDelivery::TSettings &settings, const TNotice &notice,
             QString *unsubscribe)
{
    QString text = u"Dobrý den,\n\n"_s + notice.body.trimmed() + u"\n\nS pozdravem\n"_s
                   + settings.canteen + u'\n';
    // A link needs both a subscription column for the kind and a configured web address. Without
    // either, the footer only asks the reader not to reply.
    if (!TNoticeSpool::SubscriptionColumn(notice.kind).isEmpty()
        && !settings.webAddress.isEmpty()) {
        *unsubscribe = u"%1/odber?u=%2&d=%3&k=%4"_s.arg(settings.webAddress)
                           .arg(notice.parentId)
                           .arg(notice.kind)
                           .arg(notice.unsubscribeKey);
        text += u"\n--\nTato zpráva je automatická. Oznámení tohoto druhu (%1) už nechcete "
                "dostávat: %2\n"_s.arg(TNoticeSpool::KindName(notice.kind), *unsubscribe);
    } else {
        text += u"\n--\nTato zpráva je automatická, neodpovídejte na ni.\n"_s;
    }
    return text;
}

} // namespace

qint64 TNoticeDelivery::PauseSeconds(int tries)
{
    // The shift is bounded to 0..10, so it cannot overflow and tries of 0 or less give one minute.
    // For example, tries 1 gives 60, 2 gives 120, 3 gives 240, and 7 gives 3840, which is capped
    // to 3600.
    return qMin<qint64>(3600, qint64(60) << qBound(0, tries - 1, 10));
}

std::optional<TNoticeDelivery::TSettings> TNoticeDelivery::Read(const QString &passwordFile,
                                                                const QString &caFile,
                                                                QString *problem)
{
    // Stores the reason when the caller passed a place for it, and yields no settings.
    const auto fail = [problem](const QString &text) {
        if (problem)
            *problem = text;
        return std::optional<TSettings>();
    };
    TADOQueryX query(nullptr, u"PostaNastaveni"_s);
    query.SetShowErrors(false);
    // Only the first settings row by Nastaveni_id is used.
    if (!query.OpenText(u"SELECT * FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s))
        return fail(u"Nastavení pošty se nepodařilo přečíst: %1"_s.arg(query.LastError()));
    // A database without the PostaServer column has not had the mail setup run.
    if (!query.HasRecords() || !query.FieldExists(u"PostaServer"_s))
        return fail(u"Databáze nemá nastavení pošty: spusťte velimo setup."_s);
    TSettings settings;
    settings.server.host = query.AsString(u"PostaServer"_s).trimmed();
    settings.server.port = int(query.AsInteger(u"PostaPort"_s));
    settings.server.user = query.AsString(u"PostaUzivatel"_s).trimmed();
    settings.sender = query.AsString(u"PostaOdesilatel"_s).trimmed();
    settings.webAddress = query.AsString(u"WebAdresa"_s).trimmed();
    // Trailing slashes are dropped so that Body can append "/odber" without doubling the slash.
    while (settings.webAddress.endsWith(u'/'))
        settings.webAddress.chop(1);
    if (settings.server.host.isEmpty() || settings.sender.isEmpty())
        return fail(u"Poštovní server nebo adresa odesílatele nejsou nastaveny "
                    "(tnastaveni.PostaServer, PostaOdesilatel)."_s);
    if (settings.server.port <= 0 || settings.server.port > 65535)
        return fail(u"Chybný port poštovního serveru %1."_s.arg(settings.server.port));
    // A file given by the caller takes priority over the seat's Set.ini entry, and the CA file
    // below follows the same rule.
    const QString file
        = passwordFile.isEmpty() ? ReadSetIniString(u"Posta"_s, u"HesloSoubor"_s).trimmed()
                                 : passwordFile;
    // The password is read only when a user name is set. Without one, settings.server.password
    // stays empty.
    if (!settings.server.user.isEmpty()) {
        if (file.isEmpty())
            return fail(u"Soubor s heslem k poštovnímu serveru není nastaven (Set.ini [Posta] "
                        "HesloSoubor)."_s);
        // Any group or other permission bit fails the check. A file that does not exist has no
        // bits, so it passes here and then fails at open.
        const QFileInfo info(file);
        // Whoever may read the file may send as the canteen.
        if (info.permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther))
            return fail(u"Soubor s heslem %1 smí číst jen jeho vlastník (chmod 600)."_s.arg(file));
        QFile password(file);
        if (!password.open(QIODevice::ReadOnly))
            return fail(u"Soubor s heslem %1 nelze přečíst."_s.arg(file));
        settings.server.password = QString::fromUtf8(password.readAll()).trimmed();
    }
    settings.server.caFile
        = caFile.isEmpty() ? ReadSetIniString(u"Posta"_s, u"CaSoubor"_s).trimmed() : caFile;
    // Falls back to a generic name when the canteen row is missing or its name is blank.
    const std::optional<TExportPlateb::TCanteen> canteen
        = TBankOrders({QString(), {}, {}, nullptr}).Canteen();
    settings.canteen = canteen && !canteen->name.trimmed().isEmpty() ? canteen->name.trimmed()
                                                                     : u"Školní jídelna"_s;
    return settings;
}

TNoticeDelivery::TRun TNoticeDelivery::Deliver(const TSettings &settings, const QDateTime &now)
{
    TRun run;
    // A timeout of zero means the lock is tried once without waiting.
    TNamedLock lock(u"velimo_notify"_s, 0);
    if (!lock.Held()) {
        // A lock held by another run is not a failure (ok and busy are both true). A lock that
        // cannot be obtained at all is a failure (ok is false).
        run.busy = lock.Busy();
        run.ok = run.busy;
        run.error = run.busy ? u"Oznámení právě odesílá jiné spuštění."_s
                             : u"Zámek odesílání nelze získat, databáze neodpovídá."_s;
        return run;
    }
    const qint64 at = now.toMSecsSinceEpoch();
    // Links of a forgotten password live 30 minutes: one that waited longer is no use.
    if (Exec(u"UPDATE weboznameni SET Stav = %0:d, Telo = '', Chyba = 'odkaz vypršel dřív, "
             "než jej šlo odeslat' WHERE Stav = %1:d AND Druh = %2:d AND Vznik < %3:d"_s,
             {int(Expired), int(Waiting), int(TNoticeSpool::PasswordReset),
              at - ResetValidSeconds * 1000})
        < 0) {
        run.error = u"Oznámení se nepodařilo přečíst."_s;
        return run;
    }
    // The part of the sender after "@" names the domain in each Message-ID. A sender without "@"
    // gives an empty domain.
    const QString domain = settings.sender.section(u'@', 1);
    // This is a keyset cursor. Each round reads only ids above the last one handled, so a row
    // handled in this run is never read again, even if it is still waiting. The loop ends on the
    // first empty round.
    qint64 after = 0;
    while (true) {
        TADOQueryX query(nullptr, u"Oznameni"_s);
        query.SetShowErrors(false);
        // The condition Dalsi <= at skips rows whose pause has not yet ended.
        if (!query.OpenFormat(u"SELECT o.Oznameni_Id, o.Rodic_Id, o.Druh, o.Adresa, o.Predmet, "
                              "o.Telo, o.Pokusu, o.Vznik, IFNULL(r.OdberKlic, '') AS OdberKlic "
                              "FROM weboznameni o LEFT JOIN webrodice r ON r.Rodic_Id = o.Rodic_Id "
                              "WHERE o.Stav = %0:d AND o.Dalsi <= %1:d AND o.Oznameni_Id > %2:d "
                              "ORDER BY o.Oznameni_Id LIMIT %3:d"_s,
                              {int(Waiting), at, after, kRound})) {
            run.error = u"Oznámení se nepodařilo přečíst: %1"_s.arg(query.LastError());
            return run;
        }
        QList<TNotice> notices;
        for (query.First(); !query.Eof(); query.Next())
            notices.append({query.AsInt64(u"Oznameni_Id"_s), int(query.AsInteger(u"Rodic_Id"_s)),
                            int(query.AsInteger(u"Druh"_s)), query.AsString(u"Adresa"_s),
                            query.AsString(u"Predmet"_s), query.AsString(u"Telo"_s),
                            int(query.AsInteger(u"Pokusu"_s)), query.AsInt64(u"Vznik"_s),
                            query.AsString(u"OdberKlic"_s)});
        if (notices.isEmpty())
            break;
        for (const TNotice &notice : std::as_const(notices)) {
            after = notice.id;
            // Age is checked before sending, so a row older than GiveUpSeconds expires without
            // being sent. The Stav condition changes the row only while it is still waiting.
            if (at - notice.created > GiveUpSeconds * 1000) {
                Exec(u"UPDATE weboznameni SET Stav = %1:d, Chyba = 'nedoručeno do tří dnů' "
                     "WHERE Oznameni_Id = %0:d AND Stav = %2:d"_s,
                     {notice.id, int(Expired), int(Waiting)});
                ++run.expired;
                continue;
            }
            TMailMessage mail;
            mail.fromName = settings.canteen;
            mail.fromAddress = settings.sender;
            mail.to = notice.address;
            mail.subject = notice.subject;
            mail.body = Body(settings, notice, &mail.unsubscribe);
            mail.date = QDateTime::fromMSecsSinceEpoch(at, QTimeZone(TCanteenClock::Zone()));
            // The id and creation time keep the Message-ID the same across every retry of one
            // notice.
            mail.messageId = u"<oznameni-%1-%2@%3>"_s.arg(notice.id).arg(notice.created).arg(domain);
            const MailSender::TResult sent
                = MailSender::Send(settings.server, settings.sender, notice.address, mail.Compose());
            if (sent.sent) {
                // A single-use link (a reset, an address to verify) is kept only until it is
                // sent: the database holds its hash alone.
                Exec(u"UPDATE weboznameni SET Stav = %1:d, Odeslano = %2:d, Chyba = NULL, "
                     "Telo = IF(Druh IN (%3:d, %4:d), '', Telo) WHERE Oznameni_Id = %0:d"_s,
                     {notice.id, int(Sent), at, int(TNoticeSpool::PasswordReset),
                      int(TNoticeSpool::VerifyAddress)});
                ++run.sent;
            } else if (sent.refused) {
                // A refusal is final: the row leaves Waiting and is never read again. The server's
                // error is kept, cut to 500 characters.
                Exec(u"UPDATE weboznameni SET Stav = %1:d, Pokusu = Pokusu + 1, Chyba = '%2:s' "
                     "WHERE Oznameni_Id = %0:d"_s,
                     {notice.id, int(Refused), sent.error.left(500)});
                ++run.refused;
            } else {
                // The server is out of reach or says "later": this one waits its pause, and the
                // rest of the run waits for the next one.
                const int tries = notice.tries + 1;
                // Pokusu counts the failed tries. For example, a third failure sets Pokusu to 3
                // and Dalsi to four minutes ahead.
                Exec(u"UPDATE weboznameni SET Pokusu = %1:d, Dalsi = %2:d, Chyba = '%3:s' WHERE "
                     "Oznameni_Id = %0:d"_s,
                     {notice.id, tries, at + PauseSeconds(tries) * 1000, sent.error.left(500)});
                ++run.deferred;
                run.error = sent.error;
                run.ok = true;
                // The whole run stops here with ok true. Whatever is still unsent waits for the
                // next run, and run.error carries the server's message.
                return run;
            }
        }
    }
    // This point is reached only after a round comes back empty.
    run.ok = true;
    return run;
}

std::optional<QStringList> TNoticeDelivery::List()
{
    TADOQueryX query(nullptr, u"Oznameni"_s);
    // Sent rows are left out, and ordering by Stav groups the waiting, refused and expired rows. A
    // failed query gives nullopt, so the caller can tell it apart from an empty list.
    if (!query.OpenFormat(u"SELECT Oznameni_Id, Druh, Adresa, Predmet, Stav, Pokusu, Vznik, "
                          "IFNULL(Chyba, '') AS Chyba FROM weboznameni WHERE Stav <> %0:d ORDER BY "
                          "Stav, Oznameni_Id"_s,
                          {int(Sent)}))
        return std::nullopt;
    QStringList lines;
    for (query.First(); !query.Eof(); query.Next()) {
        const int state = int(query.AsInteger(u"Stav"_s));
        const QString stateText = state == Waiting   ? u"čeká"_s
                                  : state == Refused ? u"odmítnuto"_s
                                                     : u"prošlé"_s;
        // The creation time is shown in the machine's local time, whereas Deliver dates the
        // e-mails in the canteen's zone.
        lines.append(u"%1\t%2\t%3\t%4\t%5\tpokusů %6\t%7\t%8"_s
                         .arg(query.AsInt64(u"Oznameni_Id"_s))
                         .arg(stateText,
                              QDateTime::fromMSecsSinceEpoch(query.AsInt64(u"Vznik"_s))
                                  .toString(u"d.M.yyyy H:mm"_s),
                              TNoticeSpool::KindName(int(query.AsInteger(u"Druh"_s))),
                              query.AsString(u"Adresa"_s))
                         .arg(query.AsInteger(u"Pokusu"_s))
                         .arg(query.AsString(u"Predmet"_s), query.AsString(u"Chyba"_s)));
    }
    return lines;
}
