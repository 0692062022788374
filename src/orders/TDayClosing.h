#pragma once

#include "orders/TCanteenCalendar.h"
#include "parents/TNoticeSpool.h"

#include <QDate>
#include <QString>

#include <optional>

// Closing days of the canteen that have orders: the days are closed and the orders not yet
// dispensed on them cancelled in one unit of work (the terminals holding those days are given
// the boarders again), then the month's prices are split anew. The operator may keep the orders
// instead (a trip that still takes its lunches); what was dispensed always stays.
class TDayClosing
{
public:
    // The orders standing on the days.
    struct TOrders
    {
        bool ok = false;
        int orders = 0; // not yet dispensed: what closing cancels
        int pieces = 0;
        int boarders = 0;
        int dispensed = 0; // orders with something dispensed: kept whatever is chosen
    };
    static TOrders OrdersOn(const QDate &from, const QDate &to);

    struct TResult
    {
        bool ok = false;
        QString message; // the calendar's words, with the cancelled orders
        int cancelled = 0;
        bool splitOk = true;
    };
    explicit TDayClosing(QString mainSetFile);
    TResult Close(const QDate &from, const QDate &to, const QString &reason,
                  const QString &enteredBy, bool cancelOrders);

private:
    // The undispensed orders of the days whose boarders some parent's account sees.
    static std::optional<QList<TNoticeSpool::TCancelled>> CancelledForParents(const QDate &from,
                                                                           const QDate &to);

    QString m_mainSetFile;
};
