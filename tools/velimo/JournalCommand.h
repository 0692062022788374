#pragma once

#include "TToolCommand.h"

// velimo journal: the payment journal's list and delete, as the journal window does them.
class JournalCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("journal"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;

private:
    int List(TToolContext &context, QStringList arguments) const;
    int Delete(TToolContext &context, QStringList arguments) const;
};
