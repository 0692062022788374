#pragma once

#include "TToolCommand.h"

// velimo calendar: the days the canteen is closed, entered, removed and listed without windows.
class CalendarCommand : public TToolCommand
{
public:
    QString Name() const override { return QStringLiteral("calendar"); }
    QString Summary() const override;
    QString Help() const override;
    int Run(TToolContext &context, QStringList arguments) override;

private:
    int Change(TToolContext &context, QStringList arguments, bool add) const;
    int List(TToolContext &context, QStringList arguments) const;
};
