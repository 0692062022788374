-- The orders of a date range for the subsidised-price split, one row each, by boarder and date.
-- Arguments: 0 a boarder condition on ts.stravnik_id ("and (...)"), empty for all boarders;
-- 1 the first and 2 the last day (yyyy-mm-dd).
-- Which orders are charged, and by which limits, is told by "RozpisCen1Ceny" for each boarder,
-- course and stretch of days; the preparation pairs each order with its stretch by boarder,
-- course and day (Day is TO_DAYS of the date, as the stretches count) and leaves alone the orders
-- no stretch holds. It then groups each boarder's orders by limit period (day or month by DM;
-- Mon is the month's key) and course type, and inside a type orders them by date, course order,
-- course (Chod_Id), serving point (Vydejna_Id) and order: who comes first gets the subsidy first.
-- Joining and sorting the rows here would cost more than reading them.
-- The orders are read by their date, or by their boarder (ts: the table the boarder condition
-- names).
SELECT ts.Objednavka_Id AS Objednavka_id, ts.Stravnik_Id AS Stravnik_id,
       TO_DAYS(ts.Datum) AS Day, YEAR(ts.Datum) * 12 + MONTH(ts.Datum) - 1 AS Mon, ts.Chod_Id,
       ts.Vydejna_Id, ts.Kusu, ts.KusuC1, ts.KusuC2
FROM tobjednavky ts
WHERE ts.Datum BETWEEN '%1:s' AND '%2:s' %0:s
ORDER BY ts.Stravnik_Id, ts.Datum
