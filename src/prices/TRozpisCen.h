#pragma once

#include <QList>

// The walk of the subsidised-price split: fed the orders to be charged in its order (boarder,
// limit period, course type, then who is served first; see Order), it tells for each order how
// many pieces are charged at price 1 (subsidised) and how many at price 2. It keeps the
// allowances of the current group between calls and touches no database. Charge and Order make
// its input from the rows of the stored statements "RozpisCen1" and "RozpisCen1Ceny".
class TRozpisCen
{
public:
    // An order: its row of "RozpisCen1", and the limits of its stretch once charged.
    struct TOrder
    {
        qint64 objednavkaId = 0;
        int stravnikId = 0;
        // The category's limit period: 0 day, 1 month; and the keys of the order's day and month.
        int dm = 0;
        qint64 day = 0;
        qint64 mon = 0;
        int pocetDot = 0;    // subsidised pieces per day or month of the category
        int typChodu = 0;    // course type
        int dotChod = 0;     // 1: the course is subsidised
        int pocetKusuDo = 0; // subsidised pieces per course type
        int kusu = 0;        // pieces ordered
        // Who is served first inside a course type on one day: the course order, the course,
        // the serving point.
        int poradiChodu = 0;
        int chodId = 0;
        int vydejnaId = 0;
        // The split the order has now.
        int kusuC1 = 0;
        int kusuC2 = 0;
    };

    // A row of "RozpisCen1Ceny": from the first to the last day (day numbers as TOrder::day) the
    // boarder's course is charged by these limits of a category and a price row.
    struct TStretch
    {
        int stravnikId = 0;
        int chodId = 0;
        qint64 firstDay = 0;
        qint64 lastDay = 0;
        int dm = 0;
        int pocetDot = 0;
        int typChodu = 0;
        int poradiChodu = 0;
        int dotChod = 0;
        int pocetKusuDo = 0;
    };

    struct TSplit
    {
        int kusuC1 = 0;
        int kusuC2 = 0;
        bool operator==(const TSplit &) const = default;
    };

    // Gives each order the limits of the stretch of its boarder and course that holds its day and
    // drops the orders no stretch holds: they are not charged. The stretches of one boarder and
    // course must not overlap.
    static void Charge(QList<TOrder> &orders, QList<TStretch> stretches);
    // True when `a` comes before `b` in the walk: by boarder, limit period (the day or the month
    // by DM), course type, date, course order, course, serving point and order.
    static bool WalkOrder(const TOrder &a, const TOrder &b);
    // Puts the orders in the walk's order. Orders that come by boarder (as "RozpisCen1" brings
    // them) are sorted a boarder at a time, which costs less than sorting them all together.
    static void Order(QList<TOrder> &orders);

    TSplit Next(const TOrder &order);
    // Back to the start: the next order opens a new group.
    void Reset() { *this = TRozpisCen(); }

private:
    qint64 m_lastKey = -1;
    int m_lastBoarder = -1;
    int m_lastType = -1;
    int m_total = 0;          // T: what is left of the group's allowance
    int m_groupLimit = 0;     // P: the group's PocetDot
    int m_firstTypeLimit = 0; // G: PocetKusuDo of the group's first row
    int m_typeLeft = 0;       // R: what is left of the current type's allowance
};
