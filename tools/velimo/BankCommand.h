#pragma once

#include "TToolCommand.h"

// velimo bank: the import of a bank statement file, the pairing of a statement's payments, their
// undoing and the operator's assignments, and the bank order files (collection and payment orders),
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
    int Unimport(TToolContext &context, QStringList arguments) const;
    int Unpair(TToolContext &context, QStringList arguments) const;
    int Assign(TToolContext &context, QStringList arguments) const;
    int List(TToolContext &context, QStringList arguments) const;
    int Orders(TToolContext &context, QStringList arguments) const;
    int Batches(TToolContext &context, QStringList arguments) const;
    int Collection(TToolContext &context, QStringList arguments) const;
    int Transfer(TToolContext &context, QStringList arguments) const;
};
