#pragma once

#include "orders/TCanteenCalendar.h"
#include "orders/TJidelnicek.h"
#include "orders/TObjednavky.h"
#include "prices/TOrderQuote.h"

#include <QDate>
#include <QHash>
#include <QString>

// A boarder's month as the web shows it and decides on it: his orders (the order grid's own
// logic), the menu of each day and course, the price the split would charge, the days the
// canteen does not serve, and which courses are alternatives of one slot (the terminals' symbol:
// lunch 1 and lunch 2 of "O").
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

    // Why the canteen does not serve on the day; empty when it does.
    QString ClosedReason(const QDate &day) const;
    // The menu entry of a course on a day; nullptr when none is entered.
    const TJidelnicek::TMenuEntry *Meal(const QDate &day, int courseId) const;

    struct TPriceText
    {
        QString text;         // "45,00 Kč", "28,00 / 55,00 Kč"; empty without a price row
        bool byCount = false; // depends on the month's count of subsidised meals
    };
    // The price of one piece: as charged for pieces ordered, else what the next piece would cost.
    TPriceText Price(int column, int day) const;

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
    QHash<int, QString> m_slotOf;                   // course → terminal symbol
    TOrderQuote m_quote;
};
