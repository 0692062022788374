#pragma once

#include <QString>

// Czech bank account numbers as people write them ("prefix-number/bank" or the parts apart):
// their own check (each part weighted from the right by 1, 2, 4, 8, 5, 10, 9, 7, 3, 6 and
// divisible by 11) and their international form (IBAN, ISO 13616), which payment QR codes carry.
class TCzechAccount
{
public:
    struct TParts
    {
        QString prefix;
        QString number;
    };
    // "prefix-number"; without "-" the last ten characters are the number, those before the
    // prefix. Neither part is checked.
    static TParts Split(const QString &account);
    // Empty counts as valid; a prefix over 6 or a number over 10 digits, or anything but digits,
    // does not.
    static bool Check(const QString &account);
    // "CZkk" + bank code (4) + prefix (6) + number (10); empty when the account fails its check,
    // is empty, or the bank code is not four digits.
    static QString Iban(const QString &account, const QString &bankCode);
    // The check digits of any IBAN verified (mod 97 = 1), spaces ignored.
    static bool IbanValid(const QString &iban);
};
