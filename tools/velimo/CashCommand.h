#pragma once

#include "TToolCommand.h"

// velimo cash: the cash desks' states of one day, read only.
class CashCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("cash"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
