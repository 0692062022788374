#pragma once

#include "TToolCommand.h"

// velimo config: the seat's settings as the program sees them, and a check of what it needs.
class ConfigCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("config"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
