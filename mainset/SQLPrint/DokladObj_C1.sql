-- The meals a boarder has ordered for one day, for a document: course, pieces, serving point.
-- Arguments: 0 the boarder, 1 the day (yyyy-mm-dd).
-- Work without subsidies lists the same: the list holds no prices.
SELECT ch.ChodTxt AS chodtxt, o.Kusu AS kusu, v.VydejnaTxt AS vydejnatxt
FROM tobjednavky o
LEFT JOIN tchody ch ON ch.Chod_Id = o.Chod_Id
LEFT JOIN tvydejny v ON v.Vydejna_Id = o.Vydejna_Id
WHERE o.Stravnik_Id = %0:d AND o.Datum = '%1:s' AND o.Kusu <> 0
ORDER BY IFNULL(ch.PoradiChodu, 0), o.Chod_Id, o.Vydejna_Id
