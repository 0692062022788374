#pragma once

#include "TToolCommand.h"

// velimo payroll: booking the payroll deductions, the payroll file and the import of the
// employer's entitlements, without windows.
class PayrollCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("payroll"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;

private:
    // `withFile`: the run that books and writes the payroll file together.
    int Book(TToolContext &context, QStringList arguments, bool withFile) const;
    int Export(TToolContext &context, QStringList arguments) const;
    int Cancel(TToolContext &context, QStringList arguments) const;
    int Import(TToolContext &context, QStringList arguments) const;
};
