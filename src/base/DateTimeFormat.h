#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Formats a date and time with the format letters the operators know from their templates (not
// Qt's), in the program's Czech locale. Letters are case-insensitive:
//   d dd ddd dddd   day, two digits, short and long day name;  ddddd dddddd  short, long date
//   m mm mmm mmmm   month, two digits, short and long name (minutes when right after h or hh)
//   yy yyyy         year;  h hh  hour;  n nn  minutes;  s ss  seconds;  z zzz  milliseconds
//   t tt            short, long time;  c  short date and, unless midnight, long time
//   am/pm a/p ampm  12-hour clock with "am"/"pm" as written, "a"/"p", "dop."/"odp."
//   aaa aaaa        short, long day name
//   /  :            the date and time separators ("." and ":")
//   '...' "..."     copied as they are; any other character is copied too.
// An empty format means "c".
QString FormatDateTime(const QString &format, const QDateTime &when);

// A date as people type it into a cell: "1.1.2027", "01.01.27", "1. 1. 2027", "2027-01-01".
// A two-digit year is of this century. Nothing for any other text or a day that does not exist
// ("31.2.2027").
std::optional<QDate> ParseTypedDate(const QString &text);
