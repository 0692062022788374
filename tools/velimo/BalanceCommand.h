#pragma once

#include "TToolCommand.h"

// velimo balance: a boarder's account as the program computes it, without windows.
class BalanceCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("balance"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
