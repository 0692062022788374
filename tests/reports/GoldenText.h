#pragma once

#include <QString>

// Compares a report's text with the expected file of the same name under tests/reports/expected.
// A missing file is a failure; with VELIMO_REWRITE_GOLDEN=1 the files are written anew for
// review instead. Empty when they agree, else what differs.
QString CompareGolden(const QString &name, const QString &actual);
