-- The orders overview of the bulk changes: the orders a change of the same filter would touch,
-- Datum, stravjm, chodtxt, kusu, by day, name and course order.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd), 2 "AND vydanokusu = 0" (undispensed
-- only) or empty, 3 the filter's conditions on v.Kategorie_Id, v.Skupina_Id, v.Trida_Id (the
-- boarder's period covering the day) and o.Vydejna_Id, or empty for every boarder.
SELECT DISTINCT o.Objednavka_Id, o.Datum, CONCAT(IFNULL(s.StravnikPrijmeni, ''), ' ', IFNULL(s.StravnikJmeno, '')) AS stravjm,
       ch.ChodTxt AS chodtxt, o.Kusu AS kusu, IFNULL(ch.PoradiChodu, 0) AS PoradiChodu
FROM tobjednavky o
LEFT JOIN tstravnici v ON v.Stravnik_Id = o.Stravnik_Id AND v.PlatnostOd <= o.Datum
 AND (v.PlatnostDo >= o.Datum OR v.PlatnostDo IS NULL OR v.PlatnostDo = '0000-00-00')
LEFT JOIN tstravnicistat s ON s.Stravnik_Id = o.Stravnik_Id
LEFT JOIN tchody ch ON ch.Chod_Id = o.Chod_Id
WHERE o.Datum BETWEEN '%0:s' AND '%1:s' %2:s %3:s
ORDER BY o.Datum, stravjm, PoradiChodu, o.Objednavka_Id
