#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

// The last moment a boarder may change a meal over the internet: a time of day on the day a
// number of days before the meal. It is kept in the shared settings row (tnastaveni.WebUzaverka,
// "14:00;1"), so the settings window of any seat and the web server see one value.
struct TOrderDeadline
{
    QTime time = QTime(14, 0);
    int daysBefore = 1;

    static constexpr int MaxDaysBefore = 60;

    // The deadline a stored text gives; a part that is not valid keeps its default.
    static TOrderDeadline Parse(const QString &text);
    QString Text() const;

    // The moment changes of the meal's day end.
    QDateTime For(const QDate &meal) const { return QDateTime(meal.addDays(-daysBefore), time); }
    bool Allows(const QDate &meal, const QDateTime &now) const { return now < For(meal); }

    // The stored deadline on the calling thread's connection; the default when the row or the
    // column is missing.
    static TOrderDeadline Read();
    // Stores it in the one shared settings row (made when the table has none). False when a
    // statement failed.
    static bool Write(const TOrderDeadline &deadline);

    friend bool operator==(const TOrderDeadline &, const TOrderDeadline &) = default;
};
