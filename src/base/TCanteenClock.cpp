/*
 * Keeps the canteen's time zone name in one mutex-guarded global and converts instants to that
 * zone's wall clock. Now, Today and Time all pass the current UTC instant through At.
 */
#include "TCanteenClock.h"

#include <QMutex>
#include <QTimeZone>

namespace {

QMutex g_canteenZoneMutex;
QByteArray g_canteenZone = TCanteenClock::DefaultZone;

} // namespace

bool TCanteenClock::Known(const QByteArray &ianaId)
{
    return !ianaId.isEmpty() && QTimeZone::isTimeZoneIdAvailable(ianaId);
}

bool TCanteenClock::SetZone(const QByteArray &ianaId)
{
    const bool known = Known(ianaId);
    QMutexLocker lock(&g_canteenZoneMutex);
    // An unknown name resets the zone to the default rather than keeping the previous choice.
    g_canteenZone = known ? ianaId : QByteArray(DefaultZone);
    return known;
}

QByteArray TCanteenClock::Zone()
{
    QMutexLocker lock(&g_canteenZoneMutex);
    return g_canteenZone;
}

QDateTime TCanteenClock::At(const QDateTime &instant)
{
    // For example, at 22:30 UTC in summer Europe/Prague reads 00:30, so Today() already gives the
    // next day.
    const QDateTime there = instant.toTimeZone(QTimeZone(Zone()));
    // The same wall clock as a plain local date-time: compared with what the database holds.
    return QDateTime(there.date(), there.time());
}

QDateTime TCanteenClock::Now()
{
    return At(QDateTime::currentDateTimeUtc());
}

QDate TCanteenClock::Today()
{
    return Now().date();
}

QTime TCanteenClock::Time()
{
    return Now().time();
}
