-- The meal counts for the stock keeping: fills pocty_jidel with a row per day, course, dispensing
-- point and category (of the boarder's validity period covering the day, 0 without one; a NULL
-- or zero end is open) with Kusu (pieces ordered) and VydanoKusu (pieces dispensed); rows whose
-- two counts are 0 are left out. The caller deletes the days first, in the same transaction.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd).
INSERT INTO pocty_jidel (Datum, Chod_Id, Vydejna_Id, Kategorie_Id, Kusu, VydanoKusu)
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
SELECT tobj.Datum, tobj.Chod_Id, tobj.Vydejna_Id, IFNULL(ts.Kategorie_Id, 0), SUM(tobj.Kusu),
       SUM(tobj.VydanoKusu)
FROM tobjednavky tobj
LEFT JOIN ts ON ts.Stravnik_Id = tobj.Stravnik_Id AND tobj.Datum BETWEEN ts.Od AND ts.Do
WHERE tobj.Datum BETWEEN '%0:s' AND '%1:s'
GROUP BY tobj.Datum, tobj.Chod_Id, tobj.Vydejna_Id, IFNULL(ts.Kategorie_Id, 0)
HAVING SUM(tobj.Kusu) <> 0 OR SUM(tobj.VydanoKusu) <> 0
