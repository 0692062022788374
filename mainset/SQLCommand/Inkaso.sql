-- Boarders whose debt is collected from their bank accounts: one row per boarder with
-- StravnikCisloUctu, StravnikVarSymbol, StravnikSpecSymbol, StravnikKodBanky and Zaplat (the
-- amount to collect), and Stravnik_Id, StravnikPrijmeni, StravnikJmeno to name him. %0:s is the
-- canteen's day the periods are chosen for.
-- Those whose period pays by a method of class 5 ("Inkaso"), with an account, a bank code and
-- a debt. Zaplat is the debt; a debt below the boarder's InkMin is left out and one above his
-- InkMax collected only up to it, each where it is above 0.
-- The balance is the boarder's current one (Konto: meals ordered ahead are owed too).
-- Class, account and symbols come from the boarder's period covering the day, else from his
-- latest one before it, so leavers are paid back too. The account comes back as
-- "prefix-number" when StravnikPredcisli is filled and the number has no "-".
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
    FROM tuzaverka WHERE DatumUzaverky IS NOT NULL
  ) u
  WHERE n = 1
), spans AS (
  SELECT DISTINCT v.Stravnik_Id AS SOd, v.Stravnik_Id AS SDo, pe.Chod_Id AS ChOd, pe.Chod_Id AS ChDo,
         pe.Cena1 AS C1, pe.Cena2 AS C2,
         CAST(GREATEST(pe.Od, v.Od, IFNULL(cl.Datum, '0001-01-01') + INTERVAL 1 DAY) AS DATE) AS Od,
         CAST(LEAST(pe.Do, v.Do, '9999-12-31') AS DATE) AS Do
  FROM periods v
  JOIN prices pe ON pe.Kategorie_Id = v.Kategorie_Id
  LEFT JOIN closing cl ON cl.Stravnik_Id = v.Stravnik_Id
  WHERE GREATEST(pe.Od, v.Od, IFNULL(cl.Datum, '0001-01-01') + INTERVAL 1 DAY) <= LEAST(pe.Do, v.Do, '9999-12-31')
), charged AS (
  -- Orders read stretch by stretch through the index (Stravnik_Id, Chod_Id, Datum); DISTINCT
  -- above keeps the stretches a table of their own, so the ranges stay ranges.
  SELECT o.Stravnik_Id,
         SUM(LEAST(o.KusuC1, o.Kusu) * i.C1 + (o.Kusu - LEAST(o.KusuC1, o.Kusu)) * i.C2) AS Cena
  FROM spans i
  STRAIGHT_JOIN tobjednavky o
    ON o.Stravnik_Id BETWEEN i.SOd AND i.SDo AND o.Chod_Id BETWEEN i.ChOd AND i.ChDo
   AND o.Datum BETWEEN i.Od AND i.Do
  GROUP BY o.Stravnik_Id
), paid AS (
  SELECT pl.Stravnik_Id, SUM(pl.Castka) AS Castka
  FROM tplatby pl
  JOIN tdruhplatby d ON d.DruhPlatby_Id = pl.DruhPlatby_Id AND d.DruhPlatbyKonto = 1
  WHERE pl.DatumPlatby <= '9999-12-31'
    AND pl.DatumPlatby > (SELECT IFNULL(MAX(u.DatumUzaverky), '0001-01-01') FROM tuzaverka u
                          WHERE u.Stravnik_Id = pl.Stravnik_Id AND u.DatumUzaverky IS NOT NULL)
  GROUP BY pl.Stravnik_Id
), chosen AS (
  -- The period covering the day, else his latest one starting before it.
  SELECT * FROM (
    SELECT v.*, ROW_NUMBER() OVER (PARTITION BY v.Stravnik_Id
                                   ORDER BY (v.Do >= '%0:s') DESC, v.Od DESC, v.Stravnici_Id DESC) AS n
    FROM periods v WHERE v.Od <= '%0:s'
  ) x
  WHERE n = 1
), accounts AS (
  SELECT b.Stravnik_Id, b.Trida_Id, t.ZpusobPlatbyMenu_Id, s.StravnikJmeno, s.StravnikPrijmeni,
         s.InkMin, s.InkMax, t.StravnikVarSymbol, t.StravnikSpecSymbol, t.StravnikKodBanky,
         IF(TRIM(IFNULL(t.StravnikPredcisli, '')) <> '' AND LOCATE('-', IFNULL(t.StravnikCisloUctu, '')) = 0,
            CONCAT(TRIM(t.StravnikPredcisli), '-', TRIM(t.StravnikCisloUctu)), t.StravnikCisloUctu) AS StravnikCisloUctu,
         ROUND(IFNULL(cl.Zustatek, 0) + IFNULL(p.Castka, 0) - IFNULL(c.Cena, 0), 2) AS Zustatek
  FROM chosen b
  JOIN tstravnici t ON t.Stravnici_Id = b.Stravnici_Id
  JOIN tstravnicistat s ON s.Stravnik_Id = b.Stravnik_Id
  LEFT JOIN closing cl ON cl.Stravnik_Id = b.Stravnik_Id
  LEFT JOIN paid p ON p.Stravnik_Id = b.Stravnik_Id
  LEFT JOIN charged c ON c.Stravnik_Id = b.Stravnik_Id
)
SELECT a.Stravnik_Id, a.StravnikPrijmeni, a.StravnikJmeno, a.StravnikCisloUctu,
       a.StravnikVarSymbol, a.StravnikSpecSymbol, a.StravnikKodBanky,
       ROUND(IF(IFNULL(a.InkMax, 0) > 0, LEAST(-a.Zustatek, a.InkMax), -a.Zustatek), 2) AS Zaplat
FROM accounts a
JOIN tzpusobplatby z ON z.ZpusobPlatby_Id = a.ZpusobPlatbyMenu_Id AND z.ZpusobPlabtyHotovost = 5
WHERE a.Zustatek < 0 AND TRIM(IFNULL(a.StravnikCisloUctu, '')) <> '' AND TRIM(IFNULL(a.StravnikKodBanky, '')) <> ''
  AND (IFNULL(a.InkMin, 0) <= 0 OR -a.Zustatek >= a.InkMin)
