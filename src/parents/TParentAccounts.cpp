#include "TParentAccounts.h"

#include "TParentLinks.h"
#include "base/TCanteenClock.h"
#include "data/TADOQueryX.h"
#include "data/SqlRoutines.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString kAccountColumns
    = u"Rodic_Id, Email, Heslo, Overeno, MezZustatku, OdberKlic"_s;

TParentAccounts::TAccount AccountOf(const TADOQueryX &query)
{
    TParentAccounts::TAccount account;
    account.id = int(query.AsInteger(u"Rodic_Id"_s));
    account.email = query.AsString(u"Email"_s);
    account.hash = query.AsString(u"Heslo"_s);
    account.verified = query.AsInteger(u"Overeno"_s) != 0;
    account.threshold = query.AsFloat(u"MezZustatku"_s);
    account.unsubscribeKey = query.AsString(u"OdberKlic"_s);
    return account;
}

std::optional<QList<TParentAccounts::TAccount>> Accounts(const QString &format,
                                                         const TFmtArgs &args)
{
    TADOQueryX query(nullptr, u"WebRodice"_s);
    if (!query.OpenFormat(format, args))
        return std::nullopt;
    QList<TParentAccounts::TAccount> accounts;
    for (query.First(); !query.Eof(); query.Next())
        accounts.append(AccountOf(query));
    return accounts;
}

QString RandomKey()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 8);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

QString TParentAccounts::FoldEmail(const QString &email)
{
    return email.trimmed().toLower();
}

QString TParentAccounts::EmailRefusal(const QString &email)
{
    // What a mail server takes as a recipient without quoting: no blanks, no control
    // characters, no brackets, one "@" and a domain with a dot.
    static const QRegularExpression plain(
        u"^[^\\s@<>()\\[\\]\\\\,;:\"]+@[^\\s@<>()\\[\\]\\\\,;:\"]+\\.[^\\s@<>()\\[\\]\\\\,;:\".]+$"_s);
    const QString folded = FoldEmail(email);
    if (folded.isEmpty())
        return u"Zadejte e-mailovou adresu."_s;
    if (folded.size() > 254 || !plain.match(folded).hasMatch()
        || folded.contains(QRegularExpression(u"\\p{Cc}"_s)))
        return u"Adresa %1 není platná e-mailová adresa."_s.arg(email.trimmed().left(254));
    return {};
}

TParentAccounts::TAdded TParentAccounts::AddInTransaction(const QString &email,
                                                          const QString &hash)
{
    TAdded added;
    const QString folded = FoldEmail(email);
    const QDateTime now = TCanteenClock::Now();
    // The unique address decides between two seats adding it at once: the second adds nothing
    // and finds the first one's account.
    const int rows = ExecSQLFmt(
        u"INSERT IGNORE INTO webrodice (Email, Heslo, OdberKlic, Zalozeno) VALUES "
        "('%0:s', '%1:s', '%2:s', %3:d)"_s,
        {folded, hash, RandomKey(), now.toMSecsSinceEpoch()});
    if (rows < 0) {
        added.message = u"Účet se nepodařilo založit."_s;
        return added;
    }
    const std::optional<TAccount> account = FindAccount(folded, true);
    if (!account || account->id == 0) {
        added.message = u"Účet se nepodařilo přečíst."_s;
        return added;
    }
    // A new account is told nothing until its address is proven: the link goes out with it.
    if (rows == 1 && !TParentLinks::AskVerification(account->id, now)) {
        added.message = u"Odkaz k ověření adresy se nepodařilo zapsat."_s;
        return added;
    }
    added.ok = true;
    added.created = rows == 1;
    added.id = account->id;
    return added;
}

TParentAccounts::TAdded TParentAccounts::Add(const QString &email, const QString &hash)
{
    if (const QString refusal = EmailRefusal(email); !refusal.isEmpty())
        return {false, false, 0, refusal};
    return TUnitOfWork::Result([&] {
        TTransaction transaction;
        TAdded added = AddInTransaction(email, hash);
        added.ok = added.ok && transaction.Active() && transaction.Commit();
        return added;
    });
}

TParentAccounts::TAdded TParentAccounts::LinkEmail(int boarderId, const QString &email)
{
    if (const QString refusal = EmailRefusal(email); !refusal.isEmpty())
        return {false, false, 0, refusal};
    return TUnitOfWork::Result([&] {
        TTransaction transaction;
        TAdded added = AddInTransaction(email, {});
        if (added.ok && !Link(added.id, boarderId, &added.message))
            added.ok = false;
        added.ok = added.ok && transaction.Active() && transaction.Commit();
        if (!added.ok && added.message.isEmpty())
            added.message = u"Rodičovský účet se nepodařilo přiřadit."_s;
        return added;
    });
}

std::optional<TParentAccounts::TAccount> TParentAccounts::Find(const QString &foldedEmail)
{
    return FindAccount(foldedEmail, false);
}

std::optional<TParentAccounts::TAccount> TParentAccounts::FindAccount(const QString &foldedEmail,
                                                                      bool latest)
{
    if (foldedEmail.isEmpty() || foldedEmail.size() > 254)
        return TAccount{};
    // Inside a transaction a plain read sees the snapshot of its first read; a locking read sees
    // what another seat committed since (the account its add was waiting for).
    const auto found = Accounts(u"SELECT "_s + kAccountColumns
                                    + u" FROM webrodice WHERE Email = '%0:s'"_s
                                    + (latest ? u" LOCK IN SHARE MODE"_s : QString()),
                                {foldedEmail});
    if (!found)
        return std::nullopt;
    // The collation finds the candidates; the exact folded text decides.
    for (const TAccount &account : *found) {
        if (account.email == foldedEmail)
            return account;
    }
    return TAccount{};
}

std::optional<TParentAccounts::TAccount> TParentAccounts::Get(int parentId)
{
    const auto found = Accounts(
        u"SELECT "_s + kAccountColumns + u" FROM webrodice WHERE Rodic_Id = %0:d"_s, {parentId});
    if (!found)
        return std::nullopt;
    return found->isEmpty() ? TAccount{} : found->first();
}

std::optional<QList<TParentAccounts::TAccount>> TParentAccounts::All()
{
    return Accounts(u"SELECT "_s + kAccountColumns + u" FROM webrodice ORDER BY Email"_s, {});
}

bool TParentAccounts::Link(int parentId, int boarderId, QString *message)
{
    const auto fail = [message](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    // Only a boarder and an account that exist; the key makes a second link of the same pair
    // a no-op.
    const int rows = ExecSQLFmt(
        u"INSERT IGNORE INTO webrodicedeti (Rodic_Id, Stravnik_Id) SELECT r.Rodic_Id, "
        "s.Stravnik_Id FROM webrodice r JOIN tstravnicistat s ON s.Stravnik_Id = %1:d "
        "WHERE r.Rodic_Id = %0:d"_s,
        {parentId, boarderId});
    if (rows < 0)
        return fail(u"Dítě se nepodařilo přiřadit."_s);
    // A link another seat committed meanwhile counts: its insert was the one ignored here.
    const std::optional<bool> linked = MaySee(parentId, boarderId, true);
    if (!linked)
        return fail(u"Dítě se nepodařilo přiřadit."_s);
    if (!*linked)
        return fail(u"Strávník %1 nebo rodičovský účet neexistuje."_s.arg(boarderId));
    return true;
}

int TParentAccounts::Unlink(int parentId, int boarderId)
{
    return ExecSQLFmt(u"DELETE FROM webrodicedeti WHERE Rodic_Id = %0:d AND Stravnik_Id = %1:d"_s,
                      {parentId, boarderId});
}

std::optional<bool> TParentAccounts::MaySee(int parentId, int boarderId, bool latest)
{
    TADOQueryX query(nullptr, u"WebRodice"_s);
    if (!query.OpenFormat(u"SELECT COUNT(*) AS n FROM webrodicedeti WHERE Rodic_Id = %0:d AND "
                          "Stravnik_Id = %1:d"_s
                              + (latest ? u" LOCK IN SHARE MODE"_s : QString()),
                          {parentId, boarderId})
        || !query.HasRecords())
        return std::nullopt;
    return query.AsInteger(u"n"_s) > 0;
}

std::optional<QList<TParentAccounts::TChild>> TParentAccounts::Children(int parentId)
{
    TADOQueryX query(nullptr, u"WebRodice"_s);
    if (!query.OpenFormat(u"SELECT s.Stravnik_Id, s.StravnikJmeno, s.StravnikPrijmeni FROM "
                          "webrodicedeti d JOIN tstravnicistat s ON s.Stravnik_Id = d.Stravnik_Id "
                          "WHERE d.Rodic_Id = %0:d ORDER BY s.StravnikJmeno, s.Stravnik_Id"_s,
                          {parentId}))
        return std::nullopt;
    QList<TChild> children;
    for (query.First(); !query.Eof(); query.Next())
        children.append({int(query.AsInteger(u"Stravnik_Id"_s)),
                         (query.AsString(u"StravnikJmeno"_s) + u' '
                          + query.AsString(u"StravnikPrijmeni"_s))
                             .trimmed()});
    return children;
}

std::optional<QList<TParentAccounts::TAccount>> TParentAccounts::ParentsOf(int boarderId)
{
    return Accounts(u"SELECT r.Rodic_Id, r.Email, r.Heslo, r.Overeno, r.MezZustatku, r.OdberKlic "
                    "FROM webrodice r JOIN webrodicedeti d ON d.Rodic_Id = r.Rodic_Id WHERE "
                    "d.Stravnik_Id = %0:d ORDER BY r.Email"_s,
                    {boarderId});
}
