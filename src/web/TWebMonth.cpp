/*
 * Loads one boarder's month and answers the web's questions about it, one column (an ordered
 * course) and day at a time. Load must run first: it reads the orders at the boarder's default
 * serving point, the canteen calendar and the menu for every day of the month, each course's name
 * and terminal symbol from tchody, and the quote that prices changes. The queries then combine
 * these. Offered checks the menu, Pieces and Price read the orders and the quote, and Change
 * prices a new piece count. Columns whose courses share a non-empty symbol form one slot, and
 * Change and Price both treat choosing one of them as setting the slot's other ordered columns to
 * zero.
 */
#include "TWebMonth.h"

#include "data/TADOQueryX.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The ISO date, a slash and the course id. The date part contains no slash, so each day and course
// pair gets its own key.
QString MenuKey(const QDate &day, int courseId)
{
    return day.toString(Qt::ISODate) + u'/' + QString::number(courseId);
}

} // namespace

// The month is normalised to its first day, so Day(1) is that day and Day(n) is the n-th.
TWebMonth::TWebMonth(QString mainSetFile, int boarderId, const QDate &month)
    : m_mainSetFile(std::move(mainSetFile))
    , m_boarderId(boarderId)
    , m_month(month.year(), month.month(), 1)
    , m_orders(m_mainSetFile)
    , m_quote(m_mainSetFile)
{}

QString TWebMonth::Money(double amount)
{
    return QLocale(QLocale::Czech, QLocale::CzechRepublic).toString(amount, 'f', 2) + u" Kč"_s;
}

// Each failing step returns false at once. Members that a later step would have refilled keep
// their earlier contents.
bool TWebMonth::Load()
{
    m_servingPoint = TObjednavky::DefaultServingPoint(m_boarderId);
    if (!m_orders.Load(m_boarderId, m_servingPoint, m_month, false))
        return false;
    // The last day of the month: for a 30-day month, the first plus 29.
    const QDate last = m_month.addDays(m_month.daysInMonth() - 1);
    if (!m_calendar.Load(m_month, last))
        return false;
    const auto menu = TJidelnicek::Read(m_month, last);
    if (!menu)
        return false;
    // The courses the boarder has a column for. A menu day counts in m_menuDays only if it names
    // one of these.
    QSet<int> ordered;
    for (const TObjednavky::TColumn &column : m_orders.Columns())
        ordered.insert(column.courseId);
    m_menu.clear();
    m_menuCourses.clear();
    m_menuDays.clear();
    for (const TJidelnicek::TMenuEntry &entry : *menu) {
        m_menu.insert(MenuKey(entry.day, entry.courseId), entry);
        m_menuCourses.insert(entry.courseId);
        if (ordered.contains(entry.courseId))
            m_menuDays.insert(entry.day);
    }
    // Cleared before the query, so a failed query leaves them empty rather than stale.
    m_slotOf.clear();
    m_names.clear();
    TADOQueryX courses(nullptr, u"WebChody"_s);
    if (!courses.OpenText(u"SELECT Chod_Id, ChodTxt, SymbolTerminalu FROM tchody"_s))
        return false;
    for (courses.First(); !courses.Eof(); courses.Next()) {
        const int courseId = int(courses.AsInteger(u"Chod_Id"_s));
        // Trimmed and uppercased, so symbols that differ only in case or blanks still join one
        // slot.
        const QString symbol = courses.AsString(u"SymbolTerminalu"_s).trimmed().toUpper();
        if (!symbol.isEmpty())
            m_slotOf.insert(courseId, symbol);
        if (const QString name = courses.AsString(u"ChodTxt"_s).trimmed(); !name.isEmpty())
            m_names.insert(courseId, name);
    }
    return m_quote.Load(m_boarderId, m_month);
}

QString TWebMonth::CourseName(int column) const
{
    const TObjednavky::TColumn &course = m_orders.Columns().at(column);
    // Falls back to the column's own title when tchody gives no non-empty ChodTxt.
    return m_names.value(course.courseId, course.title);
}

QString TWebMonth::ClosedReason(const QDate &day) const
{
    return m_calendar.IsClosed(day) ? m_calendar.Reason(day) : QString();
}

const TJidelnicek::TMenuEntry *TWebMonth::Meal(const QDate &day, int courseId) const
{
    const auto found = m_menu.constFind(MenuKey(day, courseId));
    // Points into m_menu, so it holds only until the next Load changes that hash.
    return found == m_menu.constEnd() ? nullptr : &*found;
}

bool TWebMonth::Offered(int column, int day) const
{
    const int courseId = m_orders.Columns().at(column).courseId;
    const QDate date = Day(day);
    // A course is served when it is never on the month's menu, when the day's menu names no course
    // the boarder orders, or when the day's menu has this course.
    return !m_menuCourses.contains(courseId) || !m_menuDays.contains(date)
           || Meal(date, courseId) != nullptr;
}

int TWebMonth::Pieces(int column, int day) const
{
    const TObjednavky::TOrder *order = m_orders.OrderAt(column, day);
    // No order counts as zero pieces.
    return order ? order->kusu : 0;
}

TWebMonth::TChange TWebMonth::Change(int column, int day, int pieces) const
{
    const QDate date = Day(day);
    TChange change;
    // The first quoted change is always the column itself, at the new count and the default
    // serving point.
    change.quoted.append({date, m_orders.Columns().at(column).courseId, m_servingPoint, pieces});
    // Giving pieces back chooses nothing: the slot's other courses stay.
    if (pieces > Pieces(column, day)) {
        for (const int other : Alternatives(column)) {
            const TObjednavky::TOrder *chosen = m_orders.OrderAt(other, day);
            // Only alternatives ordered with pieces are cancelled. Each keeps its own serving
            // point and is quoted at zero.
            if (!chosen || chosen->kusu == 0)
                continue;
            change.replaced.append(other);
            change.quoted.append(
                {date, m_orders.Columns().at(other).courseId, chosen->servingPoint, 0});
        }
    }
    // One delta for the whole list, so the cancellations offset the new piece.
    change.cost = m_quote.Delta(change.quoted);
    return change;
}

TWebMonth::TPriceText TWebMonth::Price(int column, int day) const
{
    const int courseId = m_orders.Columns().at(column).courseId;
    const QDate date = Day(day);
    // Choosing a course of a slot cancels the others of the day: priced as it would stand then.
    QList<TOrderQuote::TChange> alongside;
    for (const int other : Alternatives(column)) {
        if (const TObjednavky::TOrder *chosen = m_orders.OrderAt(other, day); chosen && chosen->kusu > 0)
            alongside.append({date, m_orders.Columns().at(other).courseId, chosen->servingPoint, 0});
    }
    const TOrderQuote::TPrice price = m_quote.Next(date, courseId, m_servingPoint, alongside);
    // No charged price gives an empty text.
    if (!price.charged)
        return {};
    // A fixed price is one amount: the subsidised one when it applies, else the full one.
    if (price.Fixed())
        return {Money(price.subsidisable ? price.subsidised : price.full), false};
    const TObjednavky::TOrder *order = m_orders.OrderAt(column, day);
    // -1 when nothing is ordered here, or when no stored split is found.
    const int stored = order && order->kusu > 0
                           ? m_quote.StoredSubsidised(date, courseId, order->servingPoint)
                           : -1;
    // The stored split of ordered pieces. If all are subsidised (say 2 of 2), the subsidised price
    // shows; if none are, the full price shows. A mix, such as 1 of 2, falls through to show both
    // amounts.
    if (stored >= 0) {
        // As the split charged it.
        if (stored >= order->kusu)
            return {Money(price.subsidised), false};
        if (stored == 0)
            return {Money(price.full), false};
    } else if (!price.byMonthCount) {
        // Nothing ordered and no dependence on the month's count: the price the next piece would
        // have.
        return {Money(price.nextSubsidised ? price.subsidised : price.full), false};
    }
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    // Both amounts, subsidised then full. It is flagged by count only when the quote says the
    // price depends on the month's count.
    return {czech.toString(price.subsidised, 'f', 2) + u" / "_s + Money(price.full),
            price.byMonthCount};
}

QList<int> TWebMonth::Alternatives(int column) const
{
    QList<int> others;
    const QString symbol = m_slotOf.value(m_orders.Columns().at(column).courseId);
    // A course without a symbol stands alone.
    if (symbol.isEmpty())
        return others;
    // A linear scan of all columns, skipping the column itself.
    for (int i = 0; i < m_orders.Columns().size(); ++i) {
        if (i != column && m_slotOf.value(m_orders.Columns().at(i).courseId) == symbol)
            others.append(i);
    }
    return others;
}
