#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Colours as the grids' settings write them: a name such as clRed or clBtnFace, "$" with
// hexadecimal BGR digits ("$0055F2FF"), or a decimal number of the same BGR value.

// The colour of a BGR number; the system colours (high byte 0xFF) map to their classic
// desktop values.
QColor ColorFromBgr(qint64 value);
// Nothing when the text is empty or reads as no colour.
std::optional<QColor> ColorFromText(const QString &text);
// The colour as the BGR number the settings store.
qint64 ColorToBgr(const QColor &color);

// The text colour to paint on the background: the wanted one while it stays readable there
// (contrast ratio 3 or more), otherwise black or white, whichever stands out more.
QColor ReadableTextColor(const QColor &wanted, const QColor &background);
