/*
 * Generates the benchmark canteen as a fixed list of SQL statements run inside one transaction.
 * Code lists are inserted as literal rows, while boarders, chips, validity periods and orders are
 * produced on the server by recursive number and day generators. The plain variant is built inline
 * in Fill. The price-list variant comes from PriceListStatements, which has the same shape but
 * adds course limits, a price list in two periods and several kinds of orders. Every statement is
 * run even after one fails, and Fill's result combines all of their results with the commit.
 */
#include "TCanteenGenerator.h"

#include "data/SqlRoutines.h"
#include "data/TTransaction.h"

using namespace Qt::StringLiterals;

bool TCanteenGenerator::Fill(const TSize &size)
{
    // The range runs from the first day of firstMonth to the last day before the month that lies
    // `months` later. For example, January 2026 with 12 months gives first 2026-01-01 and last
    // 2027-01-01 minus one day, 2026-12-31.
    const QDate first(size.firstMonth.year(), size.firstMonth.month(), 1);
    const QDate last = first.addMonths(size.months).addDays(-1);
    TTransaction transaction;
    // In the plain variant boarder ids run from 1 to boarders. Every tenth boarder gets chip id 0
    // instead of a chip of their own, categories alternate between 1 and 2 by id parity, and each
    // period starts a year before the range with no end. Each boarder orders on every day Monday
    // to Friday (WEEKDAY below 5), course 1 or 2 by the parity of id plus day of month.
    const QStringList statements = size.priceList ? PriceListStatements(size, first, last) : QStringList{
        // The server stops recursive row generators at 1000 rounds unless told otherwise.
        u"SET SESSION max_recursive_iterations = 10000000"_s,
        u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, ZkrK) VALUES (1, 'Žáci', 'Z'), (2, 'Zaměstnanci', 'ZAM')"_s,
        u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, TypChodu) VALUES (1, 'Oběd 1', 'O1', 1), (2, 'Oběd 2', 'O2', 1)"_s,
        u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (1, 'Skupina')"_s,
        u"INSERT INTO ttridy (Trida_Id, TridaTxt) VALUES (1, 'Třída')"_s,
        FormatSql(u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "
                  "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %0:d) "
                  "SELECT i, CONCAT(ELT(1 + i %% 8, 'Novák', 'Dvořák', 'Černý', 'Procházka', 'Kučera', "
                  "'Veselý', 'Horák', 'Němec'), ' ', i), ELT(1 + i %% 5, 'Jan', 'Eva', 'Petr', 'Anna', 'Ota') FROM n"_s,
                  {size.boarders}),
        FormatSql(u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) "
                  "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %0:d) "
                  "SELECT i, LPAD(HEX(i * 7919), 10, '0'), LPAD(i, 8, '0'), 0 FROM n"_s,
                  {size.boarders}),
        FormatSql(u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, StravnikCis, StravnikVarSymbol, "
                  "Kategorie_Id, Skupina_Id, Trida_Id, Cip_Id, Vydejna_Id) "
                  "SELECT Stravnik_Id, '%0:s', NULL, 1000 + Stravnik_Id, CAST(900000 + Stravnik_Id AS CHAR), "
                  "1 + Stravnik_Id %% 2, 1, 1, IF(Stravnik_Id %% 10 = 0, 0, Stravnik_Id), 1 FROM tstravnicistat"_s,
                  {first.addYears(-1)}),
        FormatSql(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu, KusuC1, VydanoKusu) "
                  "WITH RECURSIVE d (day) AS (SELECT DATE('%0:s') UNION ALL SELECT day + INTERVAL 1 DAY FROM d "
                  "WHERE day < '%1:s') "
                  "SELECT t.Stravnik_Id, d.day, 1 + (t.Stravnik_Id + DAYOFMONTH(d.day)) %% 2, 1, 1, 1, 1 "
                  "FROM tstravnici t JOIN d WHERE WEEKDAY(d.day) < 5"_s,
                  {first, last}),
    };
    bool ok = true;
    // ExecSQL stands before `&& ok`, so a failed statement does not short-circuit the remaining
    // ones; a negative result marks the failure.
    for (const QString &statement : statements)
        ok = ExecSQL(statement) >= 0 && ok;
    // The commit is attempted even after a failed statement; success needs both the commit and
    // every statement.
    return transaction.Commit() && ok;
}

QStringList TCanteenGenerator::PriceListStatements(const TSize &size, const QDate &first,
                                                   const QDate &last)
{
    // The price list changes in the middle of the range: rows up to the day before, and open
    // rows (ended by NULL) from then on.
    const QDate change = first.addMonths(qMax(1, size.months / 2));
    // Each generator head keeps its own placeholder numbers and is concatenated in front of a
    // SELECT formatted with that statement's arguments: numbers takes the boarder count, and days
    // takes the first and last day.
    const QString numbers =
        u"WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %0:d) "_s;
    const QString days =
        u"WITH RECURSIVE d (day) AS (SELECT DATE('%0:s') UNION ALL SELECT day + INTERVAL 1 DAY "
        "FROM d WHERE day < '%1:s') "_s;
    // The price list is the cross product of all five categories, all five courses and the two
    // periods, 50 rows. With 12 months from January, the change falls on 1 July: the first period
    // runs from a year before the range to 30 June, and the open one from 1 July with every price
    // 3 higher, so course 3 costs 35 and then 38 at its first price. Only lunches in category 2
    // allow two subsidised pieces. Boarders cycle through categories 1 to 5 by id modulo 5, and
    // every tenth gets chip id 0.
    return {
        u"SET SESSION max_recursive_iterations = 10000000"_s,
        // Pupils: one subsidised lunch a day; older pupils two pieces a day; employees 22 a
        // month; pensioners 10 a month; guests none.
        u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, ZkrK, PocetDot, DM) VALUES "
        "(1, 'Žáci 7-10 let', 'Z1', 1, 0), (2, 'Žáci 11-15 let', 'Z2', 2, 0), "
        "(3, 'Zaměstnanci', 'ZAM', 22, 1), (4, 'Důchodci', 'DUCH', 10, 1), (5, 'Cizí strávníci', 'CIZ', 0, 0)"_s,
        u"INSERT INTO tchody (Chod_Id, ChodTxt, ZkratkaChodu, PoradiChodu, TypChodu) VALUES "
        "(1, 'Oběd 1', 'O1', 1, 1), (2, 'Oběd 2', 'O2', 2, 1), (3, 'Polévka', 'Pol', 3, 2), "
        "(4, 'Svačina', 'Sv', 4, 3), (5, 'Večeře', 'Več', 5, 4)"_s,
        u"INSERT INTO tskupiny (Skupina_Id, SkupinaTxt) VALUES (1, 'Skupina')"_s,
        u"INSERT INTO ttridy (Trida_Id, TridaTxt) VALUES (1, 'Třída')"_s,
        u"INSERT INTO tkategchody (Kategorie_Id, Chod_Id) SELECT k.Kategorie_Id, c.Chod_Id FROM tkategorie k JOIN tchody c"_s,
        // Lunches one subsidised piece per type, the soup one, the snack never subsidised.
        FormatSql(u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, Cena1VcetneDPH, "
                  "Cena2VcetneDPH, DotChod, PocetKusu, PocetKusuDo) "
                  "SELECT k.Kategorie_Id, c.Chod_Id, p.od, p.do, 20 + 5 * c.Chod_Id + p.plus, 60 + 10 * c.Chod_Id + p.plus, "
                  "IF(c.Chod_Id = 4, 0, 1), 0, IF(c.Chod_Id = 3, 1, IF(c.Chod_Id = 4, 0, 1 + (k.Kategorie_Id = 2))) "
                  "FROM tkategorie k JOIN tchody c JOIN (SELECT DATE('%0:s') AS od, DATE('%1:s') AS do, 0 AS plus "
                  "UNION ALL SELECT DATE('%2:s'), NULL, 3) p"_s,
                  {first.addYears(-1), change.addDays(-1), change}),
        FormatSql(u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) "_s + numbers
                      + u"SELECT i, CONCAT(ELT(1 + i %% 8, 'Novák', 'Dvořák', 'Černý', 'Procházka', 'Kučera', "
                        "'Veselý', 'Horák', 'Němec'), ' ', i), ELT(1 + i %% 5, 'Jan', 'Eva', 'Petr', 'Anna', 'Ota') FROM n"_s,
                  {size.boarders}),
        FormatSql(u"INSERT INTO tcipy (Cip_Id, CipKod, CipPoradCislo, CipStav) "_s + numbers
                      + u"SELECT i, LPAD(HEX(i * 7919), 10, '0'), LPAD(i, 8, '0'), 0 FROM n"_s,
                  {size.boarders}),
        FormatSql(u"INSERT INTO tstravnici (Stravnik_Id, PlatnostOd, PlatnostDo, StravnikCis, StravnikVarSymbol, "
                  "Kategorie_Id, Skupina_Id, Trida_Id, Cip_Id, Vydejna_Id) "
                  "SELECT Stravnik_Id, '%0:s', NULL, 1000 + Stravnik_Id, CAST(900000 + Stravnik_Id AS CHAR), "
                  "1 + Stravnik_Id %% 5, 1, 1, IF(Stravnik_Id %% 10 = 0, 0, Stravnik_Id), 1 FROM tstravnicistat"_s,
                  {first.addYears(-1)}),
        // A lunch every working day (some employees take two pieces), a soup on three days of
        // five, a snack on two of five, a dinner for pensioners on Fridays.
        FormatSql(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) "_s + days
                      + u"SELECT t.Stravnik_Id, d.day, 1 + (t.Stravnik_Id + DAYOFMONTH(d.day)) %% 2, 1, "
                        "IF(t.Kategorie_Id = 3 AND (t.Stravnik_Id + DAYOFMONTH(d.day)) %% 7 = 0, 2, 1) "
                        "FROM tstravnici t JOIN d WHERE WEEKDAY(d.day) < 5"_s,
                  {first, last}),
        FormatSql(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) "_s + days
                      + u"SELECT t.Stravnik_Id, d.day, 3, 1, 1 FROM tstravnici t JOIN d "
                        "WHERE WEEKDAY(d.day) < 5 AND (t.Stravnik_Id + DAYOFMONTH(d.day)) %% 5 < 3"_s,
                  {first, last}),
        FormatSql(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) "_s + days
                      + u"SELECT t.Stravnik_Id, d.day, 4, 1, 1 FROM tstravnici t JOIN d "
                        "WHERE WEEKDAY(d.day) < 5 AND (t.Stravnik_Id * 7 + DAYOFMONTH(d.day)) %% 5 < 2"_s,
                  {first, last}),
        FormatSql(u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu) "_s + days
                      + u"SELECT t.Stravnik_Id, d.day, 5, 1, 1 FROM tstravnici t JOIN d "
                        "WHERE WEEKDAY(d.day) = 4 AND t.Kategorie_Id = 4"_s,
                  {first, last}),
    };
}
