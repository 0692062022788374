#pragma once

#include "TToolCommand.h"

// velimo web-account add|link|unlink|list: the parents' web accounts and their children.
class WebAccountCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("web-account"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
