/*
 * Shared string helpers: folding accented letters through two parallel tables, padding, several
 * ways of splitting and counting, reading and writing the d.M.yyyy date form, and quoting items
 * for comma lists. The functions keep no state between calls. Only the two constant tables are
 * shared, and SplitByChar and FieldOfDelimited both use Dequoted to strip one pair of surrounding
 * quotes.
 */
#include "TextRoutines.h"

#include <QStringDecoder>

namespace {

// kAccented and kPlain are parallel: the letter at index i of one maps to the letter at the same
// index of the other, so both must keep the same length and order when a letter is added.
const QString kAccented = QStringLiteral("áčďěéíňóřšťúůýžľÁČĎĚÉÍŇÓŘŠŤÚŮÝŽĽöÖÜü");
const QString kPlain = QStringLiteral("acdeeinorstuuyzlACDEEINORSTUUYZLoOUu");

QString Dequoted(const QString &text)
{
    // At least two characters are needed so that a lone quote is not both the opening and the
    // closing one; a text of just two quotes becomes empty.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

QString RemoveDiacritics(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const qsizetype i = kAccented.indexOf(c);
        if (i >= 0)
            c = kPlain.at(i);
    }
    return result;
}

QString PadText(const QString &fill, const QString &text, int length, bool onLeft)
{
    if (text.size() >= length)
        return text;
    // The fill is repeated once per missing character, not until the length is reached: fill "ab",
    // text "x", length 3 gives two repeats, "ababx" or "xabab", five characters; an empty fill
    // leaves the text as it is.
    const QString filling = fill.repeated(length - text.size());
    return onLeft ? filling + text : text + filling;
}

void SplitByChar(const QString &text, QChar delimiter, QStringList &list, bool dequote)
{
    QStringList pieces = text.split(delimiter);
    // Dropping the empty last piece makes "a;b;" yield a and b, while "a;;b" still yields a, an
    // empty piece and b; an empty text yields nothing, as its split is one empty piece.
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    if (dequote && !pieces.isEmpty()) {
        // The quotes surround the whole list: strip them from its first and last piece.
        const QString joined = pieces.join(delimiter);
        const QString inner = Dequoted(joined);
        if (inner.size() != joined.size()) {
            pieces = inner.split(delimiter);
            if (!pieces.isEmpty() && pieces.last().isEmpty())
                pieces.removeLast();
        }
    }
    list.append(pieces);
}

int CountSubstr(const QString &text, const QString &part)
{
    if (part.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 0;
    // After each match the search resumes past its end, so "aaa" holds "aa" once, not twice.
    while ((from = text.indexOf(part, from)) >= 0) {
        ++count;
        from += part.size();
    }
    return count;
}

QStringList SplitBySubstr(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return {text};
    return text.split(separator);
}

int CountChar(const QString &text, QChar c)
{
    return int(text.count(c));
}

int LastPosOfChar(const QString &text, QChar c)
{
    return int(text.lastIndexOf(c) + 1);
}

QString FieldOfDelimited(const QString &text, QChar delimiter, int n, bool dequote)
{
    // The appended delimiter ensures a field follows the last delimiter: "a,b" gives a, b and an
    // empty field 2, so n equal to the delimiter count returns an empty text rather than nothing.
    const QStringList fields = (text + delimiter).split(delimiter);
    if (n < 0 || n >= fields.size())
        return {};
    const QString field = fields.at(n);
    return dequote ? Dequoted(field) : field;
}

QStringList SplitDelimitedText(const QString &text, QChar delimiter)
{
    // The classic delimited-text reading: blanks and control characters outside double quotes
    // separate items as the delimiter does, a quoted item keeps them and doubles its quotes, an
    // empty item between two delimiters (or after a final one) counts. A NUL is an ordinary
    // character of an item: were it neither blank nor part of an item, the reading would stand
    // still on it and add empty items for ever.
    QStringList items;
    const qsizetype n = text.size();
    auto isBlank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= u' '; };
    qsizetype p = 0;
    while (p < n && isBlank(text.at(p)))
        ++p;
    while (p < n) {
        QString item;
        if (text.at(p) == u'"') {
            ++p;
            while (p < n) {
                if (text.at(p) == u'"') {
                    // A doubled quote inside a quoted item stands for one quote; a single one ends
                    // the item, and text right after it up to a blank or delimiter is read as the
                    // next item. An unclosed quote runs to the end of the text.
                    if (p + 1 < n && text.at(p + 1) == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const qsizetype start = p;
            while (p < n && !isBlank(text.at(p)) && text.at(p) != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        items.append(item);
        while (p < n && isBlank(text.at(p)))
            ++p;
        if (p < n && text.at(p) == delimiter) {
            // Only a delimiter that is the very last character adds the empty trailing item:
            // "a,b," gives a, b and an empty item, but "a, " with a blank after the comma gives
            // just a.
            if (p + 1 == n)
                items.append(QString());
            do
                ++p;
            while (p < n && isBlank(text.at(p)));
        }
    }
    return items;
}

QString CommaText(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items) {
        // Bare only when non-empty and free of characters up to the space, commas and quotes;
        // CommaText always joins with a comma, whatever delimiter the list was read with.
        const bool plain = !item.isEmpty()
            && std::none_of(item.begin(), item.end(), [](QChar c) {
                   return c.unicode() <= u' ' || c == u',' || c == u'"';
               });
        quoted.append(plain ? item
                            : u'"' + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\""))
                                  + u'"');
    }
    return quoted.join(u',');
}

int IndexInDelimited(const QString &text, QChar delimiter, const QString &item)
{
    return int(SplitDelimitedText(text, delimiter).indexOf(item));
}

bool IsDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString ShortDateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("d.M.yyyy")) : QString();
}

QDate ReadShortDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return {};
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    const int day = parts.at(0).trimmed().toInt(&okDay);
    const int month = parts.at(1).trimmed().toInt(&okMonth);
    // Only the part of the year before its first blank is read, so a time written after the date
    // does not stop it from reading.
    const QString yearText = parts.at(2).trimmed().section(u' ', 0, 0);
    int year = yearText.toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return {};
    // A year of one or two digits is windowed: 49 gives 2049, 50 gives 1950.
    if (yearText.size() <= 2)
        year += year < 50 ? 2000 : 1900;
    return QDate(year, month, day);
}

bool IsDate(const QString &text)
{
    // The platform's day zero (30.12.1899) counts as no date.
    const QDate date = ReadShortDate(text);
    return date.isValid() && date != QDate(1899, 12, 30);
}

QString Reverse(const QString &text)
{
    QString result = text;
    std::reverse(result.begin(), result.end());
    return result;
}

QString ListItem(const QStringList &list, int index)
{
    return list.value(index);
}

QString SqlDate(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd");
}

QString WithBackslash(const QString &path)
{
    // Adds "/" only when missing, so an empty path becomes "/".
    return path.endsWith(u'/') ? path : path + u'/';
}

QString IfText(bool condition, const QString &a, const QString &b)
{
    return condition ? a : b;
}

QString OemToAnsi(const QByteArray &oemText)
{
    QStringDecoder decoder("IBM852");
    return decoder.decode(oemText);
}
