#pragma once

#include "reports/TPrintSelection.h"

#include <QString>

// The filters an operator last built a report with, kept per operator and report on this seat,
// so the next time the report is chosen its lists come switched on and ticked as then. Items are
// remembered by their ids: a renamed class stays ticked, a deleted one is gone.
class TPrintFilterMemory
{
public:
    // Nothing is remembered without an operator.
    static void Remember(const QString &operatorName, const QString &report,
                         const TPrintSelection &selection);
    // The remembered lists switched on or off and ticked by id; false (the selection untouched)
    // when nothing was remembered.
    static bool Recall(const QString &operatorName, const QString &report,
                       TPrintSelection &selection);
};
