#include "ClockHands.h"

#include <cmath>
#include <numbers>

namespace {

// Angles in degrees clockwise from twelve o'clock.
QPoint HandEnd(double degrees, double length)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    // Halves round to even: 22.5 pixels gives 22.
    return {62 + int(std::nearbyint(std::sin(radians) * length)),
            63 - int(std::nearbyint(std::cos(radians) * length))};
}

} // namespace

TClockHands ClockHands(const QTime &time)
{
    const int h = time.hour();
    const int m = time.minute();
    const int s = time.second();
    return {HandEnd(s * 6.0, 45), HandEnd(m * 6.0, 45), HandEnd(h * 30.0 + m / 2.0, 30)};
}
