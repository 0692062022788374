#pragma once

#include <QPoint>
#include <QRect>
#include <QTime>

// The small analogue clock of the waiting window, in the pixels of its 126 × 126 paint box.

struct TClockHands
{
    QPoint second;
    QPoint minute;
    QPoint hour;
};

// Where the three hands end at that time of day.
TClockHands ClockHands(const QTime &time);

// Where every hand starts, and the dot drawn over the hub.
inline constexpr QPoint ClockHub{63, 62};
inline constexpr QRect ClockHubDot{QPoint(60, 64), QPoint(61, 65)};
