#pragma once

#include <QList>
#include <QString>

// What a new canteen sets up before it can take orders, in the order it is best done: its firm
// with the bank account, the code lists, the price list, the boarders (typed or imported), the
// terminals. Each step is done when the database holds what it asks for; the main window shows
// the steps while the canteen has no boarder.
class TSetupSteps
{
public:
    enum TStepKind { Firm, CodeLists, Prices, Boarders, Terminals };
    struct TStep
    {
        TStepKind kind = Firm;
        QString title;
        QString hint;
        bool done = false;
    };

    // The steps, none done yet: what they are, without asking the database.
    static QList<TStep> Steps();
    // The steps with their state on the calling thread's connection; a step whose state could
    // not be read counts as not done.
    static QList<TStep> Read();
    // Whether the canteen has no boarder yet: then the guide is shown.
    static bool FirstRun();
};
