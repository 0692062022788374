/*
 * Runs the parents' web-account actions (add, link, unlink, list) from the command line. Run
 * checks the action, how many arguments it has, the boarder number and the e-mail address before
 * it connects to the database. Only then does it call TParentAccounts. For link and unlink,
 * AccountOrSay first turns the address into an account id and prints its own error when it cannot.
 * Each path ends in ToolSuccess, ToolFailure or a usage error.
 */
#include "WebAccountCommand.h"

#include "TToolContext.h"
#include "base/TWebCredentials.h"
#include "parents/TParentAccounts.h"

using namespace Qt::StringLiterals;

QString WebAccountCommand::Summary() const
{
    return u"rodičovské účty webu a jejich děti"_s;
}

QString WebAccountCommand::Help() const
{
    return u"Použití: velimo [--seat SLOŽKA | --dsn ZDROJ] web-account add E-MAIL\n"
           "        velimo web-account link E-MAIL STRAVNIK_ID\n"
           "        velimo web-account unlink E-MAIL STRAVNIK_ID\n"
           "        velimo web-account list\n"
           "\n"
           "Rodičovský účet se přihlašuje na stránkách objednávek e-mailovou adresou a vidí\n"
           "strávníky (děti), které má přiřazené. add založí účet s novým heslem, které jednou\n"
           "vypíše, a na adresu pošle odkaz k jejímu ověření (má-li adresa účet, nechá ho, jak\n"
           "je); link a unlink přiřadí a odeberou dítě\n"
           "podle čísla strávníka (Stravnik_Id); list vypíše účty s dětmi. Přiřazení, které už\n"
           "je, ani účet, který už je, se znovu nezakládá.\n"_s;
}

namespace {

// The address is folded before the lookup, so the same folding is used as in add and list. Find
// gives three results: nullopt when the accounts could not be read, an account with id 0 when the
// address has none, or a real account. Both failing cases print here, so the caller only returns
// ToolFailure.
std::optional<TParentAccounts::TAccount> AccountOrSay(const QString &email)
{
    const std::optional<TParentAccounts::TAccount> account
        = TParentAccounts::Find(TParentAccounts::FoldEmail(email));
    if (!account)
        TToolContext::PrintError(u"Rodičovské účty se nepodařilo přečíst."_s);
    else if (account->id == 0)
        TToolContext::PrintError(u"Adresa %1 nemá rodičovský účet."_s.arg(email.trimmed()));
    else
        return account;
    return std::nullopt;
}

} // namespace

int WebAccountCommand::Run(TToolContext &context, QStringList arguments)
{
    if (arguments.isEmpty())
        return BadUsage(u"chybí akce"_s);
    const QString action = arguments.takeFirst();
    const int wanted = action == u"add"_s                                ? 1
                       : action == u"link"_s || action == u"unlink"_s ? 2
                       : action == u"list"_s                             ? 0
                                                                         : -1;
    if (wanted < 0)
        return BadUsage(u"neznámá akce %1"_s.arg(action));
    // Too few arguments reports a missing one. Too many names the last extra one: "list x" has
    // wanted 0 and size 1, so it reports x.
    if (arguments.size() != wanted)
        return BadUsage(arguments.size() < wanted ? u"chybí argument"_s
                                                  : u"nečekaný argument %1"_s.arg(arguments.last()));
    int boarderId = 0;
    if (wanted == 2) {
        bool ok = false;
        // A number that does not parse is refused, and so are "0" and "-3". Only positive boarder
        // ids get through.
        boarderId = arguments.at(1).toInt(&ok);
        if (!ok || boarderId <= 0)
            return BadUsage(u"chybné číslo strávníka %1"_s.arg(arguments.at(1)));
    }
    // Every action except list starts with an e-mail address. It is checked before Connect, so bad
    // input never opens a connection. An empty refusal means the address is acceptable.
    if (wanted >= 1) {
        if (const QString refusal = TParentAccounts::EmailRefusal(arguments.first());
            !refusal.isEmpty()) {
            TToolContext::PrintError(refusal);
            return ToolBadUsage;
        }
    }
    if (!context.Connect())
        return ToolFailure;

    if (action == u"add"_s) {
        // Only the hash goes to Add. The plain password is printed once, below, and only when a
        // new account was really created.
        const QString password = TWebCredentials::GeneratePassword();
        const TParentAccounts::TAdded added
            = TParentAccounts::Add(arguments.first(), TWebCredentials::Hash(password));
        if (!added.ok) {
            TToolContext::PrintError(added.message);
            return ToolFailure;
        }
        // An existing account is left untouched and its password is never printed. This still
        // counts as success, so running add again does no harm.
        if (!added.created) {
            TToolContext::PrintLine(
                u"Adresa %1 už má rodičovský účet, zůstává beze změny."_s.arg(
                    TParentAccounts::FoldEmail(arguments.first())));
            return ToolSuccess;
        }
        TToolContext::PrintLine(u"Založen rodičovský účet %1, heslo: %2"_s.arg(
            TParentAccounts::FoldEmail(arguments.first()), password));
        return ToolSuccess;
    }
    if (action == u"list"_s) {
        const auto accounts = TParentAccounts::All();
        if (!accounts) {
            TToolContext::PrintError(u"Rodičovské účty se nepodařilo přečíst."_s);
            return ToolFailure;
        }
        // Each account costs one Children query. A failure stops the listing with ToolFailure,
        // even though earlier accounts are already printed.
        for (const TParentAccounts::TAccount &account : *accounts) {
            const auto children = TParentAccounts::Children(account.id);
            if (!children) {
                TToolContext::PrintError(u"Děti účtu se nepodařilo přečíst."_s);
                return ToolFailure;
            }
            QStringList names;
            for (const TParentAccounts::TChild &child : *children)
                names.append(u"%1 %2"_s.arg(child.boarderId).arg(child.name));
            TToolContext::PrintLine(
                u"%1\t%2\t%3"_s.arg(account.email,
                                    account.verified ? u"ověřen"_s : u"neověřen"_s,
                                    names.isEmpty() ? u"(bez dětí)"_s : names.join(u", "_s)));
        }
        return ToolSuccess;
    }
    // Only link and unlink reach this point. The account's id is what the link table uses.
    const std::optional<TParentAccounts::TAccount> account = AccountOrSay(arguments.first());
    if (!account)
        return ToolFailure;
    if (action == u"link"_s) {
        QString problem;
        if (!TParentAccounts::Link(account->id, boarderId, &problem)) {
            TToolContext::PrintError(problem);
            return ToolFailure;
        }
        TToolContext::PrintLine(
            u"Strávník %1 je přiřazen k účtu %2."_s.arg(boarderId).arg(account->email));
        return ToolSuccess;
    }
    // Unlink returns a count. A negative count is a failure. Zero means the child was not linked,
    // which is reported but still counts as success.
    const int removed = TParentAccounts::Unlink(account->id, boarderId);
    if (removed < 0) {
        TToolContext::PrintError(u"Dítě se nepodařilo odebrat."_s);
        return ToolFailure;
    }
    TToolContext::PrintLine(removed > 0 ? u"Strávník %1 byl z účtu %2 odebrán."_s.arg(boarderId).arg(
                                              account->email)
                                        : u"Strávník %1 nebyl k účtu %2 přiřazen."_s.arg(boarderId).arg(
                                              account->email));
    return ToolSuccess;
}
