#pragma once

#include "TToolCommand.h"

// velimo terminal: the exchange with the dispensing terminals without windows, so that a canteen
// can run the weekly send and download unattended and a technician can try the router or queue.
class TerminalCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("terminal"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
