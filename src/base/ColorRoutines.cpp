/*
 * Channel arithmetic on 0 to 255 colour values: inversion keeps the alpha, and blending builds an
 * opaque colour.
 */
#include "ColorRoutines.h"

#include <QtGlobal>

QColor InvertColor(const QColor &color)
{
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue(), color.alpha());
}

QColor BlendColors(const QColor &from, const QColor &to, int percent)
{
    const int p = qBound(0, percent, 100);
    // Integer division truncates, so halfway from 0 to 255 gives 127.
    auto mix = [p](int a, int b) { return a + (b - a) * p / 100; };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}
