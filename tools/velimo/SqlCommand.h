#pragma once

#include "TToolCommand.h"

// velimo sql: the statements of a file run as the service editor runs them, without windows.
class SqlCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("sql"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
