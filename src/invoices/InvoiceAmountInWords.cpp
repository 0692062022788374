#include "InvoiceAmountInWords.h"

#include "base/AmountInWords.h"
#include "base/DecimalRounding.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// 1 to 999 counting thousands or millions: "jeden" and "dva" instead of "jedna" and "dvě" at
// the end ("dvacetjedentisíc", "stodvatisíc").
QString CountWords(qint64 count)
{
    QString words = NumberInWords(count);
    if (count % 100 != 11 && words.endsWith(u"jedna"_s))
        words = words.chopped(5) + u"jeden"_s;
    else if (count % 100 != 12 && words.endsWith(u"dvě"_s))
        words = words.chopped(3) + u"dva"_s;
    return words;
}

QString BelowMillion(qint64 number)
{
    if (number < 100000)
        return number == 0 ? QString() : NumberInWords(number);
    const qint64 thousands = number / 1000;
    const qint64 rest = number % 1000;
    // From a hundred thousand on, the thousands always take "tisíc".
    QString words = NumberInWords(thousands / 100 * 100);
    if (thousands % 100 > 0)
        words += CountWords(thousands % 100);
    words += u"tisíc"_s;
    if (rest > 0)
        words += NumberInWords(rest);
    return words;
}

QString NumberWords(qint64 number)
{
    if (number == 0)
        return u"nula"_s;
    const qint64 millions = number / 1000000;
    QString words;
    if (millions == 1)
        words = u"jedenmilion"_s;
    else if (millions >= 2 && millions <= 4)
        words = CountWords(millions) + u"miliony"_s;
    else if (millions > 4)
        words = (millions < 1000 ? CountWords(millions) : BelowMillion(millions)) + u"milionů"_s;
    return words + BelowMillion(number % 1000000);
}

} // namespace

QString InvoiceAmountInWords(double amount)
{
    const qint64 hellers = ToHellers(std::fabs(amount));
    const qint64 crowns = hellers / 100;
    const qint64 fraction = hellers % 100;
    QString text = hellers != 0 && amount < 0 ? u"-"_s : QString();
    text += NumberWords(crowns) + u"korun"_s;
    if (fraction > 0)
        text += NumberInWords(fraction);
    const qsizetype first = text.startsWith(u'-') ? 1 : 0;
    if (first < text.size())
        text[first] = text.at(first).toUpper();
    return text;
}
