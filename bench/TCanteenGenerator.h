#pragma once

#include <QDate>

// Fills a database that has the program's tables with a canteen of a chosen size: categories,
// courses, boarders with a validity period each, chips for most of them and a lunch order per
// working day of the given months. For benchmarks that need realistic volumes.
class TCanteenGenerator
{
public:
    struct TSize
    {
        int boarders = 2000;
        QDate firstMonth = QDate(2026, 1, 1);
        int months = 1;
    };

    // False when a statement failed (its error box has been shown).
    static bool Fill(const TSize &size);
};
