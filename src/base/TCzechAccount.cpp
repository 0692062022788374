/*
 * Validates Czech account numbers and converts them to IBAN. Split separates prefix and number,
 * and Check applies the weighted mod-11 test to each part. Iban builds the 20-digit domestic part
 * and its check digits with Mod97, which IbanValid also uses to verify any IBAN.
 */
#include "TCzechAccount.h"

#include "base/TextRoutines.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

bool WeightsDivisible(const QString &digits)
{
    static constexpr std::array<int, 10> weights{1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits.at(digits.size() - 1 - i).digitValue() * weights.at(size_t(i % 10));
    return sum % 11 == 0;
}

// The remainder of the IBAN's number form (letters as 10..35, the first four characters moved to
// the end) by 97, a digit at a time so no length overflows.
int Mod97(const QString &rearranged)
{
    int remainder = 0;
    for (const QChar c : rearranged) {
        const int value = c.isDigit() ? c.digitValue() : c.toUpper().unicode() - u'A' + 10;
        // A letter adds two decimal digits and a digit adds one, so the remainder shifts by 100 or
        // by 10. It stays at most 96, so the sum never exceeds 96·100 + 35.
        remainder = (value >= 10 ? remainder * 100 : remainder * 10) + value;
        remainder %= 97;
    }
    return remainder;
}

} // namespace

TCzechAccount::TParts TCzechAccount::Split(const QString &account)
{
    const QString text = account.trimmed();
    const qsizetype dash = text.indexOf(u'-');
    if (dash >= 0)
        return {text.left(dash).trimmed(), text.mid(dash + 1).trimmed()};
    // Without a dash, "2000145399" is all number, while "192000145399" splits into prefix "19" and
    // number "2000145399".
    if (text.size() <= 10)
        return {QString(), text};
    return {text.left(text.size() - 10), text.right(10)};
}

bool TCzechAccount::Check(const QString &account)
{
    if (account.trimmed().isEmpty())
        return true;
    const TParts parts = Split(account);
    if (parts.prefix.size() > 6 || parts.number.size() > 10 || parts.number.isEmpty()
        || !IsDigits(parts.prefix) || !IsDigits(parts.number))
        return false;
    return WeightsDivisible(parts.prefix) && WeightsDivisible(parts.number);
}

QString TCzechAccount::Iban(const QString &account, const QString &bankCode)
{
    const QString bank = bankCode.trimmed();
    if (account.trimmed().isEmpty() || !Check(account) || bank.size() != 4 || !IsDigits(bank))
        return {};
    const TParts parts = Split(account);
    const QString bban = bank + parts.prefix.rightJustified(6, u'0')
                         + parts.number.rightJustified(10, u'0');
    // The country code with "00" goes after the domestic part, and 98 minus the remainder gives
    // the check digits padded to two: a remainder of 95 gives "03".
    const int check = 98 - Mod97(bban + u"CZ00"_s);
    return u"CZ"_s + QString::number(check).rightJustified(2, u'0') + bban;
}

bool TCzechAccount::IbanValid(const QString &iban)
{
    QString text = iban;
    text.remove(u' ');
    if (text.size() < 5 || text.size() > 34)
        return false;
    for (const QChar c : text) {
        // Only upper-case letters pass, so a lower-case IBAN is rejected before the checksum.
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return Mod97(text.mid(4) + text.left(4)) == 1;
}
