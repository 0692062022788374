#pragma once

#include <QStringList>

class QPrinter;

// Prints lines of text one below the other in the printer's font (or the given point size when
// it is above 0), starting a new page when the next line would not fit. False when the printer
// cannot be started.
bool PrintLines(QPrinter &printer, const QStringList &lines, int fontSize = 0);
