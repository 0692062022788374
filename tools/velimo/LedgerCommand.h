#pragma once

#include "TToolCommand.h"

// velimo ledger check: the accountant's proof of the payments over the whole database.
class LedgerCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("ledger"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
