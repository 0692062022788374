#include "TCanteenGenerator.h"

#include "data/SqlRoutines.h"
#include "data/TTransaction.h"

using namespace Qt::StringLiterals;

bool TCanteenGenerator::Fill(const TSize &size)
{
    const QDate first(size.firstMonth.year(), size.firstMonth.month(), 1);
    const QDate last = first.addMonths(size.months).addDays(-1);
    TTransaction transaction;
    const QStringList statements = {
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
    for (const QString &statement : statements)
        ok = ExecSQL(statement) >= 0 && ok;
    return transaction.Commit() && ok;
}
