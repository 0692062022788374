-- The order calendar of the closure: per boarder, course and day the course's abbreviation,
-- followed by the pieces when there are more than one. Rows come by boarder, course, course
-- order, year, month and day.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 the boarder and 3 the course; with
-- both 0 every boarder and course of the period.
SELECT o.Stravnik_Id AS stravnik_id, o.Chod_Id AS chod_id, IFNULL(ch.PoradiChodu, 0) AS PoradiChodu,
       MONTH(o.Datum) AS Mesic, YEAR(o.Datum) AS Rok, o.Datum,
       CONCAT(IFNULL(ch.ZkratkaChodu, ''), IF(SUM(o.Kusu) > 1, CAST(SUM(o.Kusu) AS CHAR), '')) AS Chod,
       DAYOFMONTH(o.Datum) AS Den
FROM tobjednavky o
LEFT JOIN tchody ch ON ch.Chod_Id = o.Chod_Id
WHERE o.Datum BETWEEN '%0:s' AND '%1:s' AND (%2:d = 0 OR o.Stravnik_Id = %2:d)
  AND (%3:d = 0 OR o.Chod_Id = %3:d)
GROUP BY o.Stravnik_Id, o.Chod_Id, IFNULL(ch.PoradiChodu, 0), ch.ZkratkaChodu, o.Datum
HAVING SUM(o.Kusu) <> 0
ORDER BY o.Stravnik_Id, o.Chod_Id, IFNULL(ch.PoradiChodu, 0), YEAR(o.Datum), MONTH(o.Datum), o.Datum
