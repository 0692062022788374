-- The account of a boarder for a period: ZustatekKonta (brought forward to the first day),
-- Objed1DPH (meals ordered in the period, with VAT), Castka (account payments of the period) and
-- Zustatek = ZustatekKonta - Objed1DPH + Castka.
-- Arguments: 0 the boarder (returned as Stravnik_Id); ordered: 1 the boarder, 2 the first and
-- 3 the last day; paid: 4 the boarder, 5 the first and 6 the last day; brought forward: 7 and 8
-- the boarder, 9 and 10 the first day, 11 the boarder, 12 the first day. Days are yyyy-mm-dd.
-- Brought forward: the latest closing balance dated before the period (it holds everything up
-- to its own date), plus the payments of the kinds that move the account (DruhPlatbyKonto = 1)
-- and minus the ordered meals dated after the closing date and before the period; without a
-- closing balance from the beginning.
-- Which price values an order: the price row of the boarder's category for the course that is
-- valid on the order's day (so a price change in the middle of a month charges the days before
-- it at the old price and the days from it on at the new one), and only when one of the
-- boarder's validity periods covers that day (the period gives the category; a NULL or zero end
-- is open). Periods or price rows that overlap end where the next one starts, as in the
-- subsidised-price split, so every order is charged once and exactly the orders the split
-- splits are charged.
-- Work without subsidies: every piece is charged at price 1.
-- Only the boarder's own rows are read, through indexes: his periods, the price rows of his
-- categories, then for each course and stretch of days his orders by (Stravnik_Id, Chod_Id,
-- Datum) and his payments by (Stravnik_Id, DatumPlatby). The orders are joined by ranges
-- (BETWEEN a column and its copy) rather than equalities on purpose: an equality lets the
-- server read all of the boarder's orders of the course for every stretch, a range per stretch
-- reads only the stretch's days.
SELECT %0:d AS Stravnik_Id, ROUND(t.Prevod, 2) AS ZustatekKonta, ROUND(t.Objed, 2) AS Objed1DPH,
       ROUND(t.Zapl, 2) AS Castka, ROUND(t.Prevod - t.Objed + t.Zapl, 2) AS Zustatek
FROM (
SELECT IFNULL((SELECT ZustatekKontaUz FROM tuzaverka WHERE Stravnik_Id = %7:d AND DatumUzaverky IS NOT NULL AND DatumUzaverky < '%9:s'
        ORDER BY DatumUzaverky DESC, Uzaverka_Id DESC LIMIT 1), 0)
  + (SELECT IFNULL(SUM(pl.Castka), 0)
 FROM tplatby pl JOIN tdruhplatby d ON d.DruhPlatby_Id = pl.DruhPlatby_Id AND d.DruhPlatbyKonto = 1
 WHERE pl.Stravnik_Id = %8:d AND pl.DatumPlatby > (SELECT IFNULL(MAX(DatumUzaverky), '0001-01-01') FROM tuzaverka WHERE Stravnik_Id = %8:d AND DatumUzaverky IS NOT NULL AND DatumUzaverky < '%9:s') AND pl.DatumPlatby < '%10:s')
  - (SELECT IFNULL(SUM(o.Kusu * i.C1), 0)
 FROM (SELECT v.Stravnik_Id AS SOd, v.Stravnik_Id AS SDo, pe.Chod_Id, pe.Chod_Id AS ChodDo,
          pe.Cena1 AS C1, pe.Cena2 AS C2,
          CAST(GREATEST(pe.Od, v.Od, (SELECT IFNULL(MAX(DatumUzaverky), '0001-01-01') FROM tuzaverka WHERE Stravnik_Id = %11:d AND DatumUzaverky IS NOT NULL AND DatumUzaverky < '%12:s') + INTERVAL 1 DAY) AS DATE) AS Od, CAST(LEAST(pe.Do, v.Do, '%12:s' - INTERVAL 1 DAY) AS DATE) AS Do
   FROM (
     SELECT Stravnik_Id, Kategorie_Id, Od,
            CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (ORDER BY Od, Stravnici_Id) - INTERVAL 1 DAY,
                                  '9999-12-31')) AS DATE) AS Do
     FROM (
       SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id,
              CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
              CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
       FROM tstravnici WHERE Stravnik_Id = %11:d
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
       WHERE c.Kategorie_Id IN (SELECT Kategorie_Id FROM tstravnici WHERE Stravnik_Id = %11:d)
     ) pricerows
   ) pe ON pe.Kategorie_Id = v.Kategorie_Id
   WHERE CAST(GREATEST(pe.Od, v.Od, (SELECT IFNULL(MAX(DatumUzaverky), '0001-01-01') FROM tuzaverka WHERE Stravnik_Id = %11:d AND DatumUzaverky IS NOT NULL AND DatumUzaverky < '%12:s') + INTERVAL 1 DAY) AS DATE) <= CAST(LEAST(pe.Do, v.Do, '%12:s' - INTERVAL 1 DAY) AS DATE)) i
 STRAIGHT_JOIN tobjednavky o
   ON o.Stravnik_Id BETWEEN i.SOd AND i.SDo AND o.Chod_Id BETWEEN i.Chod_Id AND i.ChodDo
   AND o.Datum BETWEEN i.Od AND i.Do) AS Prevod,
  (SELECT IFNULL(SUM(o.Kusu * i.C1), 0)
 FROM (SELECT v.Stravnik_Id AS SOd, v.Stravnik_Id AS SDo, pe.Chod_Id, pe.Chod_Id AS ChodDo,
          pe.Cena1 AS C1, pe.Cena2 AS C2,
          CAST(GREATEST(pe.Od, v.Od, '%2:s') AS DATE) AS Od, CAST(LEAST(pe.Do, v.Do, '%3:s') AS DATE) AS Do
   FROM (
     SELECT Stravnik_Id, Kategorie_Id, Od,
            CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (ORDER BY Od, Stravnici_Id) - INTERVAL 1 DAY,
                                  '9999-12-31')) AS DATE) AS Do
     FROM (
       SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id,
              CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
              CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
       FROM tstravnici WHERE Stravnik_Id = %1:d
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
       WHERE c.Kategorie_Id IN (SELECT Kategorie_Id FROM tstravnici WHERE Stravnik_Id = %1:d)
     ) pricerows
   ) pe ON pe.Kategorie_Id = v.Kategorie_Id
   WHERE CAST(GREATEST(pe.Od, v.Od, '%2:s') AS DATE) <= CAST(LEAST(pe.Do, v.Do, '%3:s') AS DATE)) i
 STRAIGHT_JOIN tobjednavky o
   ON o.Stravnik_Id BETWEEN i.SOd AND i.SDo AND o.Chod_Id BETWEEN i.Chod_Id AND i.ChodDo
   AND o.Datum BETWEEN i.Od AND i.Do) AS Objed,
  (SELECT IFNULL(SUM(pl.Castka), 0)
 FROM tplatby pl JOIN tdruhplatby d ON d.DruhPlatby_Id = pl.DruhPlatby_Id AND d.DruhPlatbyKonto = 1
 WHERE pl.Stravnik_Id = %4:d AND pl.DatumPlatby BETWEEN '%5:s' AND '%6:s') AS Zapl
) t
