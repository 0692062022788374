#pragma once

#include "TToolCommand.h"
#include "invoices/TFakturace.h"

// velimo invoice: the list of invoices, issuing them with the numbers shared by the seats,
// posting, cancelling and crediting one, and writing its print as PDF, without windows. Refuses
// what the invoice windows refuse, with their words.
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
    int Cancel(TToolContext &context, QStringList arguments) const;
    std::optional<int> InvoiceId(const QStringList &arguments, int &exit) const;
    static int Finish(const TFakturace::TResult &result, const QString &done);
    int Credit(TToolContext &context, QStringList arguments) const;
    int Pdf(TToolContext &context, QStringList arguments) const;
};
