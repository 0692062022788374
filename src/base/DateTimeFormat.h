#pragma once

#include <QDateTime>
#include <QString>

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
