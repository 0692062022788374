#pragma once

#include "reports/TReportDefinition.h"

// The name lists with prices ("Přehled - cena 1" or "2", the caller's title): per boarder and
// course the pieces, contribution, price, rate, tax and total, with the pieces and price of the
// boarder's course type once; then the course totals and "Celkem :" over them.
TReportDefinition TqrJmenKxC(const QString &title);
