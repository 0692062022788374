#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// The week patterns of the order templates: seven characters, Monday to Sunday, for odd and
// even ISO weeks; a digit 1 to 9 orders that many pieces, "*" a zero order, anything else
// nothing.
namespace TemplatePatterns {

// The pattern merged with a later, more specific one: the later replaces it character by
// character where the merged pattern has no "*" (a zero order, once set, stays); a later pattern
// shorter than seven characters changes nothing, and only the merged pattern's own positions are
// replaced.
QString Merge(const QString &merged, const QString &later);

struct TCourse
{
    int chodId = 0;
    QString odd;
    QString even;
};

// One course's template rows, most general first, merged; an even pattern shorter than seven
// characters is then the odd one.
TCourse MergeRows(int chodId, const QVector<QPair<QString, QString>> &oddEvenRows);

// The pieces a course's patterns order on the day: the pattern of the day's own ISO week (odd
// or even), the character of its weekday; -1 for nothing, 0 for a zero order. A weekday past the
// pattern's end orders nothing.
int PiecesOn(const TCourse &course, const QDate &day);

} // namespace TemplatePatterns
