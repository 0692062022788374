-- The lines of an invoice: per course, category, component, unit price and VAT rate; then one line of the chip deposits.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 the payer, 3 the name of the chip-deposit kind, 4 the category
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
SELECT * FROM (
SELECT 1 AS poradi, l.chod_id, ch.chodtxt, l.kategorie_id, kt.kategorietxt, l.k AS slozka,
       l.cena, l.sazba, CAST(SUM(l.kusu) AS SIGNED) AS kusu, SUM(l.kusu * l.cena) AS castka
FROM (
  SELECT o.objednavka_id, o.stravnik_id, o.chod_id, v.kategorie_id, o.kusu AS kusuobj, c.k,
         CASE c.k WHEN 1 THEN o.kusuc1 WHEN 2 THEN o.kusuc1 WHEN 3 THEN o.kusuc2
                  WHEN 4 THEN o.kusuc2 ELSE o.kusu END AS kusu,
         CASE c.k WHEN 1 THEN pe.c1 WHEN 2 THEN pe.p1 WHEN 3 THEN pe.c2 WHEN 4 THEN pe.p2
                  WHEN 5 THEN pe.fn WHEN 6 THEN pe.mr WHEN 7 THEN pe.pr ELSE pe.vn END AS cena,
         CASE c.k WHEN 1 THEN pe.c1dph WHEN 2 THEN pe.p1dph WHEN 3 THEN pe.c2dph
                  WHEN 4 THEN pe.p2dph WHEN 5 THEN pe.fndph ELSE NULL END AS sazba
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
  JOIN tobjednavky o
    ON o.stravnik_id = v.stravnik_id AND o.datum BETWEEN v.od AND v.do
   AND o.datum BETWEEN '%0:s' AND '%1:s' AND o.kusu > 0
  JOIN (
    SELECT kategorie_id, chod_id, od,
           CAST(LEAST(do, IFNULL(LEAD(od) OVER (PARTITION BY kategorie_id, chod_id ORDER BY od, cenik_id)
                                 - INTERVAL 1 DAY, '9999-12-31')) AS DATE) AS do,
           firmac1, firmac2, firmap1, firmap2, firmafn, firmamr, firmapr, firmavn,
           c1, c2, p1, p2, fn, mr, pr, vn, c1dph, c2dph, p1dph, p2dph, fndph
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
  ) pe ON pe.kategorie_id = v.kategorie_id AND pe.chod_id = o.chod_id AND o.datum BETWEEN pe.od AND pe.do
  JOIN (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
        UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8) c
    ON (CASE c.k WHEN 1 THEN pe.firmac1 WHEN 2 THEN pe.firmap1 WHEN 3 THEN pe.firmac2
                 WHEN 4 THEN pe.firmap2 WHEN 5 THEN pe.firmafn WHEN 6 THEN pe.firmamr
                 WHEN 7 THEN pe.firmapr ELSE pe.firmavn END) = %2:d
    AND v.kategorie_id = %4:d
) l
LEFT JOIN tchody ch ON ch.chod_id = l.chod_id
LEFT JOIN tkategorie kt ON kt.kategorie_id = l.kategorie_id
WHERE l.kusu > 0
GROUP BY l.chod_id, ch.chodtxt, l.kategorie_id, kt.kategorietxt, l.k, l.cena, l.sazba
UNION ALL
SELECT 2, 0, '%3:s', 0, '', 0, NULL, NULL, CAST(COUNT(*) AS SIGNED), SUM(CAST(ROUND(CAST(p.castka AS DECIMAL(20, 6)), 2) AS DECIMAL(14, 2)))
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
  WHERE p.datumplatby BETWEEN '%0:s' AND '%1:s' AND v.kategorie_id = %4:d
HAVING COUNT(*) > 0
) radky
ORDER BY poradi, chodtxt, kategorietxt, slozka, cena
