-- A boarder's orders of a range of days for the month schedule of a document: one row per day
-- and course, grouped by course and month. Den is the day of the month, Chod the pieces ordered
-- that day (its first character marks the day in the schedule).
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 the boarder.
-- Work without subsidies lists the same: the list holds no prices.
SELECT IFNULL(ch.PoradiChodu, 0) AS PoradiChodu, MONTH(o.Datum) AS Mesic, YEAR(o.Datum) AS Rok,
       ch.ZkratkaChodu, o.Datum, CAST(SUM(o.Kusu) AS CHAR) AS Chod, DAYOFMONTH(o.Datum) AS Den
FROM tobjednavky o
LEFT JOIN tchody ch ON ch.Chod_Id = o.Chod_Id
WHERE o.Stravnik_Id = %2:d AND o.Datum BETWEEN '%0:s' AND '%1:s'
GROUP BY IFNULL(ch.PoradiChodu, 0), o.Chod_Id, ch.ZkratkaChodu, o.Datum
HAVING SUM(o.Kusu) <> 0
ORDER BY IFNULL(ch.PoradiChodu, 0), o.Chod_Id, YEAR(o.Datum), MONTH(o.Datum), o.Datum
