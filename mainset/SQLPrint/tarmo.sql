-- The customer overview: per boarder with orders in the period stravnik_id, StravJm,
-- stravnikvarsymbol and Castka, the meals ordered in the period at their price (KusuC1 pieces at
-- price 1, the others at price 2, as the account's "Objednáno"), rounded to hellers; only boarders
-- whose value is not 0. Also read by the payroll export (source Tarmo).
-- The boarder's category, class and group are those of his validity period covering the order's
-- day (a NULL or zero end is open; overlapping periods end where the next one starts); an order
-- on a day no period covers has none.
-- An order is priced by the price row of the boarder's category for the course valid on its day
-- (overlapping rows end where the next one starts), as the account statement prices it.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd).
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
SELECT tobj.Stravnik_Id AS stravnik_id, CONCAT(s.StravnikPrijmeni, ' ', s.StravnikJmeno) AS stravjm,
       MAX(ts.StravnikVarSymbol) AS stravnikvarsymbol,
       ROUND(SUM(LEAST(tobj.KusuC1, tobj.Kusu) * IFNULL(tcen.Cena1VcetneDPH, 0)
                 + (tobj.Kusu - LEAST(tobj.KusuC1, tobj.Kusu)) * IFNULL(tcen.Cena2VcetneDPH, 0)), 2) AS castka
FROM tobjednavky tobj
LEFT JOIN ts ON ts.Stravnik_Id = tobj.Stravnik_Id AND tobj.Datum BETWEEN ts.Od AND ts.Do
LEFT JOIN tcen ON tcen.Kategorie_Id = ts.Kategorie_Id AND tcen.Chod_Id = tobj.Chod_Id
 AND tobj.Datum BETWEEN tcen.Od AND tcen.DoPlat
JOIN tstravnicistat s ON s.Stravnik_Id = tobj.Stravnik_Id
WHERE tobj.Datum BETWEEN '%0:s' AND '%1:s' AND tobj.Kusu <> 0
GROUP BY tobj.Stravnik_Id, s.StravnikPrijmeni, s.StravnikJmeno
HAVING castka <> 0
ORDER BY stravjm, tobj.Stravnik_Id
