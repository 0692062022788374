-- Boarders per category: kategorietxt and pocetk, the boarders with a validity period overlapping
-- the period in that category (a boarder counted in the category of his latest such period).
-- A NULL or zero end is open. Arguments: 0 the first and 1 the last day (yyyy-mm-dd).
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
)
SELECT k.KategorieTxt AS kategorietxt, COUNT(*) AS pocetk
FROM (
  SELECT ts.Stravnik_Id, ts.Kategorie_Id,
         ROW_NUMBER() OVER (PARTITION BY ts.Stravnik_Id ORDER BY ts.Od DESC, ts.Stravnici_Id DESC) AS n
  FROM ts WHERE ts.Od <= '%1:s' AND ts.Do >= '%0:s'
) b
LEFT JOIN tkategorie k ON k.Kategorie_Id = b.Kategorie_Id
WHERE b.n = 1
GROUP BY b.Kategorie_Id, k.KategorieTxt
ORDER BY k.KategorieTxt, b.Kategorie_Id
