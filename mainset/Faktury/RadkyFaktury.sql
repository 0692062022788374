-- The lines of an invoice as it is issued, stored so that its print and its posting read them
-- and never compute the amounts again. Three kinds: 1 the billed components per boarder, course,
-- category, component, unit price and VAT rate; 2 the attachment per boarder, course and
-- category (the pieces of the orders with something billed); 3 the chip deposits invoiced to
-- the payer, one per payment. Texts are stored with the lines, as they were on the day of issue.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 the payer, 3 the invoice
-- (tfaktury.Faktury_Id), 4 the category the invoice is limited to (0: every category).
-- The amounts are those of the print statements FakturaUdaje and FakturaPriloha: orders billed
-- by the price row the account charges them by, unit prices rounded to hellers.
INSERT INTO tfakturyradky (Faktura_Id, Druh, Stravnik_Id, StravnikJmeno, Chod_Id, ChodTxt,
                           Kategorie_Id, KategorieTxt, Slozka, Kusu, Cena, SazbaDPH, Castka)
WITH b AS (
    SELECT i.sod, i.cenik_id, i.kategorie_id, i.chodod AS chod_id, i.firmac1, i.firmac2, i.firmap1, i.firmap2, i.firmafn, i.firmamr, i.firmapr, i.firmavn, i.c1, i.c2, i.p1, i.p2, i.fn, i.mr, i.pr, i.vn, i.c1dph, i.c2dph, i.p1dph, i.p2dph, i.fndph,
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
      AND (%4:d = 0 OR v.kategorie_id = %4:d)
      AND %2:d IN (pe.firmac1, pe.firmac2, pe.firmap1, pe.firmap2, pe.firmafn, pe.firmamr,
                   pe.firmapr, pe.firmavn)
  ) i
  STRAIGHT_JOIN tobjednavky o
    ON o.stravnik_id BETWEEN i.sod AND i.sdo AND o.chod_id BETWEEN i.chodod AND i.choddo
   AND o.datum BETWEEN i.od AND i.do AND o.kusu > 0
  GROUP BY i.sod, i.cenik_id, i.kategorie_id, i.chodod, i.firmac1, i.firmac2, i.firmap1, i.firmap2, i.firmafn, i.firmamr, i.firmapr, i.firmavn, i.c1, i.c2, i.p1, i.p2, i.fn, i.mr, i.pr, i.vn, i.c1dph, i.c2dph, i.p1dph, i.p2dph, i.fndph
)
SELECT %3:d, 1, l.sod, TRIM(CONCAT(IFNULL(s.stravnikprijmeni, ''), ' ', IFNULL(s.stravnikjmeno, ''))),
       l.chod_id, ch.chodtxt, l.kategorie_id, kt.kategorietxt, l.k, CAST(SUM(l.kusu) AS SIGNED),
       l.cena, l.sazba, SUM(l.kusu * l.cena)
FROM (
  SELECT b.sod, b.chod_id, b.kategorie_id, c.k,
         CASE c.k WHEN 1 THEN b.n1 WHEN 2 THEN b.n1 WHEN 3 THEN b.n2 WHEN 4 THEN b.n2 ELSE b.n END AS kusu,
         CASE c.k WHEN 1 THEN b.c1 WHEN 2 THEN b.p1 WHEN 3 THEN b.c2 WHEN 4 THEN b.p2
                  WHEN 5 THEN b.fn WHEN 6 THEN b.mr WHEN 7 THEN b.pr ELSE b.vn END AS cena,
         CASE c.k WHEN 1 THEN b.c1dph WHEN 2 THEN b.p1dph WHEN 3 THEN b.c2dph
                  WHEN 4 THEN b.p2dph WHEN 5 THEN b.fndph ELSE NULL END AS sazba
  FROM b
  JOIN (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
        UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8) c
    ON (CASE c.k WHEN 1 THEN b.firmac1 WHEN 2 THEN b.firmap1 WHEN 3 THEN b.firmac2
                 WHEN 4 THEN b.firmap2 WHEN 5 THEN b.firmafn WHEN 6 THEN b.firmamr
                 WHEN 7 THEN b.firmapr ELSE b.firmavn END) = %2:d
) l
LEFT JOIN tstravnicistat s ON s.stravnik_id = l.sod
LEFT JOIN tchody ch ON ch.chod_id = l.chod_id
LEFT JOIN tkategorie kt ON kt.kategorie_id = l.kategorie_id
WHERE l.kusu > 0
GROUP BY l.sod, l.chod_id, l.kategorie_id, l.k, l.cena, l.sazba
UNION ALL
SELECT %3:d, 2, b.sod, TRIM(CONCAT(IFNULL(s.stravnikprijmeni, ''), ' ', IFNULL(s.stravnikjmeno, ''))),
       b.chod_id, ch.chodtxt, b.kategorie_id, kt.kategorietxt, 0, CAST(SUM(b.nbilled) AS SIGNED),
       NULL, NULL, SUM(b.castka)
FROM b
LEFT JOIN tstravnicistat s ON s.stravnik_id = b.sod
LEFT JOIN tchody ch ON ch.chod_id = b.chod_id
LEFT JOIN tkategorie kt ON kt.kategorie_id = b.kategorie_id
GROUP BY b.sod, b.chod_id, b.kategorie_id
HAVING SUM(b.castka) <> 0
UNION ALL
SELECT %3:d, 3, p.stravnik_id, TRIM(CONCAT(IFNULL(s.stravnikprijmeni, ''), ' ', IFNULL(s.stravnikjmeno, ''))),
       0, NULL, v.kategorie_id, k.kategorietxt, 0, 1, NULL, NULL,
       CAST(ROUND(CAST(p.castka AS DECIMAL(20, 6)), 2) AS DECIMAL(14, 2))
FROM tplatby p
  LEFT JOIN tstravnicistat s ON s.stravnik_id = p.stravnik_id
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
  WHERE p.datumplatby BETWEEN '%0:s' AND '%1:s' AND (%4:d = 0 OR v.kategorie_id = %4:d)