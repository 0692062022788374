/*
 * Maps the fourteen allergen numbers to their Czech names and formats lists of numbers.
 * AllergenName's range check is the only one, and AllergenLabel relies on it.
 */
#include "Allergens.h"

#include <QStringList>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

QString AllergenName(int number)
{
    // Built once, on the first call; entry n-1 holds allergen n.
    static const std::array<QString, AllergenCount> names = {
        u"Obiloviny obsahující lepek"_s,
        u"Korýši"_s,
        u"Vejce"_s,
        u"Ryby"_s,
        u"Jádra podzemnice olejné (arašídy)"_s,
        u"Sójové boby"_s,
        u"Mléko"_s,
        u"Skořápkové plody"_s,
        u"Celer"_s,
        u"Hořčice"_s,
        u"Sezamová semena"_s,
        u"Oxid siřičitý a siřičitany"_s,
        u"Vlčí bob (lupina)"_s,
        u"Měkkýši"_s,
    };
    // Outside 1 to 14 the name is empty, and AllergenLabel turns an empty name into an empty
    // label.
    if (number < 1 || number > AllergenCount)
        return {};
    return names.at(number - 1);
}

QString AllergenLabel(int number)
{
    const QString name = AllergenName(number);
    return name.isEmpty() ? QString() : QString::number(number) + u' ' + name;
}

QString AllergenNumbers(QList<int> numbers)
{
    // Filter the range, sort, then unique. std::unique drops only adjacent duplicates, so the sort
    // must come first: {9, 1, 7, 9, 15} gives "1, 7, 9".
    numbers.removeIf([](int n) { return n < 1 || n > AllergenCount; });
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList texts;
    for (const int n : std::as_const(numbers))
        texts.append(QString::number(n));
    return texts.join(u", "_s);
}
