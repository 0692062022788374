#pragma once

#include "TToolCommand.h"

// velimo notify send|list: the parents' e-mail notices waiting in the database.
class NotifyCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("notify"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
