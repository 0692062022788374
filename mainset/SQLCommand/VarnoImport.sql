-- The entitlements imported for exactly the period: StravnikVarSymbol, Pocet, in the order of
-- the file.
-- Arguments: 0 the first and 1 the last day (yyyy-mm-dd).
SELECT StravnikVarSymbol, Pocet
FROM timport
WHERE DatumOd = '%0:s' AND DatumDo = '%1:s'
ORDER BY Import_id
