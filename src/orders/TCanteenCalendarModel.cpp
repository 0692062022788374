/*
 * Builds and shows the rows of the operating-calendar table for one year. Rows() turns the year's
 * public holidays and a calendar's closures into a date-sorted list, joining a closure day to the
 * previous range when the day follows it and the reason matches. SetRows() swaps that list in with
 * a full model reset. data() and headerData() show each row as five Czech text columns, the only
 * role they answer being DisplayRole.
 */
#include "TCanteenCalendarModel.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Formats a day in Czech: the short weekday name, then day, month and four-digit year without
// leading zeros.
QString DayText(const QDate &day)
{
    return QLocale(QLocale::Czech).toString(day, u"ddd d.M.yyyy"_s);
}

} // namespace

TCanteenCalendarModel::TCanteenCalendarModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

// Holidays are added first, so a holiday and a closure starting on the same day keep that order
// through the stable sort below.
QList<TCanteenCalendarModel::TRow> TCanteenCalendarModel::Rows(const TCanteenCalendar &calendar,
                                                               int year)
{
    QList<TRow> rows;
    for (const TCanteenCalendar::THoliday &holiday : TCanteenCalendar::PublicHolidays(year))
        rows.append({true, holiday.day, holiday.day, holiday.name, {}, {}});
    // A range is entered as one closure and removed as one: its days stay together.
    QList<TRow> closures;
    // Only the last range can grow, so only closures that are neighbours in the order Closures()
    // returns them are joined. Example: the 3rd and 4th closed for the same reason become one row
    // from the 3rd to the 4th, and the 6th with that reason starts a new row. The row keeps who
    // entered the first day, and when.
    for (const TCanteenCalendar::TClosure &closure : calendar.Closures()) {
        if (!closures.isEmpty() && closures.last().to.addDays(1) == closure.day
            && closures.last().text == closure.reason) {
            closures.last().to = closure.day;
            continue;
        }
        closures.append({false, closure.day, closure.day, closure.reason, closure.enteredBy,
                         closure.enteredAt});
    }
    // A range reaching into the year from the one before or after shows whole.
    for (const TRow &closure : closures)
        if (closure.from.year() <= year && closure.to.year() >= year)
            rows.append(closure);
    // Sorting by the first day only: two ranges starting on the same day keep their insertion
    // order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TRow &a, const TRow &b) { return a.from < b.from; });
    return rows;
}

// A full reset, because the list is replaced as a whole and views must drop their old indexes.
void TCanteenCalendarModel::SetRows(QList<TRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Null for any row outside the list, so callers and data() need no range check of their own.
const TCanteenCalendarModel::TRow *TCanteenCalendarModel::RowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

int TCanteenCalendarModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TCanteenCalendarModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCanteenCalendarModel::data(const QModelIndex &index, int role) const
{
    const TRow *row = index.isValid() ? RowAt(index.row()) : nullptr;
    if (!row || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case From:
        return DayText(row->from);
    case To:
        return DayText(row->to);
    case Kind:
        return row->holiday ? u"Státní svátek"_s : u"Uzavřeno"_s;
    case Text:
        return row->text;
    case EnteredBy:
        if (row->holiday)
            return {};
        // For a closure with no recorded author or time, trimmed() drops the space left at the
        // edge.
        return (row->enteredBy + u' '
                + QLocale(QLocale::Czech).toString(row->enteredAt, u"d.M.yyyy H:mm"_s))
            .trimmed();
    default:
        return {};
    }
}

QVariant TCanteenCalendarModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case From:
        return u"Od"_s;
    case To:
        return u"Do"_s;
    case Kind:
        return u"Druh"_s;
    case Text:
        return u"Název, důvod"_s;
    case EnteredBy:
        return u"Zapsal"_s;
    default:
        return {};
    }
}

#include "moc_TCanteenCalendarModel.cpp"
