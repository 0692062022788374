/*
 * Reads the step out of a multi-statement progress text and turns it into the share of the run
 * already done.
 */
#include "SqlProgressText.h"

#include <QRegularExpression>

#include <algorithm>

std::optional<TMultiCommStep> ParseMultiComm(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^MultiComm (\\d+) / (\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool indexOk = false;
    bool lastOk = false;
    const TMultiCommStep step{match.captured(1).toInt(&indexOk), match.captured(2).toInt(&lastOk)};
    // Digits too long for an int make toInt fail, so such a text gives no step.
    if (!indexOk || !lastOk)
        return std::nullopt;
    return step;
}

int MultiCommPercent(const TMultiCommStep &step)
{
    // Before statement i of 0..n, i statements of n + 1 have run.
    const qint64 count = qint64(step.last) + 1;
    // Example: step 2 of last index 3 gives 2 * 100 / 4 = 50.
    return int(std::clamp<qint64>(qint64(step.index) * 100 / count, 0, 100));
}
