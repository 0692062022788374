-- The orders to be charged, one row each, for the subsidised-price split.
-- Arguments: 0 a boarder condition on ts.stravnik_id ("and (...)"), empty for all boarders;
-- 1 the first and 2 the last day (yyyy-mm-dd).
-- An order is charged when one of the boarder's validity periods covers its date and the
-- period's category has a price row for the course valid on that date; a NULL or zero end is
-- open. Periods or price rows that overlap end where the next one starts, so an order is charged
-- once, by the one that started last.
-- The rows come by boarder and date. The walk takes each boarder's rows grouped by limit period
-- (day or month by DM) and course type, and inside a type by date, course order (PoradiChodu),
-- course, serving point and order, which decides who gets the subsidy first: the preparation
-- puts each boarder's rows in that order itself, since sorting the joined rows here would cost
-- more than the rest of the statement.
-- The small tables are joined first into one row per boarder, course and stretch of days with
-- one price row under one period (ts); the orders are read by their date (or boarder) and find
-- their row by boarder and course.
WITH periods AS (
  SELECT Stravnik_Id, Kategorie_Id, Od,
         CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Stravnik_Id ORDER BY Od, Stravnici_Id)
                          - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
  FROM (
    SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id,
           CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
           CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
    FROM tstravnici
  ) p
), prices AS (
  SELECT Kategorie_Id, Chod_Id, DM, PocetDot, TypChodu, PoradiChodu, DotChod, PocetKusuDo, Od,
         CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Kategorie_Id, Chod_Id ORDER BY Od, Cenik_Id)
                          - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
  FROM (
    SELECT c.Cenik_Id, c.Kategorie_Id, c.Chod_Id, IFNULL(k.DM, 0) AS DM,
           IFNULL(k.PocetDot, 0) AS PocetDot, IFNULL(ch.TypChodu, 0) AS TypChodu,
           IFNULL(ch.PoradiChodu, 0) AS PoradiChodu, IFNULL(c.DotChod, 0) AS DotChod,
           IFNULL(c.PocetKusuDo, 0) AS PocetKusuDo,
           CAST(IF(c.PlatnostCenyOd IS NULL OR c.PlatnostCenyOd = '0000-00-00', '1000-01-01',
                   c.PlatnostCenyOd) AS DATE) AS Od,
           CAST(IF(c.PlatnostCenyDo IS NULL OR c.PlatnostCenyDo = '0000-00-00', '9999-12-31',
                   c.PlatnostCenyDo) AS DATE) AS Do
    FROM tcenik c
    JOIN tkategorie k ON k.Kategorie_Id = c.Kategorie_Id
    LEFT JOIN tchody ch ON ch.Chod_Id = c.Chod_Id
  ) c
), charged AS (
  -- DISTINCT keeps the server from dissolving this into the outer join: materialised, it is
  -- looked up by a key on boarder and course.
  SELECT DISTINCT s.Stravnik_Id, c.Chod_Id, GREATEST(s.Od, c.Od) AS Od, LEAST(s.Do, c.Do) AS Do,
         c.DM, c.PocetDot, c.TypChodu, c.PoradiChodu, c.DotChod, c.PocetKusuDo
  FROM periods s
  JOIN prices c ON c.Kategorie_Id = s.Kategorie_Id AND c.Od <= s.Do AND c.Do >= s.Od
  WHERE s.Od <= '%2:s' AND s.Do >= '%1:s' AND c.Od <= '%2:s' AND c.Do >= '%1:s'
)
SELECT STRAIGHT_JOIN
       o.Objednavka_Id AS Objednavka_id, o.Stravnik_Id AS Stravnik_id, ts.DM,
       TO_DAYS(o.Datum) AS Day, YEAR(o.Datum) * 12 + MONTH(o.Datum) - 1 AS Mon, ts.PocetDot,
       ts.TypChodu, ts.DotChod, ts.PocetKusuDo, o.Kusu, o.KusuC1, o.KusuC2, ts.PoradiChodu,
       o.Chod_Id, o.Vydejna_Id
FROM tobjednavky o
JOIN charged ts ON ts.Stravnik_Id = o.Stravnik_Id AND ts.Chod_Id = o.Chod_Id
   AND o.Datum BETWEEN ts.Od AND ts.Do
WHERE o.Datum BETWEEN '%1:s' AND '%2:s' %0:s
ORDER BY o.Stravnik_Id, o.Datum
