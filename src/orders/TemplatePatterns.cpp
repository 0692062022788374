/*
 * Merges and reads the week patterns of the order templates. MergeRows folds one course's rows
 * together through Merge, first row as the base, and PiecesOn then picks the character of a given
 * day from the merged odd or even pattern.
 */
#include "orders/TemplatePatterns.h"

namespace TemplatePatterns {

QString Merge(const QString &merged, const QString &later)
{
    if (later.size() < 7)
        return merged;
    QString result = merged;
    // The loop runs over the merged pattern's length and takes the later character at the same
    // index. For example, "11*1100" merged with "2222222" gives "22*2222".
    for (qsizetype i = 0; i < result.size(); ++i)
        if (result.at(i) != QLatin1Char('*'))
            result[i] = later.at(i);
    return result;
}

TCourse MergeRows(int chodId, const QVector<QPair<QString, QString>> &oddEvenRows)
{
    TCourse course;
    course.chodId = chodId;
    for (qsizetype i = 0; i < oddEvenRows.size(); ++i) {
        if (i == 0) {
            course.odd = oddEvenRows.at(i).first;
            course.even = oddEvenRows.at(i).second;
        } else {
            course.odd = Merge(course.odd, oddEvenRows.at(i).first);
            course.even = Merge(course.even, oddEvenRows.at(i).second);
        }
    }
    // A course whose rows give no full even pattern orders by its odd pattern in every week.
    if (course.even.size() < 7)
        course.even = course.odd;
    return course;
}

int PiecesOn(const TCourse &course, const QDate &day)
{
    // ISO week 1 and other odd weeks take the odd pattern. A Wednesday of an even week reads
    // position 2 of the even one.
    const QString &pattern = day.weekNumber() % 2 == 1 ? course.odd : course.even;
    const int position = day.dayOfWeek() - 1;
    if (position >= pattern.size())
        return -1;
    const QChar c = pattern.at(position);
    if (c == QLatin1Char('*'))
        return 0;
    // Only one digit is read, so 9 pieces is the most a day can order.
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    return -1;
}

} // namespace TemplatePatterns
