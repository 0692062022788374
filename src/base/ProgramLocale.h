#pragma once

#include <QLocale>

// The program works in the Czech locale whatever the seat's system locale is: decimal comma,
// Czech day and month names, "d.M.yyyy" short dates.
const QLocale &ProgramLocale();
