-- The order templates that apply to the validity periods overlapping a range, read once per
-- writing-out: per period Stravnik_Id, PlatnostOd and PlatnostDo (its days; periods that
-- overlap end where the boarder's next one starts), the boarder's DefaultVydejna (1 when none),
-- and per template Chod_Id, LichyTyden, SudyTyden. Ordered by boarder, period, course, then the
-- owner kind (0 the canteen, 1 the category, 2 the group, 3 the class, 4 the boarder: the most
-- specific is merged last) and Sablony_Id.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a condition on the periods (alias v:
-- Stravnik_Id, Kategorie_Id) beginning with "AND ", or empty for everybody.
WITH periods AS (
  SELECT Stravnik_Id, Kategorie_Id, Skupina_Id, Trida_Id, Od,
         CAST(LEAST(Do, IFNULL(LEAD(Od) OVER (PARTITION BY Stravnik_Id ORDER BY Od, Stravnici_Id)
                               - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS Do
  FROM (
    SELECT Stravnici_Id, Stravnik_Id, Kategorie_Id, Skupina_Id, Trida_Id,
           CAST(IF(PlatnostOd IS NULL OR PlatnostOd = '0000-00-00', '1000-01-01', PlatnostOd) AS DATE) AS Od,
           CAST(IF(PlatnostDo IS NULL OR PlatnostDo = '0000-00-00', '9999-12-31', PlatnostDo) AS DATE) AS Do
    FROM tstravnici
  ) p
)
SELECT v.Stravnik_Id, v.Od AS PlatnostOd, v.Do AS PlatnostDo,
       IF(IFNULL(s.DefaultVydejna, 0) = 0, 1, s.DefaultVydejna) AS DefaultVydejna,
       t.Chod_Id, IFNULL(t.LichyTyden, '') AS LichyTyden, IFNULL(t.SudyTyden, '') AS SudyTyden
FROM periods v
LEFT JOIN tstravnicistat s ON s.Stravnik_Id = v.Stravnik_Id
JOIN tsablony t
  ON t.TypSablony = 0
  OR (t.TypSablony = 1 AND t.Vlastnik_Id = v.Kategorie_Id)
  OR (t.TypSablony = 2 AND t.Vlastnik_Id = v.Skupina_Id)
  OR (t.TypSablony = 3 AND t.Vlastnik_Id = v.Trida_Id)
  OR (t.TypSablony = 4 AND t.Vlastnik_Id = v.Stravnik_Id)
WHERE v.Od <= '%1:s' AND v.Do >= '%0:s' AND v.Od <= v.Do AND t.Chod_Id IS NOT NULL %2:s
ORDER BY v.Stravnik_Id, v.Od, t.Chod_Id, t.TypSablony, t.Sablony_Id
