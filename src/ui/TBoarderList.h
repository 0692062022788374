#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The boarder list of the main window: one row per validity period valid in the chosen month,
// optionally narrowed to rows whose chosen column begins with a search text. The statement
// keeps two lines open for the condition, filled before each load.
class TBoarderList
{
public:
    // The search columns in the order of the "Sloupec :" list.
    static const QStringList &SearchCaptions();
    static const QStringList &SearchColumns();
    // The grid's columns: field and title.
    static const QList<std::pair<QString, QString>> &GridColumns();

    // The statement's lines left blank for the condition: the search, then the month.
    static constexpr int SearchLine = 6;
    static constexpr int PeriodLine = 7;
    // The statement lines with the two condition lines left blank.
    static QStringList StatementLines();
    // The statement for the month of `periodDate` and the search (column position, text).
    static QString Statement(const QDate &periodDate, int searchColumn, const QString &searchText);

    // The first day of the month: "1." + month + "." + year read as day.month.year.
    static QDate PeriodDate(int month, int year);
};

// The month and year of the period group: moves one month back or forth within 2003 to 2100.
class TPeriodMonth
{
public:
    static constexpr int FirstYear = 2003;
    static constexpr int LastYear = 2100;

    TPeriodMonth(int month, int year) : m_month(month), m_year(year) {}
    int Month() const { return m_month; }
    int Year() const { return m_year; }
    QDate PeriodDate() const { return TBoarderList::PeriodDate(m_month, m_year); }
    // False (and no change) at the ends of the range.
    bool Previous();
    bool Next();

private:
    int m_month;
    int m_year;
};
