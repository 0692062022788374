#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One meal of the menu: a row of `jidlo` with its allergens.
struct TMenuEntry
{
    qint64 id = 0; // jidlo.id; 0 for a meal not stored yet
    QDate day;
    int courseId = 0;     // tchody.Chod_Id
    QString name;         // empty: no meal (a save deletes the row)
    QList<int> allergens; // legal numbers 1 to 14, ascending
};

// The canteen's menu: per day and course the meal's name, kept in `jidlo` (a table the family's
// other programs write too, the menu import among them), and its allergens, kept in
// `jidloalergeny` by the menu row. Reads and writes on the calling thread's connection; each
// write is one unit of work, run again whole after a deadlock.
class TJidelnicek
{
public:
    using TMenuEntry = ::TMenuEntry;

    // A course the menu is written for, in the order of the order grid.
    struct TCourse
    {
        int id = 0;
        QString name;
    };

    struct TResult
    {
        bool ok = false;
        QString message; // why nothing was written; empty when a statement failed (it has said so)
        int written = 0; // rows inserted, changed or deleted
    };

    // The named meals from `from` to `to`, by day, course order and the row's own order; none
    // when the read failed (the query component has said why).
    static std::optional<QList<TMenuEntry>> Read(const QDate &from, const QDate &to);
    // The legal name of an allergen without its number; empty outside 1 to 14.
    static QString AllergenName(int number);

    // The courses shown in the order grid and any other course with a meal from `from` to `to`.
    static std::optional<QList<TCourse>> Courses(const QDate &from, const QDate &to);

    // Writes the meals of one day for the courses of `entries` (their `day` is ignored): the
    // course's rows of the day become its named entries, matched by id where the row still
    // exists, else in order; the course's other rows go with their allergens. Courses without an
    // entry stay as they are. Another seat saving the same day waits for this one and then
    // changes the rows this one wrote: the later save wins, nothing is doubled.
    static TResult SaveDay(const QDate &day, const QList<TMenuEntry> &entries);
    // Replaces the menu of the week (Monday to Sunday) of `to` with that of the week of `from`,
    // allergens included. Refuses the same week and a week without meals.
    static TResult CopyWeek(const QDate &from, const QDate &to);

    static QDate Monday(const QDate &day);
};
