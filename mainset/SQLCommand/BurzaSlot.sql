-- The orders a boarder has on a day in the slot of a course, locked: the course itself and
-- every course sharing its terminal symbol (lunch 1 and lunch 2 are alternatives of one slot).
-- Arguments: 0 the boarder, 1 the day (yyyy-mm-dd), 2 the course.
SELECT o.objednavka_id, o.chod_id, o.vydejna_id, o.kusu, o.vydanokusu
FROM tobjednavky o
JOIN tchody c ON c.chod_id = o.chod_id
JOIN tchody s ON s.chod_id = %2:d
WHERE o.stravnik_id = %0:d AND o.datum = '%1:s'
 AND (o.chod_id = s.chod_id OR (TRIM(IFNULL(s.symbolterminalu, '')) <> ''
  AND UPPER(TRIM(c.symbolterminalu)) = UPPER(TRIM(s.symbolterminalu))))
ORDER BY o.objednavka_id
FOR UPDATE
