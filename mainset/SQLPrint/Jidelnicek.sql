-- The menu: datum, chodtxt, jidlo, alergeny (the allergens' numbers, "1, 3, 7"), by day, in the
-- courses' order and the rows' own. Rows without a name are no meals. Arguments: 0 the first and
-- 1 the last day (yyyy-mm-dd).
SELECT j.datum AS datum, c.ChodTxt AS chodtxt, TRIM(j.str) AS jidlo,
       (SELECT GROUP_CONCAT(a.Alergen ORDER BY a.Alergen SEPARATOR ', ') FROM jidloalergeny a
        WHERE a.JidloId = j.id) AS alergeny
FROM jidlo j
LEFT JOIN tchody c ON c.Chod_Id = j.cid
WHERE j.datum BETWEEN '%0:s' AND '%1:s' AND TRIM(j.str) <> ''
ORDER BY j.datum, c.PoradiChodu, j.cid, j.poradi, j.id
