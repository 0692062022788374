/*
 * Each operation runs its steps inside a TTransaction within TUnitOfWork::Run and commits only
 * when every step succeeded. TParentLinks issues, checks and takes the single-use tokens,
 * TNoticeSpool queues the e-mail, and TWebSessions sets the password. Valid and VerificationValid
 * only look at a link, while Use and Verify take it so it cannot be used twice.
 */
#include "TParentResets.h"

#include "TWebSessions.h"
#include "data/TADOQueryX.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"
#include "parents/TNoticeSpool.h"
#include "parents/TParentLinks.h"

using namespace Qt::StringLiterals;

bool TParentResets::Ask(int parentId, const QDateTime &now)
{
    return TUnitOfWork::Run([&] {
        TTransaction transaction;
        // Without an active transaction, the unit reports failure and nothing is written.
        if (!transaction.Active())
            return false;
        // The link expires ValidSeconds after `now`, which matches the 30 minutes in the text and
        // TNoticeDelivery's ResetValidSeconds.
        const QByteArray token = TParentLinks::Issue(parentId, TParentLinks::PasswordReset,
                                                     now.addSecs(ValidSeconds));
        const QString link = TParentLinks::Address(u"/prihlaseni/obnova"_s, token);
        TNoticeSpool spool;
        // The && chain stops at the first failure. An empty token queues no e-mail, and no failed
        // step ever reaches Commit.
        return !token.isEmpty()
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
    return TParentLinks::Valid(token, TParentLinks::PasswordReset, now);
}

int TParentResets::Use(const QByteArray &token, const QString &hash, const QDateTime &now)
{
    // An empty hash returns 0 before the link is taken, so the link stays usable.
    if (hash.isEmpty())
        return 0;
    int parentId = 0;
    TUnitOfWork::Run([&] {
        // parentId is reset on every call of the lambda, so a value from an earlier call cannot
        // leak into the result.
        parentId = 0;
        TTransaction transaction;
        if (!transaction.Active())
            return false;
        const std::optional<int> found
            = TParentLinks::Take(token, TParentLinks::PasswordReset, now);
        if (!found)
            return false;
        // A link that is known to be bad ends the unit with nothing to commit, and the caller gets
        // 0.
        if (*found == 0)
            return true; // used, expired or unknown: nothing to do
        if (!TWebSessions::ResetParentPassword(*found, hash) || !transaction.Commit())
            return false;
        // parentId is set only after Commit succeeded, so a failed commit still returns 0.
        parentId = *found;
        return true;
    });
    return parentId;
}

std::optional<int> TParentResets::VerificationValid(const QByteArray &token, const QDateTime &now)
{
    return TParentLinks::Valid(token, TParentLinks::VerifyAddress, now);
}

int TParentResets::Verify(const QByteArray &token, const QString &hash, const QDateTime &now)
{
    int parentId = 0;
    TUnitOfWork::Run([&] {
        parentId = 0;
        TTransaction transaction;
        if (!transaction.Active())
            return false;
        const std::optional<int> found
            = TParentLinks::Take(token, TParentLinks::VerifyAddress, now);
        if (!found)
            return false;
        if (*found == 0)
            return true;
        TADOQueryX query(nullptr, u"WebOvereni"_s);
        // Without a hash, only the verified flag is set. An UPDATE that matches no row still
        // counts as done, because only a negative result fails. With a hash, ResetParentPassword
        // runs in place of this UPDATE.
        const bool marked
            = hash.isEmpty()
                  ? query.ExecFormat(u"UPDATE webrodice SET Overeno = 1 WHERE Rodic_Id = %0:d"_s,
                                     {*found})
                        >= 0
                  : TWebSessions::ResetParentPassword(*found, hash);
        if (!marked || !transaction.Commit())
            return false;
        parentId = *found;
        return true;
    });
    return parentId;
}
