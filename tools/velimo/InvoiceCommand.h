#pragma once

#include "TToolCommand.h"

// velimo invoice: the list of invoices, issuing them with the numbers shared by the seats,
// posting one as payments and writing its print as PDF, without windows.
class InvoiceCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("invoice"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;

private:
    QString Connect(TToolContext &context) const;
    int List(TToolContext &context, QStringList arguments) const;
    int Issue(TToolContext &context, QStringList arguments) const;
    int Post(TToolContext &context, QStringList arguments) const;
    int Pdf(TToolContext &context, QStringList arguments) const;
};
