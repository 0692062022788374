-- The orders to move from one serving point to another: Objednavka_Id, Stravnik_Id, Chod_Id,
-- Datum, Kusu, VydanoKusu, ZdrojObj_Id. Category, group and class are those of the boarder's
-- period covering the order's day; with no condition every boarder's orders count.
-- Arguments: 0 the serving point moved from, 1 the first and 2 the last day (yyyy-mm-dd), 3
-- " AND vydanokusu = 0 " (undispensed only) or " ", followed by the class condition ("AND
-- Trida_id IN (...) " or empty), 4 the category and 5 the group condition likewise.
SELECT DISTINCT o.Objednavka_Id, o.Stravnik_Id, o.Chod_Id, o.Datum, o.Kusu, o.VydanoKusu, o.ZdrojObj_Id
FROM tobjednavky o
LEFT JOIN tstravnici v ON v.Stravnik_Id = o.Stravnik_Id AND v.PlatnostOd <= o.Datum
 AND (v.PlatnostDo >= o.Datum OR v.PlatnostDo IS NULL OR v.PlatnostDo = '0000-00-00')
WHERE o.Vydejna_Id = %0:s AND o.Datum BETWEEN '%1:s' AND '%2:s' %3:s %4:s %5:s
