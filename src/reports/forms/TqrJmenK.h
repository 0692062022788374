#pragma once

#include "reports/TReportDefinition.h"

// The name lists of meals (ordered, dispensed, not dispensed): per boarder his courses with the
// quantity and, once per course type, the type's quantity; then the course totals. The title is
// the caller's; the card column's heading and field may be changed.
TReportDefinition TqrJmenK(const QString &title, const QString &cardHeading = QStringLiteral("Karta"),
                           const QString &cardField = QStringLiteral("CipPoradCislo"));
