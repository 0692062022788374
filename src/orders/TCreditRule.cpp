/*
 * Reads, stores and applies the rule for orders over the internet, kept in the first tnastaveni
 * row by Nastaveni_id. Read and Write go through the "WebKredit" connection. Missing works only on
 * the two fields that Read fills or Write stores.
 */
#include "TCreditRule.h"

#include "base/TDialogs.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"

#include <QtMath>

using namespace Qt::StringLiterals;

double TCreditRule::Missing(double balanceAfter) const
{
    // With the rule off, no order is ever short of credit, whatever the balance.
    if (!positiveOnly)
        return 0;
    // In hellers, so that a rounding remainder is never a missing amount.
    const qint64 floor = -qRound64(qMax(0.0, toleratedDebt) * 100);
    // Both sides are rounded to hellers before they are compared. Example: toleratedDebt 50 gives
    // floor -5000. A balance of -50.004 rounds to -5000 and nothing is missing. A balance of -60
    // gives -6000, which is below the floor, so 10 is missing.
    const qint64 balance = qRound64(balanceAfter * 100);
    return balance < floor ? double(floor - balance) / 100 : 0;
}

std::optional<TCreditRule> TCreditRule::Read()
{
    // SELECT * rather than the columns: a database from before the rule has no columns yet, and
    // the rule is then off.
    TADOQueryX query(nullptr, u"WebKredit"_s);
    if (!query.OpenText(u"SELECT * FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s))
        return std::nullopt;
    TCreditRule rule;
    // A table with no rows or without the two columns gives the default rule (off), not "none".
    // Callers get "none" only when the statement itself failed.
    if (!query.HasRecords() || !query.FieldExists(u"WebKladnyZustatek"_s)
        || !query.FieldExists(u"WebTolerovanyDluh"_s))
        return rule;
    rule.positiveOnly = query.AsInteger(u"WebKladnyZustatek"_s) != 0;
    rule.toleratedDebt = qMax(0.0, query.AsFloat(u"WebTolerovanyDluh"_s));
    return rule;
}

bool TCreditRule::Write(const TCreditRule &rule)
{
    // The update below has no WHERE and so sets every row. The shared row has to exist first, or
    // the update would change nothing and still report success.
    if (!EnsureSharedSettingsRow())
        return false;
    TADOQueryX query(nullptr, u"WebKredit"_s);
    if (!query.OpenText(u"SELECT * FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s))
        return false;
    if (!query.FieldExists(u"WebKladnyZustatek"_s) || !query.FieldExists(u"WebTolerovanyDluh"_s)) {
        ShowWarning(u"Pravidlo objednávek přes internet nelze uložit: databáze nemá aktuální "
                    "strukturu. Spusťte \"Aktualizovat struktury\" v nastavení programu."_s);
        return false;
    }
    // A negative debt is stored as 0, and the debt is written with two decimals, for example 12.5
    // as "12.50". Any result of ExecSQLFmt that is not negative counts as success.
    return ExecSQLFmt(u"update tnastaveni set WebKladnyZustatek = %0:d, WebTolerovanyDluh = %1:s"_s,
                      {rule.positiveOnly ? 1 : 0,
                       QString::number(qMax(0.0, rule.toleratedDebt), 'f', 2)})
           >= 0;
}
