#pragma once

#include <QString>

#include <optional>

// The macros of the operators' text templates (the receipt text above all): "$X(arguments)"
// with arguments separated by ";", nesting through the first argument.
//
//   A format               the current date and time (letters of DateTimeFormat.h)
//   C text;start;count     part of the text, start counted from 1
//   D text;fill;length;L   cut to length, or filled to it on the left ("L") or the right
//   E expression           the value of the arithmetic (TExpression.h); "." works as ","
//   L text / U text        lower / upper case
//   M text;part            every part removed
//   O number;neg;pos       the number rounded by the mode for its sign (0 as is, 1 away from
//                          zero, 2 toward zero, 3 half up; other modes give 0)
//   R text;old;new         every old replaced by new
//   T date;format          a date written d.M.yyyy, formatted again
//   Z text                 without diacritics
// Any other letter gives nothing. Numbers come out in Czech form ("2,5", "-6").

// How deep macros may nest through their first argument.
inline constexpr int MacroNestingLimit = 32;
// How long the expanded text may grow (a longer template stays as long as it is): padding and
// replacing beyond it fail instead of filling memory.
inline constexpr qsizetype MacroResultLimit = 100000;

// The expanded text, or nothing with the message in *error when a macro has too few arguments,
// an expression, number or date is wrong, macros nest deeper than MacroNestingLimit, the result
// would exceed MacroResultLimit, or the brackets of a macro do not pair; in the last case the
// error box "vole" has already been shown. Time and memory grow with the length of the text.
std::optional<QString> ExpandMacros(const QString &text, QString *error = nullptr);
