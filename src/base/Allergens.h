#pragma once

#include <QList>
#include <QString>

// The fourteen allergens a menu has to name, by their legal numbers 1 to 14, as the menu window,
// the printed menu and the web pages show them.

constexpr int AllergenCount = 14;

// The legal Czech name ("Mléko"); empty outside 1 to 14.
QString AllergenName(int number);
// The name with its number in front ("7 Mléko").
QString AllergenLabel(int number);
// The numbers as a menu prints them: ascending, once each, "1, 7, 9"; numbers outside 1 to 14
// are left out.
QString AllergenNumbers(QList<int> numbers);
