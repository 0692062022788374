-- The course totals under the name lists: TypChodu, ChodTxt, PocetChodu and PocetChoduCel (the
-- quantity of the course type).
-- The boarder's category, class and group are those of his validity period covering the order's
-- day (a NULL or zero end is open; overlapping periods end where the next one starts); an order
-- on a day no period covers has none.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 the quantity expression over tobj
-- (tobj.kusu, tobj.vydanokusu, (tobj.kusu - tobj.vydanokusu)), 3 a clause ("AND …") over
-- ts.trida_id, ts.kategorie_id, ts.skupina_id, tobj.stravnik_id, tobj.chod_id, tobj.vydejna_id.
-- Rows whose quantity is 0 are left out.
WITH ts AS (
  SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id, Trida_Id, Skupina_Id, StravnikVarSymbol, StravnikCis,
         Cip_Id, ZpusobPlatbyMenu_Id, Od,
         CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Stravnik_Id ORDER BY Od, Stravnici_Id)
                               - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
  FROM (
    SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id, Trida_Id, Skupina_Id, StravnikVarSymbol, StravnikCis,
           Cip_Id, ZpusobPlatbyMenu_Id,
           CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
           CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
    FROM tstravnici
  ) p
)
SELECT ch.TypChodu AS typchodu, ch.ChodTxt AS chodtxt, SUM(%2:s) AS pocetchodu,
       SUM(SUM(%2:s)) OVER (PARTITION BY ch.TypChodu) AS pocetchoducel
FROM tobjednavky tobj
LEFT JOIN ts ON ts.Stravnik_Id = tobj.Stravnik_Id AND tobj.Datum BETWEEN ts.Od AND ts.Do
LEFT JOIN tchody ch ON ch.Chod_Id = tobj.Chod_Id
WHERE tobj.Datum BETWEEN '%0:s' AND '%1:s' %3:s
GROUP BY tobj.Chod_Id, ch.ChodTxt, ch.TypChodu, ch.PoradiChodu
HAVING SUM(%2:s) <> 0
ORDER BY ch.TypChodu, ch.PoradiChodu, tobj.Chod_Id
