#pragma once

#include <QList>
#include <QPrinterInfo>
#include <QStringList>

#include <optional>

class QPrinter;

// The system's printers as the receipt-printer option indexes them: sorted by name, so the
// stored index names the same printer however the print system happens to list them.
QList<QPrinterInfo> SortedPrinters();
// The printer at the stored index; none for -1 or an index past the list.
std::optional<QPrinterInfo> PrinterAt(int index);

// Prints the lines from the top of the page in the system's fixed-pitch font, sized so that
// `columns` characters fill the printable width (6 to 12 points), so padded columns of a receipt
// line up; a new page starts when the page is full. False when the printer cannot be started.
// `qrText`: a QR code printed under the lines, as wide as half the paper; empty: none.
bool PrintFixedPitchLines(QPrinter &printer, const QStringList &lines, int columns = 42,
                          const QString &qrText = {});
