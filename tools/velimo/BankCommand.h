#pragma once

#include "TToolCommand.h"

// velimo bank: the import of a bank statement file and the pairing of a statement's payments,
// without windows.
class BankCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("bank"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;

private:
    int Import(TToolContext &context, QStringList arguments) const;
    int Pair(TToolContext &context, QStringList arguments) const;
};
