#pragma once

#include <optional>

// "Objednávat přes internet jen při kladném zůstatku": an order over the internet must leave the
// balance after the month's orders at or above minus the tolerated debt; cancelling is always
// allowed. Kept in the shared settings row (tnastaveni.WebKladnyZustatek, WebTolerovanyDluh), so
// every seat and every web server see one rule.
struct TCreditRule
{
    bool positiveOnly = false;
    double toleratedDebt = 0;

    // What is missing for an order that leaves `balanceAfter`: 0 when the rule allows it.
    double Missing(double balanceAfter) const;

    // The stored rule on the calling thread's connection; the default (off) when the row or the
    // columns are missing; none when the statement failed.
    static std::optional<TCreditRule> Read();
    // Stores it in the one shared settings row (made when the table has none). False when a
    // statement failed or the database lacks the columns (a warning says so).
    static bool Write(const TCreditRule &rule);

    friend bool operator==(const TCreditRule &, const TCreditRule &) = default;
};
