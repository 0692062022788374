#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

// The canteen's own clock: every "today", deadline and closed day is a day of the canteen's time
// zone (a shared setting, Europe/Prague unless chosen otherwise), whatever the zone of the
// process that asks — a web server on a host kept in UTC, a seat abroad. Times come as the
// canteen's wall clock in a plain local date-time, so they compare with the dates and times the
// database stores and the program builds (QDateTime(day, time)) as they always did.
class TCanteenClock
{
public:
    static constexpr const char *DefaultZone = "Europe/Prague";

    // The zone by its IANA name; an unknown or empty name keeps the default. True when the
    // name was known.
    static bool SetZone(const QByteArray &ianaId);
    static QByteArray Zone();
    // Whether the name is a time zone this computer knows.
    static bool Known(const QByteArray &ianaId);

    // The canteen's wall clock at an instant.
    static QDateTime At(const QDateTime &instant);
    static QDateTime Now();
    static QDate Today();
    static QTime Time();
};
