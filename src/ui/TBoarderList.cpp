/*
 * Builds the boarder list statement from fixed lines, filling two blank lines with an optional
 * prefix search on a chosen column and a validity test for the chosen month. The static tables
 * give the search and grid columns. TPeriodMonth steps a month and year within a bounded range.
 */
#include "TBoarderList.h"

#include "base/TextRoutines.h"
#include "data/TFormat.h"

using namespace Qt::StringLiterals;

// Each caption stands at the same position as its column in SearchColumns, and Statement picks the
// column by that position, so the two lists must change together.
const QStringList &TBoarderList::SearchCaptions()
{
    static const QStringList captions = {u"Příjmení"_s, u"Jméno"_s,  u"Kategorie"_s,
                                         u"Skupina"_s,  u"Třída"_s,  u"Ulice"_s,
                                         u"Město"_s,    u"PSČ"_s,    u"ID Strávníka"_s};
    return captions;
}

const QStringList &TBoarderList::SearchColumns()
{
    static const QStringList columns = {u"StravnikPrijmeni"_s,   u"StravnikJmeno"_s,
                                        u"KategorieTxt"_s,       u"SkupinaTxt"_s,
                                        u"TridaTxt"_s,           u"StravnikUliceCislo"_s,
                                        u"StravnikMesto"_s,      u"StravnikPSC"_s,
                                        u"TS.Stravnik_Id"_s};
    return columns;
}

const QList<std::pair<QString, QString>> &TBoarderList::GridColumns()
{
    static const QList<std::pair<QString, QString>> columns = {
        {u"StravnikPrijmeni"_s, u"Příjmení"_s},    {u"StravnikJmeno"_s, u"Jméno"_s},
        {u"StravnikVarSymbol"_s, u"V.symbol"_s},   {u"KategorieTxt"_s, u"Kategorie"_s},
        {u"SkupinaTxt"_s, u"Skupina"_s},           {u"TridaTxt"_s, u"Třída"_s},
        {u"CipPoradCislo"_s, u"Číslo média"_s},    {u"CipKod"_s, u"Kód média"_s},
        {u"CStav"_s, u"S"_s},                      {u"StravnikCis"_s, u"Osobní"_s},
        {u"Stravnik_Id"_s, u"ID"_s},               {u"StravnikCisloUctu"_s, u"Číslo účtu"_s},
        {u"StravnikUliceCislo"_s, u"Ulice"_s},     {u"StravnikMesto"_s, u"Město"_s},
        {u"StravnikPSC"_s, u"PSČ"_s},
    };
    return columns;
}

// The two trailing empty strings are the lines SearchLine and PeriodLine replace; nothing follows
// them, so the period condition ends the WHERE clause.
QStringList TBoarderList::StatementLines()
{
    return {
        u"SELECT TS.Stravnik_Id, TS.StravnikCis, TS.Cip_id, TSS.StravnikPrijmeni, TSS.StravnikJmeno,"_s,
        u"  TS.StravnikUliceCislo, TS.StravnikMesto, TS.StravnikPSC, TS.StravnikCisloUctu, TS.StravnikKodBanky,"_s,
        u"  TS.StravnikVarSymbol, TK.KategorieTxt, TSK.SkupinaTxt, TT.TridaTxt, TS.Stravnici_Id, TC.CipKod,"_s,
        u"  TC.CipPoradCislo, IF(CipStav = 2, UPPER(\"B\"), NULL) AS CStav, TSS.defaultVydejna"_s,
        u"FROM tstravnici TS LEFT JOIN tstravnicistat TSS ON TSS.Stravnik_Id = TS.Stravnik_Id"_s,
        u"  LEFT JOIN tkategorie TK ON TK.Kategorie_Id = TS.Kategorie_Id LEFT JOIN tskupiny TSK ON TSK.Skupina_Id = TS.Skupina_Id LEFT JOIN ttridy TT ON TT.Trida_Id = TS.Trida_Id LEFT JOIN tcipy TC ON TC.Cip_Id = TS.Cip_Id"_s,
        QString(),
        QString(),
    };
}

QString TBoarderList::Statement(const QDate &periodDate, int searchColumn, const QString &searchText)
{
    QStringList lines = StatementLines();
    // Example: a date in February 2024 gives first 2024-02-01 and last 2024-02-29, since addMonths
    // followed by addDays(-1) follows each month's length.
    const QDate first(periodDate.year(), periodDate.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    if (!searchText.isEmpty()) {
        // A position outside the list falls back to the first column, the surname.
        const QString column = SearchColumns().value(searchColumn, SearchColumns().first());
        // The line ends in AND so that the period condition on the next line joins it.
        lines[SearchLine] = FormatSql(u"WHERE %0:s LIKE \"%1:s%%\" AND"_s, {TSqlFragment{column}, searchText});
    } else {
        lines[SearchLine] = u"WHERE"_s;
    }
    // A row counts when it starts by the month's last day and ends on or after its first day, or
    // has no end (NULL or the zero date); for March 2024 that is PlatnostOd <= 2024-03-31 and
    // PlatnostDo >= 2024-03-01.
    lines[PeriodLine] = FormatSql(u"(TS.PlatnostOd <= \"%s\") AND ((TS.PlatnostDo >= \"%s\")OR(TS.PlatnostDo IS NULL)"
                         "OR(TS.PlatnostDo = \"0000-00-00\"))"_s,
                         {SqlDate(last), SqlDate(first)});
    return lines.join(u"\r\n"_s);
}

QDate TBoarderList::PeriodDate(int month, int year)
{
    return ReadShortDate(u"1.%1.%2"_s.arg(month).arg(year));
}

bool TPeriodMonth::Previous()
{
    // January of the first year, or any January before it, is the lower end: month and year stay
    // unchanged.
    if (m_month == 1 && m_year <= FirstYear)
        return false;
    // Stepping back from January wraps to December of the previous year.
    if (--m_month < 1) {
        m_month = 12;
        --m_year;
    }
    return true;
}

bool TPeriodMonth::Next()
{
    // December of the last year, or any December after it, is the upper end: nothing changes.
    if (m_month == 12 && m_year >= LastYear)
        return false;
    if (++m_month > 12) {
        m_month = 1;
        ++m_year;
    }
    return true;
}
