-- The VAT recapitulation of an invoice: the total per VAT rate of the payer's components; the overheads and the chip deposits carry no VAT (sazba NULL). The VAT is the total times rate / (100 + rate) rounded to hellers, the base the rest, so the lines add up to the invoice's total.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 the payer, 3 the category
-- The payer is billed for the orders of the period with pieces, of boarders valid on the order's
-- day, by the price row the account charges the order by: the category of the boarder's period
-- that covers the day and the category's price row of the course valid that day (overlapping
-- periods and price rows end where the next one starts). Price 1 and contribution 1 go with
-- KusuC1, price 2 and contribution 2 with KusuC2, the financial norm and the three overheads
-- with Kusu, each where its firm column names the payer (k: 1 price 1, 2 contribution 1,
-- 3 price 2, 4 contribution 2, 5 financial norm, 6 wage overhead, 7 operating overhead,
-- 8 material costs). Unit prices are rounded to hellers and summed as decimals. The chip
-- deposits are the invoice payments of kind type 2 of the period of the boarders whose category
-- names the payer as its chip firm.
-- The orders are read through (Stravnik_Id, Chod_Id, Datum) by stretches: one per boarder's
-- period and price row of the payer, cut to the invoice's period, joined by ranges (BETWEEN a
-- column and its copy) so that the server reads only the stretch's days.
SELECT t.sazba, SUM(t.castka) AS celkem,
       IFNULL(ROUND(SUM(t.castka) * t.sazba / (100 + t.sazba), 2), 0) AS dph,
       SUM(t.castka) - IFNULL(ROUND(SUM(t.castka) * t.sazba / (100 + t.sazba), 2), 0) AS zaklad
FROM (
  SELECT l.sazba, l.kusu * l.cena AS castka
  FROM (
  SELECT a.*, c.k,
         CASE c.k WHEN 1 THEN a.n1 WHEN 2 THEN a.n1 WHEN 3 THEN a.n2 WHEN 4 THEN a.n2 ELSE a.n END AS kusu,
         CASE c.k WHEN 1 THEN a.c1 WHEN 2 THEN a.p1 WHEN 3 THEN a.c2 WHEN 4 THEN a.p2
                  WHEN 5 THEN a.fn WHEN 6 THEN a.mr WHEN 7 THEN a.pr ELSE a.vn END AS cena,
         CASE c.k WHEN 1 THEN a.c1dph WHEN 2 THEN a.p1dph WHEN 3 THEN a.c2dph
                  WHEN 4 THEN a.p2dph WHEN 5 THEN a.fndph ELSE NULL END AS sazba
  FROM (
  SELECT i.cenik_id, i.kategorie_id, i.chodod AS chod_id, i.firmac1, i.firmac2, i.firmap1, i.firmap2, i.firmafn, i.firmamr, i.firmapr, i.firmavn, i.c1, i.c2, i.p1, i.p2, i.fn, i.mr, i.pr, i.vn, i.c1dph, i.c2dph, i.p1dph, i.p2dph, i.fndph,
         SUM(o.kusuc1) AS n1, SUM(o.kusuc2) AS n2, SUM(o.kusu) AS n,
         SUM(IF(o.kusuc1 * i.k1 + o.kusuc2 * i.k2 + o.kusu * i.kk <> 0, o.kusu, 0)) AS nbilled,
         SUM(o.kusuc1 * i.k1 + o.kusuc2 * i.k2 + o.kusu * i.kk) AS castka
  FROM (
    SELECT v.stravnik_id AS sod, v.stravnik_id AS sdo, pe.chod_id AS chodod, pe.chod_id AS choddo,
           v.kategorie_id, pe.cenik_id,
           CAST(GREATEST(pe.od, v.od, '%0:s') AS DATE) AS od,
           CAST(LEAST(pe.do, v.do, '%1:s') AS DATE) AS do,
           pe.firmac1, pe.firmac2, pe.firmap1, pe.firmap2, pe.firmafn, pe.firmamr, pe.firmapr, pe.firmavn, pe.c1, pe.c2, pe.p1, pe.p2, pe.fn, pe.mr, pe.pr, pe.vn, pe.c1dph, pe.c2dph, pe.p1dph, pe.p2dph, pe.fndph,
           IF(pe.firmac1 = %2:d, pe.c1, 0) + IF(pe.firmap1 = %2:d, pe.p1, 0) AS k1,
           IF(pe.firmac2 = %2:d, pe.c2, 0) + IF(pe.firmap2 = %2:d, pe.p2, 0) AS k2,
           IF(pe.firmafn = %2:d, pe.fn, 0) + IF(pe.firmamr = %2:d, pe.mr, 0)
             + IF(pe.firmapr = %2:d, pe.pr, 0) + IF(pe.firmavn = %2:d, pe.vn, 0) AS kk
    FROM (
    SELECT stravnik_id, kategorie_id, od,
           CAST(LEAST(do, IFNULL(LEAD(od) OVER (PARTITION BY stravnik_id ORDER BY od, stravnici_id)
                                 - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS do
    FROM (
      SELECT stravnici_id, stravnik_id, kategorie_id,
             CAST(IF(platnostod IS NULL OR platnostod = '0000-00-00', '1000-01-01', platnostod) AS DATE) AS od,
             CAST(IF(platnostdo IS NULL OR platnostdo = '0000-00-00', '9999-12-31', platnostdo) AS DATE) AS do
      FROM tstravnici
    ) periods
  ) v
    JOIN (
      SELECT cenik_id, kategorie_id, chod_id, od,
             CAST(LEAST(do, IFNULL(LEAD(od) OVER (PARTITION BY kategorie_id, chod_id ORDER BY od, cenik_id)
                                   - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS do,
             firmac1, firmac2, firmap1, firmap2, firmafn, firmamr, firmapr, firmavn, c1, c2, p1, p2, fn, mr, pr, vn, c1dph, c2dph, p1dph, p2dph, fndph
      FROM (
        SELECT c.cenik_id, c.kategorie_id, c.chod_id,
               CAST(IF(c.platnostcenyod IS NULL OR c.platnostcenyod = '0000-00-00', '1000-01-01',
                       c.platnostcenyod) AS DATE) AS od,
               CAST(IF(c.platnostcenydo IS NULL OR c.platnostcenydo = '0000-00-00', '9999-12-31',
                       c.platnostcenydo) AS DATE) AS do,
               c.firmac1, c.firmac2, c.firmap1, c.firmap2, c.firmafn, c.firmamr, c.firmapr, c.firmavn,
               ROUND(CAST(IFNULL(c.cena1vcetnedph, 0) AS DECIMAL(20, 6)), 2) AS c1,
               ROUND(CAST(IFNULL(c.cena2vcetnedph, 0) AS DECIMAL(20, 6)), 2) AS c2,
               ROUND(CAST(IFNULL(c.prisp1vcetnedph, 0) AS DECIMAL(20, 6)), 2) AS p1,
               ROUND(CAST(IFNULL(c.prisp2vcetnedph, 0) AS DECIMAL(20, 6)), 2) AS p2,
               ROUND(CAST(IFNULL(c.fnvcetnedph, 0) AS DECIMAL(20, 6)), 2) AS fn,
               ROUND(CAST(IFNULL(c.mzdovarezie, 0) AS DECIMAL(20, 6)), 2) AS mr,
               ROUND(CAST(IFNULL(c.provoznirezie, 0) AS DECIMAL(20, 6)), 2) AS pr,
               ROUND(CAST(IFNULL(c.vecnenaklady, 0) AS DECIMAL(20, 6)), 2) AS vn,
               CAST(ROUND(IFNULL(c.cena1dph, 0)) AS SIGNED) AS c1dph,
               CAST(ROUND(IFNULL(c.cena2dph, 0)) AS SIGNED) AS c2dph,
               CAST(ROUND(IFNULL(c.prisp1dph, 0)) AS SIGNED) AS p1dph,
               CAST(ROUND(IFNULL(c.prisp2dph, 0)) AS SIGNED) AS p2dph,
               CAST(ROUND(IFNULL(c.fndph, 0)) AS SIGNED) AS fndph
        FROM tcenik c
      ) pricerows
    ) pe ON pe.kategorie_id = v.kategorie_id
    WHERE CAST(GREATEST(pe.od, v.od, '%0:s') AS DATE) <= CAST(LEAST(pe.do, v.do, '%1:s') AS DATE)
      AND %2:d IN (pe.firmac1, pe.firmac2, pe.firmap1, pe.firmap2, pe.firmafn, pe.firmamr,
                   pe.firmapr, pe.firmavn)
      AND v.kategorie_id = %3:d
  ) i
  STRAIGHT_JOIN tobjednavky o
    ON o.stravnik_id BETWEEN i.sod AND i.sdo AND o.chod_id BETWEEN i.chodod AND i.choddo
   AND o.datum BETWEEN i.od AND i.do AND o.kusu > 0
  GROUP BY i.cenik_id, i.kategorie_id, i.chodod, i.firmac1, i.firmac2, i.firmap1, i.firmap2, i.firmafn, i.firmamr, i.firmapr, i.firmavn, i.c1, i.c2, i.p1, i.p2, i.fn, i.mr, i.pr, i.vn, i.c1dph, i.c2dph, i.p1dph, i.p2dph, i.fndph
) a
  JOIN (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
        UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8) c
    ON (CASE c.k WHEN 1 THEN a.firmac1 WHEN 2 THEN a.firmap1 WHEN 3 THEN a.firmac2
                 WHEN 4 THEN a.firmap2 WHEN 5 THEN a.firmafn WHEN 6 THEN a.firmamr
                 WHEN 7 THEN a.firmapr ELSE a.firmavn END) = %2:d
) l
  WHERE l.kusu > 0
  UNION ALL
  SELECT NULL, CAST(ROUND(CAST(p.castka AS DECIMAL(20, 6)), 2) AS DECIMAL(14, 2))
  FROM tplatby p
  JOIN tzpusobplatby z ON z.zpusobplatby_id = p.zpusobplatby_id AND z.zpusobplabtyhotovost = 2
  JOIN tdruhplatby d ON d.druhplatby_id = p.druhplatby_id AND d.druhplatbytyp = 2
  JOIN (
    SELECT stravnik_id, kategorie_id, od,
           CAST(LEAST(do, IFNULL(LEAD(od) OVER (PARTITION BY stravnik_id ORDER BY od, stravnici_id)
                                 - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS do
    FROM (
      SELECT stravnici_id, stravnik_id, kategorie_id,
             CAST(IF(platnostod IS NULL OR platnostod = '0000-00-00', '1000-01-01', platnostod) AS DATE) AS od,
             CAST(IF(platnostdo IS NULL OR platnostdo = '0000-00-00', '9999-12-31', platnostdo) AS DATE) AS do
      FROM tstravnici
    ) periods
  ) v
    ON v.stravnik_id = p.stravnik_id AND p.datumplatby BETWEEN v.od AND v.do
  JOIN tkategorie k ON k.kategorie_id = v.kategorie_id AND k.firmacipy_id = %2:d
  WHERE p.datumplatby BETWEEN '%0:s' AND '%1:s' AND v.kategorie_id = %3:d
) t
GROUP BY t.sazba
ORDER BY t.sazba IS NULL, t.sazba
