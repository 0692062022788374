#include "TWebAccount.h"

#include "base/TWebCredentials.h"
#include "data/TADOQueryX.h"
#include "data/TNamedLock.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

struct TGrant
{
    const char *privileges;
    const char *table;
};

// What each table is needed for:
// - the log-in, the boarder's name and serving point; his own password hash (a change);
// - the order grid's logic: periods, courses, categories, prices, sources, the orders, the
//   deadline in the settings row; the price split with its entitlements (timport);
// - the account and the month's payments, read only;
// - the terminal layer, which reads the boarder from the terminals before his orders are shown
//   and writes him after a save when they hold the data: chips, the queue of commands and the
//   three tables of its exchange;
// - what the month's page shows: the menu with its allergens, the days the canteen is closed,
//   and the canteen's account for the payment code;
// - the sessions and the log-in throttle, kept in the database so several web processes serve
//   one canteen.
constexpr TGrant kGrants[] = {
    {"SELECT, UPDATE (StravnikPassword)", "tstravnicistat"},
    {"SELECT", "tstravnici"},
    {"SELECT", "tchody"},
    {"SELECT", "tkategorie"},
    {"SELECT", "tcenik"},
    {"SELECT", "tzdrojeobj"},
    {"SELECT", "tnastaveni"},
    {"SELECT", "timport"},
    {"SELECT, INSERT, UPDATE, DELETE", "tobjednavky"},
    {"SELECT", "tplatby"},
    {"SELECT", "tzpusobplatby"},
    {"SELECT", "tdruhplatby"},
    {"SELECT", "tuzaverka"},
    {"SELECT", "tcipy"},
    {"SELECT, INSERT, UPDATE, DELETE", "tpovelyio"},
    {"SELECT, INSERT, UPDATE, DELETE", "tterminalodeslano"},
    {"SELECT, INSERT, UPDATE, DELETE", "tterminalcekajici"},
    {"SELECT, INSERT, UPDATE, DELETE", "tterminalslouceni"},
    {"SELECT", "jidlo"},
    {"SELECT", "jidloalergeny"},
    {"SELECT", "provozniuzavreni"},
    {"SELECT", "dodavatel"},
    {"SELECT, INSERT, UPDATE, DELETE", "websezeni"},
    {"SELECT, INSERT, UPDATE, DELETE", "webomezeni"},
    // - the parents' accounts: their log-in, password, notices they subscribe to, the children
    //   a parent adds himself, the single-use links (a forgotten password, an address to
    //   verify), and the notices the pages cause (a reset asked for, a balance fallen by an
    //   order), never their sending.
    {"SELECT, UPDATE (Heslo, Overeno, OdberPlatby, OdberZustatku, OdberZruseni)", "webrodice"},
    {"SELECT, INSERT, UPDATE (PodMezi)", "webrodicedeti"},
    {"SELECT, INSERT, UPDATE, DELETE", "webtokeny"},
    {"INSERT", "weboznameni"},
};

// A database name as an identifier; names that need quoting inside backticks are refused.
bool PlainIdentifier(const QString &name)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9_$]{1,64}$"_s);
    return plain.match(name).hasMatch();
}

bool Run(const QString &format, const TFmtArgs &args, QString &error)
{
    TADOQueryX query(nullptr, u"WebUcet"_s);
    query.SetShowErrors(false);
    if (query.ExecFormat(format, args) >= 0)
        return true;
    error = query.LastError();
    return false;
}

} // namespace

QString TWebAccount::NameRefusal(const QString &user, const QString &host)
{
    static const QRegularExpression name(u"^[A-Za-z0-9_.-]{1,80}$"_s);
    static const QRegularExpression hostName(u"^[A-Za-z0-9_.:%/-]{1,255}$"_s);
    if (!name.match(user).hasMatch())
        return u"Jméno účtu %1 smí mít jen písmena bez diakritiky, číslice a znaky _ . - "
               "(nejvýše 80)."_s.arg(user);
    if (!hostName.match(host).hasMatch())
        return u"Chybný počítač účtu %1."_s.arg(host);
    return {};
}

QStringList TWebAccount::Grants(const QString &database, const QString &user, const QString &host)
{
    QStringList grants;
    // The price split writes the orders' new pieces through a temporary table.
    grants.append(FormatSql(u"GRANT CREATE TEMPORARY TABLES ON `%0:s`.* TO '%1:s'@'%2:s'"_s,
                            {TSqlFragment{database}, user, host}));
    for (const TGrant &grant : kGrants)
        grants.append(
            FormatSql(u"GRANT %0:s ON `%1:s`.`%2:s` TO '%3:s'@'%4:s'"_s,
                      {TSqlFragment{QString::fromLatin1(grant.privileges)}, TSqlFragment{database},
                       TSqlFragment{QString::fromLatin1(grant.table)}, user, host}));
    return grants;
}

TWebAccount::TResult TWebAccount::Set(const QString &user, const QString &host)
{
    TResult result;
    if (const QString refusal = NameRefusal(user, host); !refusal.isEmpty()) {
        result.error = refusal;
        return result;
    }
    TADOQueryX query(nullptr, u"WebUcet"_s);
    query.SetShowErrors(false);
    if (!query.OpenText(u"SELECT DATABASE() AS db"_s) || !query.HasRecords()) {
        result.error = query.LastError();
        return result;
    }
    const QString database = query.AsString(u"db"_s);
    if (!PlainIdentifier(database)) {
        result.error = u"Název databáze %1 nelze v oprávněních použít."_s.arg(database);
        return result;
    }
    // Two setups at once would both find no account and the second CREATE USER would fail.
    TNamedLock lock(u"velimo_web_account"_s, 30);
    if (!lock.Held()) {
        result.error = u"Účet nyní upravuje jiné spuštění."_s;
        return result;
    }
    if (!query.OpenFormat(u"SELECT COUNT(*) AS n FROM mysql.user WHERE User = '%0:s' AND "
                          "Host = '%1:s'"_s,
                          {user, host})
        || !query.HasRecords()) {
        result.error = query.LastError();
        return result;
    }
    result.created = query.AsInteger(u"n"_s) == 0;
    if (result.created) {
        // Two generated passwords in a row: 131 bits, and no character a typist mistakes.
        result.password = TWebCredentials::GeneratePassword() + TWebCredentials::GeneratePassword();
        if (!Run(u"CREATE USER '%0:s'@'%1:s' IDENTIFIED BY '%2:s'"_s, {user, host, result.password},
                 result.error))
            return result;
    } else if (!Run(u"REVOKE ALL PRIVILEGES, GRANT OPTION FROM '%0:s'@'%1:s'"_s, {user, host},
                    result.error)) {
        return result;
    }
    for (const QString &grant : Grants(database, user, host)) {
        TADOQueryX statement(nullptr, u"WebUcet"_s);
        statement.SetShowErrors(false);
        if (statement.ExecText(grant) < 0) {
            result.error = statement.LastError();
            return result;
        }
    }
    result.ok = true;
    return result;
}
