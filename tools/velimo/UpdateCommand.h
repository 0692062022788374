#pragma once

#include "TToolCommand.h"

// velimo update: the program versions in the archive store and at the version service, and the
// seat's files published to the store.
class UpdateCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("update"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
