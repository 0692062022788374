#pragma once

#include "TToolCommand.h"

// velimo service: the service editor's repairs without windows.
class ServiceCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("service"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
