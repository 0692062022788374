-- What the orders of the subsidised-price split are charged by: one row per boarder, course and
-- stretch of days (day numbers by TO_DAYS, both ends included) on which one validity period of
-- the boarder and one price row of the period's category for the course both hold, with the
-- category's limits and the price row's (its prices with VAT as Cena1 and Cena2, for those who
-- quote a price before an order exists). "RozpisCen1" brings the orders; an order is charged by
-- the stretch of its boarder and course that holds its day, and not at all without one.
-- Arguments: 0 a boarder condition on ts.stravnik_id ("and (...)"), empty for all boarders;
-- 1 the first and 2 the last day (yyyy-mm-dd).
-- A NULL or zero end is open. Periods or price rows that overlap end where the next one starts,
-- so the stretches of one boarder and course never overlap and an order is charged once, by the
-- period and the price row that started last.
WITH periods AS (
  SELECT Stravnik_Id, Kategorie_Id, Od,
         CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Stravnik_Id ORDER BY Od, Stravnici_Id)
                          - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
  FROM (
    SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id,
           CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
           CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
    FROM tstravnici
    WHERE Stravnik_Id IS NOT NULL
  ) p
), prices AS (
  SELECT Kategorie_Id, Chod_Id, DM, PocetDot, TypChodu, PoradiChodu, DotChod, PocetKusuDo, Cena1,
         Cena2, Od,
         CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Kategorie_Id, Chod_Id ORDER BY Od, Cenik_Id)
                          - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
  FROM (
    SELECT c.Cenik_Id, c.Kategorie_Id, c.Chod_Id, IFNULL(k.DM, 0) AS DM,
           IFNULL(k.PocetDot, 0) AS PocetDot, IFNULL(ch.TypChodu, 0) AS TypChodu,
           IFNULL(ch.PoradiChodu, 0) AS PoradiChodu, IFNULL(c.DotChod, 0) AS DotChod,
           IFNULL(c.PocetKusuDo, 0) AS PocetKusuDo, IFNULL(c.Cena1VcetneDPH, 0) AS Cena1,
           IFNULL(c.Cena2VcetneDPH, 0) AS Cena2,
           CAST(IF(c.PlatnostCenyOd IS NULL OR c.PlatnostCenyOd = '0000-00-00', '1000-01-01',
                   c.PlatnostCenyOd) AS DATE) AS Od,
           CAST(IF(c.PlatnostCenyDo IS NULL OR c.PlatnostCenyDo = '0000-00-00', '9999-12-31',
                   c.PlatnostCenyDo) AS DATE) AS Do
    FROM tcenik c
    JOIN tkategorie k ON k.Kategorie_Id = c.Kategorie_Id
    LEFT JOIN tchody ch ON ch.Chod_Id = c.Chod_Id
    WHERE c.Chod_Id IS NOT NULL
  ) c
)
SELECT ts.Stravnik_Id AS Stravnik_id, c.Chod_Id, TO_DAYS(GREATEST(ts.Od, c.Od)) AS Od,
       TO_DAYS(LEAST(ts.Do, c.Do)) AS Do, c.DM, c.PocetDot, c.TypChodu, c.PoradiChodu, c.DotChod,
       c.PocetKusuDo, c.Cena1, c.Cena2
FROM periods ts
JOIN prices c ON c.Kategorie_Id = ts.Kategorie_Id AND c.Od <= ts.Do AND c.Do >= ts.Od
WHERE ts.Od <= ts.Do AND c.Od <= c.Do
  AND ts.Od <= '%2:s' AND ts.Do >= '%1:s' AND c.Od <= '%2:s' AND c.Do >= '%1:s' %0:s
ORDER BY ts.Stravnik_Id, c.Chod_Id, GREATEST(ts.Od, c.Od)
