/*
 * Spells whole numbers up to 99999 in Czech, with the words joined and no spaces, using fixed
 * tables of ones, tens, hundreds and thousands. AmountInWords rounds the amount to hellers first,
 * then spells the crowns and the hellers separately through NumberInWords.
 */
#include "AmountInWords.h"

#include "base/DecimalRounding.h"

#include <cmath>

namespace {

// Each table is indexed by value, so index 0 is empty and 10 to 19 have their own words. kHundreds
// and kThousands cover only 1 to 4, whose forms differ; larger counts use kOnes plus "set" or
// "tisíc".
const char16_t *const kOnes[] = {u"", u"jedna", u"dvě", u"tři", u"čtyři", u"pět", u"šest",
                                 u"sedm", u"osm", u"devět", u"deset", u"jedenáct", u"dvanáct",
                                 u"třináct", u"čtrnáct", u"patnáct", u"šestnáct", u"sedmnáct",
                                 u"osmnáct", u"devatenáct"};
const char16_t *const kTens[] = {u"", u"", u"dvacet", u"třicet", u"čtyřicet", u"padesát",
                                 u"šedesát", u"sedmdesát", u"osmdesát", u"devadesát"};
const char16_t *const kHundreds[] = {u"", u"jednosto", u"dvěstě", u"třista", u"čtyřista"};
const char16_t *const kThousands[] = {u"", u"jedentisíc", u"dvatisíce", u"třitisíce",
                                      u"čtyřitisíce"};

QString Word(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

QString NumberInWords(qint64 number)
{
    if (number < 0 || number > 99999)
        return QString::number(number);
    if (number == 0)
        return QStringLiteral("nula");

    QString words;
    qint64 rest = number;
    const qint64 tenThousands = rest / 10000;
    // Only 20000 and above take a tens word here. From 10000 to 19999 the whole rest is kept, so
    // thousands becomes 10 to 19 and is read from kOnes: 12000 gives "dvanácttisíc".
    if (tenThousands > 1) {
        words += Word(kTens[tenThousands]);
        rest %= 10000;
    }
    const qint64 thousands = rest / 1000;
    if (thousands > 0) {
        words += thousands <= 4 ? Word(kThousands[thousands])
                                : Word(kOnes[thousands]) + QStringLiteral("tisíc");
    } else if (tenThousands >= 1) {
        words += QStringLiteral("tisíc");
    }
    rest %= 1000;
    const qint64 hundreds = rest / 100;
    if (hundreds > 0)
        words += hundreds <= 4 ? Word(kHundreds[hundreds]) : Word(kOnes[hundreds]) + QStringLiteral("set");
    rest %= 100;
    // When the last two digits are 10 to 19 they stay whole for kOnes. Traced example: 1234 gives
    // "jedentisíc", "dvěstě", "třicet", "čtyři".
    if (rest / 10 > 1) {
        words += Word(kTens[rest / 10]);
        rest %= 10;
    }
    if (rest > 0)
        words += Word(kOnes[rest]);
    return words;
}

QString AmountInWords(double amount)
{
    // Whole hellers first, so 1234.56 stored as 1234.5599... still gives 56 hellers.
    const qint64 hellers = ToHellers(std::fabs(amount));
    const qint64 crowns = hellers / 100;
    const qint64 fraction = hellers % 100;

    // The sign comes from the unrounded amount, but only when it rounds to a nonzero number of
    // hellers, so -0.001 gives no minus.
    QString text = hellers != 0 && amount < 0 ? QStringLiteral("-") : QString();
    text += NumberInWords(crowns) + QStringLiteral("korun");
    if (fraction > 0)
        text += NumberInWords(fraction);

    // Upper-cases the first letter after any minus. A crown count above 99999 starts with a digit,
    // which stays as it is.
    const qsizetype first = text.startsWith(u'-') ? 1 : 0;
    if (first < text.size())
        text[first] = text.at(first).toUpper();
    return text;
}
