-- Buffet takings per day and item: datum, nazev, dph, zakldphc (base), dphc (the tax contained
-- in the price: total × rate / (100 + rate), rounded to hellers) and ccenac (total).
-- Reads the buffet program's tables: bufobj (a purchase: datum, stravnik_id, pokladna_id), bufobjpol
-- (its items: mnozstvi, cena the selling and pcena the storage price per unit, dph the rate,
-- zkonta 1 when paid from the account) and bufjidla (the goods: nazev, bufskup_id).
-- The boarder's class, category and group are those of his period covering the purchase's day.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a clause ("AND …") over ts.trida_id,
-- ts.kategorie_id, ts.skupina_id, tss.stravnik_id, then bs.id
-- and " and pol.zkonta = 0" for cash only.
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
SELECT DATE(b.datum) AS datum, j.nazev, pol.dph,
       ROUND(SUM(pol.mnozstvi * pol.cena), 2) - ROUND(SUM(pol.mnozstvi * pol.cena) * pol.dph / (100 + pol.dph), 2) AS zakldphc,
       ROUND(SUM(pol.mnozstvi * pol.cena) * pol.dph / (100 + pol.dph), 2) AS dphc,
       ROUND(SUM(pol.mnozstvi * pol.cena), 2) AS ccenac
FROM bufobjpol pol
JOIN bufobj b ON b.id = pol.bufobj_id
JOIN bufjidla j ON j.id = pol.bufjidla_id
LEFT JOIN bufskup bs ON bs.id = j.bufskup_id
LEFT JOIN tstravnicistat tss ON tss.Stravnik_Id = b.stravnik_id
LEFT JOIN ts ON ts.Stravnik_Id = b.stravnik_id AND DATE(b.datum) BETWEEN ts.Od AND ts.Do
WHERE DATE(b.datum) BETWEEN '%0:s' AND '%1:s' %2:s
GROUP BY DATE(b.datum), j.id, j.nazev, pol.dph
ORDER BY datum, j.nazev, j.id, pol.dph
