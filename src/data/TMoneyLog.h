#pragma once

#include <QString>

#include <functional>

// The audit trail of money: one line in the program's event log for every operation that moves
// money or hands out a money document (a payment written or deleted, an invoice issued, posted,
// cancelled or credited, a statement imported or paired, a payroll booked, a bank batch written,
// a hand-over printed ...), naming the operator and the amount. The program points it at its
// logger and the logged-in operator; the command tool at a logger of its own and --operator (or
// the system user). Without a sink the lines go nowhere.
class TMoneyLog
{
public:
    using TSink = std::function<void(const QString &line)>;
    using TOperatorSource = std::function<QString()>;

    static void SetSink(TSink sink);
    static void SetOperatorSource(TOperatorSource source);
    // The operator's name as the lines give it (the system user's when nobody is logged in).
    static QString Operator();
    // "Operátor NAME: what". On any thread: the line is handed to the user-interface thread,
    // where the logger lives and the log-in is read.
    static void Record(const QString &what);
    // An amount as the lines write it: "1234,50 Kč".
    static QString Amount(double amount);
};
