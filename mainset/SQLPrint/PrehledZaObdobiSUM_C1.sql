-- The sums of the period overview per payment method, course and price over all categories:
-- Zpusob (the method's text), ChodTxt, Cena1VcetneDPH, PocetChodu, CelkemBezDPH, Cena1DPH (rate),
-- CelkemDPH and Celkem.
-- Work without subsidies: every piece at price 1 with its rate.
-- The boarder's category, class and group are those of his validity period covering the order's
-- day (a NULL or zero end is open; overlapping periods end where the next one starts); an order
-- on a day no period covers has none.
-- An order is priced by the price row of the boarder's category for the course valid on its day
-- (overlapping rows end where the next one starts), as the account statement prices it.
-- The VAT is contained in the price: per row of one price and rate, the tax is the total times
-- rate / (100 + rate) rounded to hellers and the base the total minus the tax.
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
SELECT z.ZpusobPlatbyTxt AS zpusob, ch.ChodTxt AS chodtxt, r.cena AS cena1vcetnedph,
       SUM(r.kusu) AS pocetchodu,
       ROUND(SUM(r.kusu) * r.cena, 2) - ROUND(SUM(r.kusu) * r.cena * r.sazba / (100 + r.sazba), 2) AS celkembezdph,
       r.sazba AS cena1dph, ROUND(SUM(r.kusu) * r.cena * r.sazba / (100 + r.sazba), 2) AS celkemdph,
       ROUND(SUM(r.kusu) * r.cena, 2) AS celkem
FROM (
    SELECT tobj.Kusu AS kusu, IFNULL(tcen.Cena1VcetneDPH, 0) AS cena, IFNULL(tcen.Cena1DPH, 0) AS sazba,
           tobj.Chod_Id AS chod_id, ts.Kategorie_Id AS kategorie_id, ts.ZpusobPlatbyMenu_Id AS zpusob_id
    FROM tobjednavky tobj
LEFT JOIN ts ON ts.Stravnik_Id = tobj.Stravnik_Id AND tobj.Datum BETWEEN ts.Od AND ts.Do
    LEFT JOIN tcen ON tcen.Kategorie_Id = ts.Kategorie_Id AND tcen.Chod_Id = tobj.Chod_Id
 AND tobj.Datum BETWEEN tcen.Od AND tcen.DoPlat
    WHERE tobj.Datum BETWEEN '%0:s' AND '%1:s' AND tobj.Kusu <> 0
) r
LEFT JOIN tzpusobplatby z ON z.ZpusobPlatby_Id = r.zpusob_id
LEFT JOIN tchody ch ON ch.Chod_Id = r.chod_id
WHERE r.kusu <> 0
GROUP BY r.zpusob_id, z.ZpusobPlatbyTxt, r.chod_id, ch.ChodTxt, ch.PoradiChodu, r.cena, r.sazba
ORDER BY z.ZpusobPlatbyTxt, r.zpusob_id, ch.PoradiChodu, r.chod_id, r.cena
