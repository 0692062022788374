#pragma once

#include <QString>

#include <optional>

// The notations of a chip code. The stored code ("Alcor") is hexadecimal, upper case; readers of
// the other make ("Duha") report every hexadecimal digit with its four bits in reverse order; the
// operator may also type the code as a decimal number.
class TCipKod
{
public:
    // The sizes of tcipy.CipKod and tcipy.CipPoradCislo.
    static constexpr int CodeSize = 10;
    static constexpr int NumberSize = 8;
    // Every hexadecimal digit replaced by the digit of its bits reversed (1 <-> 8, 3 <-> C, ...),
    // left-padded with "0" to 8 digits; the same function turns Duha back into Alcor. Empty when
    // the text is not hexadecimal.
    static QString Duha(const QString &code);
    // The code's value as a decimal number; empty when it is not hexadecimal (or empty).
    static QString Decimal(const QString &code);
    // A decimal number as 8 hexadecimal digits; nothing when it is not a number of at most
    // 32 bits.
    static std::optional<QString> FromDecimal(const QString &decimal);
    // The two-character groups in reverse order ("12345678" -> "78563412"): the byte order of
    // readers of the "Mifare" kind.
    static QString ReversedPairs(const QString &code);
    static bool IsHex(const QString &text);
};
