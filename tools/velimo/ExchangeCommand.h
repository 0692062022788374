#pragma once

#include "TToolCommand.h"

// velimo exchange offer|withdraw|take|list: the meal exchange of lunches past their deadline.
class ExchangeCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("exchange"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
