#pragma once

#include <QColor>

// The colour with its red, green and blue bytes inverted.
QColor InvertColor(const QColor &color);
// `percent` of the way from `from` to `to` (0 gives from, 100 gives to).
QColor BlendColors(const QColor &from, const QColor &to, int percent);
