#pragma once

#include <QString>

// The widths of the program's text columns as the reference structure defines them (the table
// definitions of the settings file the program carries), so that an edit field takes no more
// than its column holds: the server refuses a longer value, and the operator should not get as
// far as typing it.
class TColumnWidths
{
public:
    // The characters the text column holds ("varchar(25)" gives 25); `fallback` when the
    // reference defines no such text column.
    static int TextLength(const QString &table, const QString &column, int fallback = 0);
};
