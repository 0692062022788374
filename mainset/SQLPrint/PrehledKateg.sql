-- The overview per category: the closure's rows summed per category. Per category and course
-- kategorie_id, KategorieTxt, chodtxt, kusu and ObjD (the prescription of the course, the sum of
-- the closure's rounded rows), and per category (repeated on its rows) Prevod, Predpis, Platba
-- and zustatek, the sums of the closure's per-boarder transfer, prescription total, payment and
-- balance, so each category equals the closure of its boarders. A category whose boarders have no
-- orders has one row with an empty course.
-- The boarders, their periods, prices and figures are exactly those of the closure (Uzaverka):
-- the first part of this statement is the closure's own.
-- Arguments: 0 the last and 1 the first day (yyyy-mm-dd), 2 a clause ("AND …") over
-- sel1.kategorie_id, sel1.trida_id, sel1.skupina_id.
WITH periods AS (
  SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id, Trida_Id, Skupina_Id, StravnikVarSymbol, Cip_Id, Od,
         CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Stravnik_Id ORDER BY Od, Stravnici_Id)
                               - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
  FROM (
    SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id, Trida_Id, Skupina_Id, StravnikVarSymbol, Cip_Id,
           CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
           CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
    FROM tstravnici
  ) p
), prices AS (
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
  ) r
), closing AS (
  SELECT Stravnik_Id, ZustatekKontaUz AS Zustatek, DatumUzaverky AS Datum
  FROM (
    SELECT Stravnik_Id, ZustatekKontaUz, DatumUzaverky,
           ROW_NUMBER() OVER (PARTITION BY Stravnik_Id ORDER BY DatumUzaverky DESC, Uzaverka_Id DESC) AS n
    FROM tuzaverka WHERE DatumUzaverky IS NOT NULL AND DatumUzaverky < '%1:s'
  ) u
  WHERE n = 1
), spans AS (
  -- Per boarder, course and price row the days his period and the price row share, the price
  -- of each piece, and the date of his closing balance before the report.
  SELECT v.Stravnik_Id, pe.Chod_Id, pe.Cena1 AS C1, pe.Cena2 AS C2,
         GREATEST(pe.Od, v.Od) AS Od, LEAST(pe.Do, v.Do) AS Do,
         IFNULL(cl.Datum, '0001-01-01') AS Uzavreno
  FROM periods v
  JOIN prices pe ON pe.Kategorie_Id = v.Kategorie_Id
  LEFT JOIN closing cl ON cl.Stravnik_Id = v.Stravnik_Id
), ordered AS (
  -- The orders of the report's days, read stretch by stretch through the index (Stravnik_Id,
  -- Chod_Id, Datum): the ranges (BETWEEN a column and its copy) make the server read only each
  -- stretch's days instead of all of a boarder's orders of the course for every stretch. DISTINCT
  -- keeps the stretches a table of their own: merged into the join, the server turns the ranges
  -- back into equalities.
  SELECT o.Stravnik_Id, o.Chod_Id, SUM(o.Kusu) AS kusu,
         SUM(LEAST(o.KusuC1, o.Kusu) * i.C1 + (o.Kusu - LEAST(o.KusuC1, o.Kusu)) * i.C2) AS Objed
  FROM (
    SELECT DISTINCT Stravnik_Id AS SOd, Stravnik_Id AS SDo, Chod_Id AS ChOd, Chod_Id AS ChDo, C1, C2,
           CAST(GREATEST(Od, '%1:s') AS DATE) AS Od, CAST(LEAST(Do, '%0:s') AS DATE) AS Do
    FROM spans WHERE GREATEST(Od, '%1:s') <= LEAST(Do, '%0:s')
  ) i
  STRAIGHT_JOIN tobjednavky o
    ON o.Stravnik_Id BETWEEN i.SOd AND i.SDo AND o.Chod_Id BETWEEN i.ChOd AND i.ChDo
   AND o.Datum BETWEEN i.Od AND i.Do
  GROUP BY o.Stravnik_Id, o.Chod_Id
), earlier AS (
  -- The orders after the closing balance and before the report, read the same way.
  SELECT o.Stravnik_Id,
         SUM(LEAST(o.KusuC1, o.Kusu) * i.C1 + (o.Kusu - LEAST(o.KusuC1, o.Kusu)) * i.C2) AS Cena
  FROM (
    SELECT DISTINCT Stravnik_Id AS SOd, Stravnik_Id AS SDo, Chod_Id AS ChOd, Chod_Id AS ChDo, C1, C2,
           CAST(GREATEST(Od, Uzavreno + INTERVAL 1 DAY) AS DATE) AS Od,
           CAST(LEAST(Do, '%1:s' - INTERVAL 1 DAY) AS DATE) AS Do
    FROM spans WHERE GREATEST(Od, Uzavreno + INTERVAL 1 DAY) <= LEAST(Do, '%1:s' - INTERVAL 1 DAY)
  ) i
  STRAIGHT_JOIN tobjednavky o
    ON o.Stravnik_Id BETWEEN i.SOd AND i.SDo AND o.Chod_Id BETWEEN i.ChOd AND i.ChDo
   AND o.Datum BETWEEN i.Od AND i.Do
  GROUP BY o.Stravnik_Id
), moved AS (
  -- The closing date comes from the index on tuzaverka per payment, not from the closing rows
  -- above: the server computes this grouping per boarder and would build those rows anew for
  -- each of them.
  SELECT pl.Stravnik_Id,
         SUM(IF(pl.DatumPlatby >= '%1:s', pl.Castka, 0)) AS Castka,
         SUM(IF(pl.DatumPlatby < '%1:s'
                AND pl.DatumPlatby > (SELECT IFNULL(MAX(u.DatumUzaverky), '0001-01-01') FROM tuzaverka u
                                      WHERE u.Stravnik_Id = pl.Stravnik_Id
                                        AND u.DatumUzaverky IS NOT NULL AND u.DatumUzaverky < '%1:s'),
                pl.Castka, 0)) AS Predtim,
         SUM(pl.DatumPlatby >= '%1:s') AS Platby
  FROM tplatby pl
  JOIN tdruhplatby d ON d.DruhPlatby_Id = pl.DruhPlatby_Id AND d.DruhPlatbyKonto = 1
  WHERE pl.DatumPlatby <= '%0:s'
  GROUP BY pl.Stravnik_Id
), chosen AS (
  SELECT * FROM (
    SELECT v.*, (v.Od <= '%0:s' AND v.Do >= '%1:s') AS Prekryva,
           ROW_NUMBER() OVER (PARTITION BY v.Stravnik_Id
                              ORDER BY (v.Od <= '%0:s' AND v.Do >= '%1:s') DESC, v.Od DESC, v.Stravnici_Id DESC) AS n
    FROM periods v
  ) x
  WHERE n = 1
), closure AS (
  SELECT sel1.kategorie_id, sel1.Stravnik_Id, sel1.Chod_Id, sel1.kusu, ROUND(sel1.Objed, 2) AS Objed,
         sel2.ZustatekKonta, sel1.Objed1DPHSUM, sel1.Castka,
         ROUND(sel2.ZustatekKonta - IFNULL(sel1.Objed1DPHSUM, 0) + sel1.Castka, 2) AS zustatek,
         ROW_NUMBER() OVER (PARTITION BY sel1.Stravnik_Id ORDER BY sel1.Chod_Id) AS n
  FROM (
    SELECT b.Stravnik_Id, o.Chod_Id, o.kusu, o.Objed, b.Kategorie_Id AS kategorie_id,
           b.Trida_Id AS trida_id, b.Skupina_Id AS skupina_id, b.StravnikVarSymbol, b.Cip_Id, b.Prekryva,
           ROUND(SUM(IFNULL(o.Objed, 0)) OVER (PARTITION BY b.Stravnik_Id), 2) AS Objed1DPHSUM,
           ROUND(IFNULL(m.Castka, 0), 2) AS Castka, IFNULL(m.Platby, 0) AS Platby
    FROM chosen b
    LEFT JOIN ordered o ON o.Stravnik_Id = b.Stravnik_Id
    LEFT JOIN moved m ON m.Stravnik_Id = b.Stravnik_Id
  ) sel1
  JOIN (
    SELECT b.Stravnik_Id,
           ROUND(IFNULL(cl.Zustatek, 0) + IFNULL(m.Predtim, 0) - IFNULL(e.Cena, 0), 2) AS ZustatekKonta
    FROM chosen b
    LEFT JOIN closing cl ON cl.Stravnik_Id = b.Stravnik_Id
    LEFT JOIN moved m ON m.Stravnik_Id = b.Stravnik_Id
    LEFT JOIN earlier e ON e.Stravnik_Id = b.Stravnik_Id
  ) sel2 ON sel2.Stravnik_Id = sel1.Stravnik_Id
  JOIN tstravnicistat s ON s.Stravnik_Id = sel1.Stravnik_Id
  WHERE 1 = 1 AND (sel1.Prekryva OR sel2.ZustatekKonta <> 0 OR sel1.Platby > 0) %2:s
), categories AS (
  SELECT kategorie_id, ROUND(SUM(IF(n = 1, ZustatekKonta, 0)), 2) AS Prevod,
         ROUND(SUM(IF(n = 1, IFNULL(Objed1DPHSUM, 0), 0)), 2) AS Predpis,
         ROUND(SUM(IF(n = 1, Castka, 0)), 2) AS Platba, ROUND(SUM(IF(n = 1, zustatek, 0)), 2) AS zustatek
  FROM closure GROUP BY kategorie_id
), courses AS (
  SELECT kategorie_id, Chod_Id, SUM(kusu) AS kusu, ROUND(SUM(Objed), 2) AS ObjD
  FROM closure WHERE Chod_Id IS NOT NULL GROUP BY kategorie_id, Chod_Id
)
SELECT g.kategorie_id, k.KategorieTxt AS kategorietxt, ch.ChodTxt AS chodtxt, c.kusu, c.ObjD AS objd,
       g.Prevod AS prevod, g.Predpis AS predpis, g.Platba AS platba, g.zustatek
FROM categories g
LEFT JOIN courses c ON c.kategorie_id <=> g.kategorie_id
LEFT JOIN tkategorie k ON k.Kategorie_Id = g.kategorie_id
LEFT JOIN tchody ch ON ch.Chod_Id = c.Chod_Id
ORDER BY k.KategorieTxt, g.kategorie_id, IFNULL(ch.PoradiChodu, 0), c.Chod_Id
