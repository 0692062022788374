-- Subsidised meals per boarder: stravjm, rodcislo, tridatxt, kusu (the pieces at price 1),
-- dotacena (their price 1), prisp (their contribution 1) and stravnikvarsymbol; boarders without
-- such pieces are left out.
-- The boarder's category, class and group are those of his validity period covering the order's
-- day (a NULL or zero end is open; overlapping periods end where the next one starts); an order
-- on a day no period covers has none.
-- An order is priced by the price row of the boarder's category for the course valid on its day
-- (overlapping rows end where the next one starts), as the account statement prices it.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a clause ("AND …") over ts.trida_id,
-- ts.kategorie_id, ts.skupina_id, tobj.stravnik_id, tobj.chod_id, tobj.vydejna_id.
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
SELECT CONCAT(s.StravnikPrijmeni, ' ', s.StravnikJmeno) AS stravjm, s.RodCislo AS rodcislo,
       MAX(t.TridaTxt) AS tridatxt, SUM(tobj.KusuC1) AS kusu,
       ROUND(SUM(tobj.KusuC1 * IFNULL(tcen.Cena1VcetneDPH, 0)), 2) AS dotacena,
       ROUND(SUM(tobj.KusuC1 * IFNULL(tcen.Prisp1VcetneDPH, 0)), 2) AS prisp,
       MAX(ts.StravnikVarSymbol) AS stravnikvarsymbol
FROM tobjednavky tobj
LEFT JOIN ts ON ts.Stravnik_Id = tobj.Stravnik_Id AND tobj.Datum BETWEEN ts.Od AND ts.Do
LEFT JOIN tcen ON tcen.Kategorie_Id = ts.Kategorie_Id AND tcen.Chod_Id = tobj.Chod_Id
 AND tobj.Datum BETWEEN tcen.Od AND tcen.DoPlat
JOIN tstravnicistat s ON s.Stravnik_Id = tobj.Stravnik_Id
LEFT JOIN ttridy t ON t.Trida_Id = ts.Trida_Id
WHERE tobj.Datum BETWEEN '%0:s' AND '%1:s' %2:s
GROUP BY tobj.Stravnik_Id, s.StravnikPrijmeni, s.StravnikJmeno, s.RodCislo
HAVING SUM(tobj.KusuC1) <> 0
ORDER BY stravjm, tobj.Stravnik_Id
