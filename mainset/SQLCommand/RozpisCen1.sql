-- The orders to be charged, one row each, for the subsidised-price split.
-- Arguments: 0 a boarder condition on ts.stravnik_id ("and (...)"), empty for all boarders;
-- 1 the first and 2 the last day (yyyy-mm-dd).
-- An order is charged when one of the boarder's validity periods covers its date and the
-- period's category has a price row for the course valid on that date; a NULL or zero end is
-- open. Periods or price rows that overlap end where the next one starts, so an order is charged
-- once, by the one that started last.
-- The walk needs the rows grouped by boarder, limit period (day or month by DM) and course type;
-- inside a type the order decides who gets the subsidy first: date, course order, course,
-- serving point, order.
-- The orders are read first, by their date or boarder; the small tables are joined to them.
SELECT STRAIGHT_JOIN
       o.Objednavka_Id AS Objednavka_id, o.Stravnik_Id AS Stravnik_id, p.DM,
       TO_DAYS(o.Datum) AS Day, YEAR(o.Datum) * 12 + MONTH(o.Datum) - 1 AS Mon, p.PocetDot,
       p.TypChodu, p.DotChod, p.PocetKusuDo, o.Kusu, o.KusuC1, o.KusuC2
FROM tobjednavky o
JOIN (
  SELECT Stravnik_Id, Kategorie_Id, Od,
         CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Stravnik_Id ORDER BY Od, Stravnici_Id)
                          - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
  FROM (
    SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id,
           CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
           CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
    FROM tstravnici
  ) periods
) ts ON ts.Stravnik_Id = o.Stravnik_Id AND o.Datum BETWEEN ts.Od AND ts.Do
JOIN (
  SELECT Kategorie_Id, Chod_Id, DM, PocetDot, TypChodu, PoradiChodu, DotChod, PocetKusuDo, Od,
         CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Kategorie_Id, Chod_Id ORDER BY Od, Cenik_Id)
                          - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
  FROM (
    SELECT c.Cenik_Id, c.Kategorie_Id, c.Chod_Id, IFNULL(k.DM, 0) AS DM,
           IFNULL(k.PocetDot, 0) AS PocetDot, IFNULL(ch.TypChodu, 0) AS TypChodu,
           IFNULL(ch.PoradiChodu, 0) AS PoradiChodu, IFNULL(c.DotChod, 0) AS DotChod,
           IFNULL(c.PocetKusuDo, 0) AS PocetKusuDo,
           IF(c.PlatnostCenyOd IS NULL OR c.PlatnostCenyOd = '0000-00-00', '1000-01-01',
              c.PlatnostCenyOd) AS Od,
           IF(c.PlatnostCenyDo IS NULL OR c.PlatnostCenyDo = '0000-00-00', '9999-12-31',
              c.PlatnostCenyDo) AS Do
    FROM tcenik c
    JOIN tkategorie k ON k.Kategorie_Id = c.Kategorie_Id
    LEFT JOIN tchody ch ON ch.Chod_Id = c.Chod_Id
  ) prices
) p ON p.Kategorie_Id = ts.Kategorie_Id AND p.Chod_Id = o.Chod_Id
   AND o.Datum BETWEEN p.Od AND p.Do
WHERE o.Datum BETWEEN '%1:s' AND '%2:s' %0:s
ORDER BY o.Stravnik_Id, IF(p.DM = 0, TO_DAYS(o.Datum), YEAR(o.Datum) * 12 + MONTH(o.Datum) - 1),
         p.TypChodu, o.Datum, p.PoradiChodu, o.Chod_Id, o.Vydejna_Id, o.Objednavka_Id
