#pragma once

#include <QString>

#include <functional>

// The find-as-you-type rule of the grids: a value matches when it begins with what the operator
// typed, ignoring case the Czech way (Č matches č, Ř matches ř) but not accents (c is not č),
// whatever Unicode form either text came in.
bool StartsWithTyped(const QString &value, const QString &typed);

// The first of `count` values that matches, or -1.
qsizetype FirstStartingWithTyped(qsizetype count, const std::function<QString(qsizetype)> &valueAt,
                                 const QString &typed);
