-- Boarders to pay their credit back to by payment orders: one row per boarder with
-- Zustatekkont (the amount), StravnikCisloUctu, StravnikVarSymbol, StravnikSpecSymbol,
-- StravnikKodBanky, StravnikJmeno, StravnikPrijmeni, Stravnik_id, tridatxt.
-- Arguments: 0 the selection clause ("WHERE ..." over trida_id, zustatekkont, the balance, and
-- vraceno, the amount the branches give: a minimum is checked on what would be paid), 1 the
-- day (yyyy-mm-dd): everything dated up to it counts, 2 the amount branches ("WHEN ... THEN ..."
-- parts over trida_id, zustatekkont and objednanopo, the meals ordered after the day); without
-- them the whole balance is paid.
-- The balance is never more than the account holds now: payments dated after the day that
-- lowered it (a refund paid meanwhile) count, so a run as of an earlier day never pays back
-- money that has left already.
-- The balance is that of the account statement (Konto, KontoSQL): the latest closing balance, plus
-- the payments of the kinds that move the account (DruhPlatbyKonto = 1) and minus the ordered
-- meals dated after it, priced by the boarder's periods and the price rows valid on each day
-- (the split decides price 1 or 2; pieces it does not cover yet at price 2), rounded to hellers.
-- Class, account and symbols come from the boarder's period covering the day, else from his
-- latest one before it, so leavers are paid back too. The account comes back as
-- "prefix-number" when StravnikPredcisli is filled and the number has no "-".
-- Work without subsidies: every piece at price 1.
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
    FROM tuzaverka WHERE DatumUzaverky IS NOT NULL AND DatumUzaverky <= '%1:s'
  ) u
  WHERE n = 1
), spans AS (
  SELECT DISTINCT v.Stravnik_Id AS SOd, v.Stravnik_Id AS SDo, pe.Chod_Id AS ChOd, pe.Chod_Id AS ChDo,
         pe.Cena1 AS C1, pe.Cena2 AS C2,
         CAST(GREATEST(pe.Od, v.Od, IFNULL(cl.Datum, '0001-01-01') + INTERVAL 1 DAY) AS DATE) AS Od,
         CAST(LEAST(pe.Do, v.Do, '%1:s') AS DATE) AS Do
  FROM periods v
  JOIN prices pe ON pe.Kategorie_Id = v.Kategorie_Id
  LEFT JOIN closing cl ON cl.Stravnik_Id = v.Stravnik_Id
  WHERE GREATEST(pe.Od, v.Od, IFNULL(cl.Datum, '0001-01-01') + INTERVAL 1 DAY) <= LEAST(pe.Do, v.Do, '%1:s')
), charged AS (
  -- Orders read stretch by stretch through the index (Stravnik_Id, Chod_Id, Datum); DISTINCT
  -- above keeps the stretches a table of their own, so the ranges stay ranges.
  SELECT o.Stravnik_Id,
         SUM(o.Kusu * i.C1) AS Cena
  FROM spans i
  STRAIGHT_JOIN tobjednavky o
    ON o.Stravnik_Id BETWEEN i.SOd AND i.SDo AND o.Chod_Id BETWEEN i.ChOd AND i.ChDo
   AND o.Datum BETWEEN i.Od AND i.Do
  GROUP BY o.Stravnik_Id
), spansahead AS (
  -- The stretches after the day: meals ordered ahead are spent already and are not paid back.
  SELECT DISTINCT v.Stravnik_Id AS SOd, v.Stravnik_Id AS SDo, pe.Chod_Id AS ChOd, pe.Chod_Id AS ChDo,
         pe.Cena1 AS C1, pe.Cena2 AS C2,
         CAST(GREATEST(pe.Od, v.Od, DATE('%1:s') + INTERVAL 1 DAY) AS DATE) AS Od,
         CAST(LEAST(pe.Do, v.Do) AS DATE) AS Do
  FROM periods v
  JOIN prices pe ON pe.Kategorie_Id = v.Kategorie_Id
  WHERE GREATEST(pe.Od, v.Od, DATE('%1:s') + INTERVAL 1 DAY) <= LEAST(pe.Do, v.Do)
), ahead AS (
  SELECT o.Stravnik_Id,
         SUM(o.Kusu * i.C1) AS Cena
  FROM spansahead i
  STRAIGHT_JOIN tobjednavky o
    ON o.Stravnik_Id BETWEEN i.SOd AND i.SDo AND o.Chod_Id BETWEEN i.ChOd AND i.ChDo
   AND o.Datum BETWEEN i.Od AND i.Do
  GROUP BY o.Stravnik_Id
), paid AS (
  SELECT pl.Stravnik_Id, SUM(pl.Castka) AS Castka
  FROM tplatby pl
  JOIN tdruhplatby d ON d.DruhPlatby_Id = pl.DruhPlatby_Id AND d.DruhPlatbyKonto = 1
  WHERE pl.DatumPlatby <= '%1:s'
    AND pl.DatumPlatby > (SELECT IFNULL(MAX(u.DatumUzaverky), '0001-01-01') FROM tuzaverka u
                          WHERE u.Stravnik_Id = pl.Stravnik_Id AND u.DatumUzaverky IS NOT NULL AND u.DatumUzaverky <= '%1:s')
  GROUP BY pl.Stravnik_Id
), later AS (
  SELECT pl.Stravnik_Id, SUM(pl.Castka) AS Castka
  FROM tplatby pl
  JOIN tdruhplatby d ON d.DruhPlatby_Id = pl.DruhPlatby_Id AND d.DruhPlatbyKonto = 1
  WHERE pl.DatumPlatby > '%1:s'
  GROUP BY pl.Stravnik_Id
), chosen AS (
  -- The period covering the day, else his latest one starting before it.
  SELECT * FROM (
    SELECT v.*, ROW_NUMBER() OVER (PARTITION BY v.Stravnik_Id
                                   ORDER BY (v.Do >= '%1:s') DESC, v.Od DESC, v.Stravnici_Id DESC) AS n
    FROM periods v WHERE v.Od <= '%1:s'
  ) x
  WHERE n = 1
), accounts AS (
  SELECT b.Stravnik_Id, b.Trida_Id, t.ZpusobPlatbyMenu_Id, s.StravnikJmeno, s.StravnikPrijmeni,
         s.InkMin, s.InkMax, t.StravnikVarSymbol, t.StravnikSpecSymbol, t.StravnikKodBanky,
         IF(TRIM(IFNULL(t.StravnikPredcisli, '')) <> '' AND LOCATE('-', IFNULL(t.StravnikCisloUctu, '')) = 0,
            CONCAT(TRIM(t.StravnikPredcisli), '-', TRIM(t.StravnikCisloUctu)), t.StravnikCisloUctu) AS StravnikCisloUctu,
         ROUND(IFNULL(cl.Zustatek, 0) + IFNULL(p.Castka, 0) - IFNULL(c.Cena, 0)
               + LEAST(0, IFNULL(lt.Castka, 0)), 2) AS Zustatek,
         ROUND(IFNULL(ah.Cena, 0), 2) AS Objednano
  FROM chosen b
  JOIN tstravnici t ON t.Stravnici_Id = b.Stravnici_Id
  JOIN tstravnicistat s ON s.Stravnik_Id = b.Stravnik_Id
  LEFT JOIN closing cl ON cl.Stravnik_Id = b.Stravnik_Id
  LEFT JOIN paid p ON p.Stravnik_Id = b.Stravnik_Id
  LEFT JOIN charged c ON c.Stravnik_Id = b.Stravnik_Id
  LEFT JOIN ahead ah ON ah.Stravnik_Id = b.Stravnik_Id
  LEFT JOIN later lt ON lt.Stravnik_Id = b.Stravnik_Id
)
SELECT y.Stravnik_Id AS Stravnik_id, y.tridatxt, y.StravnikJmeno, y.StravnikPrijmeni,
       y.StravnikCisloUctu, y.StravnikVarSymbol, y.StravnikSpecSymbol, y.StravnikKodBanky,
       y.vraceno AS Zustatekkont
FROM (
  SELECT x.*, ROUND(COALESCE(CASE WHEN 1 = 0 THEN NULL %2:s END, x.zustatekkont), 2) AS vraceno
  FROM (
    SELECT a.Stravnik_Id, a.Trida_Id AS trida_id, tr.TridaTxt AS tridatxt, a.StravnikJmeno,
           a.StravnikPrijmeni, a.StravnikCisloUctu, a.StravnikVarSymbol, a.StravnikSpecSymbol,
           a.StravnikKodBanky, a.Zustatek AS zustatekkont, a.Objednano AS objednanopo
    FROM accounts a
    LEFT JOIN ttridy tr ON tr.Trida_Id = a.Trida_Id
  ) x
) y
%0:s
ORDER BY y.StravnikPrijmeni, y.StravnikJmeno, y.Stravnik_Id
