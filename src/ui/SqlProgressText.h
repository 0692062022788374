#pragma once

#include <QString>

#include <optional>

// The texts a multi-statement run sends to its progress window: "MultiComm i / n" before the
// statement of index i (from 0) of the last index n, and an empty text when the run is over.

struct TMultiCommStep
{
    int index = 0;
    int last = 0;
};

// The step of such a text; nothing for any other text.
std::optional<TMultiCommStep> ParseMultiComm(const QString &text);
// How much of the run is done when the step is announced, in whole percent (0 to 100).
int MultiCommPercent(const TMultiCommStep &step);
