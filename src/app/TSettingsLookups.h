#pragma once

#include <QString>

// The look-ups of the settings window's generator page.
class TSettingsLookups
{
public:
    // The highest variable symbol of the boarder periods: symbols of digits compared as numbers
    // (1000 after 999), any other symbol only when there is no digit one. Empty when none.
    static QString LastVarSymbol();
    // The highest chip code with its ordinal number, "code-number". Empty when none.
    static QString LastChip();
};
