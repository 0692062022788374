#pragma once

#include "prices/TOrderQuote.h"

#include "TObjednavkyList.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TOrderEvents;

// The order grid's logic, free of widgets: which courses the boarder's category orders in the
// month (the columns), his orders of the month at one serving point (the cells), and the
// statements that write the typed changes. Serving points are whole integers.
class TObjednavky
{
public:
    enum TView { Ordered = 0, Dispensed = 1, NotCollected = 2 };

    struct TColumn
    {
        int courseId = 0;
        QString title; // ZkratkaChodu
    };
    struct TOrder
    {
        qint64 id = 0;
        QDate day;
        int courseId = 0;
        int servingPoint = 0;
        int kusu = 0;
        int vydano = 0;
        QString courseName;
    };

    explicit TObjednavky(const QString &mainSetFile = {});

    // The 1st of the month the main window shows: the month list's index + 1, and the year.
    static QDate PeriodDate(int monthIndex, int year);
    // The category of the boarder's first validity period overlapping first..last; 0 when none.
    static int CategoryOf(int boarderId, const QDate &first, const QDate &last);
    // "1. po": the day number and the short Czech day name.
    static QString RowHeader(const QDate &day);
    // Whether a day's cell may be edited: never on the not-collected view or without right 9;
    // with right 38 always; otherwise past months are locked, in the current month the days
    // before today, and future months are open.
    static bool DayEditable(int view, bool right9, bool right38, const QDate &day,
                            const QDate &today);
    // The serving point a boarder's new orders go to (tstravnicistat.DefaultVydejna); 1 when
    // none is set or the read failed.
    static int DefaultServingPoint(int boarderId);
    // The named lock under which one boarder's orders change at a time where a credit rule is
    // checked first (an order over the internet, a lunch taken from the exchange).
    static QString BoarderLockName(int boarderId);

    // Reads the columns and orders of the month of `month` at the serving point; false when a
    // statement failed (the query component has said why). `showHidden`: right 37.
    bool Load(int boarderId, int servingPoint, const QDate &month, bool showHidden);

    int BoarderId() const { return m_boarderId; }
    int ServingPoint() const { return m_servingPoint; }
    QDate First() const { return m_first; }
    QDate Last() const { return m_last; }
    int Days() const { return m_first.isValid() ? m_first.daysInMonth() : 0; }
    const QList<TColumn> &Columns() const { return m_columns; }
    // The cell's text in the view: the pieces, "*" for a zero order, "0" without an order.
    QString CellText(int column, int day, int view) const;
    // The order shown in the cell, if any.
    const TOrder *OrderAt(int column, int day) const;
    // Orders of courses that have no column this month, one text each ("Oběd 3 5.3.: 2 ks"):
    // shown under the grid so that nothing is hidden or put under another course.
    QStringList Unplaced() const;

    // Where the orders written come from (tzdrojeobj): 0 leaves the table's default, the desk.
    void SetSource(int zdrojObjId) { m_source = zdrojObjId; }
    // The days for which the changes order pieces (on the ordered view), by date.
    QList<QDate> OrderedDays(const TObjednavkyList &changes, int view) const;
    // The changes of the ordered view as pieces wanted (0 for a cancellation or a zero order),
    // for pricing them before they are written.
    QList<TOrderQuote::TChange> QuotedChanges(const TObjednavkyList &changes) const;
    // The statements that write the changes for the loaded boarder and month.
    QStringList WriteStatements(const TObjednavkyList &changes, int view) const;
    // Writes the changes in packets (a failed statement is reported, the others still apply),
    // clears them, splits the month's prices and announces the saved orders (the terminals then
    // take the boarder when they hold the data). Returns the number of statements that failed,
    // one more when the split failed.
    // The split runs on a thread of its own with its own connection while the window's event
    // loop turns (the caller disables what must wait for it).
    int Save(TObjednavkyList &changes, int view, TOrderEvents *events);

private:
    QString CourseCondition() const;

    QString m_mainSetFile;
    int m_source = 0;
    int m_boarderId = 0;
    int m_servingPoint = 0;
    bool m_showHidden = false;
    QDate m_first;
    QDate m_last;
    QList<TColumn> m_columns;
    QList<TOrder> m_orders;
    // (column, day) -> index into m_orders
    QHash<qint64, qsizetype> m_cells;
    QList<qsizetype> m_unplaced;
};
