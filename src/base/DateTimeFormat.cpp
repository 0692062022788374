/*
 * Formats dates and times with the operators' template letters. TFormatter walks the format once,
 * groups runs of one letter with takeCount and appends each token's text to a shared result.
 * Composite letters (ddddd, t, c) recurse into Append with fixed Czech formats written in the same
 * letters. An h decides on the 12-hour clock by looking ahead for an am/pm marker, which
 * AppendMarker then consumes. ParseTypedDate separately reads typed Czech or ISO dates into a
 * checked QDate.
 */
#include "DateTimeFormat.h"

#include <QRegularExpression>

#include "ProgramLocale.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The Czech short and long date and time, written in these same letters.
const QString kShortDate = u"d.m.yyyy"_s;
// These are written in the program's own letters, because Append reads them; n means minutes here.
const QString kShortTime = u"h:nn"_s;
const QString kLongTime = u"h:nn:ss"_s;

// Zero-padded to at least `digits`: Number(5, 2) is "05", Number(15, 1) is "15".
QString Number(int value, int digits)
{
    return u"%1"_s.arg(value, digits, 10, QChar(u'0'));
}

bool StartsWithAt(const QString &text, qsizetype at, QStringView what)
{
    return QStringView(text).mid(at).startsWith(what, Qt::CaseInsensitive);
}

// An "h" gives the 12-hour clock when an am/pm marker follows it before the next "h".
bool TwelveHourClockAhead(const QString &format, qsizetype from)
{
    // Text between quote marks is skipped, so a quoted "h" or "am/pm" neither ends the search nor
    // answers it.
    bool quoted = false;
    for (qsizetype i = from; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'' || c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'h' || c == u'H') {
            // The next h makes its own decision. In "h:nn am/pm" the first h finds the marker, so
            // 14:05 gives "2:05 pm".
            return false;
        } else if (c == u'a' || c == u'A') {
            // The first a decides, so "aaaa" (a day name) answers no.
            return StartsWithAt(format, i, u"am/pm") || StartsWithAt(format, i, u"a/p")
                   || StartsWithAt(format, i, u"ampm");
        }
    }
    return false;
}

class TFormatter
{
public:
    explicit TFormatter(const QDateTime &when)
        : m_date(when.date())
        , m_time(when.time())
    {}

    QString Format(const QString &format)
    {
        m_result.clear();
        Append(format.isEmpty() ? u"c"_s : format);
        return m_result;
    }

private:
    void Append(const QString &format)
    {
        const QLocale &locale = ProgramLocale();
        // Starting from a space means an m at the very beginning is a month.
        QChar lastLetter = u' ';
        bool twelveHour = false;
        qsizetype i = 0;
        while (i < format.size()) {
            const QChar starter = format.at(i);
            ++i;
            // The classic letters repeat the same character exactly: "Dd" is two days.
            const auto takeCount = [&] {
                int count = 1;
                while (i < format.size() && format.at(i) == starter) {
                    ++i;
                    ++count;
                }
                return count;
            };
            QChar token = starter.toUpper();
            if (token.isLetter() && token.unicode() < 128) {
                // "h:mm" means minutes: separators and quoted text do not break the link, any
                // other letter does.
                if (token == u'M' && lastLetter == u'H')
                    token = u'N';
                lastLetter = token;
            }

            switch (token.unicode()) {
            case u'Y':
                // One or two y give two digits (2027 gives "27"); three or more give the full
                // year.
                m_result
                    += takeCount() <= 2 ? Number(m_date.year() % 100, 2) : Number(m_date.year(), 4);
                break;
            case u'M':
                // One m is unpadded and two are padded; three or more give the standalone short or
                // long month name.
                switch (const int count = takeCount()) {
                case 1:
                case 2:
                    m_result += Number(m_date.month(), count);
                    break;
                case 3:
                    m_result += locale.standaloneMonthName(m_date.month(), QLocale::ShortFormat);
                    break;
                default:
                    m_result += locale.standaloneMonthName(m_date.month(), QLocale::LongFormat);
                    break;
                }
                break;
            case u'D':
                switch (const int count = takeCount()) {
                case 1:
                case 2:
                    m_result += Number(m_date.day(), count);
                    break;
                case 3:
                    m_result += locale.dayName(m_date.dayOfWeek(), QLocale::ShortFormat);
                    break;
                case 4:
                    m_result += locale.dayName(m_date.dayOfWeek(), QLocale::LongFormat);
                    break;
                // Five d recurse into the short date, for example "5.3.2024".
                case 5:
                    Append(kShortDate);
                    break;
                default:
                    // Czech writes the month of a long date in the genitive: "5. března 2024".
                    m_result += u"%1. %2 %3"_s.arg(m_date.day())
                                    .arg(locale.monthName(m_date.month(), QLocale::LongFormat))
                                    .arg(m_date.year());
                    break;
                }
                break;
            case u'H': {
                const int count = std::min(takeCount(), 2);
                // The flag is local to this Append call and stays set once raised, so a later h
                // without its own marker still uses the 12-hour clock. Each fixed format recursed
                // into gets a fresh flag.
                twelveHour = twelveHour || TwelveHourClockAhead(format, i);
                int hour = m_time.hour();
                if (twelveHour)
                    hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
                m_result += Number(hour, count);
                break;
            }
            case u'N':
                m_result += Number(m_time.minute(), std::min(takeCount(), 2));
                break;
            case u'S':
                m_result += Number(m_time.second(), std::min(takeCount(), 2));
                break;
            case u'Z':
                // One z is unpadded and three are padded: 7 ms gives "7" or "007".
                m_result += Number(m_time.msec(), std::min(takeCount(), 3));
                break;
            case u'T':
                Append(takeCount() == 1 ? kShortTime : kLongTime);
                break;
            case u'C':
                takeCount();
                Append(kShortDate);
                // Milliseconds are not part of the midnight test.
                if (m_time.hour() != 0 || m_time.minute() != 0 || m_time.second() != 0) {
                    m_result += u' ';
                    Append(kLongTime);
                }
                break;
            case u'A':
                AppendMarker(format, i, starter, twelveHour);
                break;
            case u'/':
                m_result += u'.';
                break;
            case u':':
                m_result += u':';
                break;
            case u'\'':
            case u'"': {
                // Copies up to the next quote of the same kind, or the rest of the format when
                // there is none. At 9:00, "'at' h" gives "at 9".
                const qsizetype end = format.indexOf(starter, i);
                const qsizetype stop = end < 0 ? format.size() : end;
                m_result += format.mid(i, stop - i);
                i = end < 0 ? stop : end + 1;
                break;
            }
            // Any other character, including non-ASCII letters and unused ASCII letters, is copied
            // one at a time.
            default:
                m_result += starter;
                break;
            }
        }
    }

    // The "a" family: the am/pm markers, written as in the format, and the day names.
    void AppendMarker(const QString &format, qsizetype &i, QChar starter, bool &twelveHour)
    {
        // i already points past the a, so at is the a itself; each branch moves i to just past
        // what it matched.
        const qsizetype at = i - 1;
        const bool afternoon = m_time.hour() >= 12;
        // Longer markers are tested before their prefixes ("aaaa" before "aaa"). The marker is
        // copied in the case it is written: "AM/PM" at 15:00 copies "PM".
        if (StartsWithAt(format, at, u"am/pm")) {
            m_result += format.mid(afternoon ? at + 3 : at, 2);
            i = at + 5;
            twelveHour = true;
        } else if (StartsWithAt(format, at, u"a/p")) {
            m_result += format.mid(afternoon ? at + 2 : at, 1);
            i = at + 3;
            twelveHour = true;
        } else if (StartsWithAt(format, at, u"ampm")) {
            m_result += afternoon ? ProgramLocale().pmText() : ProgramLocale().amText();
            i = at + 4;
            twelveHour = true;
        } else if (StartsWithAt(format, at, u"aaaa")) {
            m_result += ProgramLocale().dayName(m_date.dayOfWeek(), QLocale::LongFormat);
            i = at + 4;
        } else if (StartsWithAt(format, at, u"aaa")) {
            m_result += ProgramLocale().dayName(m_date.dayOfWeek(), QLocale::ShortFormat);
            i = at + 3;
        } else {
            m_result += starter;
        }
    }

    QDate m_date;
    QTime m_time;
    QString m_result;
};

} // namespace

QString FormatDateTime(const QString &format, const QDateTime &when)
{
    return TFormatter(when).Format(format);
}

std::optional<QDate> ParseTypedDate(const QString &text)
{
    // Compiled once. The Czech form allows spaces around the dots and a year of exactly two or
    // four digits, so "1.1.202" is rejected.
    static const QRegularExpression czech(
        QStringLiteral("^(\\d{1,2})\\s*\\.\\s*(\\d{1,2})\\s*\\.\\s*(\\d{2}|\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QString typed = text.trimmed();
    int year = 0, month = 0, day = 0;
    if (const QRegularExpressionMatch m = czech.match(typed); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
        // Two digits mean this century: "01.01.27" gives 2027.
        if (m.captured(3).size() == 2)
            year += 2000;
    } else if (const QRegularExpressionMatch i = iso.match(typed); i.hasMatch()) {
        year = i.captured(1).toInt();
        month = i.captured(2).toInt();
        day = i.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    // QDate rejects impossible days and months, such as 31.2.2027 or month 0.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

