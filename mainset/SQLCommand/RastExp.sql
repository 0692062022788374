-- The buffet settlement per boarder with purchases in the period: stravnik_id,
-- Stravnikvarsymbol and, to four decimals:
--   Celkem    all his purchases (quantity × selling price);
--   Lim       his entitlement: the working days × Prisp1VcetneDPH of his category's first course
--             (by course order) of type 1, by the price row valid on the last day;
--   NoLimit   his subsidised goods (bufjidla.dotovano = 1) up to Lim; Pris 55 % and Lim45 45 % of it;
--   Cenabuf5  the subsidised goods above Lim at the reduced rate, preslimit those at the standard
--             rate (19 %): the part above the limit split in the two rates' proportion;
--   Cena5, Cena19  the goods that are not subsidised, by rate;
--   Srazka = Celkem - Pris, the deduction; zustatek = Srazka, what the payroll booking books.
--   Both round to the same hellers where they are used, so the account and the wages agree.
-- The boarder's category and group are those of his latest validity period overlapping the period
-- (a NULL or zero end is open). Also read by the payroll booking and export.
-- Reads the buffet program's tables bufobj, bufobjpol and bufjidla.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a clause ("AND …") over kategorie_id
-- and skupina_id, 3 the number of working days.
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
), x AS (
  SELECT Stravnik_Id AS stravnik_id, Kategorie_Id AS kategorie_id, Skupina_Id AS skupina_id,
         StravnikVarSymbol AS stravnikvarsymbol
  FROM (
    SELECT ts.*, ROW_NUMBER() OVER (PARTITION BY ts.Stravnik_Id ORDER BY ts.Od DESC, ts.Stravnici_Id DESC) AS n
    FROM ts WHERE ts.Od <= '%1:s' AND ts.Do >= '%0:s'
  ) v
  WHERE n = 1
), purchases AS (
  SELECT b.stravnik_id AS kupujici,
         SUM(pol.mnozstvi * pol.cena) AS vse,
         SUM(IF(j.dotovano = 1, pol.mnozstvi * pol.cena, 0)) AS dot,
         SUM(IF(j.dotovano = 1 AND pol.dph <> 19, pol.mnozstvi * pol.cena, 0)) AS dotsnizena,
         SUM(IF(j.dotovano = 1 AND pol.dph = 19, pol.mnozstvi * pol.cena, 0)) AS dotzakladni,
         SUM(IF(j.dotovano <> 1 AND pol.dph <> 19, pol.mnozstvi * pol.cena, 0)) AS nedotsnizena,
         SUM(IF(j.dotovano <> 1 AND pol.dph = 19, pol.mnozstvi * pol.cena, 0)) AS nedotzakladni
  FROM bufobjpol pol
  JOIN bufobj b ON b.id = pol.bufobj_id
  JOIN bufjidla j ON j.id = pol.bufjidla_id
  WHERE DATE(b.datum) BETWEEN '%0:s' AND '%1:s'
  GROUP BY b.stravnik_id
), settled AS (
  SELECT x.stravnik_id, x.stravnikvarsymbol, p.vse, p.dot, p.dotsnizena, p.nedotsnizena, p.nedotzakladni,
         %3:d * IFNULL((SELECT tcen.Prisp1VcetneDPH FROM tcen JOIN tchody ch ON ch.Chod_Id = tcen.Chod_Id AND ch.TypChodu = 1
                        WHERE tcen.Kategorie_Id = x.kategorie_id AND '%1:s' BETWEEN tcen.Od AND tcen.DoPlat
                        ORDER BY ch.PoradiChodu, ch.Chod_Id LIMIT 1), 0) AS lim
  FROM x JOIN purchases p ON p.kupujici = x.stravnik_id
  WHERE 1 = 1 %2:s
)
SELECT s.stravnik_id, s.stravnikvarsymbol, ROUND(s.vse, 4) AS celkem, ROUND(s.lim, 4) AS lim,
       ROUND(LEAST(s.dot, s.lim), 4) AS nolimit, ROUND(LEAST(s.dot, s.lim) * 0.55, 4) AS pris,
       ROUND(LEAST(s.dot, s.lim) * 0.45, 4) AS lim45,
       ROUND(IF(s.dot > s.lim, (s.dot - s.lim) * s.dotsnizena / s.dot, 0), 4) AS cenabuf5,
       ROUND(IF(s.dot > s.lim, (s.dot - s.lim) - (s.dot - s.lim) * s.dotsnizena / s.dot, 0), 4) AS preslimit,
       ROUND(s.nedotsnizena, 4) AS cena5, ROUND(s.nedotzakladni, 4) AS cena19,
       ROUND(s.vse - LEAST(s.dot, s.lim) * 0.55, 4) AS srazka,
       ROUND(s.vse - LEAST(s.dot, s.lim) * 0.55, 4) AS zustatek
FROM settled s
ORDER BY s.stravnikvarsymbol, s.stravnik_id
