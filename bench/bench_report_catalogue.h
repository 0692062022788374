#pragma once

#include <QString>
#include <QTextStream>

// Every report of the print dialog's catalogue on the benchmark canteen's June: per report its
// statements' time and its whole build's time (best of three), the line "ratio" with the largest
// build ÷ statements, and a line "slow" for each statement above 20 × one indexed pass over
// June's orders and payments timed in the same run. False when a report failed.
bool RunCatalogueBench(const QString &mainSet, QTextStream &out);
