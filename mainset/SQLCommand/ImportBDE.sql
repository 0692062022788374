-- The predecessor program's boarder rows for the migration: one row per boarder, month and
-- course, a boarder's rows following each other (by Oscis, year, month, Chod).
-- The import loads the columns it reads from the predecessor's tables into temporary tables of
-- its own connection and names them here: 0 the boarders (SezStrav), 1 the monthly orders
-- (Prihl), 2 the monthly accounts (UStrav), 3 the chips (IdNum); 4 the months to take, each
-- "mmyy" in double quotes, joined by commas.
-- Where the columns come from: Oscis to Hromad from the boarder (SezStrav); Obdobi, Chod, Prihl
-- and PrihlH from his order row of the month (Prihl, joined by Oscis); Prev and PlatbaS from
-- his account of that month (UStrav, joined by Oscis and Obdobi); S from the chip table
-- (IdNum, joined by the chip code Cip). A boarder without an order row in the months comes
-- once, with no month and no course.
SELECT r.* FROM (
  SELECT s.Oscis, s.Prijm, s.Jmeno, s.Kateg, s.Skup, s.Ucet, s.PSC, s.Ulice, s.Obec, s.Cip,
    s.Pcip, s.Typpl, s.SSymb, s.Rcis, s.KodB, s.DatNar, s.Telefon, s.Hromad, p.Obdobi, u.Prev,
    u.PlatbaS, p.Chod, p.Prihl, p.PrihlH, i.S,
    RIGHT(p.Obdobi, 2) AS Rok, LEFT(p.Obdobi, 2) AS Mesic
  FROM %0:s AS s
    JOIN %1:s AS p ON p.Oscis = s.Oscis AND p.Obdobi IN (%4:s)
    LEFT JOIN %2:s AS u ON u.Oscis = p.Oscis AND u.Obdobi = p.Obdobi
    LEFT JOIN %3:s AS i ON i.Idnum = s.Cip
  UNION ALL
  SELECT s.Oscis, s.Prijm, s.Jmeno, s.Kateg, s.Skup, s.Ucet, s.PSC, s.Ulice, s.Obec, s.Cip,
    s.Pcip, s.Typpl, s.SSymb, s.Rcis, s.KodB, s.DatNar, s.Telefon, s.Hromad, NULL, NULL,
    NULL, NULL, NULL, NULL, i.S,
    NULL, NULL
  FROM %0:s AS s
    LEFT JOIN %3:s AS i ON i.Idnum = s.Cip
  WHERE NOT EXISTS (SELECT 1 FROM %1:s AS q WHERE q.Oscis = s.Oscis AND q.Obdobi IN (%4:s))
) AS r
ORDER BY r.Oscis, r.Rok, r.Mesic, r.Chod
