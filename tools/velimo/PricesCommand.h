#pragma once

#include "TToolCommand.h"

// velimo prices: the subsidised-price split of the orders of a date range, for every boarder or
// one, without windows (nightly runs, technicians).
class PricesCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("prices"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
