#pragma once

#include "TToolCommand.h"

// velimo restore: a backup restored into a database of its own and checked against its header.
class RestoreCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("restore"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
