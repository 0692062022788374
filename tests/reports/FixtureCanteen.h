#pragma once

#include <QStringList>

// A small canteen for the reports' tests, in March 2026: three courses and two categories with a
// price change on the 15th, a boarder with two periods in the month, a chipless one sharing a
// variable symbol, orders dispensed and not, cash and transfer payments of 100, -30 and 0 at two
// cash desks, chip deposits of 50, -50 and 0, a hand-over, a few buffet sales and bank
// statement items in each state. Its names are
// as long as a real canteen's ("Bankovní převod", "Odvody, příjmy"), so the forms meet them.
namespace FixtureCanteen {

// The buffet program's tables, which this program does not create.
QStringList BuffetTables();
// Every row of the canteen, buffet included (after BuffetTables()).
QStringList Rows();

} // namespace FixtureCanteen
