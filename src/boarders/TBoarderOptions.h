#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TLogger;

// What the boarder window needs of the program's options and printing, handed in when it is
// created: the variable symbol counter, the access sheet's template and its printer, the event log.
struct TBoarderOptions
{
    // The next generated variable symbol (prefix, counter, suffix) and the counter's step.
    std::function<QString()> nextVarSymbol;
    std::function<void()> advanceVarSymbol;
    // The access sheet's text with %0:s the log-in name and %1:s the password.
    std::function<QString()> accessSheetTemplate;
    // Whether the printer prints diacritics.
    std::function<bool()> printerKeepsDiacritics;
    // Prints the lines under the title; false when nothing was printed.
    // `qrText`: the boarder's payment code printed under the lines; empty: none.
    std::function<bool(const QString &title, const QStringList &lines, const QString &qrText)>
        printLines;
    // The boarder's payment code ("QR Platba" text) for the access sheet; empty when the canteen
    // has no valid account.
    std::function<QString(int boarderId)> paymentCode;
    // The event log the period changes are written to (none: not logged).
    TLogger *logger = nullptr;
};
