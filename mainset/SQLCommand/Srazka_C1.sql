-- The deductions to book without subsidies: as "Srazka", but every piece at price 1, as the
-- account prices orders then.
-- The boarder's category, class and group are those of his validity period covering the order's
-- day (a NULL or zero end is open; overlapping periods end where the next one starts); an order
-- on a day no period covers is not charged, as on the account.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 conditions (" AND ts.kategorie_id =
-- …", " AND ts.skupina_id = …") or nothing.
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
), tcen AS (
  SELECT r.*,
         CAST(LEAST(r.Do, IFNULL(LEAD(r.Od) OVER (PARTITION BY r.Kategorie_Id, r.Chod_Id ORDER BY r.Od, r.Cenik_Id)
                                 - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS DoPlat
  FROM (
    SELECT c.*,
           CAST(IF(c.PlatnostCenyOd IS NULL OR c.PlatnostCenyOd = '0000-00-00', '1000-01-01',
                   c.PlatnostCenyOd) AS DATE) AS Od,
           CAST(IF(c.PlatnostCenyDo IS NULL OR c.PlatnostCenyDo = '0000-00-00', '9999-12-31',
                   c.PlatnostCenyDo) AS DATE) AS Do
    FROM tcenik c
  ) r
)
SELECT tobj.Stravnik_Id AS stravnik_id, MAX(ts.StravnikVarSymbol) AS stravnikvarsymbol,
       ROUND(SUM(tobj.Kusu * IFNULL(tcen.Cena1VcetneDPH, 0)), 2) AS platbacelkem
FROM tobjednavky tobj
JOIN ts ON ts.Stravnik_Id = tobj.Stravnik_Id AND tobj.Datum BETWEEN ts.Od AND ts.Do
LEFT JOIN tcen ON tcen.Kategorie_Id = ts.Kategorie_Id AND tcen.Chod_Id = tobj.Chod_Id
 AND tobj.Datum BETWEEN tcen.Od AND tcen.DoPlat
WHERE tobj.Datum BETWEEN '%0:s' AND '%1:s' AND tobj.Kusu <> 0 %2:s
GROUP BY tobj.Stravnik_Id
HAVING platbacelkem <> 0
ORDER BY stravnikvarsymbol, tobj.Stravnik_Id
