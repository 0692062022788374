-- The six lines of a hand-over document, in this order: the desk state at the first day, the
-- income and the outflow of the period, the state before the hand-over, the hand-over, the
-- state after it; each rounded to hellers.
-- A desk state is the sum of its rows paid by a cash method; rows without a desk belong to the
-- desk with the lowest id. Before the hand-over means dated before its date, or on its date with
-- a lower id. Income and outflow count only the rows before the hand-over, so a document read
-- while other rows are written stays the same, the opening state with the income and outflow
-- of a period ending on its day is the state before it, and the state after it is always the
-- state before it plus the hand-over.
-- Arguments: 0 label, 1 first day, 2 row; 3 label, 4 first day, 5 last day, 6 row; 7 label,
-- 8 first day, 9 last day, 10 row; 11 label, 12 row; 13 label, 14 row; 15 label, 16 row.
SELECT 1 AS Poradi, '%0:s' AS TXT, ROUND(IFNULL(SUM(p.Castka), 0), 2) AS Castka
FROM tplatby h
JOIN (SELECT IFNULL(MIN(id), 0) AS id FROM bufpokladny) m
JOIN tplatby p
  ON p.Pokladna_id IN (IF(h.Pokladna_id = 0, m.id, h.Pokladna_id),
                       IF(IF(h.Pokladna_id = 0, m.id, h.Pokladna_id) = m.id, 0, -1))
  AND p.ZpusobPlatby_Id IN (SELECT ZpusobPlatby_Id FROM tzpusobplatby
                            WHERE ZpusobPlabtyHotovost = 1)
  AND (p.DatumPlatby < h.DatumPlatby
       OR (p.DatumPlatby = h.DatumPlatby AND p.Platba_Id < h.Platba_Id))
  AND p.DatumPlatby < '%1:s'
WHERE h.Platba_Id = %2:d
UNION ALL
SELECT 2 AS Poradi, '%3:s' AS TXT, ROUND(IFNULL(SUM(p.Castka), 0), 2) AS Castka
FROM tplatby h
JOIN (SELECT IFNULL(MIN(id), 0) AS id FROM bufpokladny) m
JOIN tplatby p
  ON p.Pokladna_id IN (IF(h.Pokladna_id = 0, m.id, h.Pokladna_id),
                       IF(IF(h.Pokladna_id = 0, m.id, h.Pokladna_id) = m.id, 0, -1))
  AND p.ZpusobPlatby_Id IN (SELECT ZpusobPlatby_Id FROM tzpusobplatby
                            WHERE ZpusobPlabtyHotovost = 1)
  AND (p.DatumPlatby < h.DatumPlatby
       OR (p.DatumPlatby = h.DatumPlatby AND p.Platba_Id < h.Platba_Id))
  AND p.DatumPlatby BETWEEN '%4:s' AND '%5:s' AND p.Castka > 0
WHERE h.Platba_Id = %6:d
UNION ALL
SELECT 3 AS Poradi, '%7:s' AS TXT, ROUND(IFNULL(SUM(p.Castka), 0), 2) AS Castka
FROM tplatby h
JOIN (SELECT IFNULL(MIN(id), 0) AS id FROM bufpokladny) m
JOIN tplatby p
  ON p.Pokladna_id IN (IF(h.Pokladna_id = 0, m.id, h.Pokladna_id),
                       IF(IF(h.Pokladna_id = 0, m.id, h.Pokladna_id) = m.id, 0, -1))
  AND p.ZpusobPlatby_Id IN (SELECT ZpusobPlatby_Id FROM tzpusobplatby
                            WHERE ZpusobPlabtyHotovost = 1)
  AND (p.DatumPlatby < h.DatumPlatby
       OR (p.DatumPlatby = h.DatumPlatby AND p.Platba_Id < h.Platba_Id))
  AND p.DatumPlatby BETWEEN '%8:s' AND '%9:s' AND p.Castka < 0
WHERE h.Platba_Id = %10:d
UNION ALL
SELECT 4 AS Poradi, '%11:s' AS TXT, ROUND(IFNULL(SUM(p.Castka), 0), 2) AS Castka
FROM tplatby h
JOIN (SELECT IFNULL(MIN(id), 0) AS id FROM bufpokladny) m
JOIN tplatby p
  ON p.Pokladna_id IN (IF(h.Pokladna_id = 0, m.id, h.Pokladna_id),
                       IF(IF(h.Pokladna_id = 0, m.id, h.Pokladna_id) = m.id, 0, -1))
  AND p.ZpusobPlatby_Id IN (SELECT ZpusobPlatby_Id FROM tzpusobplatby
                            WHERE ZpusobPlabtyHotovost = 1)
  AND (p.DatumPlatby < h.DatumPlatby
       OR (p.DatumPlatby = h.DatumPlatby AND p.Platba_Id < h.Platba_Id))
WHERE h.Platba_Id = %12:d
UNION ALL
SELECT 5 AS Poradi, '%13:s' AS TXT, ROUND(IFNULL(SUM(h.Castka), 0), 2) AS Castka
FROM tplatby h
WHERE h.Platba_Id = %14:d
UNION ALL
SELECT 6 AS Poradi, '%15:s' AS TXT,
       ROUND(ROUND(IFNULL(b.Castka, 0), 2) + IFNULL(o.Castka, 0), 2) AS Castka
FROM (SELECT SUM(p.Castka) AS Castka
      FROM tplatby h
      JOIN (SELECT IFNULL(MIN(id), 0) AS id FROM bufpokladny) m
      JOIN tplatby p
        ON p.Pokladna_id IN (IF(h.Pokladna_id = 0, m.id, h.Pokladna_id),
                             IF(IF(h.Pokladna_id = 0, m.id, h.Pokladna_id) = m.id, 0, -1))
        AND p.ZpusobPlatby_Id IN (SELECT ZpusobPlatby_Id FROM tzpusobplatby
                                  WHERE ZpusobPlabtyHotovost = 1)
        AND (p.DatumPlatby < h.DatumPlatby
             OR (p.DatumPlatby = h.DatumPlatby AND p.Platba_Id < h.Platba_Id))
      WHERE h.Platba_Id = %16:d) b
LEFT JOIN tplatby o ON o.Platba_Id = %16:d
ORDER BY Poradi
