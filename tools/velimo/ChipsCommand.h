#pragma once

#include "TToolCommand.h"

// velimo chips: work on the chip register without windows.
class ChipsCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("chips"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
