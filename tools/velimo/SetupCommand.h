#pragma once

#include "TToolCommand.h"

// velimo setup: brings the database to the program's structure, stamps the version and fills
// the default rows, as the program's first start does.
class SetupCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("setup"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
