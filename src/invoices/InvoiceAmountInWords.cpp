#include "InvoiceAmountInWords.h"

#include "base/DecimalRounding.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The counted word decides "jeden" or "jedna", "dva" or "dvě".
enum class TGender { Masculine, Feminine };

// The noun after a count: "koruna" after 1, "koruny" after a count ending in 2 to 4 (but not
// 12 to 14), "korun" after anything else, "dvacet jedna" included.
QString Counted(qint64 count, const QString &one, const QString &few, const QString &many)
{
    if (count == 1)
        return one;
    const qint64 last = count % 10;
    const qint64 lastTwo = count % 100;
    return last >= 2 && last <= 4 && (lastTwo < 10 || lastTwo > 20) ? few : many;
}

// 1 to 999 in words; a lone 1 agrees with the counted word, a 1 ending a larger number is
// "jedna" ("dvacet jedna korun", "dvacet jedna tisíc").
QStringList BelowThousand(qint64 number, TGender gender)
{
    static const QStringList ones
        = {QString(),    u"jedna"_s,    u"dvě"_s,      u"tři"_s,     u"čtyři"_s,
           u"pět"_s,     u"šest"_s,     u"sedm"_s,     u"osm"_s,     u"devět"_s,
           u"deset"_s,   u"jedenáct"_s, u"dvanáct"_s,  u"třináct"_s, u"čtrnáct"_s,
           u"patnáct"_s, u"šestnáct"_s, u"sedmnáct"_s, u"osmnáct"_s, u"devatenáct"_s};
    static const QStringList tens
        = {QString(),    QString(),    u"dvacet"_s,    u"třicet"_s,   u"čtyřicet"_s,
           u"padesát"_s, u"šedesát"_s, u"sedmdesát"_s, u"osmdesát"_s, u"devadesát"_s};
    static const QStringList hundreds
        = {QString(),    u"sto"_s,      u"dvě stě"_s,  u"tři sta"_s, u"čtyři sta"_s,
           u"pět set"_s, u"šest set"_s, u"sedm set"_s, u"osm set"_s, u"devět set"_s};
    QStringList words;
    if (number / 100 > 0)
        words << hundreds.at(number / 100);
    qint64 rest = number % 100;
    if (rest >= 20) {
        words << tens.at(rest / 10);
        rest %= 10;
    }
    if (rest == 1 && number == 1)
        words << (gender == TGender::Masculine ? u"jeden"_s : u"jedna"_s);
    else if (rest == 2)
        words << (gender == TGender::Masculine ? u"dva"_s : u"dvě"_s);
    else if (rest > 0)
        words << ones.at(rest);
    return words;
}

// The number in words, the words apart; 0 is "nula".
QString NumberWords(qint64 number, TGender gender)
{
    if (number == 0)
        return u"nula"_s;
    struct TScale
    {
        qint64 size;
        TGender gender;
        const char16_t *one;
        const char16_t *few;
        const char16_t *many;
    };
    // Above a milliarda the figures stand as digits: no invoice of a canteen gets there.
    if (number >= 1000000000000LL)
        return QString::number(number);
    static const TScale scales[] = {
        {1000000000, TGender::Feminine, u"jedna miliarda", u"miliardy", u"miliard"},
        {1000000, TGender::Masculine, u"jeden milion", u"miliony", u"milionů"},
        {1000, TGender::Masculine, u"tisíc", u"tisíce", u"tisíc"},
    };
    QStringList words;
    qint64 rest = number;
    for (const TScale &scale : scales) {
        const qint64 count = rest / scale.size;
        rest %= scale.size;
        if (count == 0)
            continue;
        if (count == 1) {
            words << QString::fromUtf16(scale.one);
            continue;
        }
        words << BelowThousand(count, scale.gender)
              << Counted(count, {}, QString::fromUtf16(scale.few), QString::fromUtf16(scale.many));
    }
    if (rest > 0)
        words << BelowThousand(rest, gender);
    return words.join(u' ');
}

} // namespace

QString InvoiceAmountInWords(double amount)
{
    const qint64 hellers = ToHellers(std::fabs(amount));
    const qint64 crowns = hellers / 100;
    const qint64 fraction = hellers % 100;
    QString text = hellers != 0 && amount < 0 ? u"minus "_s : QString();
    text += NumberWords(crowns, TGender::Feminine) + u' '
            + Counted(crowns, u"koruna česká"_s, u"koruny české"_s, u"korun českých"_s);
    if (fraction > 0)
        text += u" a "_s + NumberWords(fraction, TGender::Masculine) + u' '
                + Counted(fraction, u"haléř"_s, u"haléře"_s, u"haléřů"_s);
    return text;
}
