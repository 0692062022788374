#pragma once

#include "TToolCommand.h"

// velimo backup: a checked backup of the canteen's database into the seat's backup folder.
class BackupCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("backup"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
