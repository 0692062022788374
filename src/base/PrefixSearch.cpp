/*
 * Matches typed text against the start of values after both are brought to Unicode form C and
 * case-folded, so composed and decomposed accents compare equal and case does not count.
 */
#include "PrefixSearch.h"

namespace {

QString Folded(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace

bool StartsWithTyped(const QString &value, const QString &typed)
{
    return Folded(value).startsWith(Folded(typed));
}

qsizetype FirstStartingWithTyped(qsizetype count, const std::function<QString(qsizetype)> &valueAt,
                                 const QString &typed)
{
    const QString folded = Folded(typed);
    for (qsizetype i = 0; i < count; ++i) {
        if (Folded(valueAt(i)).startsWith(folded))
            return i;
    }
    return -1;
}
