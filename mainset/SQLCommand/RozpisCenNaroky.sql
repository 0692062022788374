-- The imported entitlements the subsidised-price split caps by: one row per entitlement whose
-- period overlaps the range and per boarder its symbol finds in that period (as "KeltoCnt" finds
-- them: symbols compared without blanks and leading zeros, a validity period in the period),
-- by entitlement. Od and Do are the period's day numbers (TO_DAYS, as the orders' Day), OdDatum
-- and DoDatum the same days as yyyymmdd for widening the split's range.
-- Arguments: 0 a boarder condition on ts.stravnik_id ("and (...)"), empty for all boarders;
-- 1 the first and 2 the last day (yyyy-mm-dd).
-- Both sides are normalised once and then joined on equal texts.
WITH i AS (
  SELECT Import_id, DatumOd, DatumDo, IFNULL(Pocet, 0) AS Pocet,
         TRIM(LEADING '0' FROM REPLACE(StravnikVarSymbol, ' ', '')) AS Symbol
  FROM timport
  WHERE DatumOd <= '%2:s' AND DatumDo >= '%1:s'
), s AS (
  SELECT DISTINCT ts.Stravnik_Id, ts.PlatnostOd, ts.PlatnostDo,
         TRIM(LEADING '0' FROM REPLACE(ts.StravnikVarSymbol, ' ', '')) AS Symbol
  FROM tstravnici ts
  WHERE ts.Stravnik_Id IS NOT NULL AND ts.StravnikVarSymbol IS NOT NULL %0:s
)
SELECT DISTINCT i.Import_id AS Import_id, TO_DAYS(i.DatumOd) AS Od, TO_DAYS(i.DatumDo) AS Do,
       YEAR(i.DatumOd) * 10000 + MONTH(i.DatumOd) * 100 + DAYOFMONTH(i.DatumOd) AS OdDatum,
       YEAR(i.DatumDo) * 10000 + MONTH(i.DatumDo) * 100 + DAYOFMONTH(i.DatumDo) AS DoDatum,
       i.Pocet AS Pocet, s.Stravnik_Id AS Stravnik_id
FROM i
JOIN s ON s.Symbol = i.Symbol
WHERE i.Symbol <> ''
  AND (s.PlatnostOd IS NULL OR s.PlatnostOd = '0000-00-00' OR s.PlatnostOd <= i.DatumDo)
  AND (s.PlatnostDo IS NULL OR s.PlatnostDo = '0000-00-00' OR s.PlatnostDo >= i.DatumOd)
ORDER BY i.Import_id, s.Stravnik_Id
