-- The period writing-out: for every day of the day list (tsabl rows with CisloDne 0) within the
-- range, the boarders' week cells of that day write an order of their pieces (0: a zero order)
-- at their serving point. A day's number is its ISO weekday, plus 7 in an even ISO week when the
-- boarder has cells 8 to 14 for the course (tmp_sabl_sude of c_tmp_sabl); only days inside one
-- of the boarder's validity periods are written, and an order of that day and course at any
-- serving point counts as there.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 a further condition on c (the cells)
-- beginning with "AND ", or empty.
INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Vydejna_Id, Kusu)
SELECT c.Stravnik_Id, d.ProDatum, c.Chod_Id, IFNULL(c.Vydejna_Id, 1), IFNULL(c.Kusu, 0)
FROM tsabl d
JOIN tsabl c
  ON c.CisloDne = WEEKDAY(d.ProDatum) + 1
     + IF(MOD(WEEK(d.ProDatum, 3), 2) = 0
          AND EXISTS (SELECT 1 FROM tmp_sabl_sude e WHERE e.Stravnik_Id = c.Stravnik_Id AND e.Chod_Id = c.Chod_Id),
          7, 0)
WHERE d.CisloDne = 0 AND d.ProDatum BETWEEN '%0:s' AND '%1:s'
  AND c.Stravnik_Id IS NOT NULL AND c.Chod_Id IS NOT NULL %2:s
  AND EXISTS (SELECT 1 FROM tstravnici v WHERE v.Stravnik_Id = c.Stravnik_Id
              AND v.PlatnostOd <= d.ProDatum
              AND (v.PlatnostDo >= d.ProDatum OR v.PlatnostDo IS NULL OR v.PlatnostDo = '0000-00-00'))
  AND NOT EXISTS (SELECT 1 FROM tobjednavky o WHERE o.Stravnik_Id = c.Stravnik_Id
                  AND o.Datum = d.ProDatum AND o.Chod_Id = c.Chod_Id)
