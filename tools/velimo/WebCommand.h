#pragma once

#include "TToolCommand.h"

// velimo web: the ordering pages for boarders and parents, served until stopped.
class WebCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("web"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
