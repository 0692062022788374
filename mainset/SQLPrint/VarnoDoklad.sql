-- The entitlement overview ("Přehled nároků") of an imported period: per boarder whose symbol
-- has an entitlement imported for exactly the period SkupinaTxt, StravJm, StravnikVarSymbol,
-- Pocet (the entitlement) and his orders of the period as the account charges them: KusuC1 and
-- KusuC2 pieces, KusuC1xC1 and KusuC2xC2 their value, Cena1VcetneDPH and Cena2VcetneDPH the
-- price of a piece (the average where the prices differed), by group and name.
-- The boarder is found by the symbol of his latest validity period overlapping the period,
-- compared without blanks and leading zeros as the bank pairing compares; he has the category
-- and group of that period.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a condition ("AND ts.Kategorie_id =
-- …") or nothing.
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
), latest AS (
  SELECT ts.*, ROW_NUMBER() OVER (PARTITION BY ts.Stravnik_Id ORDER BY ts.Od DESC, ts.Stravnici_Id DESC) AS n
  FROM ts WHERE ts.Od <= '%1:s' AND ts.Do >= '%0:s'
), charged AS (
  SELECT tobj.Stravnik_Id,
         SUM(LEAST(tobj.KusuC1, tobj.Kusu)) AS k1,
         SUM(tobj.Kusu - LEAST(tobj.KusuC1, tobj.Kusu)) AS k2,
         SUM(LEAST(tobj.KusuC1, tobj.Kusu) * IFNULL(tcen.Cena1VcetneDPH, 0)) AS c1,
         SUM((tobj.Kusu - LEAST(tobj.KusuC1, tobj.Kusu)) * IFNULL(tcen.Cena2VcetneDPH, 0)) AS c2
  FROM tobjednavky tobj
  JOIN ts ON ts.Stravnik_Id = tobj.Stravnik_Id AND tobj.Datum BETWEEN ts.Od AND ts.Do
  LEFT JOIN tcen ON tcen.Kategorie_Id = ts.Kategorie_Id AND tcen.Chod_Id = tobj.Chod_Id
   AND tobj.Datum BETWEEN tcen.Od AND tcen.DoPlat
  WHERE tobj.Datum BETWEEN '%0:s' AND '%1:s' AND tobj.Kusu <> 0
  GROUP BY tobj.Stravnik_Id
)
SELECT IFNULL(sk.SkupinaTxt, '') AS SkupinaTxt,
       CONCAT(st.StravnikPrijmeni, ' ', st.StravnikJmeno) AS StravJm,
       TS.StravnikVarSymbol AS StravnikVarSymbol, i.Pocet AS Pocet,
       ROUND(IFNULL(c.c1 / NULLIF(c.k1, 0), 0), 2) AS Cena1VcetneDPH, IFNULL(c.k1, 0) AS KusuC1,
       ROUND(IFNULL(c.c1, 0), 2) AS KusuC1xC1,
       ROUND(IFNULL(c.c2 / NULLIF(c.k2, 0), 0), 2) AS Cena2VcetneDPH, IFNULL(c.k2, 0) AS KusuC2,
       ROUND(IFNULL(c.c2, 0), 2) AS KusuC2xC2
FROM timport i
JOIN latest TS ON TS.n = 1
 AND TRIM(LEADING '0' FROM REPLACE(TS.StravnikVarSymbol, ' ', '')) <> ''
 AND TRIM(LEADING '0' FROM REPLACE(TS.StravnikVarSymbol, ' ', ''))
     = TRIM(LEADING '0' FROM REPLACE(i.StravnikVarSymbol, ' ', ''))
JOIN tstravnicistat st ON st.Stravnik_Id = TS.Stravnik_Id
LEFT JOIN tskupiny sk ON sk.Skupina_Id = TS.Skupina_Id
LEFT JOIN charged c ON c.Stravnik_Id = TS.Stravnik_Id
WHERE i.DatumOd = '%0:s' AND i.DatumDo = '%1:s' %2:s
ORDER BY SkupinaTxt, StravJm, TS.Stravnik_Id
