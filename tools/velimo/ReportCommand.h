#pragma once

#include "TToolCommand.h"

// velimo report: one report of the print dialog's catalogue built without windows into PDF,
// XLSX or CSV files; --list names every report with its filter lists and options.
class ReportCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("report"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;
};
