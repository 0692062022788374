#pragma once

#include "orders/TCanteenCalendar.h"
#include "orders/TJidelnicek.h"
#include "orders/TObjednavky.h"
#include "prices/TOrderQuote.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

// A boarder's month as the web shows it and decides on it: his orders (the order grid's own
// logic), the courses by their names, the menu of each day and course and so which courses a day
// offers, what each change would cost by the split, the days the canteen does not serve, and
// which courses are alternatives of one slot (the terminals' symbol: lunch 1 and lunch 2 of "O").
class TWebMonth
{
public:
    TWebMonth(QString mainSetFile, int boarderId, const QDate &month);

    // Everything above, on the calling thread's connection; false when a statement failed.
    bool Load();

    const TObjednavky &Orders() const { return m_orders; }
    TObjednavky &Orders() { return m_orders; }
    int ServingPoint() const { return m_servingPoint; }
    QDate Day(int day) const { return m_month.addDays(day - 1); }

    // The course's name (tchody.ChodTxt; its abbreviation when it has none).
    QString CourseName(int column) const;
    // Why the canteen does not serve on the day; empty when it does.
    QString ClosedReason(const QDate &day) const;
    // The menu entry of a course on a day; nullptr when none is entered.
    const TJidelnicek::TMenuEntry *Meal(const QDate &day, int courseId) const;
    // Whether the day's menu serves the course, so that it may be ordered. A course the menu
    // never names in the month is served every day (the canteen does not write it into the
    // menu), and every course on a day the menu names nothing the boarder orders (not written
    // yet); otherwise only on the days the menu names it.
    bool Offered(int column, int day) const;

    struct TPriceText
    {
        QString text;         // "45,00 Kč", "28,00 / 55,00 Kč"; empty without a price row
        bool byCount = false; // depends on the month's count of subsidised meals
    };
    // The price of one piece: as charged for pieces ordered, else what the next piece would cost.
    TPriceText Price(int column, int day) const;

    // What setting the column's pieces on a day does, as the save writes it.
    struct TChange
    {
        QList<TOrderQuote::TChange> quoted; // the column, and the alternatives it cancels
        QList<int> replaced;                // the columns of the slot it cancels
        // What the month costs more by the split (less when negative): what the account loses.
        double cost = 0;
    };
    // Choosing more pieces of a course cancels the other courses of its slot on the day.
    TChange Change(int column, int day, int pieces) const;
    // The pieces of the column on the day now.
    int Pieces(int column, int day) const;

    // The other columns of the column's slot (empty when it stands alone).
    QList<int> Alternatives(int column) const;

    const TOrderQuote &Quote() const { return m_quote; }

    static QString Money(double amount);

private:
    QString m_mainSetFile;
    int m_boarderId;
    QDate m_month;
    int m_servingPoint = 1;
    TObjednavky m_orders;
    TCanteenCalendar m_calendar;
    QHash<QString, TJidelnicek::TMenuEntry> m_menu; // by day and course
    QSet<int> m_menuCourses;                        // the courses the month's menu names
    QSet<QDate> m_menuDays;                         // the days it names a course the boarder orders
    QHash<int, QString> m_names;                    // course → ChodTxt
    QHash<int, QString> m_slotOf;                   // course → terminal symbol
    TOrderQuote m_quote;
};
