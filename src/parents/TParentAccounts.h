#pragma once

#include <QList>
#include <QString>

#include <optional>

// The parents' web accounts (table webrodice) and the boarders each may see (webrodicedeti). A
// parent logs in with his e-mail address, folded as FoldEmail says, and a password kept only as
// its Argon2id hash; an account made at the desk has none until the parent sets one through the
// link sent to the address. Links are made by the desk or by the parent with a child's access
// data. Adding an account or a link that is there already changes nothing, so two seats doing
// the same at once end with one of each. Calls run on the calling thread's connection.
class TParentAccounts
{
public:
    struct TAccount
    {
        int id = 0; // 0: none
        QString email;
        QString hash; // empty: no password set yet
        bool verified = false;
        double threshold = 0; // a child's balance below it is told once per fall
        QString unsubscribeKey;
    };

    struct TChild
    {
        int boarderId = 0;
        QString name; // "Jméno Příjmení"
    };

    // Compared and stored lower-case without the blanks around it; the local part of an address
    // is case-sensitive by the letter of the mail standards, but no mail server of a parent
    // treats it so.
    static QString FoldEmail(const QString &email);
    // Why this is not an address a notice may go to; empty when it is.
    static QString EmailRefusal(const QString &email);

    struct TAdded
    {
        bool ok = false;
        bool created = false; // false: the address had an account already, left as it was
        int id = 0;
        QString message;
    };
    // The account of the address, made with the hash (may be empty) when there is none; a new
    // one is unverified and gets the link that verifies its address in the spool.
    static TAdded Add(const QString &email, const QString &hash);
    // The desk's link of a boarder to the account of the address, made (as Add, without a
    // password) when there is none; both in one transaction.
    static TAdded LinkEmail(int boarderId, const QString &email);

    // The account of the folded address; id 0 when none; nothing when the database failed.
    static std::optional<TAccount> Find(const QString &foldedEmail);
    static std::optional<TAccount> Get(int parentId);
    static std::optional<QList<TAccount>> All();

    // Whether the boarder exists; the link is made when missing. False when he does not or the
    // statement failed (`message` says which).
    static bool Link(int parentId, int boarderId, QString *message = nullptr);
    // The rows removed (0: there was no such link), -1 on failure.
    static int Unlink(int parentId, int boarderId);
    // Whether the account may see the boarder: nothing when it cannot be read. `latest` reads
    // what other seats committed since this transaction's first read (a locking read).
    static std::optional<bool> MaySee(int parentId, int boarderId, bool latest = false);
    static std::optional<QList<TChild>> Children(int parentId);
    // The accounts that see the boarder.
    static std::optional<QList<TAccount>> ParentsOf(int boarderId);

private:
    static std::optional<TAccount> FindAccount(const QString &foldedEmail, bool latest);
    // Add in the caller's transaction, the address checked already.
    static TAdded AddInTransaction(const QString &email, const QString &hash);
};
