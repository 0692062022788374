#pragma once

#include <QDate>

// Fills a database that has the program's tables with a canteen of a chosen size: categories,
// courses, boarders with a validity period each, chips for most of them and a lunch order per
// working day of the given months. For benchmarks that need realistic volumes.
//
// With `priceList` the canteen is the one the subsidised prices are measured on: categories with
// day and month limits (and one without subsidy), subsidised courses of three types and an
// unsubsidised snack, a price list that changes in the middle of the year, and per working day a
// lunch for everybody, a soup on most days and a snack on some, a second lunch piece for some
// employees. Orders come unsplit (KusuC1 = KusuC2 = 0), as the terminals and imports write them.
class TCanteenGenerator
{
public:
    struct TSize
    {
        int boarders = 2000;
        QDate firstMonth = QDate(2026, 1, 1);
        int months = 1;
        bool priceList = false;
    };

    // False when a statement failed (its error box has been shown).
    static bool Fill(const TSize &size);

private:
    static QStringList PriceListStatements(const TSize &size, const QDate &first, const QDate &last);
};
