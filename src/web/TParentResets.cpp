#include "TParentResets.h"

#include "TWebSessions.h"
#include "data/TADOQueryX.h"
#include "data/TSQLFuncions.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "parents/TNoticeSpool.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kReset = 1;

QString KeyOf(const QByteArray &token)
{
    return QString::fromLatin1(TWebSessions::Key(token));
}

} // namespace

bool TParentResets::Ask(int parentId, const QDateTime &now)
{
    const QByteArray token = TWebSessions::RandomToken();
    QString address
        = TSQLFuncions().FirstText(u"SELECT IFNULL(WebAdresa, '') FROM tnastaveni ORDER BY "
                                   "Nastaveni_id LIMIT 1"_s)
              .trimmed();
    while (address.endsWith(u'/'))
        address.chop(1);
    // The link's host is the canteen's setting, never the request's Host header, which whoever
    // asks may choose.
    const QString link = address + u"/prihlaseni/obnova?t="_s + QString::fromLatin1(token);
    return TUnitOfWork::Run([&] {
        TTransaction transaction;
        TADOQueryX query(nullptr, u"WebObnova"_s);
        TNoticeSpool spool;
        return transaction.Active()
               && query.ExecFormat(u"INSERT INTO webtokeny (Klic, Rodic_Id, Ucel, Plati) VALUES "
                                   "('%0:s', %1:d, %2:d, %3:d)"_s,
                                   {KeyOf(token), parentId, kReset,
                                    now.toMSecsSinceEpoch() + ValidSeconds * 1000})
                      == 1
               && spool.ToAccount(
                   parentId, TNoticeSpool::PasswordReset, u"Nastavení nového hesla"_s,
                   u"někdo (snad vy) požádal o nové heslo k rodičovskému účtu na stránkách "
                   "objednávek. Nové heslo si nastavíte tímto odkazem, platí 30 minut a jen "
                   "jednou:\n%1\n\nPokud jste o nové heslo nežádali, zprávu nechte být; "
                   "dosavadní heslo platí dál.\n"_s.arg(link))
               && transaction.Commit();
    });
}

std::optional<int> TParentResets::Valid(const QByteArray &token, const QDateTime &now)
{
    const QString key = KeyOf(token);
    if (key.isEmpty())
        return 0;
    TADOQueryX query(nullptr, u"WebObnova"_s);
    if (!query.OpenFormat(u"SELECT Rodic_Id FROM webtokeny WHERE Klic = '%0:s' AND Ucel = %1:d "
                          "AND Pouzito = 0 AND Plati >= %2:d"_s,
                          {key, kReset, now.toMSecsSinceEpoch()}))
        return std::nullopt;
    return query.HasRecords() ? int(query.AsInteger(u"Rodic_Id"_s)) : 0;
}

int TParentResets::Use(const QByteArray &token, const QString &hash, const QDateTime &now)
{
    const QString key = KeyOf(token);
    if (key.isEmpty() || hash.isEmpty())
        return 0;
    int parentId = 0;
    TUnitOfWork::Run([&] {
        parentId = 0;
        TTransaction transaction;
        if (!transaction.Active())
            return false;
        TADOQueryX query(nullptr, u"WebObnova"_s);
        if (!query.OpenFormat(u"SELECT Rodic_Id FROM webtokeny WHERE Klic = '%0:s' AND Ucel = "
                              "%1:d AND Pouzito = 0 AND Plati >= %2:d FOR UPDATE"_s,
                              {key, kReset, now.toMSecsSinceEpoch()}))
            return false;
        if (!query.HasRecords())
            return true; // used, expired or unknown: nothing to do
        const int found = int(query.AsInteger(u"Rodic_Id"_s));
        // Every other link of the account ends with this one: the password is set.
        if (query.ExecFormat(u"UPDATE webtokeny SET Pouzito = 1 WHERE Rodic_Id = %0:d AND "
                             "Ucel = %1:d AND Pouzito = 0"_s,
                             {found, kReset})
                < 1
            || !TWebSessions::ResetParentPassword(found, hash) || !transaction.Commit())
            return false;
        parentId = found;
        return true;
    });
    return parentId;
}
