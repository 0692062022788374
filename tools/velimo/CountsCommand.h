#pragma once

#include "TToolCommand.h"

// velimo counts: the meal counts of a range of days written for the stock keeping.
class CountsCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("counts"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
