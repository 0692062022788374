#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Small text routines shared by the whole program.

// Replaces the Czech and a few other accented letters by their plain forms.
QString RemoveDiacritics(const QString &text);
// The text filled with `fill` (length - text length) times on the left or right; unchanged when
// it already has at least `length` characters.
QString PadText(const QString &fill, const QString &text, int length, bool onLeft);
// Appends the pieces between delimiters; an empty piece between two delimiters is kept, an empty
// last piece is not. With dequote, one pair of surrounding double quotes is stripped from the
// joined pieces.
void SplitByChar(const QString &text, QChar delimiter, QStringList &list, bool dequote = false);
// Non-overlapping occurrences; 0 for an empty part.
int CountSubstr(const QString &text, const QString &part);
QStringList SplitBySubstr(const QString &text, const QString &separator);
int CountChar(const QString &text, QChar c);
// 1-based position of the last occurrence, 0 when absent.
int LastPosOfChar(const QString &text, QChar c);
// The field n (from 0) of the text split at the delimiter; optionally without surrounding quotes.
QString FieldOfDelimited(const QString &text, QChar delimiter, int n, bool dequote = false);
// The items of a delimited list as the classic list reading takes them: blanks outside double
// quotes separate items too, quotes group and are doubled inside, empty items between
// delimiters count.
QStringList SplitDelimitedText(const QString &text, QChar delimiter = u',');
// The items joined with ","; an empty item or one holding a blank, a comma or a double quote is
// written between double quotes, its quotes doubled.
QString CommaText(const QStringList &items);
// Position of the item among the fields of a delimited list (blanks separate fields too,
// double quotes group), or -1.
int IndexInDelimited(const QString &text, QChar delimiter, const QString &item);
// True when every character is a digit (also for an empty text).
bool IsDigits(const QString &text);
// True when the text reads as a non-zero date in the program's short date form.
bool IsDate(const QString &text);
QString Reverse(const QString &text);
QString ListItem(const QStringList &list, int index);
// "yyyy-MM-dd".
QString SqlDate(const QDate &date);
// The path with a trailing "/" when it has none.
QString WithBackslash(const QString &path);
QString IfText(bool condition, const QString &a, const QString &b);
// Bytes of the OEM code page of Czech DOS systems (CP852) as text.
QString OemToAnsi(const QByteArray &oemText);
// Reads the program's short date form ("d.M.yyyy", also with two-digit years and blanks after
// the dots); an invalid date when it does not read.
QDate ReadShortDate(const QString &text);
// The date in the program's short date form ("d.M.yyyy"); empty for an invalid date.
QString ShortDateText(const QDate &date);
