-- Meal counts per day and course: Datum, ChodTxt, Kusu.
-- The boarder's category, class and group are those of his validity period covering the order's
-- day (a NULL or zero end is open; overlapping periods end where the next one starts); an order
-- on a day no period covers has none.
-- Only orders with pieces count. Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a
-- clause ("AND …") over ts.kategorie_id, ts.trida_id, ts.skupina_id and tobj.vydejna_id.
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
SELECT tobj.Datum AS datum, ch.ChodTxt AS chodtxt, SUM(tobj.Kusu) AS kusu
FROM tobjednavky tobj
LEFT JOIN ts ON ts.Stravnik_Id = tobj.Stravnik_Id AND tobj.Datum BETWEEN ts.Od AND ts.Do
LEFT JOIN tchody ch ON ch.Chod_Id = tobj.Chod_Id
WHERE tobj.Datum BETWEEN '%0:s' AND '%1:s' AND tobj.Kusu <> 0 %2:s
GROUP BY tobj.Datum, tobj.Chod_Id, ch.ChodTxt, ch.PoradiChodu
ORDER BY tobj.Datum, ch.PoradiChodu, tobj.Chod_Id
