-- The orders to be charged, one row each, for the subsidised-price split.
-- Arguments: 0 the boarder condition on ts (tstravnici), empty for all boarders; 1 the first
-- and 2 the last day (yyyy-mm-dd).
-- An order is charged when one of the boarder's validity periods covers its date and its
-- category has a price row for the course valid on that date (a NULL or zero end is open).
-- Overlapping periods or price rows must not charge an order twice: the latest start wins.
-- The walk needs the rows grouped by boarder, limit period (day or month), course type; inside
-- a type the order decides who gets the subsidy first: date, course order, course, serving
-- point, order.
SELECT r.Objednavka_id, r.Stravnik_id, r.DM, r.Day, r.Mon, r.PocetDot, r.TypChodu, r.DotChod,
       r.PocetKusuDo, r.Kusu, r.KusuC1, r.KusuC2
FROM (
  SELECT o.Objednavka_Id AS Objednavka_id, o.Stravnik_Id AS Stravnik_id,
         IFNULL(k.DM, 0) AS DM, TO_DAYS(o.Datum) AS Day,
         YEAR(o.Datum) * 12 + MONTH(o.Datum) - 1 AS Mon,
         IFNULL(k.PocetDot, 0) AS PocetDot, IFNULL(ch.TypChodu, 0) AS TypChodu,
         IFNULL(c.DotChod, 0) AS DotChod, IFNULL(c.PocetKusuDo, 0) AS PocetKusuDo,
         o.Kusu, o.KusuC1, o.KusuC2, o.Datum, IFNULL(ch.PoradiChodu, 0) AS PoradiChodu,
         o.Chod_Id, o.Vydejna_Id,
         ROW_NUMBER() OVER (PARTITION BY o.Objednavka_Id
                            ORDER BY ts.PlatnostOd DESC, c.PlatnostCenyOd DESC, c.Cenik_Id DESC)
           AS Vyber
  FROM tobjednavky o
  JOIN tstravnici ts ON ts.Stravnik_Id = o.Stravnik_Id
   AND (ts.PlatnostOd IS NULL OR ts.PlatnostOd <= o.Datum)
   AND (ts.PlatnostDo IS NULL OR ts.PlatnostDo = '0000-00-00' OR ts.PlatnostDo >= o.Datum)
  JOIN tkategorie k ON k.Kategorie_Id = ts.Kategorie_Id
  JOIN tcenik c ON c.Kategorie_Id = ts.Kategorie_Id AND c.Chod_Id = o.Chod_Id
   AND (c.PlatnostCenyOd IS NULL OR c.PlatnostCenyOd <= o.Datum)
   AND (c.PlatnostCenyDo IS NULL OR c.PlatnostCenyDo = '0000-00-00' OR c.PlatnostCenyDo >= o.Datum)
  LEFT JOIN tchody ch ON ch.Chod_Id = o.Chod_Id
  WHERE o.Datum BETWEEN '%1:s' AND '%2:s' %0:s
) r
WHERE r.Vyber = 1
ORDER BY r.Stravnik_id, IF(r.DM = 0, r.Day, r.Mon), r.TypChodu, r.Datum, r.PoradiChodu,
         r.Chod_Id, r.Vydejna_Id, r.Objednavka_id
