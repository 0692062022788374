#pragma once

#include "TToolCommand.h"

// velimo orders: the writing-out of the order templates and of the week cells for a range,
// without windows.
class OrdersCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("orders"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;

private:
    int FromTemplates(TToolContext &context, QStringList arguments) const;
    int Period(TToolContext &context, QStringList arguments) const;
    int Change(TToolContext &context, QStringList arguments, bool move) const;
};
