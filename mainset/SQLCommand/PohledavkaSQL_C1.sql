-- What the boarder owes for the meals ordered in a period, one row per course and price: pieces,
-- unit price with VAT and total at price 1 and at price 2, and the grand total. A course whose
-- price changes in the period gives one row for each price, so the totals add up to Objed1DPH of
-- KontoSQL.
-- Arguments: 0 the boarder, 1 the first and 2 the last day (yyyy-mm-dd).
-- Which price values an order: the price row of the boarder's category for the course that is
-- valid on the order's day (so a price change in the middle of a month charges the days before
-- it at the old price and the days from it on at the new one), and only when one of the
-- boarder's validity periods covers that day (the period gives the category; a NULL or zero end
-- is open). Periods or price rows that overlap end where the next one starts, as in the
-- subsidised-price split, so every order is charged once and exactly the orders the split
-- splits are charged.
-- Work without subsidies: every piece is charged at price 1.
SELECT ch.ChodTxt, SUM(o.Kusu) AS Pocet1, i.C1 AS Cena1VcetneDPH,
       ROUND(SUM(o.Kusu) * i.C1, 2) AS Celkem1,
       0 AS Pocet2, i.C2 AS Cena2VcetneDPH,
       0 AS Celkem2,
       ROUND(SUM(o.Kusu * i.C1), 2) AS CelkemCel
FROM (SELECT v.Stravnik_Id AS SOd, v.Stravnik_Id AS SDo, pe.Chod_Id, pe.Chod_Id AS ChodDo,
          pe.Cena1 AS C1, pe.Cena2 AS C2,
          CAST(GREATEST(pe.Od, v.Od, '%1:s') AS DATE) AS Od, CAST(LEAST(pe.Do, v.Do, '%2:s') AS DATE) AS Do
   FROM (
     SELECT Stravnik_Id, Kategorie_Id, Od,
            CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (ORDER BY Od, Stravnici_Id) - INTERVAL 1 DAY,
                                  '9999-12-31')) AS DATE) AS Do
     FROM (
       SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id,
              CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
              CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
       FROM tstravnici WHERE Stravnik_Id = %0:d
     ) periods
   ) v
   JOIN (
     SELECT Kategorie_Id, Chod_Id, Cena1, Cena2, Od,
            CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Kategorie_Id, Chod_Id ORDER BY Od, Cenik_Id)
                                  - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
     FROM (
       SELECT c.Cenik_Id, c.Kategorie_Id, c.Chod_Id,
              IFNULL(c.Cena1VcetneDPH, 0) AS Cena1, IFNULL(c.Cena2VcetneDPH, 0) AS Cena2,
              CAST(IF(c.PlatnostCenyOd IS NULL OR c.PlatnostCenyOd = '0000-00-00', '1000-01-01',
                      c.PlatnostCenyOd) AS DATE) AS Od,
              CAST(IF(c.PlatnostCenyDo IS NULL OR c.PlatnostCenyDo = '0000-00-00', '9999-12-31',
                      c.PlatnostCenyDo) AS DATE) AS Do
       FROM tcenik c JOIN tkategorie k ON k.Kategorie_Id = c.Kategorie_Id
       WHERE c.Kategorie_Id IN (SELECT Kategorie_Id FROM tstravnici WHERE Stravnik_Id = %0:d)
     ) pricerows
   ) pe ON pe.Kategorie_Id = v.Kategorie_Id
   WHERE CAST(GREATEST(pe.Od, v.Od, '%1:s') AS DATE) <= CAST(LEAST(pe.Do, v.Do, '%2:s') AS DATE)) i
STRAIGHT_JOIN tobjednavky o
  ON o.Stravnik_Id BETWEEN i.SOd AND i.SDo AND o.Chod_Id BETWEEN i.Chod_Id AND i.ChodDo
  AND o.Datum BETWEEN i.Od AND i.Do
LEFT JOIN tchody ch ON ch.Chod_Id = i.Chod_Id
GROUP BY IFNULL(ch.PoradiChodu, 0), i.Chod_Id, ch.ChodTxt, i.C1, i.C2
HAVING SUM(o.Kusu) <> 0
ORDER BY IFNULL(ch.PoradiChodu, 0), i.Chod_Id, i.C1, i.C2
