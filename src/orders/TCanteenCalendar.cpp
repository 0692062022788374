/*
 * Works out the days without service and writes the desk's closures. The Czech public holidays
 * come from a table of fixed dates plus the two Easter days computed per year. AddClosure and
 * RemoveClosure check their input, then run one transaction through TUnitOfWork, which repeats it
 * whole after a deadlock. An instance's Load caches one range's closures and the weekend flag.
 * Kind and Reason then answer each day from that cache without touching the database, ranking a
 * public holiday above a closure and a closure above a weekend.
 */
#include "TCanteenCalendar.h"

#include "base/TCanteenClock.h"
#include "base/TDialogs.h"
#include "data/SqlRoutines.h"
#include "data/TADOQueryX.h"
#include "data/TFormat.h"
#include "data/TTransaction.h"
#include "data/TUnitOfWork.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Always checked with FieldExists before it is read or written, since a database with an older
// structure lacks the column.
const QString WeekendColumn = u"VydejVikendy"_s;

struct TFixedHoliday
{
    int month;
    int day;
    const char16_t *name;
};

// Matched by month and day alone, so each entry recurs every year; PublicHolidays lists them for a
// year in this order and sorts afterwards.
const TFixedHoliday FixedHolidays[] = {
    {1, 1, u"Den obnovy samostatného českého státu"},
    {5, 1, u"Svátek práce"},
    {5, 8, u"Den vítězství"},
    {7, 5, u"Den slovanských věrozvěstů Cyrila a Metoděje"},
    {7, 6, u"Den upálení mistra Jana Husa"},
    {9, 28, u"Den české státnosti"},
    {10, 28, u"Den vzniku samostatného československého státu"},
    {11, 17, u"Den boje za svobodu a demokracii"},
    {12, 24, u"Štědrý den"},
    {12, 25, u"1. svátek vánoční"},
    {12, 26, u"2. svátek vánoční"},
};

const QString GoodFriday = u"Velký pátek"_s;
const QString EasterMonday = u"Velikonoční pondělí"_s;

// Good Friday is a public holiday since 2016.
constexpr int GoodFridayFrom = 2016;

// Empty when the range is usable. The cap counts days inclusively: daysTo 365 (366 days) passes,
// while daysTo 366 (367 days) is refused.
QString RangeProblem(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || from > to)
        return u"Datum od nesmí být po datu do."_s;
    if (from.daysTo(to) >= TCanteenCalendar::MaxDays)
        return FormatText(u"Najednou lze zadat nejvýše %0:d dní."_s, {TCanteenCalendar::MaxDays});
    return {};
}

// Appends the query's trimmed error text when there is one, so the message never ends in a stray
// space.
QString Failed(const QString &what, const TADOQueryX &query)
{
    const QString reason = query.LastError().trimmed();
    return reason.isEmpty() ? what : what + u' ' + reason;
}

// One attempt only; AddClosure hands it to TUnitOfWork, which may call it again after a deadlock,
// so it recomputes everything from the locked rows each time.
TCanteenCalendar::TChange AddOnce(const QDate &from, const QDate &to, const QString &reason,
                                  const QString &enteredBy, TDbConnection *connection)
{
    TCanteenCalendar::TChange result;
    TADOQueryX query(nullptr, u"ProvozniUzavreni"_s);
    query.SetConnection(connection);
    query.SetShowErrors(false);
    const QString failed = u"Uzavření se nepodařilo zapsat, nic nebylo změněno."_s;
    TTransaction transaction(connection);
    // The days closed already, locked: what this write reports is what it found, even when
    // another seat closes the same days at this moment.
    if (!transaction.Active()
        || !query.OpenFormat(
            u"SELECT COUNT(*) AS Zavreno, COALESCE(SUM(BINARY Duvod = BINARY '%2:s'), 0) AS Stejne "
            "FROM provozniuzavreni WHERE Datum BETWEEN '%0:s' AND '%1:s' FOR UPDATE"_s,
            {from, to, reason})) {
        result.message = Failed(failed, query);
        return result;
    }
    // The BINARY comparison counts a stored reason as the same only on an exact, case-sensitive
    // match.
    const int closed = int(query.AsIntegerDef(u"Zavreno"_s));
    result.unchanged = int(query.AsIntegerDef(u"Stejne"_s));
    // Example: closing days 1 to 5 where days 2 and 3 are closed, only day 3 with this reason,
    // gives unchanged 1, changed 1 and added 5 − 2 = 3.
    result.changed = closed - result.unchanged;
    result.added = int(from.daysTo(to)) + 1 - closed;
    // One instant for every row of this write.
    const QDateTime stamp = TCanteenClock::Now();
    QString insert = u"INSERT INTO provozniuzavreni (Datum, Duvod, Zapsal, Zapsano) VALUES "_s;
    // One multi-row INSERT for the whole range; only the first tuple lacks the leading comma.
    for (QDate day = from; day <= to; day = day.addDays(1))
        insert += FormatSql(day == from ? u"('%0:s', '%1:s', '%2:s', '%3:s')"_s
                                        : u", ('%0:s', '%1:s', '%2:s', '%3:s')"_s,
                            {day, reason, enteredBy, stamp});
    // A day closed with the same reason keeps who closed it and when; the reason is assigned
    // last, so the conditions still see the old one.
    insert += u" ON DUPLICATE KEY UPDATE "
              "Zapsal = IF(BINARY Duvod = BINARY VALUES(Duvod), Zapsal, VALUES(Zapsal)), "
              "Zapsano = IF(BINARY Duvod = BINARY VALUES(Duvod), Zapsano, VALUES(Zapsano)), "
              "Duvod = VALUES(Duvod)"_s;
    // Returns without committing when either the insert or the commit fails.
    if (query.ExecText(insert) < 0 || !transaction.Commit()) {
        result.message = Failed(failed, query);
        return result;
    }
    result.ok = true;
    // added + changed + unchanged always equals the number of days in the range, which is at least
    // 1, so at least one part is listed.
    QStringList parts;
    if (result.added > 0)
        parts << FormatText(u"nově uzavřené dny: %0:d"_s, {result.added});
    if (result.changed > 0)
        parts << FormatText(u"dny s novým důvodem: %0:d"_s, {result.changed});
    if (result.unchanged > 0)
        parts << FormatText(u"dny uzavřené už dříve: %0:d"_s, {result.unchanged});
    result.message = u"Uzavření zapsáno ("_s + parts.join(u", "_s) + u")."_s;
    return result;
}

} // namespace

// Uses the calling thread's connection. Invalid dates or a failed Load give an empty map, the same
// as a range with no closed days.
QMap<QDate, QString> TCanteenCalendar::ClosedDays(const QDate &from, const QDate &to)
{
    QMap<QDate, QString> closed;
    TCanteenCalendar calendar;
    if (!from.isValid() || !to.isValid() || !calendar.Load(from, to))
        return closed;
    for (QDate day = from; day <= to; day = day.addDays(1))
        if (calendar.IsClosed(day))
            closed.insert(day, calendar.Reason(day));
    return closed;
}

// Pure integer arithmetic on the year with truncating division; the result falls on a day in March
// or April.
QDate TCanteenCalendar::EasterSunday(int year)
{
    // The anonymous Gregorian computus (Meeus, Jones, Butcher).
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // The quotient by 31 gives month 3 or 4, and the remainder plus one gives the day.
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

// The fixed table is tried first. Easter is computed only for March and April days, and Good
// Friday counts only from GoodFridayFrom on.
QString TCanteenCalendar::PublicHoliday(const QDate &day)
{
    if (!day.isValid())
        return {};
    for (const TFixedHoliday &holiday : FixedHolidays)
        if (holiday.month == day.month() && holiday.day == day.day())
            return QString::fromUtf16(holiday.name);
    // Both Easter holidays fall in March or April.
    if (day.month() != 3 && day.month() != 4)
        return {};
    const QDate easter = EasterSunday(day.year());
    if (day == easter.addDays(1))
        return EasterMonday;
    if (day == easter.addDays(-2) && day.year() >= GoodFridayFrom)
        return GoodFriday;
    return {};
}

// Eleven fixed holidays plus Easter Monday, and Good Friday from GoodFridayFrom on, sorted by date
// after appending.
QList<TCanteenCalendar::THoliday> TCanteenCalendar::PublicHolidays(int year)
{
    QList<THoliday> holidays;
    for (const TFixedHoliday &holiday : FixedHolidays)
        holidays.append(
            {QDate(year, holiday.month, holiday.day), QString::fromUtf16(holiday.name)});
    const QDate easter = EasterSunday(year);
    if (year >= GoodFridayFrom)
        holidays.append({easter.addDays(-2), GoodFriday});
    holidays.append({easter.addDays(1), EasterMonday});
    std::sort(holidays.begin(), holidays.end(),
              [](const THoliday &a, const THoliday &b) { return a.day < b.day; });
    return holidays;
}

// Only the first settings row by Nastaveni_id counts. A failed read, an empty table or a missing
// column all yield false, which means no weekend service.
bool TCanteenCalendar::ReadWeekendService(TDbConnection *connection)
{
    // SELECT * rather than the column: a database from before the option has no column yet, and
    // the default then holds.
    TADOQueryX query(nullptr, u"VydejVikendy"_s);
    query.SetConnection(connection);
    if (!query.OpenText(u"SELECT * FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s)
        || !query.HasRecords() || !query.FieldExists(WeekendColumn))
        return false;
    return query.AsIntegerDef(WeekendColumn) != 0;
}

// Makes sure the settings row exists before reading. The UPDATE has no WHERE clause, so it sets
// the flag on every row of tnastaveni.
bool TCanteenCalendar::WriteWeekendService(bool on)
{
    if (!EnsureSharedSettingsRow())
        return false;
    TADOQueryX query(nullptr, u"VydejVikendy"_s);
    if (!query.OpenText(u"SELECT * FROM tnastaveni ORDER BY Nastaveni_id LIMIT 1"_s))
        return false;
    if (!query.FieldExists(WeekendColumn)) {
        // A database whose structure was not brought up to this program's yet.
        ShowWarning(u"Výdej o sobotách a nedělích nelze uložit: databáze nemá aktuální "
                    "strukturu. Spusťte \"Aktualizovat struktury\" v nastavení programu."_s);
        return false;
    }
    return ExecSQLFmt(u"update tnastaveni set VydejVikendy = %0:d"_s, {on ? 1 : 0}) >= 0;
}

// Checks run in order: the range, an empty reason after simplified() has collapsed the whitespace,
// then the reason's length. Only the first problem is reported, and nothing is written then.
TCanteenCalendar::TChange TCanteenCalendar::AddClosure(const QDate &from, const QDate &to,
                                                       const QString &reason,
                                                       const QString &enteredBy,
                                                       TDbConnection *connection)
{
    TChange result;
    const QString why = reason.simplified();
    result.message = RangeProblem(from, to);
    if (result.message.isEmpty() && why.isEmpty())
        result.message = u"Zadejte důvod uzavření."_s;
    if (result.message.isEmpty() && why.size() > MaxReason)
        result.message = FormatText(u"Důvod uzavření smí mít nejvýše %0:d znaků."_s, {MaxReason});
    if (!result.message.isEmpty())
        return result;
    // Run again whole when the server gave it up in a deadlock with another seat.
    return TUnitOfWork::Result(
        [&] { return AddOnce(from, to, why, enteredBy.left(50), connection); }, connection);
}

// A range with no closed days still succeeds, with removed 0 and its own message; only a negative
// result from ExecFormat is a failure.
TCanteenCalendar::TChange TCanteenCalendar::RemoveClosure(const QDate &from, const QDate &to,
                                                          TDbConnection *connection)
{
    TChange result;
    result.message = RangeProblem(from, to);
    if (!result.message.isEmpty())
        return result;
    return TUnitOfWork::Result(
        [&] {
            TChange once;
            TADOQueryX query(nullptr, u"ProvozniUzavreni"_s);
            query.SetConnection(connection);
            query.SetShowErrors(false);
            const int removed = query.ExecFormat(
                u"DELETE FROM provozniuzavreni WHERE Datum BETWEEN '%0:s' AND '%1:s'"_s,
                {from, to});
            if (removed < 0) {
                once.message = Failed(u"Uzavření se nepodařilo odebrat."_s, query);
                return once;
            }
            once.ok = true;
            once.removed = removed;
            once.message = removed > 0
                               ? FormatText(u"Uzavření odebráno: otevřené dny %0:d."_s, {removed})
                               : u"V zadaném období nebyl žádný den uzavřen."_s;
            return once;
        },
        connection);
}

// A null connection is passed straight to every query, which then uses the calling thread's
// connection.
TCanteenCalendar::TCanteenCalendar(TDbConnection *connection)
    : m_connection(connection)
{}

// The cache is cleared first, so a failed read leaves no closures. The weekend flag is read before
// the closures and is kept even when their query fails.
bool TCanteenCalendar::Load(const QDate &from, const QDate &to)
{
    m_closures.clear();
    m_weekendService = ReadWeekendService(m_connection);
    TADOQueryX query(nullptr, u"ProvozniUzavreni"_s);
    query.SetConnection(m_connection);
    if (!query.OpenFormat(u"SELECT Datum, Duvod, Zapsal, Zapsano FROM provozniuzavreni "
                          "WHERE Datum BETWEEN '%0:s' AND '%1:s' ORDER BY Datum"_s,
                          {from, to}))
        return false;
    for (query.First(); !query.Eof(); query.Next()) {
        TClosure closure;
        closure.day = query.AsDate(u"Datum"_s);
        closure.reason = query.AsStringDef(u"Duvod"_s);
        closure.enteredBy = query.AsStringDef(u"Zapsal"_s);
        closure.enteredAt = query.AsDateTime(u"Zapsano"_s);
        // Keyed by day, so each date holds one closure.
        m_closures.insert(closure.day, closure);
    }
    return true;
}

// The pointer points into the cache and stays valid only until the next Load clears it.
const TCanteenCalendar::TClosure *TCanteenCalendar::ClosureOn(const QDate &day) const
{
    const auto found = m_closures.constFind(day);
    return found == m_closures.constEnd() ? nullptr : &*found;
}

// An invalid date counts as open. dayOfWeek() >= Saturday covers both Saturday and Sunday, and
// those matter only when weekend service is off.
TCanteenCalendar::TDayKind TCanteenCalendar::Kind(const QDate &day) const
{
    if (!day.isValid())
        return TDayKind::Open;
    if (!PublicHoliday(day).isEmpty())
        return TDayKind::Holiday;
    if (m_closures.contains(day))
        return TDayKind::Closure;
    if (!m_weekendService && day.dayOfWeek() >= Qt::Saturday)
        return TDayKind::Weekend;
    return TDayKind::Open;
}

// In the Closure case Kind has already found the day in the cache, so ClosureOn cannot return null
// here. An empty stored reason falls back to a generic word.
QString TCanteenCalendar::Reason(const QDate &day) const
{
    switch (Kind(day)) {
    case TDayKind::Holiday:
        return PublicHoliday(day);
    case TDayKind::Closure: {
        const QString reason = ClosureOn(day)->reason;
        return reason.isEmpty() ? u"Uzavřeno"_s : reason;
    }
    case TDayKind::Weekend:
        return day.dayOfWeek() == Qt::Saturday ? u"Sobota"_s : u"Neděle"_s;
    case TDayKind::Open:
        break;
    }
    return {};
}
