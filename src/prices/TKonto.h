#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// The boarder's account, computed by the database with the stored statements whenever it is
// asked for: the balance is never stored. With work without subsidies (the option BezDotace)
// the statements that price orders are read under their "_C1" keys.
class TKonto
{
public:
    // The four figures of the account panel for a period.
    struct TStav
    {
        double prevod = 0;    // brought forward to the first day
        double objednano = 0; // meals ordered in the period
        double zaplaceno = 0; // account payments of the period
        double zustatek = 0;  // prevod - objednano + zaplaceno
    };

    // `mainSetFile`: the settings file with the statements (empty: the seat's MainSet.dat);
    // `bezDotace` tells whether work without subsidies is on (none: off).
    explicit TKonto(const QString &mainSetFile = {}, std::function<bool()> bezDotace = {});

    // The key of a statement that prices orders, with "_C1" when work without subsidies is on.
    QString PricedKey(const QString &name) const;
    QString MainSetFile() const;
    // Off on worker threads: a failure is then told by the empty result alone, not by a box.
    void SetShowErrors(bool show) { m_showErrors = show; }

    // The boarder's current balance ("Konto"), rounded to hellers; none when the statement
    // failed (the query component has said why).
    std::optional<double> AccountBalance(int boarderId) const;
    // The account for the period first to last ("KontoSQL").
    std::optional<TStav> Account(int boarderId, const QDate &first, const QDate &last) const;

    // Amounts compared after rounding to hellers, so that a rounding remainder such as
    // -0.0000001 is not a debt.
    static double RoundHellers(double amount);

private:
    QString m_mainSetFile;
    std::function<bool()> m_bezDotace;
    bool m_showErrors = true;
};
