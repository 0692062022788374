#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class TDbConnection;

// The days the canteen serves no meals: the Czech public holidays, Saturdays and Sundays unless
// the canteen serves at weekends (tnastaveni.VydejVikendy, shared by every seat), and the
// closures entered at the desk (provozniuzavreni: holidays of the school, works closed). The
// writing-out of templates leaves these days out; the order grid shows them and warns.
//
// An instance reads the closures of a range and the weekend setting once (Load), so a caller
// asking about every day of a month asks the database once.
class TCanteenCalendar
{
public:
    struct THoliday
    {
        QDate day;
        QString name;
    };
    struct TClosure
    {
        QDate day;
        QString reason;
        QString enteredBy;
        QDateTime enteredAt;
    };
    // What adding or removing closures did; `message` says it in Czech either way.
    struct TChange
    {
        bool ok = false;
        QString message;
        int added = 0;     // days closed anew
        int changed = 0;   // days closed before, now with the reason given
        int unchanged = 0; // days closed before with that very reason
        int removed = 0;
    };

    // Why a day is closed; the first that applies.
    enum class TDayKind { Open, Holiday, Closure, Weekend };

    static constexpr int MaxDays = 366;
    static constexpr int MaxReason = 100;

    // Easter Sunday of the Gregorian calendar.
    static QDate EasterSunday(int year);
    // The name of the public holiday on the day, empty on other days.
    static QString PublicHoliday(const QDate &day);
    // The year's public holidays by date.
    static QList<THoliday> PublicHolidays(int year);

    // Whether the canteen serves on Saturdays and Sundays; off when the row or the column is
    // missing.
    static bool ReadWeekendService(TDbConnection *connection = nullptr);
    // Stores it in the one shared settings row (made when the table has none).
    static bool WriteWeekendService(bool on);

    // Closes every day from `from` to `to` with the reason, in one transaction. A day closed
    // already (by another seat a moment ago too) takes the reason given and is never doubled.
    static TChange AddClosure(const QDate &from, const QDate &to, const QString &reason,
                              const QString &enteredBy, TDbConnection *connection = nullptr);
    // Opens the days again; days not closed are no error.
    static TChange RemoveClosure(const QDate &from, const QDate &to,
                                 TDbConnection *connection = nullptr);

    // nullptr: the calling thread's connection.
    explicit TCanteenCalendar(TDbConnection *connection = nullptr);

    // Reads the closures of from..to and the weekend setting; false when a statement failed
    // (the query component has said why). Days outside the range know no closures.
    bool Load(const QDate &from, const QDate &to);
    TDayKind Kind(const QDate &day) const;
    bool IsClosed(const QDate &day) const { return Kind(day) != TDayKind::Open; }
    // Why no meals are served on the day: the holiday's name, the closure's reason, "Sobota" or
    // "Neděle"; empty on an open day.
    QString Reason(const QDate &day) const;
    bool WeekendService() const { return m_weekendService; }
    // The closed days of from..to with why (the menu marks them), on the calling thread's
    // connection; empty when the calendar could not be read (it has said why).
    static QMap<QDate, QString> ClosedDays(const QDate &from, const QDate &to);
    // The loaded closures by date.
    QList<TClosure> Closures() const { return m_closures.values(); }
    const TClosure *ClosureOn(const QDate &day) const;

private:
    TDbConnection *m_connection = nullptr;
    bool m_weekendService = false;
    QMap<QDate, TClosure> m_closures;
};
