-- Meals with prices per boarder and course: Stravnik_id, StravJm, StravnikCis, TypChodu, ChodTxt,
-- PocetChodu, the price columns, PocetTyp (the boarder's pieces of the course type) and cenaxtyp
-- (their price).
-- The boarder's category, class and group are those of his validity period covering the order's
-- day (a NULL or zero end is open; overlapping periods end where the next one starts); an order
-- on a day no period covers has none.
-- An order is priced by the price row of the boarder's category for the course valid on its day
-- (overlapping rows end where the next one starts), as the account statement prices it.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 the quantity (tobj.kusuc1 or
-- tobj.kusuc2), 3 a clause ("AND …") over ts.trida_id, ts.kategorie_id, ts.skupina_id,
-- tobj.stravnik_id, tobj.chod_id, tobj.vydejna_id, 4 the price columns (cenazaks, sazbadph,
-- prispzaks, prispxks, dphxks, cenaxks, dxks) and 5 the type columns (cenazatyp, prispzatyp,
-- prispxtyp, cenaxtyp, dxtyp) of the chosen price, each list ending with a comma. A price change in
-- the period gives a row per price.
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
SELECT x.stravnik_id, x.stravjm, x.stravnikcis, x.typchodu, x.chodtxt, x.pocetchodu,
       x.cenazaks, x.sazbadph, x.prispzaks, x.prispxks, x.dphxks, x.cenaxks, x.dxks,
       SUM(x.pocetchodu) OVER (PARTITION BY x.stravnik_id, x.typchodu) AS pocettyp,
       SUM(x.cenaxtyp) OVER (PARTITION BY x.stravnik_id, x.typchodu) AS cenaxtyp
FROM (
  SELECT tobj.Stravnik_Id AS stravnik_id, CONCAT(s.StravnikPrijmeni, ' ', s.StravnikJmeno) AS stravjm,
         MAX(ts.StravnikCis) AS stravnikcis, ch.TypChodu AS typchodu, ch.PoradiChodu AS poradi,
         tobj.Chod_Id AS chod_id, ch.ChodTxt AS chodtxt, %4:s %5:s SUM(%2:s) AS pocetchodu
  FROM tobjednavky tobj
LEFT JOIN ts ON ts.Stravnik_Id = tobj.Stravnik_Id AND tobj.Datum BETWEEN ts.Od AND ts.Do
  JOIN tcen ON tcen.Kategorie_Id = ts.Kategorie_Id AND tcen.Chod_Id = tobj.Chod_Id
   AND tobj.Datum BETWEEN tcen.Od AND tcen.DoPlat
  JOIN tstravnicistat s ON s.Stravnik_Id = tobj.Stravnik_Id
  LEFT JOIN tchody ch ON ch.Chod_Id = tobj.Chod_Id
  WHERE tobj.Datum BETWEEN '%0:s' AND '%1:s' %3:s
  GROUP BY tobj.Stravnik_Id, s.StravnikPrijmeni, s.StravnikJmeno, tobj.Chod_Id, ch.ChodTxt, ch.TypChodu,
           ch.PoradiChodu, tcen.Cenik_Id
  HAVING SUM(%2:s) <> 0
) x
ORDER BY x.stravjm, x.stravnik_id, x.typchodu, x.poradi, x.chod_id, x.cenazaks
